// The sky clock callback and the ellipse animation.
#include "AnimateSkyUpdateCallback.h"
#include "Animation.h"
#include "SupportFixture.h"

#include <QEasingCurve>
#include <QPointF>
#include <QSignalSpy>
#include <QWidget>
#include <gtest/gtest.h>
#include <osg/FrameStamp>
#include <osg/Group>
#include <osg/NodeVisitor>
#include <osgEarthUtil/Sky>
#include <osgUtil/UpdateVisitor>
#include <utility>

namespace {

// Runs one update visit of the node at frame time t.
void visit(osg::Node* node, AnimateSkyUpdateCallback& callback, double t)
{
    // Time reaches the callback through the visitor's frame stamp, as its reference time. The
    // callback is called directly and not installed on the node, so it can stay on the caller's
    // stack and its fields can be read between visits.
    osg::ref_ptr<osg::FrameStamp> stamp = new osg::FrameStamp;
    stamp->setReferenceTime(t);
    osgUtil::UpdateVisitor nv;
    nv.setFrameStamp(stamp.get());
    callback(node, &nv);
}

// Counts the visits of its node.
struct CountingCallback : public osg::NodeCallback
{
    int visits = 0;
    void operator()(osg::Node* node, osg::NodeVisitor* nv) override
    {
        ++visits;
        // Continues to nested callbacks and children; without it the visit would end at this node.
        traverse(node, nv);
    }
};

} // namespace

TEST(AnimateSkyUpdateCallback, WholeSecondsReachTheSkyClock)
{
    osg::ref_ptr<osgEarth::Util::SkyNode> sky = new osgEarth::Util::SkyNode;
    sky->setDateTime(osgEarth::DateTime(::time_t(1000000)));
    AnimateSkyUpdateCallback callback;
    EXPECT_EQ(callback._accum, 0.0);
    // The negative time marks that no frame has been seen yet. The first visit therefore only
    // records its time and does not move the clock.
    EXPECT_EQ(callback._prevTime, -1.0);
    EXPECT_EQ(callback._rate, 1.0);

    visit(sky.get(), callback, 10.000);
    EXPECT_EQ(sky->getDateTime().asTimeStamp(), 1000000);
    EXPECT_EQ(callback._prevTime, 10.000);
    // This 16 ms step leaves a whole second in _accum but does not move the sky yet. After the
    // next step the sky advances by two seconds at once, from 1000000 to 1000002, and _accum is
    // back at zero.
    visit(sky.get(), callback, 10.016);
    EXPECT_EQ(callback._accum, 1.0);
    EXPECT_EQ(sky->getDateTime().asTimeStamp(), 1000000);
    visit(sky.get(), callback, 10.033);
    EXPECT_EQ(callback._accum, 0.0);
    EXPECT_EQ(sky->getDateTime().asTimeStamp(), 1000002);

    // A faster clock: 0.5 s at rate 10 is five seconds.
    AnimateSkyUpdateCallback fast(10.0);
    // This callback has its own _prevTime, so the visit at 20.0 just sets its starting point. The
    // visit at 20.5 then adds (20.5 - 20.0) * 10 = 5 seconds to 1000002.
    visit(sky.get(), fast, 20.0);
    visit(sky.get(), fast, 20.5);
    EXPECT_EQ(sky->getDateTime().asTimeStamp(), 1000007);

    // The copy takes over the running state, not just the rate, so it would continue from the last
    // visited frame.
    AnimateSkyUpdateCallback copy(callback);
    EXPECT_EQ(copy._prevTime, callback._prevTime);
    EXPECT_EQ(copy._rate, callback._rate);
}

TEST(AnimateSkyUpdateCallback, OtherNodesAreOnlyTraversed)
{
    osg::ref_ptr<osg::Group> group = new osg::Group;
    osg::ref_ptr<osg::Group> child = new osg::Group;
    // The child's reference keeps the counter alive; the raw pointer is valid as long as the group
    // holds the child.
    auto* counter = new CountingCallback;
    child->setUpdateCallback(counter);
    group->addChild(child.get());
    AnimateSkyUpdateCallback callback;
    visit(group.get(), callback, 5.0);
    visit(group.get(), callback, 6.0);
    // A plain group has no sky clock, so even the time of the visit is not recorded and the
    // callback stays in its initial state.
    EXPECT_EQ(callback._prevTime, -1.0);
    EXPECT_EQ(callback._accum, 0.0);
    // The update visitor reached the child through the traversal.
    EXPECT_EQ(counter->visits, 2);
}

