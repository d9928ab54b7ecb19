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
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>
#include <osgDB/ReadFile>
#include <osgEarthUtil/RTTPicker>

TEST(MainWindowCommands, RibbonActionsReachTheCommandsOrWaitDisabled)
{
    MainWindow window;
    ASSERT_NE(window.commands(), nullptr);
    QStringList pages;
    for (int i = 0; i < window.ribbon()->getPageCount(); ++i) {
        pages << window.ribbon()->page(i)->title();
    }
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
        ASSERT_NE(action, nullptr) << a.name;
        EXPECT_EQ(action->isEnabled(), a.enabled) << a.name;
    }
    auto* bundled = window.findChild<QAction*>("template_offline_bluemarble");
    ASSERT_NE(bundled, nullptr);
    EXPECT_EQ(bundled->whatsThis().toStdString(), "offline bluemarble");
    EXPECT_TRUE(QFile::exists(":/earths/" + HandleSolts::templatePath("image/", bundled->whatsThis())));
    EXPECT_TRUE(QFile::exists(":/add_data/add_viewpoint"));
}

TEST(MainWindowCommands, EveryShippedTemplateIsListedAndTheOfflineOnesAddTheirLayer)
{
    MainWindow window;
    ASSERT_TRUE(window.openDocument(quorvia_test::dataDir() + "/demo_en_offline.earth"));
    const QList<QAction*> templates = window.findChildren<QAction*>(QRegularExpression("^template_"));
    EXPECT_GE(templates.size(), 5);
    for (QAction* action : templates) {
        bool found = false;
        for (const char* kind : {"image", "elevation", "model"}) {
            QFile file(":/earths/" + HandleSolts::templatePath(QString(kind) + "/", action->whatsThis()));
            if (file.open(QIODevice::ReadOnly)) {
                found = true;
                EXPECT_TRUE(file.readAll().contains(QByteArray("<") + kind + " "))
                    << action->objectName().toStdString();
            }
        }
        EXPECT_TRUE(found) << action->objectName().toStdString();
    }
    auto* equator = window.findChild<QAction*>("template_offline_equator");
    ASSERT_NE(equator, nullptr);
    const unsigned before = window.sceneRecord()->_map->getNumModelLayers();
    equator->trigger();
    EXPECT_EQ(window.sceneRecord()->_map->getNumModelLayers(), before + 1);
    EXPECT_NE(window.sceneRecord()->_map->getLayerByName("Equator and tropics"), nullptr);
    EXPECT_NE(window.sceneRecord()->_map2d->getLayerByName("Equator and tropics"), nullptr);
}

TEST(MainWindowCommands, TheDocksInsertOpensTheAddImageDialogBesideTheDock)
{
    MainWindow window;
    ASSERT_TRUE(window.openDocument(quorvia_test::dataDir() + "/demo_en_offline.earth"));
    QPoint pos;
    QString name;
    QTimer::singleShot(0, [&] {
        if (auto* dlg = qobject_cast<AddNodeDlg*>(QApplication::activeModalWidget())) {
            pos = dlg->pos();
            name = dlg->nameEdit->text();
            dlg->reject();
        }
    });
    emit window.sceneWidget()->addImage();
    EXPECT_EQ(pos, window.sceneWidget()->mapToGlobal(QPoint(410, 5)));
    // The bundled map has one image layer.
    EXPECT_EQ(name.toStdString(), "imagelayer2");
}

TEST(MainWindowCommands, EachViewPicksAndTheRootsCarryTheHighlight)
{
    MainWindow window;
    ASSERT_TRUE(window.openDocument(quorvia_test::dataDir() + "/demo_en_offline.earth"));
    for (osgViewer::View* view : {window.view3d(), window.view2d()}) {
        int pickers = 0;
        for (auto& handler : view->getEventHandlers()) {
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
        ASSERT_NE(root->getStateSet(), nullptr);
        osg::Uniform* uniform = root->getStateSet()->getUniform("objectid_to_highlight");
        ASSERT_NE(uniform, nullptr);
        EXPECT_EQ(uniform->getType(), osg::Uniform::UNSIGNED_INT);
    }
}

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
