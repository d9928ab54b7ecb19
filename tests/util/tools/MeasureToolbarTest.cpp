// The measuring toolbars' protocol with real timers: exclusivity within and
// across the toolbars, the current-tool id, cancel flags and missing views.
#include "MeasureToolbar.h"
#include "DrawLine.h"
#include "GlobeMeasureTool.h"
#include "MeasureAngleTool.h"
#include "MeasureAreaTool.h"
#include "MeasureDistanceTool.h"
#include "MeasureHeightTool.h"
#include "MeasureModelToolbar.h"
#include "PluginInterface.h"
#include "ProgramFolder.h"
#include "RibbonPage.h"
#include "TestSupport.h"
#include "ToolsFixture.h"
#include "ZRStringUtil.h"
#include "osgApp.h"

#include <QAction>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace tools_test;

namespace {

// A null handler counts as not attached. A negative check therefore also passes when the tool does
// not exist, and tests that care check for null separately.
bool attached(osgViewer::View* view, osgGA::GUIEventHandler* handler)
{
    auto& h = view->getEventHandlers();
    return handler && std::find(h.begin(), h.end(), handler) != h.end();
}

// The id is written 600 ms after a check by a timer, which a loaded machine
// runs late: waits for it with room to spare.
bool idBecomesOne()
{
    // The 5000 ms are an upper limit; the wait ends as soon as the id is 1.
    return quorvia_test::waitUntil([] { return ZRStringUtil::getCurID() == 1; }, 5000);
}

// Holds a globe scene and a flat scene with a view for each, and both toolbars on one ribbon page.
// SetUp leaves the toolbars empty; a test calls make() to choose which views they get.
class MeasureToolbarTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(settings.isValid());
        // Settings go to a temporary folder, so a test neither reads nor changes those of the
        // machine it runs on.
        ProgramFolder::setPath(settings.path());
        s3 = nav_test::makeScene(true);
        s2 = nav_test::makeScene(false);
        v3 = nav_test::makeView(s3.root.get());
        v2 = nav_test::makeView(s2.root.get());
        app._root = s3.root;
        app._root2d = s2.root;
        app._mapNode = s3.mapNode;
        app._mapNode2d = s2.mapNode;
        // The toolbars' timers poll these static flags, so one left true by an earlier test could
        // switch off the first tool checked here.
        MeasureToolbar::isMeasureCancel = false;
        MeasureModelToolbar::isMeasureModelCancel = false;
    }
    void TearDown() override
    {
        // The toolbars go first, while the views, scenes and application they were set up with
        // still exist.
        globe.reset();
        model.reset();
        MousePicker::removeNode();
        ProgramFolder::setPath(QString());
    }
    // Without the 2D view null is published for it, although the application still has the map's
    // root and node. The published views are a local object, so both toolbars must be initialised
    // before this returns.
    void make(bool with2d = true)
    {
        nav_test::PublishedViews published(v3.get(), with2d ? v2.get() : nullptr, s3.mapNode.get(), s2.mapNode.get());
        globe.reset(new MeasureToolbar(&page));
        globe->initMeasure(&app);
        model.reset(new MeasureModelToolbar(&page));
        model->initMeasure(&app);
    }
    // The index is the display order: 0 distance, 1 area, 2 angle and 3 height for the globe; 0
    // distance, 1 area, 2 surface area and 3 height for the models.
    QAction* g(int i) { return globe->measureActions()[i]; }
    QAction* m(int i) { return model->measureActions()[i]; }

    QTemporaryDir settings;
    nav_test::Scene s3, s2;
    osg::ref_ptr<osgViewer::View> v3, v2;
    osgApp app;
    Qtitan::RibbonPage page;
    // Declared after the page and the application, so that both toolbars are destroyed before
    // them.
    std::unique_ptr<MeasureToolbar> globe;
    std::unique_ptr<MeasureModelToolbar> model;
};

TEST_F(MeasureToolbarTest, RibbonGroupsHoldTheActionsInDisplayOrder)
{
    make();
    ASSERT_NE(globe->ribbonGroup(), nullptr);
    QStringList texts;
    for (QAction* a : model->measureActions()) {
        texts << a->text();
        EXPECT_TRUE(a->isCheckable());
    }
    EXPECT_EQ(texts, QStringList({"Measure Distance", "Measure Area", "Measure Surface Area", "Measure Height"}));
    EXPECT_EQ(globe->measureActions().size(), 4);
}

