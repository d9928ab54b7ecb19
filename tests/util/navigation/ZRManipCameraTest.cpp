// Camera state, flights and motion of the manipulator on map nodes built
// without OpenGL.
#include "NavigationFixture.h"

#include <gtest/gtest.h>
#include <osg/MatrixTransform>
#include <osgEarth/Terrain>

#include <QCoreApplication>
#include <cmath>
#include <thread>

using namespace nav_test;
using osgEarth::Viewpoint;

namespace {

// The equatorial radius of the WGS84 ellipsoid in metres. Along the equator, distances and angles
// can be worked out from it as on a circle.
const double kEquator = 6378137.0;

// Setting the node is enough to find the map node below the root, so the returned manipulator
// already stands at its home viewpoint.
osg::ref_ptr<TestManip> established(const Scene& scene, bool is2D = false)
{
    osg::ref_ptr<TestManip> m = new TestManip(is2D);
    m->setNode(scene.root.get());
    return m;
}

// Established and looking at (20, 10) from 8 km, pitched down 60 degrees.
osg::ref_ptr<TestManip> aimed(const Scene& scene)
{
    // The zero duration applies the viewpoint at once, so tests start from a range of exactly 8000
    // m with no flight pending.
    osg::ref_ptr<TestManip> m = established(scene);
    m->setViewpoint(Viewpoint(20, 10, 0, 0, -60, 8000), 0.0);
    return m;
}

} // namespace

TEST(ZRManipCamera, EstablishesOnTheMapNodeAndGoesHome)
{
    Scene scene = makeScene(true);
    osg::ref_ptr<TestManip> home = established(scene);
    const Viewpoint vp = home->getViewpoint();
    EXPECT_NEAR(vp.focalPoint()->x(), -90.0, 1e-6);
    EXPECT_NEAR(vp.focalPoint()->y(), 0.0, 1e-6);
    EXPECT_NEAR(vp.pitch()->as(osgEarth::Units::DEGREES), -85.5, 1e-6); // clamped to the pitch limit
    // The home range is three equatorial radii, 19134411 m.
    EXPECT_NEAR(home->getDistance(), 3.0 * kEquator, 1e-3);
    EXPECT_FALSE(home->isSettingViewpoint());

    // Before a map node is found a viewpoint is only kept; once the map node
    // appears it is flown to and becomes home.
    osg::ref_ptr<osg::Group> late = new osg::Group;
    osg::ref_ptr<TestManip> m = new TestManip;
    m->setNode(late.get());
    m->setViewpoint(Viewpoint(5, 6, 0, 0, -60, 9000), 0.0);
    // The group is still empty, so no map node is found and there is no map centre to report,
    // although a viewpoint has been requested.
    EXPECT_FALSE(m->centerMap().isValid());
    late->addChild(scene.mapNode.get());
    osg::ref_ptr<osgViewer::View> view = makeView(late.get());
    // The frame event repeats the search for a map node. It now succeeds, and the kept viewpoint
    // is applied instead of the default home.
    m->handle(*event(osgGA::GUIEventAdapter::FRAME), *view);
    EXPECT_NEAR(m->getViewpoint().focalPoint()->x(), 5.0, 1e-6);
    EXPECT_NEAR(m->getDistance(), 9000.0, 1e-6);
    // Moves away first, so that the return to longitude 5 shows home using the kept viewpoint and
    // not merely staying where it was.
    m->setViewpoint(Viewpoint(50, 6, 0, 0, -60, 2000), 0.0);
    m->home(0.0);
    EXPECT_NEAR(m->getViewpoint().focalPoint()->x(), 5.0, 1e-6);

    // A second scene is ignored while the first lives; null resets.
    Scene other = makeScene(true);
    m->setNode(other.root.get());
    EXPECT_EQ(m->getNode(), late.get());
    // Null is the way to let go of the current map. The distance falls back to the 1.0 of a
    // manipulator without one.
    m->setNode(nullptr);
    EXPECT_EQ(m->getNode(), nullptr);
    EXPECT_DOUBLE_EQ(m->getDistance(), 1.0);
}

TEST(ZRManipCamera, CopiesAndCommandLineManipulatorsAreUnlinked3D)
{
    Scene s3 = makeScene(true), s2 = makeScene(false);
    osg::ref_ptr<osgViewer::View> v3 = makeView(s3.root.get()), v2 = makeView(s2.root.get());
    PublishedViews published(v3.get(), v2.get(), s3.mapNode.get(), s2.mapNode.get());
    osg::ref_ptr<ZRManip> linked2D = new ZRManip(true);
    // An unusual value, so that finding it in the copy shows that the settings were taken over and
    // not created afresh.
    linked2D->getSettings()->setMouseSensitivity(7.0);
    osg::ref_ptr<ZRManip> copy = new ZRManip(*linked2D);
    EXPECT_DOUBLE_EQ(copy->getSettings()->getMouseSensitivity(), 7.0);
    // The copy owns a separate settings object; changing one manipulator's settings later leaves
    // the other alone.
    EXPECT_NE(copy->getSettings(), linked2D->getSettings());
    // The copy is a 3D manipulator: its default pitch range is the 3D one.
    copy->applySettings(nullptr);
    EXPECT_DOUBLE_EQ(copy->getSettings()->getMinPitch(), -85.5);
    EXPECT_EQ(std::string(copy->className()), "ZRManip");
}

