// The host's commands: ribbon pages reaching the command object, the dock's
// add signals, the pickers and highlight per view, the display placeholder.
#include "AddNodeDlg.h"
#include "HandleSolts.h"
#include "MainWindow.h"
#include "RibbonBar.h"
#include "RibbonPage.h"
#include "SceneWidget.h"
#include "TestSupport.h"
#include "ZRStringUtil.h"
#include "osgApp.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>
#include <osgDB/ReadFile>
#include <osgEarthUtil/RTTPicker>

// Wires a real MainWindow in each test and finds its actions by object name, so those names tie
// the ribbon to these checks. Commands are verified in two ways: by comparing the member function
// pointer that commandOf gives for an action, and by triggering an action and watching what the
// command object or the map does. Tests that need a scene open the bundled offline map first,
// while the wiring tests run without a document. A modal dialog blocks the call that opens it, so
// it is inspected from a zero timer queued beforehand.
TEST(MainWindowCommands, RibbonActionsReachTheCommandsOrWaitDisabled)
{
    MainWindow window;
    ASSERT_NE(window.commands(), nullptr);
    QStringList pages;
    for (int i = 0; i < window.ribbon()->getPageCount(); ++i) {
        pages << window.ribbon()->page(i)->title();
    }
    // The names go through the translation lookup first, because the titles collected above are
    // compared as displayed text.
    for (const char* page : {"Layers", "Image", "Plotting", "Analysis"}) {
        EXPECT_TRUE(pages.contains(ZRStringUtil::getBarTranslate(page))) << page;
    }
    // The night image command has nothing to do and waits disabled.
    const struct
    {
        const char* name;
        bool enabled;
    } actions[] = {{"command_add_image", true},      {"command_add_mask", true}, {"command_import_KML", true},
                   {"command_night_image", false},   {"command_polygon", true},  {"command_add_model", true},
                   {"command_terrain_section", true}};
    for (const auto& a : actions) {
        auto* action = window.findChild<QAction*>(a.name);
        // A missing action ends the whole test here, as the next line dereferences the pointer.
        ASSERT_NE(action, nullptr) << a.name;
        EXPECT_EQ(action->isEnabled(), a.enabled) << a.name;
    }
    auto* bundled = window.findChild<QAction*>("template_offline_bluemarble");
    ASSERT_NE(bundled, nullptr);
    // The whatsThis text carries the template's name, and templatePath builds the resource path
    // from it. Editing that text as if it were mere help would change which file is looked up.
    EXPECT_EQ(bundled->whatsThis().toStdString(), "offline bluemarble");
    EXPECT_TRUE(QFile::exists(":/earths/" + HandleSolts::templatePath("image/", bundled->whatsThis())));
    EXPECT_TRUE(QFile::exists(":/add_data/add_viewpoint"));
}

