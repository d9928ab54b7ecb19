// The sky manipulator's wheel, drag, home and matrix.
#include "SkyManipulator.h"

#include <gtest/gtest.h>
#include <osgGA/EventQueue>
#include <osgViewer/View>

#include <vector>

using GA = osgGA::GUIEventAdapter;

namespace {

// Builds a bare event holding only a type and a position. The caller dereferences the returned
// pointer inside its handle call, and the temporary keeps the event alive until that call is over.
osg::ref_ptr<GA> ev(GA::EventType type, float x = 0.0f, float y = 0.0f)
{
    osg::ref_ptr<GA> e = new GA;
    e->setEventType(type);
    e->setX(x);
    e->setY(y);
    return e;
}

osg::ref_ptr<GA> scroll(GA::ScrollingMotion motion)
{
    osg::ref_ptr<GA> e = ev(GA::SCROLL);
    e->setScrollingMotion(motion);
    return e;
}

// One event together with the value handle must return for it, so a table row can check the return
// value at each step as well as the final angles.
struct Step
{
    osg::ref_ptr<GA> event;
    bool handled;
};

} // namespace

TEST(SkyManipulator, StartsOneMetreOutAndGoesHomeWithSpace)
{
    osg::ref_ptr<SkyManipulator> m = new SkyManipulator;
    osg::ref_ptr<osgViewer::View> view = new osgViewer::View;
    EXPECT_DOUBLE_EQ(m->getDistance(), 1.0);
    EXPECT_EQ(m->getLastX(), SkyManipulator::NoPosition);

    // The press records (10, 10) and the drag then moves 40 and 20 units from it. Together with
    // the scroll this leaves heading, pitch and distance all changed, so that home has something
    // to undo.
    m->handle(*ev(GA::PUSH, 10, 10), *view);
    m->handle(*ev(GA::DRAG, 50, 30), *view);
    m->handle(*scroll(GA::SCROLL_UP), *view);
    ASSERT_NE(m->getHeading(), 0.0);
    osg::ref_ptr<GA> space = ev(GA::KEYDOWN);
    space->setKey(GA::KEY_Space);
    // Space goes home but is still reported as unhandled. Home sets the distance to 0.0, not to
    // the 1.0 a new manipulator starts with.
    EXPECT_FALSE(m->handle(*space, *view));
    EXPECT_DOUBLE_EQ(m->getHeading(), 0.0);
    EXPECT_DOUBLE_EQ(m->getPitch(), 0.0);
    EXPECT_DOUBLE_EQ(m->getDistance(), 0.0);
    EXPECT_FLOAT_EQ(m->getLastX(), 50.0f); // home keeps the last position

    osg::ref_ptr<SkyManipulator> copy = new SkyManipulator(*m);
    EXPECT_FLOAT_EQ(copy->getLastY(), 30.0f);
}

TEST(SkyManipulator, ScrollMovesATenthOfTheRemainingWayWithinTheRadius)
{
    osg::ref_ptr<osgViewer::View> view = new osgViewer::View;
    // Up adds a tenth of what is left to the radius, and other motions subtract the same amount.
    // From 1.0 the first step down would go far below zero and is held at 0.0, which gives each
    // row an exact start. Up then adds 637813.7, and another up adds a tenth of the remaining
    // 5740323.3.
    const struct
    {
        std::vector<GA::ScrollingMotion> motions;
        double distance;
    } cases[] = {
        {{GA::SCROLL_DOWN, GA::SCROLL_DOWN}, 0.0},
        {{GA::SCROLL_DOWN, GA::SCROLL_UP}, 637813.7},
        {{GA::SCROLL_DOWN, GA::SCROLL_UP, GA::SCROLL_UP}, 637813.7 + (6378137.0 - 637813.7) * 0.1},
        // Any motion but up moves inward.
        {{GA::SCROLL_DOWN, GA::SCROLL_UP, GA::SCROLL_LEFT}, 637813.7 - (6378137.0 - 637813.7) * 0.1},
    };
    for (const auto& c : cases) {
        osg::ref_ptr<SkyManipulator> m = new SkyManipulator;
        for (GA::ScrollingMotion motion : c.motions) {
            EXPECT_TRUE(m->handle(*scroll(motion), *view));
        }
        EXPECT_NEAR(m->getDistance(), c.distance, 1e-6) << c.motions.size();
    }

    osg::ref_ptr<SkyManipulator> m = new SkyManipulator;
    double last = m->getDistance();
    // Each step leaves nine tenths of the gap, so the distance closes in on the radius without
    // passing it. It must never shrink on the way, not even when the steps become too small to
    // represent.
    for (int i = 0; i < 500; ++i) {
        m->handle(*scroll(GA::SCROLL_UP), *view);
        ASSERT_LE(m->getDistance(), SkyManipulator::Radius);
        ASSERT_GE(m->getDistance(), last);
        last = m->getDistance();
    }
    EXPECT_NEAR(m->getDistance(), SkyManipulator::Radius, 1e-3);
}