TEST(ZRManipCamera, LookAtNormalisesHeadingClampsPitchAndRange)
{
    Scene scene = makeScene(true);
    osg::ref_ptr<TestManip> m = established(scene);
    const osg::Vec3d centre = worldOf(scene, 10, 20, 0);
    m->setLookAt(centre, 7.0, osg::DegreesToRadians(-45.0), 1000.0, osg::Vec3d());
    // 7 radians lie beyond pi, so one full turn is taken off and about 0.717 radians remain.
    EXPECT_NEAR(osg::DegreesToRadians(m->headingDeg()), 7.0 - 2.0 * osg::PI, 1e-9);
    EXPECT_NEAR(m->pitchDeg(), -45.0, 1e-9);
    // Both values lie outside the limits and are moved to the nearest one: -89.5 degrees becomes
    // -85.5 and a range of 5 m becomes 10 m.
    m->setLookAt(centre, 0.0, osg::DegreesToRadians(-89.5), 5.0, osg::Vec3d());
    EXPECT_NEAR(m->pitchDeg(), -85.5, 1e-9);
    EXPECT_DOUBLE_EQ(m->getDistance(), 10.0);
    m->setDistance(1e9);
    EXPECT_DOUBLE_EQ(m->getDistance(), 6e7);

    // The camera sits range metres from the focal point.
    m->setLookAt(centre, 0.3, osg::DegreesToRadians(-30.0), 1000.0, osg::Vec3d());
    EXPECT_NEAR((m->getMatrix().getTrans() - centre).length(), 1000.0, 1e-6);
}

TEST(ZRManipCamera, ViewpointRoundTrip)
{
    Scene scene = makeScene(true);
    osg::ref_ptr<TestManip> m = established(scene);
    m->setViewpoint(Viewpoint(10, 20, 0, 30, -45, 5000), 0.0);
    EXPECT_FALSE(m->isSettingViewpoint());
    const Viewpoint vp = m->getViewpoint();
    EXPECT_NEAR(vp.focalPoint()->x(), 10.0, 1e-7);
    EXPECT_NEAR(vp.focalPoint()->y(), 20.0, 1e-7);
    EXPECT_NEAR(vp.heading()->as(osgEarth::Units::DEGREES), 30.0, 1e-7);
    EXPECT_NEAR(vp.pitch()->as(osgEarth::Units::DEGREES), -45.0, 1e-7);
    EXPECT_NEAR(vp.range()->as(osgEarth::Units::METERS), 5000.0, 1e-6);
    // A viewpoint set without a position offset must also be reported without one, rather than
    // with an offset of zero.
    EXPECT_FALSE(vp.positionOffset().isSet());
}

TEST(ZRManipCamera, FlightsFollowAnEasedArc)
{
    Scene scene = makeScene(true);
    osg::ref_ptr<TestManip> m = established(scene);
    // Two points 500 km apart in a straight line.
    const double lon1 = osg::RadiansToDegrees(2.0 * std::asin(250000.0 / kEquator));
    // The longitude comes from the chord formula: 2 * asin(250000 / 6378137) is about 4.49
    // degrees, whose straight-line distance on the equator is 500 km. The arc height checked below
    // depends on that length.
    m->setViewpoint(Viewpoint(0, 0, 0, 170, -80, 1000), 0.0);
    m->setViewpoint(Viewpoint(lon1, 0, 0, -170, -80, 1000), 4.0);
    EXPECT_TRUE(m->isSettingViewpoint());
    EXPECT_DOUBLE_EQ(m->setViewpointFrame(100.0), 0.0); // the first step starts the clock

    // A quarter of the 4 s gives 4 * 0.25^3 = 0.0625, and half of them gives 0.5. The progress
    // starts slowly and is symmetric about the middle.
    EXPECT_NEAR(m->setViewpointFrame(101.0), 0.0625, 1e-12);
    EXPECT_NEAR(m->setViewpointFrame(102.0), 0.5, 1e-12);
    // At the top of the arc the range is the 1000 m shared by both ends plus the 500000 m between
    // the two points.
    EXPECT_NEAR(m->getDistance(), 501000.0, 1e-3);
    // 170 to -170 turns through 180, not back through 0.
    EXPECT_NEAR(std::fabs(m->getViewpoint().heading()->as(osgEarth::Units::DEGREES)), 180.0, 1e-6);
    EXPECT_NEAR(m->getViewpoint().focalPoint()->x(), lon1 / 2.0, 1e-6);

    // The last step reports exactly 1.0 and ends the flight. The range must be back at 1000 m,
    // with nothing left over from the arc.
    EXPECT_DOUBLE_EQ(m->setViewpointFrame(104.0), 1.0);
    EXPECT_FALSE(m->isSettingViewpoint());
    EXPECT_NEAR(m->getDistance(), 1000.0, 1e-6);
    EXPECT_NEAR(m->getViewpoint().heading()->as(osgEarth::Units::DEGREES), -170.0, 1e-6);

    // Without arcs the range changes with the eased progress alone.
    m->getSettings()->setArcViewpointTransitions(false);
    m->setViewpoint(Viewpoint(0, 0, 0, 0, -80, 3000), 2.0);
    // The first step may carry any time, even 0.0, and still counts as the start. One second later
    // half of the 2 s has passed, and the range is midway between 1000 and 3000 m.
    m->setViewpointFrame(0.0);
    m->setViewpointFrame(1.0);
    EXPECT_NEAR(m->getDistance(), 2000.0, 1e-6);
}

