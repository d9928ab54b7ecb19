// The plain globe manipulator: viewpoints in and out, flights over time,
// the camera matrix it makes and the mouse and wheel.
#include "../osgEarth/TerrainFixtures.h"

#include <osgEarth/MapNode>
#include <osgEarthUtil/EarthManipulator>

#include <gtest/gtest.h>

#include <osgGA/GUIActionAdapter>

using namespace osgEarth;
using osgEarth::Util::EarthManipulator;

namespace {

struct NullActions : public osgGA::GUIActionAdapter
{
    void requestRedraw() override {}
    void requestContinuousUpdate(bool) override {}
    void requestWarpPointer(float, float) override {}
};

osg::ref_ptr<osgGA::GUIEventAdapter> frameAt(double t)
{
    osg::ref_ptr<osgGA::GUIEventAdapter> ea = new osgGA::GUIEventAdapter();
    ea->setEventType(osgGA::GUIEventAdapter::FRAME);
    ea->setTime(t);
    return ea;
}

void expectViewpoint(const Viewpoint& vp, double x, double y, double heading, double pitch, double range,
                     double tol = 1e-6)
{
    ASSERT_TRUE(vp.focalPoint().isSet());
    EXPECT_NEAR(vp.focalPoint()->x(), x, tol);
    EXPECT_NEAR(vp.focalPoint()->y(), y, tol);
    EXPECT_NEAR(vp.heading()->as(Units::DEGREES), heading, 1e-6);
    EXPECT_NEAR(vp.pitch()->as(Units::DEGREES), pitch, 1e-6);
    EXPECT_NEAR(vp.range()->as(Units::METERS), range, range * 1e-9);
}

} // namespace

TEST(EarthManipulator, ViewpointInAndOutAndTheCameraItMakes)
{
    for (bool geocentric : {true, false}) {
        osg::ref_ptr<MapNode> mapNode = new MapNode(terrain_test::makeMap(geocentric).get());
        osg::ref_ptr<EarthManipulator> manip = new EarthManipulator();
        manip->setNode(mapNode.get());
        const SpatialReference* srs = geocentric ? mapNode->getMapSRS()->getGeographicSRS() : mapNode->getMapSRS();
        const double x = geocentric ? 10.0 : 1.0e6, y = geocentric ? 45.0 : -2.0e6;
        manip->setViewpoint(Viewpoint(GeoPoint(srs, x, y, 0.0), 30.0, -90.0, 5000.0));
        expectViewpoint(manip->getViewpoint(), x, y, 30.0, -90.0, 5000.0);

        // Straight down from 5 km: the eye stands 5 km above the focal point.
        osg::Vec3d focal, up;
        GeoPoint(srs, x, y, 0.0).toWorld(focal);
        GeoPoint(srs, x, y, 0.0).createWorldUpVector(up);
        const osg::Vec3d eye = manip->getMatrix().getTrans();
        EXPECT_LT((eye - (focal + up * 5000.0)).length(), 1e-3);

        // Taking the matrix back gives the same viewpoint.
        manip->setViewpoint(Viewpoint(GeoPoint(srs, x, y, 0.0), 30.0, -45.0, 8000.0));
        const osg::Matrixd m = manip->getMatrix();
        osg::ref_ptr<EarthManipulator> other = new EarthManipulator();
        other->setNode(mapNode.get());
        other->setByMatrix(m);
        expectViewpoint(other->getViewpoint(), x, y, 30.0, -45.0, 8000.0, geocentric ? 1e-6 : 1e-3);
    }
}

TEST(EarthManipulator, FlightsTakeTheirTimeAndTheShortWay)
{
    osg::ref_ptr<MapNode> mapNode = new MapNode(terrain_test::makeMap(true).get());
    osg::ref_ptr<EarthManipulator> manip = new EarthManipulator();
    manip->setNode(mapNode.get());
    const SpatialReference* geo = mapNode->getMapSRS()->getGeographicSRS();
    NullActions aa;
    manip->setViewpoint(Viewpoint(GeoPoint(geo, 170.0, 0.0, 0.0), 0.0, -90.0, 1.0e6));
    manip->setViewpoint(Viewpoint(GeoPoint(geo, -170.0, 10.0, 0.0), 0.0, -60.0, 1.0e4), 2.0);
    EXPECT_TRUE(manip->isSettingViewpoint());
    manip->handle(*frameAt(100.0), aa);
    expectViewpoint(manip->getViewpoint(), 170.0, 0.0, 0.0, -90.0, 1.0e6);
    manip->handle(*frameAt(101.0), aa);
    // Halfway across the antimeridian, not across the globe; range halfway in log.
    expectViewpoint(manip->getViewpoint(), 180.0 - 360.0 * (manip->getViewpoint().focalPoint()->x() < 0), 5.0, 0.0,
                    -75.0, 1.0e5);
    manip->handle(*frameAt(102.5), aa);
    EXPECT_FALSE(manip->isSettingViewpoint());
    expectViewpoint(manip->getViewpoint(), -170.0, 10.0, 0.0, -60.0, 1.0e4);
}

TEST(EarthManipulator, HomeWheelAndPan)
{
    osg::ref_ptr<MapNode> mapNode = new MapNode(terrain_test::makeMap(false).get());
    osg::ref_ptr<EarthManipulator> manip = new EarthManipulator();
    manip->setNode(mapNode.get());
    manip->setHomeViewpoint(Viewpoint(GeoPoint(mapNode->getMapSRS(), 0, 0, 0), 0, -90, 1.0e6));
    manip->home(0.0);
    expectViewpoint(manip->getViewpoint(), 0, 0, 0, -90, 1.0e6);
    NullActions aa;

    osg::ref_ptr<osgGA::GUIEventAdapter> wheel = new osgGA::GUIEventAdapter();
    wheel->setEventType(osgGA::GUIEventAdapter::SCROLL);
    wheel->setScrollingMotion(osgGA::GUIEventAdapter::SCROLL_UP);
    EXPECT_TRUE(manip->handle(*wheel, aa));
    EXPECT_LT(manip->getViewpoint().range()->as(Units::METERS), 1.0e6);

    // Dragging the ground to the right moves the focal point west.
    osg::ref_ptr<osgGA::GUIEventAdapter> push = new osgGA::GUIEventAdapter();
    push->setEventType(osgGA::GUIEventAdapter::PUSH);
    push->setButtonMask(osgGA::GUIEventAdapter::LEFT_MOUSE_BUTTON);
    push->setInputRange(-1, -1, 1, 1);
    push->setX(0);
    push->setY(0);
    manip->handle(*push, aa);
    osg::ref_ptr<osgGA::GUIEventAdapter> drag = new osgGA::GUIEventAdapter(*push);
    drag->setEventType(osgGA::GUIEventAdapter::DRAG);
    drag->setX(0.5);
    manip->handle(*drag, aa);
    EXPECT_LT(manip->getViewpoint().focalPoint()->x(), 0.0);
    EXPECT_NEAR(manip->getViewpoint().focalPoint()->y(), 0.0, 1e-6);

    osg::ref_ptr<osgGA::GUIEventAdapter> space = new osgGA::GUIEventAdapter();
    space->setEventType(osgGA::GUIEventAdapter::KEYDOWN);
    space->setKey(osgGA::GUIEventAdapter::KEY_Space);
    EXPECT_TRUE(manip->handle(*space, aa));
    expectViewpoint(manip->getViewpoint(), 0, 0, 0, -90, 1.0e6);
}
