// The plain globe manipulator: viewpoints in and out, flights over time,
// the camera matrix it makes and the mouse and wheel.
#include "../osgEarth/TerrainFixtures.h"

#include <osgEarth/MapNode>
#include <osgEarthUtil/EarthManipulator>

#include <gtest/gtest.h>

#include <osgGA/GUIActionAdapter>
#include <osgViewer/View>

#include <cmath>

using namespace osgEarth;
using osgEarth::Util::EarthManipulator;

namespace {

// The action adapter that handle() requires, for tests that read results straight from the
// manipulator: requests to redraw, keep updating or warp the pointer are dropped.
// PanKeepsTheGroundUnderThePointer passes a real view instead, because it needs a camera with a
// projection.
struct NullActions : public osgGA::GUIActionAdapter
{
    void requestRedraw() override {}
    void requestContinuousUpdate(bool) override {}
    void requestWarpPointer(float, float) override {}
};

// Time comes from the event and not from a clock, so a test can jump through a flight without
// waiting. The value is in seconds.
osg::ref_ptr<osgGA::GUIEventAdapter> frameAt(double t)
{
    osg::ref_ptr<osgGA::GUIEventAdapter> ea = new osgGA::GUIEventAdapter();
    ea->setEventType(osgGA::GUIEventAdapter::FRAME);
    ea->setTime(t);
    return ea;
}

// The tolerance covers only the focal point and is in that point's own units: degrees in a
// geographic reference, map units in a projected one. Angles are held to 1e-6 degrees.
void expectViewpoint(const Viewpoint& vp, double x, double y, double heading, double pitch, double range,
                     double tol = 1e-6)
{
    // This guards the dereferences below. A fatal assertion in a helper leaves only the helper, so
    // the calling test carries on after it.
    ASSERT_TRUE(vp.focalPoint().isSet());
    EXPECT_NEAR(vp.focalPoint()->x(), x, tol);
    EXPECT_NEAR(vp.focalPoint()->y(), y, tol);
    EXPECT_NEAR(vp.heading()->as(Units::DEGREES), heading, 1e-6);
    EXPECT_NEAR(vp.pitch()->as(Units::DEGREES), pitch, 1e-6);
    // The range tolerance is relative, because ranges here run from 5 km to 1000 km: 1.0e6 m may
    // be off by 1 mm, 5000 m by 0.005 mm.
    EXPECT_NEAR(vp.range()->as(Units::METERS), range, range * 1e-9);
}

} // namespace