TEST(ZRManipCamera, AutomaticFlightDurations)
{
    Scene scene = makeScene(true);
    osg::ref_ptr<TestManip> m = established(scene);
    m->getSettings()->setAutoViewpointDurationEnabled(true);
    const struct
    {
        double lon, lat, seconds;
    } cases[] = {{0, 0, 3.0}, {180, 0, 8.0}, {30, 0, -1}};
    // No distance at all takes the shortest time and the far side of the globe the longest. A
    // negative entry means that only the open interval between the two is checked.
    for (const auto& c : cases) {
        m->setViewpoint(Viewpoint(0, 0, 0, 0, -90, 1000), 0.0);
        // The requested 1.0 s is replaced by the automatic duration. The flight is never stepped;
        // the next round's immediate viewpoint takes its place.
        m->setViewpoint(Viewpoint(c.lon, c.lat, 0, 0, -90, 1000), 1.0);
        const double d = m->_flightDuration.as(osgEarth::Units::SECONDS);
        if (c.seconds > 0) {
            EXPECT_NEAR(d, c.seconds, 1e-9) << c.lon;
        } else {
            EXPECT_GT(d, 3.0);
            EXPECT_LT(d, 8.0);
        }
    }
}

TEST(ZRManipCamera, TwoDimensionalRangeIsNeverNegative)
{
    Scene scene = makeScene(false);
    osg::ref_ptr<TestManip> m = established(scene, true);
    // The lower limit is deliberately negative. The limits alone would let -100 through, so the
    // result of 0 shows that the 2D range has a floor of its own.
    m->getSettings()->setMinMaxDistance(-100.0, 1e8);
    m->setViewpoint(Viewpoint(10, 10, 0, 0, -90, -500), 0.0);
    EXPECT_DOUBLE_EQ(m->getDistance(), 0.0);
}

TEST(ZRManipCamera, OrthographicCameraTracksThePerspectiveView)
{
    Scene scene = makeScene(true);
    osg::ref_ptr<TestManip> m = established(scene);
    osg::ref_ptr<osg::Camera> camera = new osg::Camera;
    camera->setViewport(0, 0, 800, 600);
    camera->setProjectionMatrixAsOrtho(-1, 1, -1, 1, 5, 500);
    m->setDistance(1000.0);
    m->updateProjection(camera.get());
    double l, r, b, t, n, f;
    ASSERT_TRUE(camera->getProjectionMatrixAsOrtho(l, r, b, t, n, f));
    // Half the height of the view is 1000 * tan(15 degrees) = 267.949, what a perspective camera
    // with a 30 degree field of view sees at that range. The width follows the 800 to 600
    // viewport, and the near and far planes are kept.
    EXPECT_NEAR(t, 267.949, 1e-3);
    EXPECT_NEAR(r, 267.949 * 800.0 / 600.0, 1e-3);
    EXPECT_NEAR(n, 5.0, 1e-9);
    EXPECT_NEAR(f, 500.0, 1e-9);

    camera->setProjectionMatrixAsPerspective(45.0, 1.0, 1.0, 100.0);
    // With a perspective camera the direction is reversed: its vertical field of view is read and
    // remembered.
    m->updateProjection(camera.get());
    EXPECT_NEAR(m->getLastKnownVFOV(), 45.0, 1e-9);
}