TEST(SkyManipulator, DragTurnsOnlyFromARecordedPosition)
{
    osg::ref_ptr<osgViewer::View> view = new osgViewer::View;
    // Radians turned per unit of mouse motion at the starting distance of 1.0. The first term
    // shrinks as the distance nears the radius, and the second is what remains there. Moving right
    // or up in y lowers the angle, so x from 100 to 110 gives -10 * f0 and y from 100 to 95 gives
    // 5 * f0.
    const double f0 = 0.020734511513692634 * (1.0 - 1.0 / 6378137.0) + 0.00020943951023931953;
    const struct
    {
        const char* name;
        std::vector<Step> steps;
        double heading, pitch;
    } cases[] = {
        {"drag without a press only records", {{ev(GA::DRAG, 100, 100), true}}, 0.0, 0.0},
        {"second drag turns", {{ev(GA::DRAG, 100, 100), true}, {ev(GA::DRAG, 110, 95), true}}, -10 * f0, 5 * f0},
        {"press then drag", {{ev(GA::PUSH, 100, 100), false}, {ev(GA::DRAG, 97, 104), true}}, 3 * f0, -4 * f0},
        {"first drag after a release turns nothing",
         {{ev(GA::PUSH, 100, 100), false}, {ev(GA::RELEASE, 100, 100), false}, {ev(GA::DRAG, 150, 150), true}},
         0.0,
         0.0},
        {"other events are not handled", {{ev(GA::MOVE, 1, 1), false}, {ev(GA::FRAME), false}}, 0.0, 0.0},
    };
    for (const auto& c : cases) {
        osg::ref_ptr<SkyManipulator> m = new SkyManipulator;
        for (const Step& s : c.steps) {
            EXPECT_EQ(m->handle(*s.event, *view), s.handled) << c.name;
        }
        EXPECT_NEAR(m->getHeading(), c.heading, 1e-12) << c.name;
        EXPECT_NEAR(m->getPitch(), c.pitch, 1e-12) << c.name;
    }

    // At the surface a unit of mouse motion turns pi/15000.
    osg::ref_ptr<SkyManipulator> m = new SkyManipulator;
    // After 400 steps the gap to the radius is far below a millimetre, so the distance-dependent
    // part of the turn vanishes and only the constant part is measured.
    for (int i = 0; i < 400; ++i) {
        m->handle(*scroll(GA::SCROLL_UP), *view);
    }
    m->handle(*ev(GA::PUSH, 0, 0), *view);
    m->handle(*ev(GA::DRAG, 1000, 0), *view);
    EXPECT_NEAR(m->getHeading(), -1000 * 0.00020943951023931953, 1e-9);
}

TEST(SkyManipulator, MatrixPutsTheCameraOnTheLineThroughTheCentre)
{
    osg::ref_ptr<osgViewer::View> view = new osgViewer::View;
    osg::ref_ptr<SkyManipulator> m = new SkyManipulator;
    for (int i = 0; i < 3; ++i) {
        m->handle(*scroll(GA::SCROLL_UP), *view);
    }
    m->handle(*ev(GA::PUSH, 0, 0), *view);
    m->handle(*ev(GA::DRAG, 37, -12), *view);
    const osg::Matrixd matrix = m->getMatrix();
    // The globe's centre is the origin, so the length of the camera's translation is its distance
    // from the centre.
    EXPECT_NEAR(matrix.getTrans().length(), m->getDistance(), 1e-6);
    // The camera looks away from the centre: its -z axis points along its position.
    const osg::Vec3d look = osg::Matrixd::transform3x3(osg::Vec3d(0, 0, -1), matrix);
    osg::Vec3d out = matrix.getTrans();
    out.normalize();
    EXPECT_NEAR(look * out, 1.0, 1e-9);
    // OSG multiplies row vectors from the left. The inverse matrix must therefore take the
    // camera's own position to the origin of eye space.
    EXPECT_NEAR((matrix.getTrans() * m->getInverseMatrix()).length(), 0.0, 1e-6);
}
