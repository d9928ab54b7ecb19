// The minimap view: its strip at the bottom right, its camera, its map, that it
// swallows every event, and the marker following the 3D view's ZRManip.
#include "Minimap.h"
#include "NavigationFixture.h"
#include "TestSupport.h"
#include "mouseEventHandler.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <osgDB/Registry>
#include <osgEarth/ImageLayer>
#include <osgEarth/MapNode>
#include <osgEarth/SpatialReference>
#include <osgEarthAnnotation/PlaceNode>
#include <osgEarthUtil/EarthManipulator>
#include <osgGA/TrackballManipulator>

using namespace nav_test;
using osgEarth::Viewpoint;
using GA = osgGA::GUIEventAdapter;

namespace {

class MinimapTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        osgDB::FilePathList& paths = osgDB::Registry::instance()->getDataFilePathList();
        const std::string data = quorvia_test::dataDir().toStdString();
        // The registry outlives each test and SetUp runs before every one, so the path is added
        // only if it is not there yet.
        if (std::find(paths.begin(), paths.end(), data) == paths.end()) {
            paths.push_back(data);
        }
        s3 = makeScene(true);
        s2 = makeScene(false);
        v3 = makeView(s3.root.get());
        v2 = makeView(s2.root.get());
        // Replaces the 800 x 600 of makeView before a test builds its Minimap, which takes its
        // place from this size when constructed.
        v3->getCamera()->setViewport(0, 0, 1280, 720);
        published.reset(new PublishedViews(v3.get(), v2.get(), s3.mapNode.get(), s2.mapNode.get()));
    }

    Scene s3, s2;
    osg::ref_ptr<osgViewer::View> v3, v2;
    // Declared last and so destroyed first: the options hold plain pointers to the views and map
    // nodes above, and are put back before those go.
    std::unique_ptr<PublishedViews> published;
};

// Converts through the point's own reference system, so it serves points of the flat map too; the
// altitude is dropped.
osg::Vec2d lonLat(const osgEarth::GeoPoint& p)
{
    osgEarth::GeoPoint g;
    p.transform(p.getSRS()->getGeographicSRS(), g);
    return osg::Vec2d(g.x(), g.y());
}

} // namespace

TEST_F(MinimapTest, StripAtTheBottomRightTakenOnce)
{
    osg::ref_ptr<Minimap> mini = new Minimap(s3.mapNode, v3.get());
    EXPECT_STREQ(mini->className(), "Minimap");
    const osg::Viewport* vp = mini->getCamera()->getViewport();
    ASSERT_NE(vp, nullptr);
    EXPECT_EQ(vp->x(), 1080);
    EXPECT_EQ(vp->y(), 0);
    EXPECT_EQ(vp->width(), 200);
    EXPECT_EQ(vp->height(), 100);
    // A strip of 200 in a width of 1280 starts at 1080. Following the wider parent would move it
    // to 1400, but the place was fixed at construction.
    v3->getCamera()->setViewport(0, 0, 1600, 900);
    EXPECT_EQ(mini->getCamera()->getViewport()->x(), 1080);

    double fovy = 0, aspect = 0, zNear = 0, zFar = 0;
    // Angle and planes are worked back out of the matrix, which loses the most digits at the far
    // plane; hence its looser bound. The aspect is the strip's own 200 / 100.
    ASSERT_TRUE(mini->getCamera()->getProjectionMatrixAsPerspective(fovy, aspect, zNear, zFar));
    EXPECT_NEAR(fovy, 23.5, 1e-9);
    EXPECT_NEAR(aspect, 2.0, 1e-12);
    EXPECT_NEAR(zNear, 1.0, 1e-9);
    EXPECT_NEAR(zFar, 1000.0, 1e-6);
    EXPECT_DOUBLE_EQ(mini->getCamera()->getNearFarRatio(), 0.00002);
    EXPECT_EQ(mini->getCamera()->getProjectionResizePolicy(), osg::Camera::FIXED);
    EXPECT_EQ(mini->getCamera()->getClearColor(), osg::Vec4(0, 0, 0, 0));
    EXPECT_EQ(mini->getCamera()->getGraphicsContext(), v3->getCamera()->getGraphicsContext());

    // Its own earth manipulator, 15 % closer than its home.
    ASSERT_NE(mini->getManipulator(), nullptr);
    EXPECT_EQ(mini->getCameraManipulator(), mini->getManipulator());
    // Without a home range the expected start is 4.0e7 m, which gives 0.85 * 4.0e7 = 3.4e7 m.
    EXPECT_NEAR(mini->getManipulator()->getViewpoint().range()->as(osgEarth::Units::METERS),
                mini->getManipulator()->getHomeViewpoint().range().isSet()
                    ? 0.85 * mini->getManipulator()->getHomeViewpoint().range()->as(osgEarth::Units::METERS)
                    : 0.85 * 4.0e7,
                1e-3);

    // A flat plate-carree map with the world picture as its one layer.
    osgEarth::MapNode* map = mini->getMiniMapNode();
    ASSERT_NE(map, nullptr);
    EXPECT_FALSE(map->isGeocentric());
    osgEarth::ImageLayerVector layers;
    map->getMap()->getLayers(layers);
    ASSERT_EQ(layers.size(), 1u);
    EXPECT_EQ(layers[0]->getName(), "basemap");
    EXPECT_TRUE(layers[0]->getStatus().isOK()) << layers[0]->getStatus().message();
    EXPECT_EQ(mini->getSceneData()->asGroup()->getChild(0), map);

    // The marker waits at the origin, drawn on top.
    ASSERT_NE(mini->getMarker(), nullptr);
    EXPECT_TRUE(mini->getMarker()->isOnTop());
    EXPECT_NEAR(lonLat(mini->getMarker()->getPosition()).length(), 0.0, 1e-9);
    EXPECT_EQ(mini->getMarker()->getParent(0), map);
}