TEST(Animation, EllipsePathRunsAroundTheSpannedRectangle)
{
    QWidget target;
    Animation animation(&target, "pos");
    EXPECT_EQ(animation.pathType(), Animation::StraightPath);
    // Start and end are opposite corners of the rectangle, not points on the path. They give a
    // centre of (50, 25) and radii of 50 and 25.
    animation.setStartValue(QPointF(0, 0));
    animation.setEndValue(QPointF(100, 50));
    // With a linear curve the fraction of time equals the fraction of the path: 250 of 1000 ms is
    // a quarter turn, at (50, 50).
    animation.setEasingCurve(QEasingCurve::Linear);
    animation.setDuration(1000);
    animation.setPathType(Animation::EllipsePath);
    QSignalSpy values(&animation, &QVariantAnimation::valueChanged);

    // The ellipse runs clockwise from its rightmost point (100, 25) through the
    // bottom (50, 50) and reaches the leftmost point (0, 25) at half its length.
    struct Case
    {
        int time;
        QPointF point;
    };
    // Neighbouring entries have different points, so each step changes the value and emits
    // valueChanged.
    const Case cases[] = {
        {500, QPointF(0, 25)}, {1000, QPointF(100, 25)}, {250, QPointF(50, 50)}, {750, QPointF(50, 0)}};
    for (const Case& c : cases) {
        // Drops the signals of the previous case, so the value read below belongs to this time.
        values.clear();
        // Setting the time by hand computes the value at once, without starting the animation or
        // running an event loop.
        animation.setCurrentTime(c.time);
        ASSERT_FALSE(values.isEmpty()) << c.time;
        const QPointF p = values.last().at(0).toPointF();
        EXPECT_NEAR(p.x(), c.point.x(), 0.5) << c.time;
        EXPECT_NEAR(p.y(), c.point.y(), 0.5) << c.time;
    }
}

TEST(Animation, ZeroDurationGivesTheEndOfThePath)
{
    QWidget target;
    Animation animation(&target, "pos");
    animation.setStartValue(QPointF(0, 0));
    animation.setEndValue(QPointF(100, 50));
    animation.setEasingCurve(QEasingCurve::Linear);
    // With no duration there is no fraction of time to compute, and the animation counts as
    // finished at time 0.
    animation.setDuration(0);
    animation.setPathType(Animation::EllipsePath);
    QSignalSpy values(&animation, &QVariantAnimation::valueChanged);
    animation.setCurrentTime(0);
    ASSERT_FALSE(values.isEmpty());
    const QPointF p = values.last().at(0).toPointF();
    // The path ends where it began, at the rightmost point (100, 25), and not at the end value
    // (100, 50).
    EXPECT_NEAR(p.x(), 100, 0.5);
    EXPECT_NEAR(p.y(), 25, 0.5);
}

TEST(Animation, UnknownPathTypeWarnsAndMovesStraight)
{
    QWidget target;
    Animation animation(&target, "pos");
    {
        MessageCatcher catcher;
        // The cast passes a value that is neither StraightPath nor EllipsePath; the warning has to
        // name the number.
        animation.setPathType(Animation::PathType(2));
        EXPECT_TRUE(catcher.contains("Unknown pathType 2"));
    }
    animation.setStartValue(QPointF(0, 0));
    animation.setEndValue(QPointF(100, 50));
    animation.setEasingCurve(QEasingCurve::Linear);
    animation.setDuration(1000);
    QSignalSpy values(&animation, &QVariantAnimation::valueChanged);
    animation.setCurrentTime(500);
    ASSERT_FALSE(values.isEmpty());
    // Halfway along the straight line is (50, 25). The ellipse would be at (0, 25) by then, so
    // this tells the two paths apart.
    EXPECT_EQ(values.last().at(0).toPointF(), QPointF(50, 25));
}