TEST(ZRManipMotion, PanMovesThreeTenthsOfTheRangeOnTheSphere)
{
    Scene scene = makeScene(true);
    pageIn(scene, 20.0, 10.0, 12);
    osg::ref_ptr<TestManip> m = established(scene);
    m->setViewpoint(Viewpoint(20, 10, 0, 0, -90, 10000), 0.0);
    const osg::Vec3d before = m->_focus;
    // A delta of 1.0 moves the focus by 0.3 * 10000 = 3000 m. The unchanged distance from the
    // globe's centre shows that it slides over the surface instead of leaving along a tangent.
    m->pan(1.0, 0.0);
    EXPECT_NEAR((m->_focus - before).length(), 3000.0, 1.0);
    EXPECT_NEAR(m->_focus.length(), before.length(), 0.01); // re-seated on the loaded tile first
    // Sideways with heading 0 is along the parallel: the camera moves west.
    const osg::Vec3d ll = lonLatOf(scene, m->_focus);
    EXPECT_LT(ll.x(), 20.0);
    EXPECT_NEAR(ll.y(), 10.0, 1e-3);

    // Tethered, panning only moves the screen offset, within its limits (0 by default).
    osg::ref_ptr<osg::MatrixTransform> node =
        new osg::MatrixTransform(osg::Matrixd::translate(worldOf(scene, 20.0, 10.0, 0.0)));
    scene.mapNode->addChild(node.get());
    Viewpoint tether;
    tether.setNode(node.get());
    m->setViewpoint(tether, 0.0);
    ASSERT_TRUE(m->isTethering());
    m->pan(1.0, 1.0);
    // With both limits at 0 the offset is clamped away entirely, so panning a tethered view has no
    // effect until limits are set.
    EXPECT_EQ(m->_screenOffset, osg::Vec2d(0, 0));
    m->getSettings()->setMaxOffset(500.0, 500.0);
    // The offset runs against the delta and scales with the range. The small x part stays below
    // its limit of 500, while the y part of 0.2 times the range is cut off there.
    m->pan(0.01, -0.2);
    EXPECT_NEAR(m->_screenOffset.x(), -0.01 * m->getDistance(), 1e-6);
    EXPECT_NEAR(m->_screenOffset.y(), 500.0, 1e-6);
}

TEST(ZRManipMotion, RotateStopsAtThePitchLimitButStillTurns)
{
    Scene scene = makeScene(true);
    osg::ref_ptr<TestManip> m = established(scene);
    m->setViewpoint(Viewpoint(20, 10, 0, 0, -85, 10000), 0.0);
    // One more degree down would give -86, past the limit of -85.5. The pitch step is then dropped
    // as a whole, so -85 stays rather than becoming -85.5, while the heading still takes its half
    // radian.
    m->rotate(0.5, osg::DegreesToRadians(-1.0));
    EXPECT_NEAR(m->pitchDeg(), -85.0, 1e-6);
    EXPECT_NEAR(std::fabs(m->headingDeg()), osg::RadiansToDegrees(0.5), 1e-6);
    m->rotate(0.0, osg::DegreesToRadians(10.0));
    EXPECT_NEAR(m->pitchDeg(), -75.0, 1e-6);
}

TEST(ZRManipMotion, ZoomScalesTheRangeWithinItsLimits)
{
    Scene scene = makeScene(true);
    osg::ref_ptr<TestManip> m = aimed(scene);
    // The range is multiplied by 1 + dy, here 8000 * 0.5 = 4000. Further down, 15 * 0.5 = 7.5
    // would fall below the minimum and becomes 10.
    m->zoom(0.0, -0.5, nullptr);
    EXPECT_NEAR(m->getDistance(), 4000.0, 1e-6);
    m->setDistance(15.0);
    m->zoom(0.0, -0.5, nullptr);
    EXPECT_DOUBLE_EQ(m->getDistance(), 10.0);
}

TEST(ZRManipMotion, ThrowsAndContinuousDrags)
{
    Scene scene = makeScene(true);
    osg::ref_ptr<TestManip> m = aimed(scene);
    osg::ref_ptr<osgViewer::View> view = makeView(scene.root.get());
    m->getSettings()->setThrowingEnabled(true);
    // A throw carries on the previous action, so there has to be one; otherwise the starts below
    // would have nothing to repeat.
    m->_prevAction = ZRManip::Action(ZRManip::ACTION_PAN);

    const struct
    {
        double sinceLastAction, dx, dy;
        bool throws;
    } starts[] = {{0.02, 0.5, 0.0, true}, {0.05, 0.5, 0.0, false}, {0.02, 0.01, -0.005, false}, {0.0, 0.0, 0.2, true}};
    // A throw needs a recent action and enough motion on at least one axis. The second row fails
    // because 0.05 s have passed, the third because both deltas are small, and the last throws on
    // vertical motion alone.
    for (const auto& s : starts) {
        m->_frameTime = 10.0;
        m->_prevActionTime = 10.0 - s.sinceLastAction;
        m->_moveDeltaX = s.dx;
        m->_moveDeltaY = s.dy;
        // Cleared in each round so that a throw started by one row cannot influence the next.
        m->_throwing = false;
        EXPECT_EQ(m->startThrow(*view), s.throws) << s.sinceLastAction << " " << s.dx;
    }
    // A throw decays and ends below 1 % of the last motion.
    m->_moveDeltaX = 0.5;
    m->_moveDeltaY = 0.0;
    // The limit is 1 % of 0.5, which is 0.005. The delta of 0.0051 is just above it and survives
    // one call, which shrinks it to 0.004845; the next call finds it too small and ends the throw.
    m->_throwDeltaX = 0.0051;
    m->_throwDeltaY = 0.0;
    EXPECT_TRUE(m->serviceThrow(view.get()));
    EXPECT_NEAR(m->_throwDeltaX, 0.0051 * 0.95, 1e-12);
    EXPECT_FALSE(m->serviceThrow(view.get()));
    EXPECT_FALSE(m->_throwing);

    // A continuous zoom after a 33.3 ms frame applies twice the per-frame delta.
    m->setDistance(8000.0);
    m->_continuousDeltaX = 0.0;
    m->_continuousDeltaY = 0.1;
    m->_continuousTime = 5.0;
    // 33.3 ms are two frames of a sixtieth of a second, so the delta of 0.1 counts twice and the
    // range grows by 20 % to 9600 m.
    m->_frameTime = 5.0 + 0.033333332;
    m->handleContinuousAction(ZRManip::Action(ZRManip::ACTION_ZOOM), view.get());
    EXPECT_NEAR(m->getDistance(), 8000.0 * 1.2, 1e-3);
    // The time of this call is stored, so that the next one measures only the span since then.
    EXPECT_DOUBLE_EQ(m->_continuousTime, m->_frameTime);
}