TEST_F(MinimapTest, SwallowsEveryEvent)
{
    osg::ref_ptr<mouseEventHandler> handler = new mouseEventHandler;
    for (GA::EventType type : {GA::PUSH, GA::RELEASE, GA::DOUBLECLICK, GA::DRAG, GA::MOVE, GA::KEYDOWN, GA::KEYUP,
                               GA::FRAME, GA::RESIZE, GA::SCROLL, GA::PEN_PRESSURE, GA::CLOSE_WINDOW, GA::USER}) {
        // A true from handle is what counts an event as dealt with. Each type gets a fresh event,
        // so no state is carried from one to the next.
        osg::ref_ptr<GA> e = event(type);
        EXPECT_TRUE(handler->handle(*e, *v3)) << type;
    }

    osg::ref_ptr<Minimap> mini = new Minimap(s3.mapNode, v3.get());
    // The count is asserted first, since front() on an empty list is undefined.
    ASSERT_EQ(mini->getEventHandlers().size(), 1u);
    EXPECT_NE(dynamic_cast<mouseEventHandler*>(mini->getEventHandlers().front().get()), nullptr);
}

TEST_F(MinimapTest, MarkerFollowsOnlyAZRManip)
{
    osg::ref_ptr<Minimap> mini = new Minimap(s3.mapNode, v3.get());
    v3->setCameraManipulator(new osgGA::TrackballManipulator);
    // A manipulator of another class leaves the marker where the constructor put it, at (0, 0).
    mini->on_runTimer(nullptr);
    EXPECT_NEAR(lonLat(mini->getMarker()->getPosition()).length(), 0.0, 1e-9);

    osg::ref_ptr<TestManip> manip = new TestManip;
    v3->setCameraManipulator(manip.get());
    // The node comes before the viewpoint, so that the manipulator has a map to place it on. The
    // duration of 0 below jumps there at once, with no frames needed to finish a flight.
    manip->setNode(s3.root.get());
    manip->setViewpoint(Viewpoint(116.4, 39.9, 0, 20, -50, 8000), 0.0);
    // v2 has no manipulator, so a marker that moves can only have followed the view given to the
    // constructor.
    mini->on_runTimer(v2.get()); // the argument is not used
    const osg::Vec2d at = lonLat(mini->getMarker()->getPosition());
    EXPECT_NEAR(at.x(), 116.4, 1e-6);
    EXPECT_NEAR(at.y(), 39.9, 1e-6);
    EXPECT_DOUBLE_EQ(mini->getMarker()->getPosition().z(), 0.0);
    // Drawn there on the flat map (not at the geocentric place of the point).
    osg::Vec3d world;
    ASSERT_TRUE(osgEarth::GeoPoint(mini->getMiniMapNode()->getMapSRS()->getGeographicSRS(), 116.4, 39.9, 0.0)
                    .transform(mini->getMiniMapNode()->getMapSRS())
                    .toWorld(world));
    // getPosition tells only which point was stored. The place where the marker is drawn is read
    // from its transform and compared with the degrees converted to the flat map's world
    // coordinates.
    const osg::Vec3d drawn = mini->getMarker()->getGeoTransform()->getMatrix().getTrans();
    EXPECT_NEAR((drawn - world).length(), 0.0, 1e-3) << drawn.x() << " " << drawn.y() << " " << drawn.z();

    // A bare minimap follows nothing.
    osg::ref_ptr<Minimap> bare = new Minimap;
    // Built without a parent view, it has no marker either, and passing v3 here does not supply
    // one.
    bare->on_runTimer(v3.get());
    EXPECT_EQ(bare->getMarker(), nullptr);
}