// The ribbon's command table: each action runs the slot of the command
// object its text names (one or more per ribbon page), and only the image
// templates and the model placing command share a slot.
TEST(MainWindowCommands, EachRibbonCommandRunsTheSlotItNames)
{
    MainWindow window;
    const struct
    {
        const char* action;
        MainWindow::Command command; // null: the window's own, or not in this build
    } table[] = {
        {"command_add_image", &HandleSolts::on_addImage},
        {"command_add_model", &HandleSolts::on_addSimpleModel},
        {"command_add_viewpoint", &HandleSolts::on_addViewPoint},
        {"template_online_openstreetmap", &HandleSolts::on_addOnLineImage},
        {"template_online_terrarium", &HandleSolts::on_addOnLineDem},
        {"template_offline_equator", &HandleSolts::on_addOnLineModel},
        {"command_import_VAPS_XT", &HandleSolts::on_importVAPS_XT},
        {"command_glsl", &HandleSolts::on_glsl},
        {"command_night_image", nullptr},
        {"command_circle", &HandleSolts::on_drawCircle},
        {"command_ellipse", &HandleSolts::on_drawEllipse},
        {"command_closed_curve", &HandleSolts::on_drawCurveCloseArea},
        {"command_sector_search", &HandleSolts::on_drawSectorSearch},
        {"command_export_shapefile", &HandleSolts::on_exportAnnotations},
        {"command_terrain_section", &HandleSolts::on_terrainSection},
        {"actionContourMap", &HandleSolts::on_contourMap},
        {"actionNDWIShader", &HandleSolts::on_NDWIShader},
        {"actionCutFill", &HandleSolts::on_cutFill},
        {"actionAddModel", &HandleSolts::on_addSimpleModel},
        {"actionCameraAnimation", &HandleSolts::on_addAnimation},
        {"actionMbtilesToBigTif", &HandleSolts::on_mbtilesToBigTif},
        {"actionTfsPackager", &HandleSolts::on_tfsPackager},
        {"actionVectorCutting", &HandleSolts::on_vectorCutting},
        {"actionLocation", &HandleSolts::on_location},
        {"actionAbout", nullptr},
        {"actionUdpFlight", &HandleSolts::on_udpFlight},
        {"actionStopFlight", nullptr},
        {"actionStartFg", &HandleSolts::on_startFg},
        {"actionAtmosphere", nullptr},
        {"actionScenarioPlayback", &HandleSolts::on_scenario},
        {"actionParticle", &HandleSolts::on_addParticle},
    };
    for (const auto& row : table) {
        auto* action = window.findChild<QAction*>(row.action);
        ASSERT_NE(action, nullptr) << row.action;
        // A null row matches only an action with no command, so the null entries assert that
        // nothing is registered rather than skipping the check.
        EXPECT_TRUE(window.commandOf(action) == row.command) << row.action;
    }

    // Every entry of the table is an enabled action with a command, or a
    // tool not in this build waiting disabled; no two commands share a slot
    // but for the image templates and the model placing command.
    const QStringList sharing = {"template_offline_bluemarble", "template_online_openstreetmap",
                                 "template_online_worldimagery", "command_add_model", "actionAddModel"};
    const QList<QAction*> actions = window.findChildren<QAction*>();
    for (QAction* action : actions) {
        const MainWindow::Command command = window.commandOf(action);
        const QString name = action->objectName();
        // The prefixes limit this check to the command table. Actions such as actionAbout work
        // without a command because the window handles them itself.
        if (name.startsWith("command_") || name.startsWith("template_")) {
            // Comparing the two flags for inequality demands exactly one of them. command_circle
            // has a slot and must be enabled (true, false); command_night_image has none and must
            // be disabled (false, true).
            EXPECT_NE(command != nullptr, !action->isEnabled()) << name.toStdString();
        }
        // Without this skip all actions lacking a command would compare equal to each other and be
        // reported as sharing a slot.
        if (!command) {
            continue;
        }
        for (QAction* other : actions) {
            // A sharing pair is met twice, once from either side, and both names must be listed. A
            // new action that reuses the slot of a listed one is therefore reported until it is
            // added to the list.
            if (other != action && window.commandOf(other) == command) {
                EXPECT_TRUE(sharing.contains(name) && sharing.contains(other->objectName()))
                    << name.toStdString() << " and " << other->objectName().toStdString();
            }
        }
    }

    // Triggering an action runs its slot on the command object.
    const struct
    {
        const char* action;
        void (HandleSolts::*signal)();
    } runs[] = {{"command_terrain_section", &HandleSolts::terrainProfile},
                {"actionUdpFlight", &HandleSolts::udpFlight}};
    for (const auto& run : runs) {
        // The spy must be attached before the trigger to see the emission. Expecting exactly one
        // also catches an action connected twice.
        QSignalSpy spy(window.commands(), run.signal);
        window.findChild<QAction*>(run.action)->trigger();
        EXPECT_EQ(spy.count(), 1) << run.action;
    }

    // The dock's add signals reach the command object's add commands
    // (disconnect says whether that connection was made).
    const struct
    {
        void (SceneWidget::*signal)();
        MainWindow::Command command;
    } dockAdds[] = {{&SceneWidget::addImage, &HandleSolts::on_addImage},
                    {&SceneWidget::addElevation, &HandleSolts::on_addElevation},
                    {&SceneWidget::addVector, &HandleSolts::on_addVector},
                    {&SceneWidget::addFeatureModel, &HandleSolts::on_addFeatureModel},
                    {&SceneWidget::addFeatureSource, &HandleSolts::on_addFeatureSource},
                    {&SceneWidget::addSimpleModel, &HandleSolts::on_addSimpleModel},
                    {&SceneWidget::addViewPoint, &HandleSolts::on_addViewPoint},
                    {&SceneWidget::addMask, &HandleSolts::on_addMask},
                    {&SceneWidget::addExtensions, &HandleSolts::on_addExtensions},
                    {&SceneWidget::addOtherLayer, &HandleSolts::on_addOtherLayer}};
    for (const auto& add : dockAdds) {
        // Breaking the connection proves it existed without emitting the signal, which for
        // addImage would open a modal dialog and block. The dock is cut off from these commands
        // afterwards, so a check that relies on them has to come earlier.
        EXPECT_TRUE(QObject::disconnect(window.sceneWidget(), add.signal, window.commands(), add.command));
    }
}

