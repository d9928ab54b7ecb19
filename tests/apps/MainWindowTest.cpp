// The host window's contract with the libraries, checked without OpenGL.
#include "MainWindow.h"
#include "HostPaths.h"
#include "TestSupport.h"
#include "ZRManip.h"
#include <osgEarthQt/ViewWidget>

#include <QDir>
#include <QDockWidget>
#include <QFile>
#include <QMainWindow>
#include <QMessageBox>
#include <QStatusBar>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <osgDB/FileUtils>
#include <osgDB/Registry>
#include <osgEarth/MapNode>
#include <osgEarth/Profile>
#include <osgEarth/SpatialReference>
#include <osgEarth/Viewpoint>
#include <osgGA/GUIEventAdapter>

// The registry's options and the window's must be one object, so that whoever asks the registry
// finds the window's own pointers under these keys.
TEST(MainWindow, PublishesViewsAndWindowAsPluginData)
{
    MainWindow window;
    osgDB::Options* options = osgDB::Registry::instance()->getOptions();
    ASSERT_EQ(options, window.pluginOptions());
    EXPECT_EQ(options->getPluginData("osgViewer::View"), window.view3d());
    EXPECT_EQ(options->getPluginData("osgViewer::View2d"), window.view2d());
    // Plugin data comes back as a bare void pointer, so the cast matters: it compares the address
    // of the QMainWindow part, which need not be that of the whole object.
    EXPECT_EQ(options->getPluginData("QMainWindow"), static_cast<QMainWindow*>(&window));
    EXPECT_NE(window.view3d(), window.view2d());
    // This count holds while no document is open; the minimap's view joins the viewer later.
    EXPECT_EQ(window.compositeViewer()->getNumViews(), 2u);
}