TEST(ZRManipMotion, TerrainAvoidanceBringsTheEyeTowardsTheFocus)
{
    // A plateau 1000 m high: a focal point at 0 m with a shallow view puts the eye inside it.
    Scene scene = makeScene(true, [](double, double) { return 1000.0f; });
    pageIn(scene, 20.0, 10.0, 13);
    osg::ref_ptr<TestManip> m = established(scene);
    // Avoidance is switched off while the view is set; otherwise the eye could be moved before its
    // original position is recorded.
    m->getSettings()->setTerrainAvoidanceEnabled(false);
    m->setLookAt(worldOf(scene, 20.0, 10.0, 0.0), 0.4, osg::DegreesToRadians(-10.0), 500.0, osg::Vec3d(3, 0, 0));
    const double heading = m->headingDeg(), pitch = m->pitchDeg();
    const osg::Vec3d eye = m->getWorldMatrix().getTrans();
    const osg::Vec3d eyeLL = lonLatOf(scene, eye);
    // The eye is only about 500 * sin(10 degrees) = 87 m above the focal point, deep below the
    // plateau. Without this the collision check would have nothing to do.
    ASSERT_LT(eyeLL.z(), 1000.0);

    m->getSettings()->setTerrainAvoidanceEnabled(true);
    m->collisionDetect();
    double ground = 0;
    ASSERT_TRUE(scene.mapNode->getTerrain()->getHeight(scene.map->getSRS(), eyeLL.x(), eyeLL.y(), &ground));
    const osg::Vec3d safe = worldOf(scene, eyeLL.x(), eyeLL.y(), ground + 1.0);
    // The new range is the distance from the focus to a point 1 m above the ground at the eye's
    // own longitude and latitude. With the ground near 1000 m that is roughly 1115 m, so here the
    // range grows.
    EXPECT_NEAR(m->getDistance(), (safe - m->_focus).length(), 0.5);
    EXPECT_GT(m->getDistance(), 500.0);
    EXPECT_NEAR(m->headingDeg(), heading, 1e-9);
    EXPECT_NEAR(m->pitchDeg(), pitch, 1e-9);
    // The 3 m offset given to setLookAt is cleared by the correction, since the new range is
    // measured from the focus itself.
    EXPECT_EQ(m->_focusOffset, osg::Vec3d());
    EXPECT_EQ(m->_screenOffset, osg::Vec2d());

    // The eye above the terrain stays where it is.
    m->setLookAt(worldOf(scene, 20.0, 10.0, 1000.0), 0.0, osg::DegreesToRadians(-45.0), 800.0, osg::Vec3d());
    // Here the eye is about 800 * sin(45 degrees) = 566 m above the plateau, so the range has to
    // stay exactly as it was.
    m->collisionDetect();
    EXPECT_DOUBLE_EQ(m->getDistance(), 800.0);
}