// Walks the template actions found in the window rather than a fixed list, so a newly added
// template is covered without touching the test. The offline equator template is then run for
// real, as its layer can be added without a network.
TEST(MainWindowCommands, EveryShippedTemplateIsListedAndTheOfflineOnesAddTheirLayer)
{
    MainWindow window;
    ASSERT_TRUE(window.openDocument(quorvia_test::dataDir() + "/demo_en_offline.earth"));
    const QList<QAction*> templates = window.findChildren<QAction*>(QRegularExpression("^template_"));
    // The lower bound keeps the loop below from passing on an empty list.
    EXPECT_GE(templates.size(), 5);
    for (QAction* action : templates) {
        bool found = false;
        // The action does not say which kind of layer its template holds, so each folder is tried
        // and one hit is enough.
        for (const char* kind : {"image", "elevation", "model"}) {
            QFile file(":/earths/" + HandleSolts::templatePath(QString(kind) + "/", action->whatsThis()));
            if (file.open(QIODevice::ReadOnly)) {
                found = true;
                // The folder must agree with the content: a file found under image has to contain
                // "<image " with the trailing space, so a longer tag that merely starts the same
                // does not count.
                EXPECT_TRUE(file.readAll().contains(QByteArray("<") + kind + " "))
                    << action->objectName().toStdString();
            }
        }
        EXPECT_TRUE(found) << action->objectName().toStdString();
    }
    auto* equator = window.findChild<QAction*>("template_offline_equator");
    ASSERT_NE(equator, nullptr);
    // Taken after the document is open and before the trigger, so the model layers already in the
    // map do not affect the result.
    const unsigned before = window.sceneRecord()->_map->getNumModelLayers();
    equator->trigger();
    EXPECT_EQ(window.sceneRecord()->_map->getNumModelLayers(), before + 1);
    EXPECT_NE(window.sceneRecord()->_map->getLayerByName("Equator and tropics"), nullptr);
    // The count and the lookup above only look at _map; this one makes sure that the add reached
    // _map2d too.
    EXPECT_NE(window.sceneRecord()->_map2d->getLayerByName("Equator and tropics"), nullptr);
}

// Emits the dock's signal as its insert command would and reads the dialog's position and proposed
// name while it is open.
TEST(MainWindowCommands, TheDocksInsertOpensTheAddImageDialogBesideTheDock)
{
    MainWindow window;
    ASSERT_TRUE(window.openDocument(quorvia_test::dataDir() + "/demo_en_offline.earth"));
    QPoint pos;
    QString name;
    // Queued before the emit, this runs inside the dialog's own event loop. The reject is what
    // lets the emit return; the locals captured by reference are still alive then. If no dialog
    // opens, they keep their defaults and the checks below fail.
    QTimer::singleShot(0, [&] {
        if (auto* dlg = qobject_cast<AddNodeDlg*>(QApplication::activeModalWidget())) {
            pos = dlg->pos();
            name = quorvia_test::formChild<QLineEdit>(*dlg, "nameEdit")->text();
            dlg->reject();
        }
    });
    emit window.sceneWidget()->addImage();
    EXPECT_EQ(pos, window.sceneWidget()->mapToGlobal(QPoint(410, 5)));
    // The bundled map has one image layer.
    EXPECT_EQ(name.toStdString(), "imagelayer2");
}

// Counts the pickers after a first and a second opening of the same map, then checks the highlight
// uniform on both scene roots.
TEST(MainWindowCommands, EachViewPicksAndTheRootsCarryTheHighlight)
{
    MainWindow window;
    ASSERT_TRUE(window.openDocument(quorvia_test::dataDir() + "/demo_en_offline.earth"));
    for (osgViewer::View* view : {window.view3d(), window.view2d()}) {
        int pickers = 0;
        for (auto& handler : view->getEventHandlers()) {
            // Adds 1 for a picker and 0 for other handlers, so a duplicate shows up as 2, which a
            // plain search would not reveal.
            pickers += dynamic_cast<osgEarth::Util::RTTPicker*>(handler.get()) != nullptr;
        }
        EXPECT_EQ(pickers, 1);
    }
    // Opening again replaces the pickers instead of adding more.
    ASSERT_TRUE(window.openDocument(quorvia_test::dataDir() + "/demo_en_offline.earth"));
    int pickers = 0;
    for (auto& handler : window.view3d()->getEventHandlers()) {
        pickers += dynamic_cast<osgEarth::Util::RTTPicker*>(handler.get()) != nullptr;
    }
    EXPECT_EQ(pickers, 1);
    for (osg::Group* root : {window.sceneRecord()->_root.get(), window.sceneRecord()->_root2d.get()}) {
        // getStateSet does not create a state set, so a root that was never set up is reported
        // here instead of being given an empty one.
        ASSERT_NE(root->getStateSet(), nullptr);
        osg::Uniform* uniform = root->getStateSet()->getUniform("objectid_to_highlight");
        ASSERT_NE(uniform, nullptr);
        // Object ids are unsigned, and OpenGL rejects a value set through a uniform of another
        // type, so a signed uniform would not do.
        EXPECT_EQ(uniform->getType(), osg::Uniform::UNSIGNED_INT);
    }
}

// The file is created empty, so the placeholder node can take its name only from the path. A path
// with no file must give null, not a placeholder.
TEST(MainWindowCommands, DisplayFilesReadAsPlaceholdersAndMissingOnesFail)
{
    MainWindow window;
    QTemporaryDir dir;
    const QString path = dir.filePath("panel.externdll");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    osg::ref_ptr<osg::Node> node = osgDB::readNodeFile(path.toStdString());
    ASSERT_TRUE(node.valid());
    EXPECT_NE(node->getName().find("panel"), std::string::npos);
    EXPECT_FALSE(osgDB::readNodeFile(dir.filePath("missing.externdll").toStdString()));
}
