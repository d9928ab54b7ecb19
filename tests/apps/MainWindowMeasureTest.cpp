// The host's Measure page: the data overlay under the 3D scene root across
// documents, the drawing tools and the terrain profile from the ribbon.
#include "DrawLine.h"
#include "DrawProfileEventHandler.h"
#include "MainWindow.h"
#include "MeasureDistanceTool.h"
#include "MeasureHost.h"
#include "MeasureModelToolbar.h"
#include "MeasureToolbar.h"
#include "ProgramFolder.h"
#include "RibbonGroup.h"
#include "TestSupport.h"

#include <QAction>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <osgSim/OverlayNode>
#include <osgViewer/View>

namespace {

// Looks the handler up by identity in the view's list. A null handler counts as not attached, so a
// test that wants to prove a detachment needs a pointer it knows to be set.
bool attached(osgViewer::View* view, osgGA::GUIEventHandler* handler)
{
    auto& h = view->getEventHandlers();
    return handler && std::find(h.begin(), h.end(), handler) != h.end();
}

// Points the program folder at a temporary directory for the length of each test. The windows are
// locals of the test bodies, so they are created after the folder is set and gone before it is
// reset.
class MainWindowMeasure : public ::testing::Test
{
protected:
    void SetUp() override { ProgramFolder::setPath(settings.path()); }
    // The path is cleared while the directory still exists; the member removes it only when the
    // fixture is destroyed, after this call.
    void TearDown() override { ProgramFolder::setPath(QString()); }
    QTemporaryDir settings;
};

TEST_F(MainWindowMeasure, TheDataOverlayStaysUnderTheSceneRootAcrossDocuments)
{
    MainWindow window;
    MeasureHost* host = window.measureHost();
    ASSERT_NE(host, nullptr);
    // The pointer is taken once and compared after every open, so the test demands the same
    // overlay node throughout, not a new one of the same name.
    osgSim::OverlayNode* overlay = host->dataOverlay();
    EXPECT_EQ(overlay->getName(), "Data Overlay");
    ASSERT_EQ(overlay->getNumChildren(), 1u);
    EXPECT_EQ(overlay->getChild(0)->getName(), "Data Root");
    EXPECT_TRUE(window.sceneRecord()->_root->containsNode(overlay));

    const QString demo = quorvia_test::dataDir() + "/demo_en_offline.earth";
    ASSERT_TRUE(window.openDocument(demo));
    EXPECT_TRUE(window.sceneRecord()->_root->containsNode(overlay));

    // A globe tool on the old document is switched off and dropped.
    QAction* distance = host->measureToolbar()->measureActions()[0];
    distance->setChecked(true);
    // The reference keeps the old tool alive after the toolbar drops it, so the later search of
    // the view's handlers compares against a live object.
    osg::ref_ptr<MeasureDistanceTool> tool = host->measureToolbar()->distanceTool(true);
    ASSERT_TRUE(tool.valid());
    EXPECT_TRUE(attached(window.view3d(), tool.get()));
    // Opening the same path again still counts as a new document: the tool has to go although the
    // file has not changed.
    ASSERT_TRUE(window.openDocument(demo));
    EXPECT_FALSE(distance->isChecked());
    EXPECT_FALSE(attached(window.view3d(), tool.get()));
    EXPECT_EQ(host->measureToolbar()->distanceTool(true), nullptr);
    EXPECT_TRUE(window.sceneRecord()->_root->containsNode(overlay));
    distance->setChecked(true);
    // A tool switched on after the reopening must work on the current map node, not on the one it
    // would have had before.
    EXPECT_EQ(host->measureToolbar()->distanceTool(true)->getMapNode(), window.sceneRecord()->_mapNode.get());
    distance->setChecked(false);
}

TEST_F(MainWindowMeasure, RibbonActionsAttachTheDrawingToolsAndTheProfile)
{
    MainWindow window;
    MeasureHost* host = window.measureHost();
    ASSERT_TRUE(window.openDocument(quorvia_test::dataDir() + "/demo_en_offline.earth"));
    ASSERT_EQ(host->drawActions().size(), 4);
    host->drawActions()[0]->setChecked(true);
    ASSERT_NE(host->drawTool(), nullptr);
    EXPECT_NE(dynamic_cast<DrawLine*>(host->drawTool()), nullptr);
    EXPECT_TRUE(attached(window.view3d(), host->drawTool()));
    // A right click in the straight line tool switches it off.
    osg::ref_ptr<osgGA::GUIEventAdapter> right = new osgGA::GUIEventAdapter;
    right->setEventType(osgGA::GUIEventAdapter::PUSH);
    right->setButton(osgGA::GUIEventAdapter::RIGHT_MOUSE_BUTTON);
    // The list is copied because a handler may change the view's own list while it handles the
    // event. The copy also holds references, so no handler disappears during the loop.
    const osgViewer::View::EventHandlers handlers = window.view3d()->getEventHandlers();
    for (const auto& h : handlers) {
        if (auto* gui = dynamic_cast<osgGA::GUIEventHandler*>(h.get())) {
            // The return value is ignored, so each GUI handler gets the click even if one before
            // it reports it as handled.
            gui->handle(*right, *window.view3d());
        }
    }
    // The tool is switched off on a later turn of the event loop, not inside the handler, so the
    // state is waited for.
    EXPECT_TRUE(quorvia_test::waitUntil([&] { return !host->drawActions()[0]->isChecked(); }, 200));
    EXPECT_EQ(host->drawTool(), nullptr);
    host->drawActions()[0]->setChecked(true);
    host->drawActions()[2]->setChecked(true); // one drawing tool at a time
    EXPECT_FALSE(host->drawActions()[0]->isChecked());
    // Held by reference so that the tool can still be looked up among the handlers once the host
    // has let go of it.
    osg::ref_ptr<PluginInterface> polygon = host->drawTool();
    host->drawActions()[2]->setChecked(false);
    EXPECT_EQ(host->drawTool(), nullptr);
    EXPECT_FALSE(attached(window.view3d(), polygon.get()));

    host->profileAction()->setChecked(true);
    ASSERT_NE(host->profileHandler(), nullptr);
    EXPECT_TRUE(attached(window.view3d(), host->profileHandler()));
    EXPECT_NE(host->profileGraph(), nullptr);
    host->profileAction()->setChecked(false);
    EXPECT_EQ(host->profileHandler(), nullptr);
}

TEST_F(MainWindowMeasure, ARightClickJustBeforeTheWindowClosesTouchesNothingAfterwards)
{
    using E = osgGA::GUIEventAdapter;
    // Each call builds a new event, so no handler sees a state that another one left on it.
    const auto mouse = [](E::EventType type) {
        osg::ref_ptr<E> e = new E;
        e->setEventType(type);
        e->setButton(E::RIGHT_MOUSE_BUTTON);
        return e;
    };
    // A right click switches the tool off on the next turn of the event
    // loop; the window closes before that turn.
    const struct
    {
        const char* tool;
        // The action is fetched through a function because every case creates its own window, and
        // the actions do not exist before that.
        std::function<QAction*(MeasureHost*)> action;
    } tools[] = {
        {"straight line", [](MeasureHost* host) { return host->drawActions()[0]; }},
        {"terrain profile", [](MeasureHost* host) { return host->profileAction(); }},
    };
    for (const auto& t : tools) {
        SCOPED_TRACE(t.tool);
        {
            // The inner block destroys the window before the event loop turns again. The copied
            // handler list is declared after the window, so its references are released first.
            MainWindow window;
            ASSERT_TRUE(window.openDocument(quorvia_test::dataDir() + "/demo_en_offline.earth"));
            t.action(window.measureHost())->setChecked(true);
            const osgViewer::View::EventHandlers handlers = window.view3d()->getEventHandlers();
            // Press comes before release, as in a real click, and both reach all the handlers, so
            // a tool may react to either.
            for (E::EventType type : {E::PUSH, E::RELEASE}) {
                for (const auto& h : handlers) {
                    if (auto* gui = dynamic_cast<osgGA::GUIEventHandler*>(h.get())) {
                        gui->handle(*mouse(type), *window.view3d());
                    }
                }
            }
        }
        // The switch-off left waiting must not reach the gone action.
        quorvia_test::spin(50);
    }
}

TEST_F(MainWindowMeasure, TheMeasurePageHoldsBothMeasuringGroups)
{
    MainWindow window;
    MeasureHost* host = window.measureHost();
    ASSERT_NE(host->measureToolbar()->ribbonGroup(), nullptr);
    ASSERT_NE(host->measureModelToolbar()->ribbonGroup(), nullptr);
    // The other tests pick tools by their position in this list, such as 0 for distance, so a
    // changed count is a sign to check those positions too.
    EXPECT_EQ(host->measureToolbar()->measureActions().size(), 4);
    EXPECT_EQ(host->measureModelToolbar()->measureActions().size(), 4);
    EXPECT_FALSE(host->measureToolbar()->isVisible());
}

} // namespace