TEST(ZRManipMotion, TimedMotionsOfKeysAndScroll)
{
    Scene scene = makeScene(true);
    osg::ref_ptr<TestManip> m = aimed(scene);
    osg::ref_ptr<osgViewer::View> view = makeView(scene.root.get());
    // The false keeps the view from sending the manipulator home, which would lose the 8000 m
    // range the test starts from.
    view->setCameraManipulator(m.get(), false);

    // A scroll step zooms over 0.2 s: dy = -(2 x 1.5) per second.
    view->getFrameStamp()->setReferenceTime(1.0);
    // Gives the manipulator the current time before the scroll arrives, so that the timed zoom is
    // measured from 1.0.
    m->handle(*event(osgGA::GUIEventAdapter::FRAME), *view);
    osg::ref_ptr<osgGA::GUIEventAdapter> scroll = event(osgGA::GUIEventAdapter::SCROLL);
    scroll->setScrollingMotion(osgGA::GUIEventAdapter::SCROLL_UP);
    EXPECT_TRUE(m->handle(*scroll, *view));
    // The scroll only sets up the task. The range changes in the frame events that follow.
    EXPECT_EQ(m->_timedMove->type, ZRManip::Task::MOVE_ZOOM);
    double range = 8000.0;
    // Each 0.1 s frame multiplies the range by 1 - 0.1 * 3 = 0.7, giving 5600 and then 3920 m. By
    // 1.3 the 0.2 s are used up and the range stays. Comparing with 1.25 avoids depending on how
    // 1.2 is rounded.
    for (double t : {1.1, 1.2, 1.3}) {
        view->getFrameStamp()->setReferenceTime(t);
        m->handle(*event(osgGA::GUIEventAdapter::FRAME), *view);
        if (t < 1.25) {
            range *= 1.0 - 0.1 * 3.0;
        }
        EXPECT_NEAR(m->getDistance(), range, 1e-6) << t;
    }
    EXPECT_EQ(m->_timedMove->type, ZRManip::Task::MOVE_NONE);
}

TEST(ZRManipMotion, EarthDragKeepsTheGrabbedPointUnderThePointer)
{
    Scene scene = makeScene(true);
    pageIn(scene, 20.0, 10.0, 9);
    osg::ref_ptr<osgViewer::View> view = makeView(scene.root.get());
    for (bool lock : {true, false}) {
        osg::ref_ptr<TestManip> m = established(scene);
        m->getSettings()->setLockAzimuthWhilePanning(lock);
        m->setViewpoint(Viewpoint(20, 10, 0, 0, -60, 200000), 0.0);
        // The pick below goes through the view's camera, which has to receive the manipulator's
        // new matrix first. The same is repeated after the drag.
        m->updateCamera(*view->getCamera());
        osg::Vec3d grabbed;
        ASSERT_TRUE(m->screenToWorld(400, 300, view.get(), grabbed));

        // The drag is worked out from the positions of the previous and current events, so both
        // are set by hand and the deltas passed to drag can be zero.
        m->_prevAction = ZRManip::Action(ZRManip::ACTION_EARTH_DRAG);
        m->_prevEvent = event(osgGA::GUIEventAdapter::DRAG, 400, 300, 1);
        m->_currEvent = event(osgGA::GUIEventAdapter::DRAG, 440, 330, 1);
        m->drag(0, 0, view.get());
        m->updateCamera(*view->getCamera());

        osg::Vec3d under;
        ASSERT_TRUE(m->screenToWorld(440, 330, view.get(), under)) << lock;
        EXPECT_LT((under - grabbed).length(), 50.0) << lock; // within the loaded tiles' detail
        EXPECT_GT((m->_focus - worldOf(scene, 20, 10, 0)).length(), 1000.0) << lock;
        // With the lock, heading and pitch must not change at all. Without it they may, so only
        // the grabbed point is checked.
        if (lock) {
            EXPECT_NEAR(m->headingDeg(), 0.0, 1e-6);
            EXPECT_NEAR(m->pitchDeg(), -60.0, 1e-6);
        }
    }
}

TEST(ZRManipMotion, EarthDragFromTheSkyUsesTheHorizon)
{
    Scene scene = makeScene(true);
    osg::ref_ptr<osgViewer::View> view = makeView(scene.root.get());
    osg::ref_ptr<TestManip> m = established(scene);
    m->setViewpoint(Viewpoint(20, 10, 0, 0, -5, 3000000), 0.0);
    m->updateCamera(*view->getCamera());
    osg::Vec3d sky;
    // The pointer must miss the globe, or the drag would take the same path as one that grabs the
    // ground.
    ASSERT_FALSE(m->screenToWorld(400, 590, view.get(), sky));
    const osg::Vec3d before = m->_focus;
    m->_prevAction = ZRManip::Action(ZRManip::ACTION_EARTH_DRAG);
    m->_prevEvent = event(osgGA::GUIEventAdapter::DRAG, 400, 590, 1);
    m->_currEvent = event(osgGA::GUIEventAdapter::DRAG, 380, 580, 1);
    m->drag(0, 0, view.get());
    EXPECT_GT((m->_focus - before).length(), 1.0);
    // The focus moves but keeps its distance from the centre to within a metre, so a drag that
    // starts in the sky neither lifts it nor sinks it.
    EXPECT_NEAR(m->_focus.length(), before.length(), 1.0);
}