TEST(MainWindow, WithdrawsPluginDataWhenClosed)
{
    {
        // The inner block destroys the window before the check. Options left in the registry would
        // hand out pointers to views that are gone.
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
    // The folder is derived from its sibling: "/opt/q/bin" gives "/opt/q/lib". The repeated call
    // must not add a second entry.
    HostPaths::installPluginPath("/opt/q/bin");
    HostPaths::installPluginPath("/opt/q/bin");
    // The registry belongs to the whole process and its list can hold other folders, so only the
    // first two entries are examined.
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
    // cleanPath folds "bin/../lib" into "lib", as the comparison below is plain text and would
    // miss an unfolded path.
    const std::string ourLib = QDir::cleanPath(binDir + "/../lib").toStdString();
    for (const char* ext : {"svg", "ifc", "vlc"}) {
        // Turns the extension into the platform's plugin file name, which findLibraryFile then
        // looks for along the library path.
        const std::string name = osgDB::Registry::instance()->createLibraryNameForExtension(ext);
        const std::string found = osgDB::findLibraryFile(name);
        // rfind with position 0 can match only at the start, so 0 means the path begins with our
        // folder. A library that is not found gives an empty string, hence npos, and fails too.
        EXPECT_EQ(found.rfind(ourLib, 0), 0u) << ext << ": " << found;
    }
}

// One document yields two maps with equally many layers: a geocentric one for the globe and a
// spherical Mercator one for the flat view. Each map node is then traced through the scene record,
// the view's scene and the plugin data.
TEST(MainWindowDocument, OpensTheBundledMapIntoBothViewsAndTheSceneRecord)
{
    MainWindow window;
    const QString demo = quorvia_test::dataDir() + "/demo_en_offline.earth";
    QString error;
    ASSERT_TRUE(window.openDocument(demo, &error)) << error.toStdString();
    osgApp* app = window.sceneRecord();
    ASSERT_TRUE(app->_mapNode.valid());
    ASSERT_TRUE(app->_mapNode2d.valid());
    EXPECT_EQ(app->_mapNode->getMap(), app->_map.get());
    EXPECT_EQ(app->_mapNode2d->getMap(), app->_map2d.get());
    EXPECT_TRUE(app->_map->isGeocentric());
    EXPECT_FALSE(app->_map2d->isGeocentric());
    EXPECT_TRUE(app->_map2d->getProfile()->getSRS()->isSphericalMercator());
    EXPECT_EQ(app->_map->getNumLayers(), app->_map2d->getNumLayers());
    // Searching the view's scene data proves that the node is really attached there, not merely
    // noted in the scene record.
    EXPECT_EQ(osgEarth::MapNode::findMapNode(window.view3d()->getSceneData()), app->_mapNode.get());
    EXPECT_EQ(osgEarth::MapNode::findMapNode(window.view2d()->getSceneData()), app->_mapNode2d.get());

    osgDB::Options* options = window.pluginOptions();
    EXPECT_EQ(options->getPluginData("osgEarth::MapNode"), app->_mapNode.get());
    EXPECT_EQ(options->getPluginData("osgEarth::MapNode2d"), app->_mapNode2d.get());
    EXPECT_EQ(window.documentPath(), demo);
}

TEST(MainWindowDocument, AFailedOpenChangesNothing)
{
    QTemporaryDir dir;
    const QString bad = dir.filePath("bad.earth");
    // This file leaves its elements unclosed and names an unknown map type, while missing.earth is
    // never written: one failure in the content, one in finding the file. The macro is needed
    // because a fatal assertion inside a helper ends only the helper.
    ASSERT_NO_FATAL_FAILURE(quorvia_test::writeFile(bad, "<map type=\"nonsense\"><image driver=\"gdal\">"));

    MainWindow window;
    ASSERT_TRUE(window.openDocument(quorvia_test::dataDir() + "/demo_en_offline.earth"));
    // Kept to show that a failed open leaves the loaded node in place, not just the old path.
    osgEarth::MapNode* before = window.sceneRecord()->_mapNode.get();
    for (const QString& path : {bad, dir.filePath("missing.earth")}) {
        // Declared afresh for each path, so a message from the first failure cannot pass for the
        // second.
        QString error;
        EXPECT_FALSE(window.openDocument(path, &error)) << path.toStdString();
        EXPECT_FALSE(error.isEmpty());
        EXPECT_EQ(window.sceneRecord()->_mapNode.get(), before);
        EXPECT_EQ(window.documentPath(), quorvia_test::dataDir() + "/demo_en_offline.earth");
    }
}

TEST(MainWindowDocument, SaveAsWritesADocumentThatOpensAgain)
{
    QTemporaryDir dir;
    MainWindow window;
    ASSERT_TRUE(window.openDocument(quorvia_test::dataDir() + "/demo_en_offline.earth"));
    const QString copy = dir.filePath("copy.earth");
    QString error;
    ASSERT_TRUE(window.saveDocument(copy, &error)) << error.toStdString();
    // Saving under a new name makes that file the window's current document.
    EXPECT_EQ(window.documentPath(), copy);

    MainWindow again;
    ASSERT_TRUE(again.openDocument(copy, &error)) << error.toStdString();
    EXPECT_EQ(again.sceneRecord()->_map->getNumLayers(), window.sceneRecord()->_map->getNumLayers());
    // The viewpoints block is not a layer, so the equal layer count above says nothing about
    // whether it was saved.
    EXPECT_TRUE(again.sceneRecord()->_map->getDocumentConfig().hasChild("viewpoints"));
    // The image layer still finds its data from the new folder.
    ASSERT_GT(again.sceneRecord()->_map->getNumLayers(), 0u);
    EXPECT_TRUE(again.sceneRecord()->_map->getLayerAt(0)->getStatus().isOK())
        << again.sceneRecord()->_map->getLayerAt(0)->getStatus().message();
    // The parent folders do not exist, so the file cannot be created and the save has to report
    // failure.
    EXPECT_FALSE(window.saveDocument(dir.filePath("no/such/folder/x.earth"), &error));
}

TEST(MainWindowNavigation, BothViewsRunTheSystemsManipulatorAtTheFirstViewpoint)
{
    MainWindow window;
    ASSERT_TRUE(window.openDocument(quorvia_test::dataDir() + "/demo_en_offline.earth"));
    auto* m3 = dynamic_cast<ZRManip*>(window.view3d()->getCameraManipulator());
    auto* m2 = dynamic_cast<ZRManip*>(window.view2d()->getCameraManipulator());
    ASSERT_NE(m3, nullptr);
    ASSERT_NE(m2, nullptr);
    // The pitch limits differ: the globe stops at -85.5 degrees, while the map may go on to -89.9,
    // practically straight down.
    EXPECT_DOUBLE_EQ(m3->getSettings()->getMinPitch(), -85.5);
    EXPECT_DOUBLE_EQ(m2->getSettings()->getMinPitch(), -89.9);
    // No rotation in the map.
    EXPECT_EQ(m2->getSettings()->getAction(osgGA::GUIEventAdapter::DRAG, 2, 0).type, ZRManip::ACTION_NULL);
    // The same drag that does nothing in the map must rotate the globe, which shows that the two
    // manipulators have separate settings.
    EXPECT_EQ(m3->getSettings()->getAction(osgGA::GUIEventAdapter::DRAG, 2, 0).type, ZRManip::ACTION_ROTATE);

    // The document's viewpoint: (110, 30) from 20,000 km, the map straight down from 2 km higher.
    const osgEarth::Viewpoint vp3 = m3->getViewpoint();
    const osgEarth::Viewpoint vp2 = m2->getViewpoint();
    const osgEarth::SpatialReference* wgs84 = osgEarth::SpatialReference::create("wgs84");
    // Both focal points are brought to WGS84 first, since x and y are degrees only there; in a
    // Mercator system they would be metres.
    const osgEarth::GeoPoint f3 = vp3.focalPoint()->transform(wgs84);
    const osgEarth::GeoPoint f2 = vp2.focalPoint()->transform(wgs84);
    EXPECT_NEAR(f3.x(), 110.0, 1e-6);
    EXPECT_NEAR(f3.y(), 30.0, 1e-6);
    EXPECT_NEAR(f2.x(), 110.0, 1e-6);
    EXPECT_NEAR(f2.y(), 30.0, 1e-6);
    EXPECT_NEAR(vp3.range()->as(osgEarth::Units::METERS), 2e7, 1e-3);
    // The map's range is the globe's plus 2000 m: 20,000,000 + 2,000 = 20,002,000.
    EXPECT_NEAR(vp2.range()->as(osgEarth::Units::METERS), 2e7 + 2000.0, 1e-3);
    // Straight down ends at the map's own pitch limit, so -89.9 is expected here and not -90.
    EXPECT_NEAR(vp2.pitch()->as(osgEarth::Units::DEGREES), -89.9, 1e-6);

    // Each opened document gets a new pair.
    ASSERT_TRUE(window.openDocument(quorvia_test::dataDir() + "/demo_en_offline.earth"));
    // m3 is only compared, never followed, since the manipulator it points to may be gone by now.
    EXPECT_NE(window.view3d()->getCameraManipulator(), m3);
    EXPECT_NE(dynamic_cast<ZRManip*>(window.view2d()->getCameraManipulator()), nullptr);
}

TEST(MainWindowDocument, SaveKeepsTheBlocksEditedThroughTheMapNode)
{
    QTemporaryDir dir;
    MainWindow window;
    ASSERT_TRUE(window.openDocument(quorvia_test::dataDir() + "/demo_en_offline.earth"));
    // The panels edit the map node's copy of the document, not the map's.
    osgEarth::MapNode* node = window.sceneRecord()->_mapNode.get();
    // This is a local copy: the edits below reach the node only through setDocumentConfig().
    osgEarth::Config doc = node->getDocumentConfig();
    osgEarth::Config annotations("annotations");
    osgEarth::Config place("place");
    place.add("name", "Camp");
    // add() stores a copy, so a block has to be filled before it is added to its parent.
    annotations.add(place);
    doc.add(annotations);
    osgEarth::Config contour("contour_map");
    contour.add("opacity", "0.4");
    doc.add(contour);
    // Copied out, removed and added again, the block moves behind the new ones. The save has to
    // keep it wherever it stands.
    osgEarth::Config viewpoints = doc.child("viewpoints");
    doc.remove("viewpoints");
    doc.add(viewpoints);
    node->setDocumentConfig(doc);

    const QString saved = dir.filePath("edited.earth");
    QString error;
    ASSERT_TRUE(window.saveDocument(saved, &error)) << error.toStdString();
    MainWindow again;
    ASSERT_TRUE(again.openDocument(saved, &error)) << error.toStdString();
    // Read from the reopened map node, the same side of the document that was edited, so the check
    // covers the whole way through the file.
    const osgEarth::Config read = again.sceneRecord()->_mapNode->getDocumentConfig();
    EXPECT_EQ(read.child("annotations").child("place").value("name"), "Camp");
    EXPECT_EQ(read.child("contour_map").value("opacity"), "0.4");
    EXPECT_TRUE(read.hasChild("viewpoints"));
    EXPECT_EQ(again.sceneRecord()->_map->getNumLayers(), window.sceneRecord()->_map->getNumLayers());
}

TEST(MainWindowDocument, OpeningListsEveryFailedLayerWithItsReason)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("broken.earth");
    // One sound layer stands among three that fail in different ways: a missing raster, an unknown
    // driver and a feature layer whose source is missing.
    ASSERT_NO_FATAL_FAILURE(quorvia_test::writeFile(
        path, QString("<map type=\"geocentric\" version=\"2\">"
                      "<image name=\"World\" driver=\"gdal\"><url>%1</url></image>"
                      "<image name=\"Lost image\" driver=\"gdal\"><url>missing.tif</url></image>"
                      "<image name=\"Odd driver\" driver=\"no_such_driver\"/>"
                      "<feature_model name=\"Lost roads\"><features driver=\"ogr\"><url>missing.shp</url></features>"
                      "</feature_model></map>")
                  .arg(quorvia_test::dataDir() + "/bluemarble.vrt")
                  .toUtf8()));

    MainWindow window;
    QString error;
    // Failed layers do not make the open fail; they are reported through layerFailures() instead.
    ASSERT_TRUE(window.openDocument(path, &error)) << error.toStdString();
    const QStringList failures = window.layerFailures();
    ASSERT_EQ(failures.size(), 3) << failures.join("\n").toStdString();
    for (const char* name : {"Lost image", "Odd driver", "Lost roads"}) {
        // Each failed layer must have exactly one line. The names have 10 characters, so the check
        // below wants more than 14: a bare name is too short to pass.
        const QStringList lines = failures.filter(name);
        ASSERT_EQ(lines.size(), 1) << name;
        // The name, then the reason the layer gave.
        EXPECT_GT(lines.first().size(), QString(name).size() + 4) << lines.first().toStdString();
    }
    EXPECT_TRUE(failures.filter("World").isEmpty());
    // The user sees them: a window listing them and a word in the status bar.
    auto* box = window.findChild<QMessageBox*>("layerFailures");
    ASSERT_NE(box, nullptr);
    // Still visible after openDocument() has returned, so the box must not hold up the opening
    // until the user answers.
    EXPECT_TRUE(box->isVisible());
    for (const QString& line : failures)
        EXPECT_TRUE(box->detailedText().contains(line) || box->informativeText().contains(line));
    EXPECT_TRUE(window.statusBar()->currentMessage().contains("3"));

    // A document that opens whole says nothing of failures.
    ASSERT_TRUE(window.openDocument(quorvia_test::dataDir() + "/demo_en_offline.earth"));
    EXPECT_TRUE(window.layerFailures().isEmpty());
    // Looked up again because the earlier box may have been deleted; being gone and being hidden
    // are both accepted.
    box = window.findChild<QMessageBox*>("layerFailures");
    EXPECT_TRUE(box == nullptr || !box->isVisible());
}
