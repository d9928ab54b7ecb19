// Events of two linked manipulators on two views without a context: what a
// drag, a double click, a key or a frame in one view does to the other, click
// and touch recognition, and the status text of loaded tiles.
#include "ManipTerrainCallback.h"
#include "NavigationFixture.h"

#include <QCoreApplication>
#include <QMainWindow>
#include <QStatusBar>
#include <gtest/gtest.h>
#include <osgDB/Registry>
#include <osgEarth/Registry>
#include <osgEarth/SpatialReference>

#include <thread>

using namespace nav_test;
using osgEarth::GeoPoint;
using osgEarth::Viewpoint;
using GA = osgGA::GUIEventAdapter;

namespace {

// 500 m west of longitude 50, 120 m east of it.
float twoLevels(double lon, double)
{
    return lon < 50.0 ? 500.0f : 120.0f;
}

class LinkedViews : public LinkedViewsTest
{
protected:
    void SetUp() override { link(twoLevels, {{10.0, 20.0}, {100.0, 20.0}}); }

    GeoPoint mercator(double lon, double lat) const
    {
        return GeoPoint(osgEarth::SpatialReference::create("wgs84"), lon, lat, 0.0, osgEarth::ALTMODE_ABSOLUTE)
            .transform(s2.map->getSRS());
    }
    double flightEndRange(TestManip* m) const { return m->_flightEnd->range()->as(osgEarth::Units::METERS); }
};

} // namespace

TEST_F(LinkedViews, DoubleClickOnTheGlobeFliesBothViews)
{
    m3->setViewpoint(Viewpoint(10, 20, 0, 0, -90, 10000), 0.0);
    m3->updateCamera(*v3->getCamera());
    EXPECT_TRUE(m3->handle(*event(GA::PUSH, 400, 300, GA::LEFT_MOUSE_BUTTON), *v3));
    EXPECT_TRUE(m3->handle(*event(GA::DOUBLECLICK, 400, 300, GA::LEFT_MOUSE_BUTTON), *v3));

    // The 2D view: the factor of a left click, less the terrain height at the 3D focal point.
    ASSERT_TRUE(m2->isSettingViewpoint());
    EXPECT_NEAR(flightEndRange(m2.get()), 10000.0 * 0.4000000059604645 - 500.0, 0.5);
    EXPECT_NEAR(m2->_flightDuration.as(osgEarth::Units::SECONDS), 1.0, 1e-12);
    const GeoPoint target2 = m2->_flightEnd->focalPoint().get();
    const GeoPoint expected2 = mercator(10, 20);
    EXPECT_NEAR(target2.x(), expected2.x(), 5.0);
    // The camera is tilted to the 3D pitch limit: the click lands a little south.
    EXPECT_NEAR(target2.y(), expected2.y(), 60.0);
    EXPECT_NEAR(doubleClickPoint.x(), expected2.x(), 5.0);

    // The 3D view flies to a fifth of its range over the clicked point.
    ASSERT_TRUE(m3->isSettingViewpoint());
    EXPECT_NEAR(flightEndRange(m3.get()), 2000.0, 1e-6);
    EXPECT_NEAR(m3->_flightEnd->focalPoint()->x(), 10.0, 1e-3);
    EXPECT_NEAR(m3->_flightEnd->focalPoint()->y(), 20.0, 1e-3);
}

TEST_F(LinkedViews, DoubleClickOffTheGlobeIsIgnored)
{
    m3->setViewpoint(Viewpoint(10, 20, 0, 0, -10, 3e7), 0.0);
    m3->updateCamera(*v3->getCamera());
    m3->handle(*event(GA::PUSH, 400, 599, GA::LEFT_MOUSE_BUTTON), *v3);
    EXPECT_FALSE(m3->handle(*event(GA::DOUBLECLICK, 400, 599, GA::LEFT_MOUSE_BUTTON), *v3));
    EXPECT_FALSE(m3->isSettingViewpoint());
    EXPECT_FALSE(m2->isSettingViewpoint());
}

TEST_F(LinkedViews, DragInTheMapMovesTheGlobe)
{
    m2->setViewpoint(Viewpoint(mercator(100, 20), 0, -90, 2000), 0.0);
    m3->setViewpoint(Viewpoint(10, 20, 0, 25, -50, 90000), 0.0);
    m2->updateCamera(*v2->getCamera());
    m2->handle(*event(GA::PUSH, 400, 300, GA::LEFT_MOUSE_BUTTON), *v2);
    m2->handle(*event(GA::DRAG, 420, 300, GA::LEFT_MOUSE_BUTTON), *v2);

    // Range of the map, the surface height under its focal point and 10 m.
    EXPECT_NEAR(m3->getDistance(), 2000.0 + 120.0 + 10.0, 0.5);
    EXPECT_FALSE(m3->isSettingViewpoint());
    const Viewpoint vp = m3->getViewpoint();
    EXPECT_NEAR(vp.focalPoint()->x(), 100.0, 1e-6);
    EXPECT_NEAR(vp.focalPoint()->y(), 20.0, 1e-6);
    EXPECT_NEAR(vp.heading()->as(osgEarth::Units::DEGREES), 25.0, 1e-6);
    EXPECT_NEAR(vp.pitch()->as(osgEarth::Units::DEGREES), -50.0, 1e-6);
}

