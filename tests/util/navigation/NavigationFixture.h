#pragma once
// Scenes for the manipulator tests: map nodes over generated elevation grids
// (tiles paged in without a viewer, so the terrain can be intersected on the
// CPU), views without a graphics context, published as the host would, and a
// manipulator whose protected state the tests can read and drive.
#include "ZRManip.h"

#include <osgDB/Options>
#include <osgEarth/MapNode>
#include <osgGA/GUIEventAdapter>
#include <osgViewer/View>

#include <functional>
#include <memory>

#include <gtest/gtest.h>

namespace nav_test {

// A map node (geocentric, or projected on spherical Mercator) under a root
// group; with a height function its elevation layer follows it (longitude
// and latitude in degrees), without one the map has no elevation layer.
struct Scene
{
    osg::ref_ptr<osgEarth::Map> map;
    osg::ref_ptr<osgEarth::MapNode> mapNode;
    osg::ref_ptr<osg::Group> root;
};
Scene makeScene(bool geocentric, std::function<float(double lon, double lat)> height = nullptr);

// Loads the tiles over (lon, lat) down to lod.
void pageIn(const Scene& scene, double lon, double lat, unsigned lod = 12);

// World position of (lon, lat, height) on the scene's map.
osg::Vec3d worldOf(const Scene& scene, double lon, double lat, double height);
// (lon, lat, height) of a world position.
osg::Vec3d lonLatOf(const Scene& scene, const osg::Vec3d& world);

// An 800 x 600 view with a 30 degree perspective camera and no context.
osg::ref_ptr<osgViewer::View> makeView(osg::Node* scene);

// Publishes the views and map nodes as the host does, and withdraws them.
class PublishedViews
{
public:
    PublishedViews(osgViewer::View* view3d, osgViewer::View* view2d, osgEarth::MapNode* map3d,
                   osgEarth::MapNode* map2d);
    ~PublishedViews();

private:
    osg::ref_ptr<osgDB::Options> _saved;
};

// A mouse, key or frame event at window coordinates of an 800 x 600 view.
osg::ref_ptr<osgGA::GUIEventAdapter> event(osgGA::GUIEventAdapter::EventType type, float x = 400, float y = 300,
                                           int buttonMask = 0, double time = 0.0);

// The manipulator with its protected state open to the tests.
class TestManip : public ZRManip
{
public:
    explicit TestManip(bool is2D = false) : ZRManip(is2D) {}
    using ZRManip::_continuousDeltaX;
    using ZRManip::_continuousDeltaY;
    using ZRManip::_continuousMode;
    using ZRManip::_continuousTime;
    using ZRManip::_currEvent;
    using ZRManip::_flightDuration;
    using ZRManip::_flightEnd;
    using ZRManip::_focus;
    using ZRManip::_focusOffset;
    using ZRManip::_frameTime;
    using ZRManip::_moveDeltaX;
    using ZRManip::_moveDeltaY;
    using ZRManip::_orbit;
    using ZRManip::_pressEvent;
    using ZRManip::_prevAction;
    using ZRManip::_prevActionTime;
    using ZRManip::_prevEvent;
    using ZRManip::_screenOffset;
    using ZRManip::_throwDeltaX;
    using ZRManip::_throwDeltaY;
    using ZRManip::_throwing;
    using ZRManip::_timedMove;
    using ZRManip::_touchFrames;
    using ZRManip::collisionDetect;
    using ZRManip::getEulerAngles;
    using ZRManip::getWorldMatrix;
    using ZRManip::handleContinuousAction;
    using ZRManip::isMouseClick;
    using ZRManip::parseTouchEvents;
    using ZRManip::serviceThrow;
    using ZRManip::setLookAt;
    using ZRManip::setViewpointFrame;
    using ZRManip::startThrow;
    using ZRManip::updateProjection;

    // Heading and pitch of the orbit, degrees.
    double headingDeg() const;
    double pitchDeg() const;

protected:
    ~TestManip() override = default;
};

// The two scenes (3D geocentric, 2D projected, without elevation) in two
// views published as the host publishes them, a test manipulator driving the
// 3D view.
struct ManipulatedViews
{
    ManipulatedViews();

    Scene s3 = makeScene(true), s2 = makeScene(false);
    osg::ref_ptr<osgViewer::View> v3 = makeView(s3.root.get()), v2 = makeView(s2.root.get());
    PublishedViews published{v3.get(), v2.get(), s3.mapNode.get(), s2.mapNode.get()};
    osg::ref_ptr<TestManip> manip = new TestManip;
};

// Two scenes, a geocentric one (3D, with the given heights, its tiles paged in
// over the given places) and a projected one (2D), in two views published as
// the host publishes them, each with its manipulator.
class LinkedViewsTest : public ::testing::Test
{
protected:
    void link(std::function<float(double lon, double lat)> height3d, std::vector<osg::Vec2d> places);
    void TearDown() override;

    Scene s3, s2;
    osg::ref_ptr<osgViewer::View> v3, v2;
    std::unique_ptr<PublishedViews> published;
    osg::ref_ptr<TestManip> m3, m2;
};

} // namespace nav_test