TEST(EarthManipulator, ViewpointInAndOutAndTheCameraItMakes)
{
    for (bool geocentric : {true, false}) {
        osg::ref_ptr<MapNode> mapNode = new MapNode(terrain_test::makeMap(geocentric).get());
        osg::ref_ptr<EarthManipulator> manip = new EarthManipulator();
        manip->setNode(mapNode.get());
        // A globe takes its viewpoints in degrees of longitude and latitude, a projected map in
        // its own coordinates, so x and y below must match the reference chosen here.
        const SpatialReference* srs = geocentric ? mapNode->getMapSRS()->getGeographicSRS() : mapNode->getMapSRS();
        const double x = geocentric ? 10.0 : 1.0e6, y = geocentric ? 45.0 : -2.0e6;
        manip->setViewpoint(Viewpoint(GeoPoint(srs, x, y, 0.0), 30.0, -90.0, 5000.0));
        // Looking straight down, the view direction alone does not give a heading, yet the 30
        // degrees must still come back.
        expectViewpoint(manip->getViewpoint(), x, y, 30.0, -90.0, 5000.0);

        // Straight down from 5 km: the eye stands 5 km above the focal point.
        osg::Vec3d focal, up;
        GeoPoint(srs, x, y, 0.0).toWorld(focal);
        GeoPoint(srs, x, y, 0.0).createWorldUpVector(up);
        // getMatrix() goes from camera to world, so its translation is the eye position.
        const osg::Vec3d eye = manip->getMatrix().getTrans();
        EXPECT_LT((eye - (focal + up * 5000.0)).length(), 1e-3);

        // Taking the matrix back gives the same viewpoint.
        manip->setViewpoint(Viewpoint(GeoPoint(srs, x, y, 0.0), 30.0, -45.0, 8000.0));
        // The matrix holds an eye and a direction but no range, so the range must be recovered
        // from where the view meets the ground. On the flat map, 8000 m at -45 degrees puts the
        // eye about 5657 m up.
        const osg::Matrixd m = manip->getMatrix();
        osg::ref_ptr<EarthManipulator> other = new EarthManipulator();
        other->setNode(mapNode.get());
        // The second manipulator was given only the node and this matrix, so nothing it reports
        // can be left over from the viewpoint set on the first.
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
    // The last argument is the flight time in seconds; the call above has none and takes effect at
    // once.
    manip->setViewpoint(Viewpoint(GeoPoint(geo, -170.0, 10.0, 0.0), 0.0, -60.0, 1.0e4), 2.0);
    EXPECT_TRUE(manip->isSettingViewpoint());
    // The first frame after the call starts the flight's clock. At time 100 the view is still at
    // its start, so only differences between event times count.
    manip->handle(*frameAt(100.0), aa);
    expectViewpoint(manip->getViewpoint(), 170.0, 0.0, 0.0, -90.0, 1.0e6);
    // One of two seconds has passed. Longitude is 170 + 20 / 2 = 180, which may be reported as 180
    // or -180, so the expected value follows the sign. Range is sqrt(1.0e6 * 1.0e4) = 1.0e5, where
    // a linear mean would give 505000.
    manip->handle(*frameAt(101.0), aa);
    // Halfway across the antimeridian, not across the globe; range halfway in log.
    expectViewpoint(manip->getViewpoint(), 180.0 - 360.0 * (manip->getViewpoint().focalPoint()->x() < 0), 5.0, 0.0,
                    -75.0, 1.0e5);
    // This frame comes 2.5 s into a 2 s flight: the view must stop at the target and not run past
    // it.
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
    // The copy keeps the push's button mask and input range, so the two events differ only in type
    // and x.
    osg::ref_ptr<osgGA::GUIEventAdapter> drag = new osgGA::GUIEventAdapter(*push);
    drag->setEventType(osgGA::GUIEventAdapter::DRAG);
    drag->setX(0.5);
    manip->handle(*drag, aa);
    EXPECT_LT(manip->getViewpoint().focalPoint()->x(), 0.0);
    EXPECT_NEAR(manip->getViewpoint().focalPoint()->y(), 0.0, 1e-6);

    osg::ref_ptr<osgGA::GUIEventAdapter> space = new osgGA::GUIEventAdapter();
    space->setEventType(osgGA::GUIEventAdapter::KEYDOWN);
    space->setKey(osgGA::GUIEventAdapter::KEY_Space);
    // The wheel has changed the range and the drag the focal point, so this shows that the space
    // key restores both.
    EXPECT_TRUE(manip->handle(*space, aa));
    expectViewpoint(manip->getViewpoint(), 0, 0, 0, -90, 1.0e6);
}

namespace {

// With an input range of -1 to 1 and y upwards, x and y are already normalized window coordinates
// and compare directly with onScreen().
osg::ref_ptr<osgGA::GUIEventAdapter> mouseAt(osgGA::GUIEventAdapter::EventType type, double x, double y,
                                             unsigned buttons = osgGA::GUIEventAdapter::LEFT_MOUSE_BUTTON,
                                             unsigned modifiers = 0)
{
    osg::ref_ptr<osgGA::GUIEventAdapter> ea = new osgGA::GUIEventAdapter();
    ea->setEventType(type);
    ea->setButtonMask(buttons);
    ea->setModKeyMask(modifiers);
    ea->setInputRange(-1, -1, 1, 1);
    ea->setMouseYOrientation(osgGA::GUIEventAdapter::Y_INCREASING_UPWARDS);
    ea->setX(x);
    ea->setY(y);
    return ea;
}

// Where a world point shows in the view, in normalized window coordinates.
osg::Vec2d onScreen(const osg::Vec3d& world, const EarthManipulator& manip, const osg::Camera& camera)
{
    // OSG multiplies row vectors from the left, so the view matrix comes before the projection,
    // and the product with a Vec3d divides by w.
    const osg::Vec3d ndc = world * (manip.getInverseMatrix() * camera.getProjectionMatrix());
    return osg::Vec2d(ndc.x(), ndc.y());
}

} // namespace

// The ground point is worked out here independently of the manipulator, then projected again after
// the drag; it must have followed the pointer.
TEST(EarthManipulator, PanKeepsTheGroundUnderThePointer)
{
    const struct
    {
        bool geocentric;
        double heading, pitch, fovy, aspect;
    } cases[] = {
        {false, 0.0, -90.0, 30.0, 1.0},
        {false, 40.0, -60.0, 45.0, 1.6},
        {true, 0.0, -90.0, 30.0, 1.5},
        {true, -30.0, -50.0, 60.0, 0.8},
    };
    for (const auto& c : cases) {
        osg::ref_ptr<MapNode> mapNode = new MapNode(terrain_test::makeMap(c.geocentric).get());
        osg::ref_ptr<EarthManipulator> manip = new EarthManipulator();
        manip->setNode(mapNode.get());
        const SpatialReference* srs = c.geocentric ? mapNode->getMapSRS()->getGeographicSRS() : mapNode->getMapSRS();
        manip->setViewpoint(Viewpoint(GeoPoint(srs, c.geocentric ? 10.0 : 2.0e5, c.geocentric ? 40.0 : 1.0e5, 0.0),
                                      c.heading, c.pitch, 20000.0));
        osg::ref_ptr<osgViewer::View> view = new osgViewer::View;
        view->getCamera()->setProjectionMatrixAsPerspective(c.fovy, c.aspect, 1.0, 1.0e6);

        // The ground point under the pointer where the drag starts.
        const osg::Vec2d start(0.1, -0.3), end(0.4, -0.1);
        osg::Matrixd toWorld;
        // The inverse takes normalized coordinates back to the world, with z = -1 on the near
        // plane and 1 on the far plane. It must be taken before the drag, which changes the view.
        toWorld.invert(manip->getInverseMatrix() * view->getCamera()->getProjectionMatrix());
        const osg::Vec3d a = osg::Vec3d(start.x(), start.y(), -1.0) * toWorld;
        osg::Vec3d dir = osg::Vec3d(start.x(), start.y(), 1.0) * toWorld - a;
        dir.normalize();
        osg::Vec3d ground;
        if (c.geocentric) {
            // Close enough to the ellipsoid for a 20 km view: step along the ray.
            double t = 0.0;
            // A step is kept only if it ends above the ellipsoid, then the step is halved. So t
            // closes in on the surface from above, to within 0.2 mm when the loop ends.
            for (double step = 1.0e5; step > 1e-4; step *= 0.5) {
                osg::Vec3d geo;
                srs->transformFromWorld(a + dir * (t + step), geo);
                if (geo.z() > 0.0)
                    t += step;
            }
            ground = a + dir * t;
        } else {
            // The flat ground is the plane z = 0. From a height of 17000 with dir.z = -0.85, the
            // distance along the ray is 20000.
            ground = a + dir * (-a.z() / dir.z());
        }
        ASSERT_NEAR(onScreen(ground, *manip, *view->getCamera()).x(), start.x(), 1e-6);

        manip->handle(*mouseAt(osgGA::GUIEventAdapter::PUSH, start.x(), start.y()), *view);
        // Several drag events, with x at 0.175, 0.25, 0.325 and 0.4, let an error made on each
        // event add up and show at the end.
        for (int i = 1; i <= 4; ++i) {
            const osg::Vec2d p = start + (end - start) * (i / 4.0);
            manip->handle(*mouseAt(osgGA::GUIEventAdapter::DRAG, p.x(), p.y()), *view);
        }
        const osg::Vec2d now = onScreen(ground, *manip, *view->getCamera());
        EXPECT_NEAR(now.x(), end.x(), 0.01) << c.geocentric << " " << c.heading;
        EXPECT_NEAR(now.y(), end.y(), 0.01) << c.geocentric << " " << c.heading;
    }
}

TEST(EarthManipulator, WheelZoomsByTheNotchesTurned)
{
    osg::ref_ptr<MapNode> mapNode = new MapNode(terrain_test::makeMap(true).get());
    const SpatialReference* geo = mapNode->getMapSRS()->getGeographicSRS();
    NullActions aa;
    const struct
    {
        osgGA::GUIEventAdapter::ScrollingMotion motion;
        float delta; // 0: a wheel event that says nothing
        // Each notch multiplies the range by 0.8, so the factor is 0.8 to the power of delta: -3
        // gives 1.953125 and a range of 195312.5 m. A delta of 0 counts as one whole notch in the
        // direction of the motion.
        double factor;
    } cases[] = {
        {osgGA::GUIEventAdapter::SCROLL_UP, 0.0f, 0.8},
        {osgGA::GUIEventAdapter::SCROLL_UP, 1.0f, 0.8},
        {osgGA::GUIEventAdapter::SCROLL_UP, 0.125f, std::pow(0.8, 0.125)},
        {osgGA::GUIEventAdapter::SCROLL_DOWN, -0.25f, std::pow(0.8, -0.25)},
        {osgGA::GUIEventAdapter::SCROLL_DOWN, -3.0f, std::pow(0.8, -3.0)},
    };
    for (const auto& c : cases) {
        // A new manipulator for each case keeps the factors from compounding.
        osg::ref_ptr<EarthManipulator> manip = new EarthManipulator();
        manip->setNode(mapNode.get());
        manip->setViewpoint(Viewpoint(GeoPoint(geo, 0, 0, 0), 0, -90, 1.0e5));
        osg::ref_ptr<osgGA::GUIEventAdapter> wheel = new osgGA::GUIEventAdapter();
        wheel->setEventType(osgGA::GUIEventAdapter::SCROLL);
        wheel->setScrollingMotion(c.motion);
        wheel->setScrollingDeltaY(c.delta);
        EXPECT_TRUE(manip->handle(*wheel, aa));
        EXPECT_NEAR(manip->getViewpoint().range()->as(Units::METERS), 1.0e5 * c.factor, 1e-3) << c.delta;
    }
}