TEST_F(MeasureToolbarTest, CheckingAGlobeToolSwitchesTheModelToolOff)
{
    make();
    m(1)->setChecked(true); // model area
    ASSERT_NE(model->tool(1), nullptr);
    EXPECT_TRUE(attached(v3.get(), model->tool(1)));
    // Waits until the model tool's own id has been written, so that its timer is done before the
    // other toolbar takes over.
    EXPECT_TRUE(idBecomesOne());

    g(0)->setChecked(true); // globe distance
    EXPECT_TRUE(attached(v3.get(), globe->distanceTool(true)));
    EXPECT_TRUE(attached(v2.get(), globe->distanceTool(false)));
    // The switch across toolbars is made by a timer, not by the check itself, so the event loop
    // has to run before the model action is off.
    quorvia_test::spin(520);
    EXPECT_FALSE(m(1)->isChecked());
    // A model tool is dropped when it is switched off, whereas the globe toolbar keeps its tools
    // for the next use.
    EXPECT_EQ(model->tool(1), nullptr);
    // Switching the model tool off must not leave the id at 0 while a globe tool is active.
    EXPECT_TRUE(idBecomesOne()); // 600 ms after the check
    EXPECT_NE(s3.mapNode->getNodeMask() & 1u, 0u);
}

TEST_F(MeasureToolbarTest, ActionsOfOneToolbarAreExclusiveAtOnce)
{
    make();
    g(0)->setChecked(true);
    MeasureDistanceTool* d3 = globe->distanceTool(true);
    g(1)->setChecked(true); // area while distance is on
    // There is no waiting here: within one toolbar the other action is switched off during the
    // check itself.
    EXPECT_FALSE(g(0)->isChecked());
    EXPECT_FALSE(attached(v3.get(), d3));
    EXPECT_TRUE(attached(v3.get(), globe->areaTool(true)));
    EXPECT_TRUE(attached(v2.get(), globe->areaTool(false)));
    EXPECT_EQ(globe->distanceTool(true), d3); // globe tools are kept

    EXPECT_TRUE(idBecomesOne());
    g(1)->setChecked(false); // by hand
    EXPECT_EQ(ZRStringUtil::getCurID(), 0);
    // 700 ms outlasts the 600 ms timer, so a late write that set the id back to 1 would show up
    // below.
    quorvia_test::spin(700);
    EXPECT_EQ(ZRStringUtil::getCurID(), 0);
}

TEST_F(MeasureToolbarTest, ARightClickInAToolSwitchesItOffWithinAPollingPeriod)
{
    make();
    g(0)->setChecked(true);
    // The event goes straight to the tool. Its handler sets the cancel flag, and the toolbar's
    // timer then reads the flag and unchecks the action.
    send(globe->distanceTool(true), v3.get(), osgGA::GUIEventAdapter::RELEASE, 400, 300,
         osgGA::GUIEventAdapter::RIGHT_MOUSE_BUTTON, 1.0);
    EXPECT_TRUE(quorvia_test::waitUntil([&] { return !g(0)->isChecked(); }, 600));
    EXPECT_EQ(ZRStringUtil::getCurID(), 0);

    m(0)->setChecked(true);
    MeasureModelToolbar::isMeasureModelCancel = true; // what the tools' right click sets
    EXPECT_TRUE(quorvia_test::waitUntil([&] { return !m(0)->isChecked(); }, 600));
    EXPECT_EQ(model->tool(0), nullptr);
}

TEST_F(MeasureToolbarTest, HeightIsOnTheGlobeOnlyAndAMissingMapViewIsLeftAlone)
{
    make(false);
    // There is one height tool and no counterpart for the flat map, so it must not be on the 2D
    // view.
    g(3)->setChecked(true);
    EXPECT_TRUE(attached(v3.get(), globe->heightTool()));
    EXPECT_FALSE(attached(v2.get(), globe->heightTool()));
    g(0)->setChecked(true);
    EXPECT_TRUE(attached(v3.get(), globe->distanceTool(true)));
    // The map tool is created even with no view to put it on. This check gives the next one its
    // meaning, because a null tool would count as detached too.
    EXPECT_NE(globe->distanceTool(false), nullptr);
    EXPECT_FALSE(attached(v2.get(), globe->distanceTool(false)));
}

