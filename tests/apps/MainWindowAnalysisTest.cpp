// The host's terrain styling commands: reached from the ribbon, their blocks
// saved with the map and their effects back after opening it again.
#include "CutFillAnalysis.h"
#include "FloodAnalysis.h"
#include "LosDialog.h"
#include "LosMouseHandler.h"
#include "MainWindow.h"
#include "ResourceTreeView.h"
#include "SceneWidget.h"
#include "TestSupport.h"
#include "ZRStringUtil.h"
#include "contourMap.h"
#include "splatParametersDialog.h"
#include "verticalScale.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QSlider>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidgetItem>
#include <gtest/gtest.h>
#include <osgEarth/ImageLayer>
#include <osgEarth/Map>
#include <osgEarth/MapNode>
#include <osgEarth/TerrainEngineNode>

namespace {
// Finds a ribbon command by its object name; the result is null when there is none, so the tests
// assert on it before first triggering a command.
QAction* action(MainWindow& window, const char* name)
{
    return window.findChild<QAction*>(name);
}
} // namespace

// Three windows take turns: the first sets both stylings and saves, the second opens that file,
// checks it, switches the stylings off and saves over it, and the third checks that nothing is
// left. A fresh window each time shows that the state comes from the file and not from memory.
TEST(MainWindowAnalysis, TerrainStylingSurvivesSaveAndOpen)
{
    QTemporaryDir dir;
    MainWindow window;
    ASSERT_TRUE(window.openDocument(quorvia_test::dataDir() + "/demo_en_offline.earth"));
    ASSERT_NE(action(window, "actionVerticalScale"), nullptr);
    ASSERT_NE(action(window, "actionContourMap"), nullptr);
    action(window, "actionVerticalScale")->trigger();
    auto* scale = window.findChild<verticalScale*>();
    ASSERT_NE(scale, nullptr);
    EXPECT_TRUE(scale->isVisible());
    // The effect depends on the checked group as well as the slider; unchecking the same group is
    // how the second window switches it off.
    scale->checkGroup()->setChecked(true);
    // The slider counts in hundredths: 150 here is read back from the document as a scale of
    // "1.5", and the 40 of the contour slider below as an opacity of "0.4".
    scale->slider()->setValue(150);
    action(window, "actionContourMap")->trigger();
    auto* contour = window.findChild<contourMap*>();
    ASSERT_NE(contour, nullptr);
    contour->checkGroup()->setChecked(true);
    contour->slider()->setValue(40);
    // One terrain effect for each of the two stylings; the same count is expected again after
    // reopening.
    EXPECT_EQ(window.sceneRecord()->_mapNode->getTerrainEngine()->getNumEffects(), 2u);

    const QString saved = dir.filePath("styled.earth");
    QString error;
    ASSERT_TRUE(window.saveDocument(saved, &error)) << error.toStdString();
    MainWindow again;
    ASSERT_TRUE(again.openDocument(saved, &error)) << error.toStdString();
    osgEarth::MapNode* node = again.sceneRecord()->_mapNode.get();
    const osgEarth::Config doc = node->getDocumentConfig();
    EXPECT_EQ(doc.child("vertical_scale").value("scale"), "1.5");
    EXPECT_EQ(doc.child("contour_map").value("opacity"), "0.4");
    EXPECT_EQ(node->getTerrainEngine()->getNumEffects(), 2u);
    // The imagery under the styling is saved and opened as the user left it.
    EXPECT_NE(doc.child("image").value("visible"), "false");
    // The host keeps separate maps for the 3D and the 2D view, so the visibility of the imagery is
    // checked in both.
    for (osgEarth::Map* map : {again.sceneRecord()->_map.get(), again.sceneRecord()->_map2d.get()}) {
        ASSERT_GT(map->getNumImageLayers(), 0u);
        EXPECT_TRUE(map->getImageLayerAt(0)->getVisible());
    }

    // Switched off and saved, the blocks are gone and nothing comes back.
    action(again, "actionVerticalScale")->trigger();
    again.findChild<verticalScale*>()->checkGroup()->setChecked(false);
    action(again, "actionContourMap")->trigger();
    again.findChild<contourMap*>()->checkGroup()->setChecked(false);
    // node belongs to the second window, so this shows that unchecking takes the effects off the
    // live terrain, before saving is tested.
    EXPECT_EQ(node->getTerrainEngine()->getNumEffects(), 0u);
    ASSERT_TRUE(again.saveDocument(saved, &error)) << error.toStdString();
    MainWindow third;
    ASSERT_TRUE(third.openDocument(saved, &error)) << error.toStdString();
    EXPECT_FALSE(third.sceneRecord()->_mapNode->getDocumentConfig().hasChild("vertical_scale"));
    EXPECT_EQ(third.sceneRecord()->_mapNode->getTerrainEngine()->getNumEffects(), 0u);
}

