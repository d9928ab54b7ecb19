// The host's screen capture action and the pick handler of the 3D view.
#include "DriverFixtures.h"
#include "HostPickHandler.h"
#include "MainWindow.h"
#include "ScreenCaptureCallback.h"
#include "TestSupport.h"
#include "ZRStringUtil.h"

#include <QAction>
#include <QStatusBar>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <osg/Geode>
#include <osgEarth/ElevationLayer>
#include <osgEarth/Map>
#include <osgEarth/MapNode>
#include <osgEarthDrivers/gdal/GDALOptions>

// Checks what a screen capture request installs and what the pick handler writes to the status
// bar, with no frame being drawn. The capture test inspects the window's camera and event
// handlers. The pick tests build a handler by hand from a status bar and a callback that supplies
// the map node. Their hits are made up: longitude, latitude and altitude are transformed to world
// coordinates and stored in the intersection, and the handler has to turn them back into the same
// figures.
TEST(MainWindowFlightObjects, CaptureActionAndPickHandlerAreInstalled)
{
    MainWindow window;
    window.setRendering(false);
    QAction* capture = window.findChild<QAction*>("actionScreenCapture");
    ASSERT_NE(capture, nullptr);
    EXPECT_EQ(capture->text(), "Save screen capture...");

    const auto& handlers = window.view3d()->getEventHandlers();
    ASSERT_NE(window.pickHandler3d(), nullptr);
    // Having a handler is not enough; it must also be in the view's list, or no events would reach
    // it.
    EXPECT_NE(std::find(handlers.begin(), handlers.end(), window.pickHandler3d()), handlers.end());

    struct Case
    {
        const char* asked;
        const char* used;
    };
    // Endings for PNG and JPEG are kept as typed, capitals included. Other names get .png
    // appended, not substituted: /tmp/d becomes /tmp/d.png and /tmp/e.bmp becomes /tmp/e.bmp.png.
    const Case cases[] = {{"/tmp/a.png", "/tmp/a.png"},
                          {"/tmp/b.JPG", "/tmp/b.JPG"},
                          {"/tmp/c.jpeg", "/tmp/c.jpeg"},
                          {"/tmp/d", "/tmp/d.png"},
                          {"/tmp/e.bmp", "/tmp/e.bmp.png"}};
    for (const Case& c : cases) {
        EXPECT_EQ(window.saveScreenCapture(c.asked), QString(c.used));
        EXPECT_NE(dynamic_cast<ScreenCaptureCallback*>(window.view3d()->getCamera()->getFinalDrawCallback()), nullptr);
    }
    // The last request is still pending on the camera; removing the callback keeps a later frame
    // from running it.
    window.view3d()->getCamera()->setFinalDrawCallback(nullptr);
}

// Calls the handler's methods directly, one after another on the same bar, so each step has to
// replace or clear the message of the one before.
TEST(MainWindowFlightObjects, PicksShowInTheStatusBar)
{
    QStatusBar bar;
    osg::ref_ptr<osgEarth::MapNode> mapNode = new osgEarth::MapNode(new osgEarth::Map());
    osg::ref_ptr<HostPickHandler> picks = new HostPickHandler(&bar, [&] { return mapNode.get(); });

    osgUtil::LineSegmentIntersector::Intersection hit;
    osg::Vec3d world;
    mapNode->getMapSRS()->transformToWorld(osg::Vec3d(116.5, 39.25, 120.0), world);
    // The node path is still empty, so no transform applies and the local point is the world
    // point.
    hit.localIntersectionPoint = world;
    picks->onCtrlPick(hit);
    // Degrees are shown with six decimals and the altitude with two, under translated labels.
    EXPECT_EQ(bar.currentMessage(), ZRStringUtil::getMainTranslate("Longtitude:") + "116.500000  " +
                                        ZRStringUtil::getMainTranslate("Latitude:") + "39.250000  " +
                                        ZRStringUtil::getMainTranslate("Altitude:") + "120.00");

    picks->onEscape();
    EXPECT_TRUE(bar.currentMessage().isEmpty());

    osg::ref_ptr<osg::Group> named = new osg::Group;
    named->setName("runway");
    osg::ref_ptr<osg::Geode> geode = new osg::Geode;
    // The path runs from the outer node to the inner one. The geode has no name, so the text must
    // come from the group above it.
    hit.nodePath = {named.get(), geode.get()};
    picks->onAltPick(hit);
    EXPECT_EQ(bar.currentMessage(), "runway");

    // Without a map node a Ctrl pick shows nothing.
    osg::ref_ptr<HostPickHandler> noMap = new HostPickHandler(&bar, [] { return nullptr; });
    // Clears the "runway" message, which would otherwise make the check below fail although the
    // pick wrote nothing.
    bar.clearMessage();
    noMap->onCtrlPick(hit);
    EXPECT_TRUE(bar.currentMessage().isEmpty());
}

TEST(MainWindowFlightObjects, ACtrlPickOnTheTerrainShowsTheHeightOfTheElevationData)
{
    // From far away the hit lies on a coarse tile that cuts deep below the
    // hill: the altitude shown is the hill's.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string dem = dir.filePath("hill.tif").toStdString();
    // A flat hill of 2480 over longitude 100 to 120 and latitude 30 to 40. Being constant, it
    // gives the same height wherever it is sampled inside.
    ASSERT_TRUE(quorvia_test::writeHeightTiff(dem, 32, 32, 100, 30, 120, 40, [](double, double) { return 2480.0f; }));
    osgEarth::Drivers::GDALOptions gdal;
    gdal.url() = osgEarth::URI(dem);
    const osgEarth::ElevationLayerOptions options("hill", gdal);
    osg::ref_ptr<osgEarth::Map> map = new osgEarth::Map();
    map->addLayer(new osgEarth::ElevationLayer(options));
    osg::ref_ptr<osgEarth::MapNode> mapNode = new osgEarth::MapNode(map.get());
    // The engine goes into the node paths below, where it marks a hit as terrain.
    ASSERT_NE(mapNode->getTerrainEngine(), nullptr);

    QStatusBar bar;
    osg::ref_ptr<HostPickHandler> picks = new HostPickHandler(&bar, [&] { return mapNode.get(); });
    osgUtil::LineSegmentIntersector::Intersection hit;
    osg::Vec3d world;
    // The point lies inside the hill's extent but far below its surface, so the hit's altitude and
    // the data's height cannot be confused.
    mapNode->getMapSRS()->transformToWorld(osg::Vec3d(110.5, 35.0, -1453.7), world);
    hit.localIntersectionPoint = world;
    const QString altitude = ZRStringUtil::getMainTranslate("Altitude:");

    const struct
    {
        const char* where;
        osg::NodePath path;
        const char* shown;
    } cases[] = {
        {"terrain", {mapNode.get(), mapNode->getTerrainEngine()}, "2480.00"},
        {"a model", {mapNode.get()}, "-1453.70"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.where);
        hit.nodePath = c.path;
        picks->onCtrlPick(hit);
        EXPECT_TRUE(bar.currentMessage().endsWith(altitude + c.shown)) << bar.currentMessage().toStdString();
    }

    // Where the elevation data has nothing the hit's own altitude stays.
    mapNode->getMapSRS()->transformToWorld(osg::Vec3d(10.0, 5.0, 12.5), world);
    hit.localIntersectionPoint = world;
    hit.nodePath = {mapNode.get(), mapNode->getTerrainEngine()};
    picks->onCtrlPick(hit);
    EXPECT_TRUE(bar.currentMessage().endsWith(altitude + "12.50")) << bar.currentMessage().toStdString();
}