TEST_F(MeasureToolbarTest, ReleasingToolsForANewDocumentDetachesThem)
{
    make();
    g(0)->setChecked(true);
    // The reference keeps the tool alive after the toolbar lets go of it, so its address can still
    // be looked up in the view's handlers.
    osg::ref_ptr<MeasureDistanceTool> d3 = globe->distanceTool(true);
    globe->releaseTools();
    EXPECT_FALSE(g(0)->isChecked());
    EXPECT_FALSE(attached(v3.get(), d3.get()));
    EXPECT_EQ(globe->distanceTool(true), nullptr);
}

TEST_F(MeasureToolbarTest, ToolbarFormKeepsItsOwnActionsExclusive)
{
    // The toolbar is built in the test itself, so the views stay published for as long as it
    // exists.
    nav_test::PublishedViews published(v3.get(), v2.get(), s3.mapNode.get(), s2.mapNode.get());
    MeasureToolbar bar(&app, nullptr);
    ASSERT_EQ(bar.actions().size(), 4);
    EXPECT_EQ(bar.ribbonGroup(), nullptr);
    bar.actions()[0]->setChecked(true);
    bar.actions()[2]->setChecked(true);
    EXPECT_FALSE(bar.actions()[0]->isChecked());
    EXPECT_TRUE(attached(v3.get(), bar.angleTool(true)));
    // Switched off by hand so the tool leaves the views before the toolbar is destroyed.
    bar.actions()[2]->setChecked(false);
}

} // namespace

// The globe tools' set-up of the map node must leave it pickable by the
// drawing tools (mask 0x4, the pickable bit), before and after any of them.
TEST(MeasureToolbarAndDrawingTools, KeepWorkingInAnyOrder)
{
    QTemporaryDir settings;
    ProgramFolder::setPath(settings.path());
    // Only the terrain under the pointer, which the map node alone holds.
    ToolScene scene = makeToolScene(false);
    osgApp app;
    app._root = scene.map.root;
    app._mapNode = scene.map.mapNode;
    // The scene has one view, so null is published for the flat map, and the toolbar has to be
    // initialised after this line.
    nav_test::PublishedViews published(scene.view.get(), nullptr, scene.map.mapNode.get(), nullptr);
    Qtitan::RibbonPage page;
    MeasureToolbar globe(&page);
    globe.initMeasure(&app);
    const char* names[] = {"distance", "area", "angle", "height"};
    for (int i = 0; i < 4; ++i) {
        QAction* action = globe.measureActions()[i];
        action->setChecked(true);
        // The measuring tool is on the view and its map node answers its mask.
        auto* tool = dynamic_cast<GlobeMeasureTool*>(scene.view->getEventHandlers().back().get());
        ASSERT_NE(tool, nullptr) << names[i];
        EXPECT_NE(scene.map.mapNode->getNodeMask() & tool->getIntersectionMask(), 0u) << names[i];
        // The tool is off before the drawing tool starts, so what is tested is the node mask that
        // it leaves behind.
        action->setChecked(false);

        osg::ref_ptr<DrawLine> line = new DrawLine(scene.map.root.get(), scene.map.mapNode.get());
        // The event time grows with the pass, from 1.1 to 4.1, so time does not run backwards from
        // one tool to the next.
        send(line.get(), scene.view.get(), osgGA::GUIEventAdapter::MOVE, 400, 300, 0, 1.1 + i);
        EXPECT_TRUE(line->pointValid()) << "after " << names[i];
        EXPECT_NEAR(MousePicker::_currentWorldPos.z(), 0.0, 1.0) << "after " << names[i];
        line->clear();
        // The drawing node is static and shared by the picking tools, so it is removed before the
        // next pass.
        MousePicker::removeNode();
    }
    ProgramFolder::setPath(QString());
}
