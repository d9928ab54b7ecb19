// Animations keep the host drawing while they run: counted holders, holders
// tied to a node's life, and animation path callbacks watched while they move.
#include "AnimationFrames.h"
#include "AnimationPathFrames.h"
#include "TestSupport.h"

#include <gtest/gtest.h>
#include <memory>
#include <osg/FrameStamp>
#include <osg/MatrixTransform>
#include <osg/NodeVisitor>

// Checks when the program counts as animating. AnimationFrames::running() is a count shared by all
// holders, so a test notes it at the start and compares against that base, or asks one holder
// through isRunning(). The path tests build a PathNode, step its callback by hand at chosen times
// and then wait for AnimationPathFrames to notice, since its answer may change a moment later than
// the update.
TEST(AnimationFrames, HoldersAreCountedSoOneStoppingKeepsAnotherRunning)
{
    const int base = AnimationFrames::running();
    auto rain = std::make_unique<AnimationFrames>();
    AnimationFrames scenario;
    rain->setRunning(true);
    scenario.setRunning(true);
    scenario.setRunning(true); // asking twice counts once
    EXPECT_EQ(AnimationFrames::running(), base + 2);
    scenario.setRunning(false);
    EXPECT_EQ(AnimationFrames::running(), base + 1);
    EXPECT_TRUE(rain->isRunning());
    scenario.setRunning(false); // stopping twice counts once
    EXPECT_EQ(AnimationFrames::running(), base + 1);
    rain.reset(); // a destroyed holder stops
    EXPECT_EQ(AnimationFrames::running(), base);
}

TEST(AnimationFrames, RunWhileAliveEndsWithTheObject)
{
    const int base = AnimationFrames::running();
    osg::ref_ptr<osg::Group> effect = new osg::Group;
    // The call must not keep the group alive itself: effect is the only reference the test holds,
    // and clearing it has to destroy the group for the count to fall.
    AnimationFrames::runWhileAlive(effect.get());
    EXPECT_EQ(AnimationFrames::running(), base + 1);
    effect = nullptr;
    EXPECT_EQ(AnimationFrames::running(), base);
}

namespace {

// A node moved along a two-second path by its callback, updated by hand at
// chosen simulation times.
struct PathNode
{
    explicit PathNode(osg::AnimationPath::LoopMode mode)
    {
        osg::ref_ptr<osg::AnimationPath> path = new osg::AnimationPath;
        path->setLoopMode(mode);
        path->insert(0.0, osg::AnimationPath::ControlPoint(osg::Vec3d(0, 0, 0)));
        path->insert(2.0, osg::AnimationPath::ControlPoint(osg::Vec3d(10, 0, 0)));
        callback = new osg::AnimationPathCallback(path.get());
        node->setUpdateCallback(callback.get());
    }
    void updateAt(double seconds)
    {
        osg::ref_ptr<osg::FrameStamp> stamp = new osg::FrameStamp;
        // The callback takes its time from the visitor's frame stamp and does nothing without one.
        // Its first update sets the start of the path, so later times count from there.
        stamp->setSimulationTime(seconds);
        osg::NodeVisitor visitor(osg::NodeVisitor::UPDATE_VISITOR, osg::NodeVisitor::TRAVERSE_ALL_CHILDREN);
        visitor.setFrameStamp(stamp.get());
        (*callback)(node.get(), &visitor);
    }
    // Created before the constructor body runs, because that body attaches the callback to it.
    osg::ref_ptr<osg::MatrixTransform> node = new osg::MatrixTransform;
    osg::ref_ptr<osg::AnimationPathCallback> callback;
};

} // namespace

TEST(AnimationPathFrames, DrawsWhileAPathMovesAndRestsWhenPausedOrDone)
{
    const struct
    {
        const char* name;
        osg::AnimationPath::LoopMode mode;
        // The path is 2 seconds long, so 1.0 lies inside it and 3.0 beyond its end, where a
        // looping path still moves and a path without looping is done.
        double lastUpdate; // seconds after the first update
        bool pause;
        bool moves;
    } cases[] = {
        {"playing", osg::AnimationPath::NO_LOOPING, 1.0, false, true},
        {"paused", osg::AnimationPath::NO_LOOPING, 1.0, true, false},
        {"past its end", osg::AnimationPath::NO_LOOPING, 3.0, false, false},
        {"looping past its end", osg::AnimationPath::LOOP, 3.0, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PathNode path(c.mode);
        AnimationPathFrames frames;
        frames.watch(path.callback.get());
        EXPECT_TRUE(frames.isRunning()); // waiting for its first frame
        path.updateAt(10.0);
        path.updateAt(10.0 + c.lastUpdate);
        path.callback->setPause(c.pause);
        EXPECT_TRUE(quorvia_test::waitUntil([&] { return frames.isRunning() == c.moves; }, 2000));
        if (c.pause) {
            path.callback->setPause(false); // taking the pause off draws again
            EXPECT_TRUE(quorvia_test::waitUntil([&] { return frames.isRunning(); }, 2000));
        }
    }
}

TEST(AnimationPathFrames, ForgetsCallbacksThatAreGone)
{
    const int base = AnimationFrames::running();
    AnimationPathFrames frames;
    {
        // The node and its callback go at the end of this block. A looping path does not finish by
        // itself, so the watcher can stop only by noticing that the callback is gone, and it must
        // hold no owning reference that would keep it alive.
        PathNode path(osg::AnimationPath::LOOP);
        frames.watch(path.callback.get());
        EXPECT_EQ(AnimationFrames::running(), base + 1);
    }
    EXPECT_TRUE(quorvia_test::waitUntil([&] { return !frames.isRunning(); }, 2000));
    EXPECT_EQ(AnimationFrames::running(), base);
    PathNode again(osg::AnimationPath::LOOP);
    frames.watch(again.callback.get());
    frames.clear();
    // There is no wait here: clear() has to take effect at once, although the callback is still
    // alive.
    EXPECT_FALSE(frames.isRunning());
}