TEST(ZRManipFlights, TetheringFollowsANodeUntilCleared)
{
    // Keeps the nodes in the order they are reported, so the test can check how often the callback
    // runs as well as its arguments. A null entry stands for the end of a tether.
    struct Recorder : ZRManip::TetherCallback
    {
        void operator()(osg::Node* node) override { calls.push_back(node); }
        std::vector<osg::Node*> calls;
    };
    Scene scene = makeScene(true);
    osg::ref_ptr<TestManip> m = established(scene);
    osg::ref_ptr<Recorder> recorder = new Recorder;
    m->setTetherCallback(recorder.get());
    osg::ref_ptr<osg::MatrixTransform> node =
        new osg::MatrixTransform(osg::Matrixd::translate(worldOf(scene, 20.0, 10.0, 0.0)));
    scene.mapNode->addChild(node.get());

    Viewpoint vp;
    vp.setNode(node.get());
    vp.range() = osgEarth::Distance(5000.0);
    m->setViewpoint(vp, 0.0);
    EXPECT_TRUE(m->isTethering());
    // The zero duration tethers without a flight; following a node does not count as a viewpoint
    // still being set.
    EXPECT_FALSE(m->isSettingViewpoint());
    EXPECT_NEAR(m->getViewpoint().focalPoint()->x(), 20.0, 1e-6);
    m->setViewpoint(vp, 0.0); // the same node: told once
    ASSERT_EQ(recorder->calls.size(), 1u);
    EXPECT_EQ(recorder->calls[0], node.get());

    // The node moves; the camera follows it.
    node->setMatrix(osg::Matrixd::translate(worldOf(scene, 21.0, 10.0, 0.0)));
    osg::ref_ptr<osg::Camera> camera = new osg::Camera;
    // Updating any camera is enough to take in the node's new position; neither a frame event nor
    // a view is needed.
    m->updateCamera(*camera);
    EXPECT_NEAR(m->centerMap().x(), 21.0, 1e-6);

    m->clearViewpoint();
    EXPECT_FALSE(m->isTethering());
    ASSERT_EQ(recorder->calls.size(), 2u);
    EXPECT_EQ(recorder->calls[1], nullptr);
}

TEST(ZRManipFlights, ARequestFromAnotherThreadIsCarriedOutOnTheGuiThread)
{
    Scene scene = makeScene(true);
    osg::ref_ptr<TestManip> m = aimed(scene);
    // Off its own thread, setViewpoint leaves the work to the event loop. Joining first makes sure
    // the request has been made and that the reads below do not race with it.
    std::thread player([&] { m->setViewpoint(Viewpoint(30, 15, 0, 0, -60, 4000), 0.0); });
    player.join();
    EXPECT_NEAR(m->getDistance(), 8000.0, 1e-9); // not touched by the other thread
    // Runs the waiting request on this thread. Until then the manipulator must keep its old range
    // of 8000 m.
    QCoreApplication::processEvents();
    EXPECT_NEAR(m->getDistance(), 4000.0, 1e-6);
    EXPECT_NEAR(m->getViewpoint().focalPoint()->x(), 30.0, 1e-6);
}

TEST(ZRManipCamera, PolesAndNewSettings)
{
    Scene scene = makeScene(true);
    osg::ref_ptr<TestManip> m = established(scene);
    // Straight over a pole the north-up frame takes another reference up.
    m->setViewpoint(Viewpoint(0, 90, 0, 0, -80, 5000), 0.0);
    const osg::Vec3d eye = m->getMatrix().getTrans();
    // North has no direction at the pole, and normalising a vector of length zero would give NaN.
    // The distance check below also rules out an eye that is finite but misplaced.
    EXPECT_FALSE(eye.isNaN());
    EXPECT_NEAR((eye - m->_focus).length(), 5000.0, 1e-6);

    // New limits re-clamp the range and the pitch at once; a pitch inside them causes no flight.
    m->setViewpoint(Viewpoint(20, 10, 0, 0, -60, 8000), 0.0);
    osg::ref_ptr<ZRManip::Settings> narrow = new ZRManip::Settings;
    narrow->setMinMaxDistance(10.0, 5000.0);
    narrow->setMinMaxPitch(-80.0, -70.0);
    m->applySettings(narrow.get());
    // The settings object is adopted, not copied, so later changes to it through the caller's
    // pointer reach the manipulator too.
    EXPECT_EQ(m->getSettings(), narrow.get());
    // The range of 8000 m falls to the new maximum, and the pitch of -60 goes to the nearer limit
    // of its new interval, -70.
    EXPECT_DOUBLE_EQ(m->getDistance(), 5000.0);
    EXPECT_NEAR(m->pitchDeg(), -70.0, 1e-9);
    osg::ref_ptr<ZRManip::Settings> wide = new ZRManip::Settings;
    m->applySettings(wide.get());
    // The pitch of -70 already lies within the wider limits, so it stays there and does not return
    // to the earlier -60.
    EXPECT_FALSE(m->isSettingViewpoint());
    EXPECT_NEAR(m->pitchDeg(), -70.0, 1e-9);
    m->applySettings(nullptr); // fresh defaults
    EXPECT_NE(m->getSettings(), wide.get());
    EXPECT_DOUBLE_EQ(m->getSettings()->getMinPitch(), -85.5);
}