// Follows the line-of-sight tool through being opened twice, closed, and left open while its
// window is destroyed. The inner scope is what makes the window go before the test ends.
TEST(MainWindowAnalysis, LineOfSightOpensAsATool)
{
    {
        MainWindow window;
        ASSERT_TRUE(window.openDocument(quorvia_test::dataDir() + "/demo_en_offline.earth"));
        ASSERT_NE(action(window, "actionIntervisibility"), nullptr);
        action(window, "actionIntervisibility")->trigger();
        action(window, "actionIntervisibility")->trigger(); // a second use replaces the tool
        auto* los = window.findChild<LosDialog*>();
        ASSERT_NE(los, nullptr);
        EXPECT_TRUE(los->isVisible());
        // The current id is 10 while the tool is open and has to fall back to 0 when the dialog
        // closes.
        EXPECT_EQ(ZRStringUtil::getCurID(), 10);
        ASSERT_NE(los->mouseHandler(), nullptr);
        int handlers = 0;
        for (const auto& h : window.view3d()->getEventHandlers()) {
            // Compares by address after a cast to the handler base class, the type the view's list
            // holds. A total of 1 means that this dialog's handler is registered, and not twice.
            handlers += h.get() == static_cast<osgGA::EventHandler*>(los->mouseHandler()) ? 1 : 0;
        }
        EXPECT_EQ(handlers, 1);
        los->close();
        EXPECT_EQ(ZRStringUtil::getCurID(), 0);
        // Opened again after the close, so that the window's destructor meets an active tool.
        action(window, "actionIntervisibility")->trigger();
    } // the window goes with the tool open: nothing is left to crash on
    // Reaching this line is the check itself: destroying the window with the tool open did not end
    // the process.
    SUCCEED();
}

// Flood and cut-and-fill are separate tools that can be open together. Each command is triggered
// twice, then both dialogs must be visible with their region tools installed in the 3D view.
TEST(MainWindowAnalysis, FloodAndCutFillOpenAsTools)
{
    MainWindow window;
    ASSERT_TRUE(window.openDocument(quorvia_test::dataDir() + "/demo_en_offline.earth"));
    for (const char* name : {"actionFlood", "actionCutFill"}) {
        ASSERT_NE(action(window, name), nullptr) << name;
        action(window, name)->trigger();
        action(window, name)->trigger(); // a second use keeps one tool
    }
    auto* flood = window.findChild<FloodAnalysis*>();
    auto* cut = window.findChild<CutFillAnalysis*>();
    ASSERT_NE(flood, nullptr);
    ASSERT_NE(cut, nullptr);
    EXPECT_TRUE(flood->isVisible());
    EXPECT_TRUE(cut->isVisible());
    EXPECT_EQ(ZRStringUtil::getCurID(), 10);
    int tools = 0;
    for (const auto& h : window.view3d()->getEventHandlers()) {
        // A handler counts once if it is either dialog's region tool, so the expected total of 2
        // stands for one registration of each.
        tools += h.get() == static_cast<osgGA::EventHandler*>(flood->regionTool()) ||
                         h.get() == static_cast<osgGA::EventHandler*>(cut->regionTool())
                     ? 1
                     : 0;
    }
    EXPECT_EQ(tools, 2);
    flood->close();
    // Closing the dialog must also drop its region tool, so that it no longer points at a handler
    // for picking a region.
    EXPECT_EQ(flood->regionTool(), nullptr);
}