TEST_F(LinkedViews, WhatIsMirrored)
{
    m3->setViewpoint(Viewpoint(100, 20, 0, 0, -60, 8000), 0.0);
    m2->setViewpoint(Viewpoint(mercator(10, 10), 0, -90, 5000), 0.0);
    m3->updateCamera(*v3->getCamera());

    // The middle button alone stays in its view.
    m3->handle(*event(GA::PUSH, 400, 300, GA::MIDDLE_MOUSE_BUTTON), *v3);
    m3->handle(*event(GA::DRAG, 410, 300, GA::MIDDLE_MOUSE_BUTTON), *v3);
    EXPECT_FALSE(m2->_pressEvent.valid());
    EXPECT_FALSE(m2->_currEvent.valid());
    EXPECT_NEAR(m2->getDistance(), 5000.0, 1e-9);

    // Left and middle together are forwarded as they are.
    osg::ref_ptr<GA> push = event(GA::PUSH, 400, 300, 3);
    osg::ref_ptr<GA> drag = event(GA::DRAG, 410, 300, 3);
    m3->handle(*push, *v3);
    EXPECT_EQ(m2->_pressEvent.get(), push.get());
    m3->handle(*drag, *v3);
    EXPECT_EQ(m2->_currEvent.get(), drag.get());
    m3->handle(*event(GA::RELEASE, 410, 300, 0), *v3);

    // A key moves the map to the globe's place; it does not start the map's own motion.
    osg::ref_ptr<GA> key = event(GA::KEYDOWN);
    key->setKey(GA::KEY_Left);
    EXPECT_TRUE(m3->handle(*key, *v3));
    EXPECT_EQ(m3->_timedMove->type, ZRManip::Task::MOVE_PAN);
    EXPECT_EQ(m2->_timedMove->type, ZRManip::Task::MOVE_NONE);
    EXPECT_NEAR(m2->getDistance(), 8000.0 - 120.0, 0.5);
    const GeoPoint expected = mercator(100, 20);
    EXPECT_NEAR(m2->getViewpoint().focalPoint()->x(), expected.x(), 1e-3);

    // Modifier keys are not handled.
    osg::ref_ptr<GA> shift = event(GA::KEYDOWN);
    shift->setKey(GA::KEY_Shift_L);
    EXPECT_FALSE(m3->handle(*shift, *v3));

    // A frame drives the other manipulator's per-frame work too.
    m2->setViewpoint(Viewpoint(mercator(10, 10), 0, -90, 5000), 3.0);
    ASSERT_TRUE(m2->isSettingViewpoint());
    v3->getFrameStamp()->setReferenceTime(42.0);
    m3->handle(*event(GA::FRAME), *v3);
    EXPECT_DOUBLE_EQ(m2->_frameTime, 42.0);
}

TEST_F(LinkedViews, DragsNeedAPressAndClicksAreQuick)
{
    m3->setViewpoint(Viewpoint(100, 20, 0, 0, -60, 8000), 0.0);
    const osg::Vec3d before = m3->_focus;
    EXPECT_FALSE(m3->handle(*event(GA::DRAG, 420, 300, GA::LEFT_MOUSE_BUTTON), *v3));
    EXPECT_EQ(m3->_focus, before);

    const struct
    {
        double moved, seconds;
        bool click;
    } cases[] = {{0.02, 0.3, true}, {0.05, 0.3, false}, {0.0, 0.0, false}, {0.0, 0.01, true}};
    for (const auto& c : cases) {
        m3->_pressEvent = event(GA::PUSH, 400, 300, 1, 1.0);
        osg::ref_ptr<GA> release = event(GA::RELEASE, 400 + float(c.moved * 400.0), 300, 1, 1.0 + c.seconds);
        EXPECT_EQ(m3->isMouseClick(release.get()), c.click) << c.moved << " " << c.seconds;
    }
    m3->_pressEvent = nullptr;
    EXPECT_FALSE(m3->isMouseClick(event(GA::RELEASE).get()));
}

