// The host window's contract with the libraries, checked without OpenGL.
#include "MainWindow.h"
#include "HostPaths.h"
#include "OsgViewWidget.h"
#include "TestSupport.h"

#include <QDir>
#include <QDockWidget>
#include <QMainWindow>
#include <gtest/gtest.h>
#include <osgDB/FileUtils>
#include <osgDB/Registry>

TEST(MainWindow, PublishesViewsAndWindowAsPluginData)
{
    MainWindow window;
    osgDB::Options* options = osgDB::Registry::instance()->getOptions();
    ASSERT_EQ(options, window.pluginOptions());
    EXPECT_EQ(options->getPluginData("osgViewer::View"), window.view3d());
    EXPECT_EQ(options->getPluginData("osgViewer::View2d"), window.view2d());
    EXPECT_EQ(options->getPluginData("QMainWindow"), static_cast<QMainWindow*>(&window));
    EXPECT_NE(window.view3d(), window.view2d());
    EXPECT_EQ(window.compositeViewer()->getNumViews(), 2u);
}

TEST(MainWindow, WithdrawsPluginDataWhenClosed)
{
    {
        MainWindow window;
    }
    EXPECT_EQ(osgDB::Registry::instance()->getOptions(), nullptr);
}

TEST(MainWindow, HasDocksOnBothSidesAndNoFrameBeforeContexts)
{
    MainWindow window;
    EXPECT_EQ(window.dockWidgetArea(window.sceneDock()), Qt::LeftDockWidgetArea);
    EXPECT_EQ(window.dockWidgetArea(window.propertyDock()), Qt::RightDockWidgetArea);
    // Never shown, so no GL context: a frame must be refused, not attempted.
    EXPECT_FALSE(window.viewsReady());
    EXPECT_FALSE(window.frame());
}

TEST(HostPaths, PluginFolderGoesFirstOnceAndDefaultMapSitsInData)
{
    HostPaths::installPluginPath("/opt/q/bin");
    HostPaths::installPluginPath("/opt/q/bin");
    const osgDB::FilePathList& paths = osgDB::Registry::instance()->getLibraryFilePathList();
    ASSERT_FALSE(paths.empty());
    EXPECT_EQ(paths.front(), "/opt/q/lib");
    ASSERT_GE(paths.size(), 2u);
    EXPECT_NE(*std::next(paths.begin()), "/opt/q/lib");
    EXPECT_EQ(HostPaths::defaultMap("/opt/q/bin"), "/opt/q/data/demo_en_offline.earth");
}

TEST(HostPaths, OurPluginsWinForTheHost)
{
    const QString binDir = quorvia_test::binaryDir() + "/bin";
    HostPaths::installPluginPath(binDir);
    const std::string ourLib = QDir::cleanPath(binDir + "/../lib").toStdString();
    for (const char* ext : {"svg", "ifc", "vlc"}) {
        const std::string name = osgDB::Registry::instance()->createLibraryNameForExtension(ext);
        const std::string found = osgDB::findLibraryFile(name);
        EXPECT_EQ(found.rfind(ourLib, 0), 0u) << ext << ": " << found;
    }
}