TEST(MainWindowAnalysis, AColourRampLayerOpensAgainAsItWasAdded)
{
    // The ramp file goes to the working directory; the document is saved
    // elsewhere and opened again, with and without an elevation service.
    QTemporaryDir work, elsewhere;
    const QString before = QDir::currentPath();
    // A relative ramp file name would resolve against this folder while the document is saved in
    // another one, so reopening works only if the saved path still leads back here.
    QDir::setCurrent(work.path());
    for (bool service : {false, true}) {
        SCOPED_TRACE(service ? "with an elevation service" : "without an elevation service");
        // The setting must be in place before the command runs, since the layer is built from it.
        // The first round leaves it empty, the second points it at the working folder through a
        // file URL.
        ZRStringUtil::setSettingVal("colorramp/elevationEndpoint", service ? "file://" + work.path() : QString());
        const QString saved = elsewhere.filePath(service ? "service.earth" : "none.earth");
        QString error;
        // Declared outside the inner scope so that the configuration and status of the added layer
        // outlive the first window and can be compared with the reopened layer.
        osgEarth::Config added;
        bool addedOk = false;
        {
            MainWindow window;
            ASSERT_TRUE(window.openDocument(quorvia_test::dataDir() + "/demo_en_offline.earth"));
            ASSERT_NE(action(window, "actionColorRampShader"), nullptr);
            action(window, "actionColorRampShader")->trigger();
            osgEarth::Map* map = window.sceneRecord()->_map.get();
            // The bundled map brings one image layer at index 0, so the ramp added by the command
            // is the second, at index 1.
            ASSERT_EQ(map->getNumImageLayers(), 2u);
            added = map->getImageLayerAt(1)->getConfig();
            addedOk = map->getImageLayerAt(1)->getStatus().isOK();
            ASSERT_TRUE(window.saveDocument(saved, &error)) << error.toStdString();
        }
        MainWindow again;
        ASSERT_TRUE(again.openDocument(saved, &error)) << error.toStdString();
        EXPECT_TRUE(again.layerFailures().isEmpty()) << again.layerFailures().join("\n").toStdString();
        osgEarth::Map* map = again.sceneRecord()->_map.get();
        ASSERT_EQ(map->getNumImageLayers(), 2u);
        osgEarth::ImageLayer* ramp = map->getImageLayerAt(1);
        EXPECT_TRUE(addedOk);
        EXPECT_TRUE(ramp->getStatus().isOK()) << ramp->getStatus().toString();
        const osgEarth::Config reopened = ramp->getConfig();
        EXPECT_EQ(reopened.value("driver"), "colorramp");
        // Canonical paths resolve symbolic links, so two spellings of the same temporary folder
        // compare equal.
        EXPECT_EQ(QFileInfo(QString::fromStdString(reopened.value("ramp"))).canonicalFilePath(),
                  QFileInfo(work.filePath("colorRamp.clr")).canonicalFilePath());
        // The elevation source must come back with the address it had when added, in both rounds;
        // the driver is "xyz" with and without a service.
        EXPECT_EQ(reopened.child("elevation").value("url"), added.child("elevation").value("url"));
        EXPECT_EQ(reopened.child("elevation").value("driver"), "xyz");
    }
    // The setting and the working directory are process-wide, so they are put back for later
    // tests, and before the temporary folder is removed.
    ZRStringUtil::setSettingVal("colorramp/elevationEndpoint", QString());
    QDir::setCurrent(before);
}

// Opens the splat dialog the way a user does, through the context menu of the extension's item in
// the scene tree, and checks that its note is shown. The map is a copy of the bundled one with a
// splat element added before its closing tag.
TEST(MainWindowAnalysis, TheSplatSlidersSayTheyChangeNothingOnScreen)
{
    QTemporaryDir dir;
    QFile in(quorvia_test::dataDir() + "/demo_en_offline.earth");
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    QString text = QString::fromUtf8(in.readAll());
    text.replace("</map>", "<splat name=\"splat\"/></map>");
    // The copy is opened from a temporary folder, so the imagery needs an absolute path.
    text.replace("<url>bluemarble.vrt</url>", "<url>" + quorvia_test::dataDir() + "/bluemarble.vrt</url>");
    QFile out(dir.filePath("splat.earth"));
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(text.toUtf8());
    // Closing flushes the text to disk; the window opens the file by name right after.
    out.close();
    MainWindow window;
    ASSERT_TRUE(window.openDocument(out.fileName()));
    window.show();
    SceneWidget* dock = window.sceneWidget();
    ASSERT_NE(dock->getTypeItem(SceneExtensions), nullptr);
    ASSERT_GT(dock->getTypeItem(SceneExtensions)->childCount(), 0);
    ResourceTreeView* tree = dock->getResourceTree();
    QTreeWidgetItem* splat = dock->getTypeItem(SceneExtensions)->child(0);
    // The item has to be expanded into view and scrolled to, or it would have no usable rectangle
    // to click on.
    tree->expandItem(dock->getTypeItem(SceneExtensions));
    tree->scrollToItem(splat);
    // Queued before the event is sent, because the menu runs its own event loop and holds up
    // sendEvent() until it closes. The timer fires inside that loop, picks the command by its
    // "What's This" text and closes the menu, which lets the test go on. Without an open menu it
    // does nothing.
    QTimer::singleShot(50, [] {
        if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
            for (QAction* a : menu->actions())
                if (a->whatsThis() == "set parameters")
                    a->trigger();
            menu->close();
        }
    });
    // visualItemRect() gives viewport coordinates, so the event goes to the viewport and not to
    // the tree itself.
    QContextMenuEvent event(QContextMenuEvent::Mouse, tree->visualItemRect(splat).center());
    QApplication::sendEvent(tree->viewport(), &event);
    auto* sliders = window.findChild<splatParametersDialog*>();
    ASSERT_NE(sliders, nullptr);
    EXPECT_TRUE(sliders->isVisible());
    auto* note = sliders->findChild<QLabel*>("inertNote");
    ASSERT_NE(note, nullptr);
    // The note has to be visible and not merely exist, since a hidden label would tell the user
    // nothing.
    EXPECT_TRUE(note->isVisible());
    EXPECT_TRUE(note->text().contains("change nothing on screen")) << note->text().toStdString();
}