TEST(ZRManipTouch, GesturesAndTheirThresholds)
{
    using TP = GA::TouchData::TouchPoint;
    const GA::TouchPhase M = GA::TOUCH_MOVED, E = GA::TOUCH_ENDED;
    const struct
    {
        std::vector<TP> f0, f1;
        std::vector<int> kinds;
        float dx, dy; // of the first gesture
    } cases[] = {
        // Two fingers moving together: a multi drag of their mean motion.
        {{TP(0, M, 100, 100, 1), TP(1, M, 200, 100, 1)},
         {TP(0, M, 110, 104, 1), TP(1, M, 210, 104, 1)},
         {ZRManip::EVENT_MULTI_DRAG},
         0.02f,
         0.008f},
        // Fingers drawn apart by 2: a pinch.
        {{TP(0, M, 100, 100, 1), TP(1, M, 200, 100, 1)},
         {TP(0, M, 100, 100, 1), TP(1, M, 202, 100, 1)},
         {ZRManip::EVENT_MULTI_PINCH},
         0.0f,
         -0.004f},
        // Apart by more than 1 in y but hardly in distance: no pinch, but a twist,
        // measured the short way round although the angles lie on both sides of 180.
        {{TP(0, M, 100, 100, 1), TP(1, M, 200, 100, 1)},
         {TP(0, M, 100, 100, 1), TP(1, M, 200, 101.5f, 1)},
         {ZRManip::EVENT_MULTI_TWIST},
         float(std::atan2(-1.5, -100.0) + osg::PI),
         0.0f},
        // Apart by 1.2 in y over a long base: neither threshold is passed.
        {{TP(0, M, 0, 100, 1), TP(1, M, 1000, 100, 1)}, {TP(0, M, 0, 100, 1), TP(1, M, 1000, 101.2f, 1)}, {}, 0, 0},
        // One finger: a double tap, a move, or nothing after it ended.
        {{TP(0, M, 10, 10, 1)}, {TP(0, M, 10, 10, 2)}, {GA::DOUBLECLICK}, 0.0f, 0.0f},
        {{TP(0, M, 10, 10, 1)}, {TP(0, M, 30, 5, 1)}, {GA::DRAG}, 0.04f, -0.01f},
        {{TP(0, E, 10, 10, 1)}, {TP(0, M, 30, 5, 1)}, {}, 0, 0},
    };
    int index = 0;
    for (const auto& c : cases) {
        osg::ref_ptr<TestManip> m = new TestManip;
        m->_touchFrames.push_back(c.f0);
        m->_touchFrames.push_back(c.f1);
        std::vector<ZRManip::TouchEvent> out;
        EXPECT_EQ(m->parseTouchEvents(out), !c.kinds.empty()) << index;
        ASSERT_EQ(out.size(), c.kinds.size()) << index;
        for (size_t i = 0; i < out.size(); ++i) {
            EXPECT_EQ(out[i].eventType, c.kinds[i]) << index;
        }
        if (!out.empty()) {
            EXPECT_NEAR(out[0].dx, c.dx, 1e-6) << index;
            EXPECT_NEAR(out[0].dy, c.dy, 1e-6) << index;
            const bool oneFinger = c.f0.size() == 1;
            EXPECT_EQ(out[0].buttonMask, oneFinger ? 1 : 0) << index;
        }
        ++index;
    }
    // One frame alone gives nothing.
    osg::ref_ptr<TestManip> m = new TestManip;
    m->_touchFrames.push_back(cases[0].f0);
    std::vector<ZRManip::TouchEvent> out;
    EXPECT_FALSE(m->parseTouchEvents(out));
}

TEST(ManipTerrainCallback, StatusTextOnTheGuiThread)
{
    EXPECT_EQ(ManipTerrainCallback::statusText(0), "Level:0,Precision:78131.25m");
    EXPECT_EQ(ManipTerrainCallback::statusText(10), "Level:10,Precision:76.30m");

    QMainWindow window;
    osg::ref_ptr<osgDB::Options> saved = osgDB::Registry::instance()->getOptions();
    osg::ref_ptr<osgDB::Options> options = new osgDB::Options;
    options->setPluginData("QMainWindow", static_cast<QMainWindow*>(&window));
    osgDB::Registry::instance()->setOptions(options.get());

    osg::ref_ptr<ManipTerrainCallback> cb = new ManipTerrainCallback(nullptr);
    const osgEarth::Profile* profile = osgEarth::Registry::instance()->getGlobalGeodeticProfile();
    osgEarth::TerrainCallbackContext context(nullptr);
    cb->onTileAdded(osgEarth::TileKey(3, 0, 0, profile), nullptr, context);
    EXPECT_EQ(window.statusBar()->currentMessage(), ManipTerrainCallback::statusText(3));

    // From another thread the text is posted to the GUI thread.
    std::thread worker([&] { cb->onTileAdded(osgEarth::TileKey(7, 0, 0, profile), nullptr, context); });
    worker.join();
    EXPECT_EQ(window.statusBar()->currentMessage(), ManipTerrainCallback::statusText(3));
    QCoreApplication::processEvents();
    EXPECT_EQ(window.statusBar()->currentMessage(), ManipTerrainCallback::statusText(7));

    osgDB::Registry::instance()->setOptions(saved.get());
}