TEST(ZRManipCamera, SetByMatrixFindsTheFocalPointOnTheTerrain)
{
    Scene scene = makeScene(true);
    pageIn(scene, 20.0, 10.0, 12);
    osg::ref_ptr<TestManip> a = established(scene);
    a->setViewpoint(Viewpoint(20, 10, 0, 30, -45, 5000), 0.0);
    osg::ref_ptr<TestManip> b = established(scene);
    // A matrix holds the eye and the direction but no range. The focus has to be found where the
    // line of sight meets the terrain, which is why tiles are loaded before the test starts.
    b->setByMatrix(a->getMatrix());
    const Viewpoint vp = b->getViewpoint();
    EXPECT_NEAR(vp.focalPoint()->x(), 20.0, 1e-5);
    EXPECT_NEAR(vp.focalPoint()->y(), 10.0, 1e-5);
    EXPECT_NEAR(vp.heading()->as(osgEarth::Units::DEGREES), 30.0, 1e-3);
    EXPECT_NEAR(vp.pitch()->as(osgEarth::Units::DEGREES), -45.0, 1e-3);
    EXPECT_NEAR(b->getDistance(), 5000.0, 1.0);
    EXPECT_LT((b->getMatrix().getTrans() - a->getMatrix().getTrans()).length(), 0.01);

    // The inverse matrix is the view matrix of the same camera.
    osg::ref_ptr<TestManip> c = established(scene);
    c->setByInverseMatrix(a->getInverseMatrix());
    EXPECT_NEAR(c->getDistance(), 5000.0, 1.0);
}

TEST(ZRManipFlights, TetherToTheHeadingOfANode)
{
    Scene scene = makeScene(true);
    osg::ref_ptr<TestManip> m = established(scene);
    m->getSettings()->setTetherMode(ZRManip::TETHER_POSITION_HEADING);
    osg::Matrixd frame;
    // Gives the frame at that point with x to the east, y to the north and z up. The node's
    // rotation is multiplied in first and so turns it within this frame; a negative angle about z
    // turns north towards east.
    scene.map->getSRS()->createLocalToWorld(osg::Vec3d(20, 10, 0), frame);
    // The node faces 30 degrees east of north.
    osg::ref_ptr<osg::MatrixTransform> node =
        new osg::MatrixTransform(osg::Matrixd::rotate(osg::DegreesToRadians(-30.0), osg::Z_AXIS) * frame);
    scene.mapNode->addChild(node.get());
    Viewpoint vp;
    vp.setNode(node.get());
    // In this tether mode the heading is relative to the node, so zero means looking along the
    // node's own heading.
    vp.heading() = osgEarth::Angle(0.0);
    vp.pitch() = osgEarth::Angle(-60.0);
    vp.range() = osgEarth::Distance(1000.0);
    m->setViewpoint(vp, 0.0);
    osg::ref_ptr<osg::Camera> camera = new osg::Camera;
    m->updateCamera(*camera);
    double heading = 0, pitch = 0;
    // The composite angles join the node's heading with the orbit around it: 30 degrees from the
    // node and none from the viewpoint. The pitch comes from the orbit alone.
    m->getCompositeEulerAngles(&heading, &pitch);
    EXPECT_NEAR(std::fabs(osg::RadiansToDegrees(heading)), 30.0, 1e-6);
    EXPECT_NEAR(osg::RadiansToDegrees(pitch), -60.0, 1e-6);
    // The viewpoint reports the orbit alone.
    EXPECT_NEAR(m->getViewpoint().heading()->as(osgEarth::Units::DEGREES), 0.0, 1e-6);
}

TEST(ZRManipMotion, ZoomToTheMouseMovesTheFocusTowardsThePointer)
{
    Scene scene = makeScene(true);
    pageIn(scene, 20.0, 10.0, 9);
    osg::ref_ptr<osgViewer::View> view = makeView(scene.root.get());
    osg::ref_ptr<TestManip> m = established(scene);
    m->getSettings()->setZoomToMouse(true);
    m->setViewpoint(Viewpoint(20, 10, 0, 0, -80, 100000), 0.0);
    m->updateCamera(*view->getCamera());
    osg::Vec3d target;
    // The target lies away from the point the camera looks at, so there is a distance between
    // focus and pointer that the zoom can shorten.
    ASSERT_TRUE(m->screenToWorld(600, 400, view.get(), target));
    const double before = (m->_focus - target).length();
    // zoom takes the pointer position from the current event, which therefore has to be set before
    // the call.
    m->_currEvent = event(osgGA::GUIEventAdapter::SCROLL, 600, 400);
    m->zoom(0.0, -0.5, view.get());
    EXPECT_NEAR(m->getDistance(), 50000.0, 1e-6);
    // Halving the range also halves the way from the focus to the target. One percent is allowed
    // because the focus moves over curved ground.
    EXPECT_NEAR((m->_focus - target).length(), before * 0.5, before * 0.01);
}
