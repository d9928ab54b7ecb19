// The camera path player: its holds, passes and ends, Pause and destruction
// during a hold, and the fly-to requests reaching the GUI thread.
#include "AnimationThread.h"
#include "PlacementFakes.h"
#include "TestSupport.h"

#include <QElapsedTimer>
#include <atomic>
#include <gtest/gtest.h>
#include <memory>

using quorvia_test::waitUntil;

namespace {

// Viewpoints that differ in longitude alone, so a recorded flight can be traced back to its key.
QList<osgEarth::Viewpoint> keysAt(std::initializer_list<double> lons)
{
    QList<osgEarth::Viewpoint> keys;
    for (double lon : lons) {
        keys << osgEarth::Viewpoint(nullptr, lon, 0, 0, 0, -45, 1000);
    }
    return keys;
}

// The player's signals in the order they arrived on the GUI thread (the
// receiver lives there, so they come queued as they do to the dialog).
struct Signals
{
    explicit Signals(AnimationThread* player)
    {
        // The receiver serves as the context object, so the lambda runs on its thread and the list
        // needs no lock. The connection also ends with the receiver.
        QObject::connect(player, &AnimationThread::oneCycle, &receiver, [this] { order << "cycle"; });
        QObject::connect(player, &AnimationThread::endAnimationThread, &receiver, [this] { order << "end"; });
    }
    bool ended() const { return order.contains("end"); }
    QObject receiver;
    QStringList order;
};

} // namespace

// The sleeper stands in for the real wait, so holds of several seconds are checked without
// spending them. The same player is then run a second time with new keys.
TEST(AnimationThread, HoldsAreWholeSecondsAndFlightsArriveOnTheGuiThread)
{
    osg::ref_ptr<RecordingManip> manip = new RecordingManip;
    AnimationThread player;
    Signals sig(&player);
    std::vector<int> holds;
    player.setSleeper([&holds](int s) { holds.push_back(s); });
    player.initAnimationThread(false, manip.get(), keysAt({1, 2, 3}), {3.5, 1.0, 0.4});
    player.setStopTime(2.0);
    player.start();
    ASSERT_TRUE(waitUntil([&] { return sig.ended(); }, 5000));
    ASSERT_TRUE(waitUntil([&] { return manip->flightCount() == 3; }, 2000));
    // The list of holds is filled on the player's thread, so it is read, and later cleared, once
    // that thread has ended.
    player.wait();
    // Stop time plus duration, truncated: 5.5 gives 5, 3 stays, and 2.4 gives 2.
    EXPECT_EQ(holds, (std::vector<int>{5, 3, 2}));
    EXPECT_EQ(sig.order, (QStringList{"cycle", "end"}));
    const auto flights = manip->flights();
    for (size_t i = 0; i < flights.size(); ++i) {
        EXPECT_DOUBLE_EQ(flights[i].lon, double(i + 1));
        EXPECT_TRUE(flights[i].onMainThread) << i;
    }
    EXPECT_DOUBLE_EQ(flights[0].duration, 3.5);

    // With no stop time a step under a second is not waited for.
    holds.clear();
    player.initAnimationThread(false, manip.get(), keysAt({1, 2}), {0.4, 1.2});
    player.setStopTime(0.0);
    player.start();
    player.wait();
    // The first key's 0.4 seconds truncate to 0 and the sleeper is not called; 1.2 gives the one
    // hold of 1.
    EXPECT_EQ(holds, (std::vector<int>{1}));
}

TEST(AnimationThread, CycleRepeatsPassesUntilItIsCleared)
{
    osg::ref_ptr<RecordingManip> manip = new RecordingManip;
    AnimationThread player;
    Signals sig(&player);
    // Atomic because the sleeper counts on the player's thread.
    std::atomic<int> holds{0};
    // The third pass's hold clears the cycle flag, as the GUI would.
    player.setSleeper([&](int) {
        // Two keys a pass make the sixth hold the last one of pass three. The flag is looked at
        // after the pass, so three cycles are reported and then the end.
        if (++holds == 6) {
            player.setCycle(false);
        }
    });
    player.initAnimationThread(true, manip.get(), keysAt({1, 2}), {1.0, 1.0});
    player.start();
    ASSERT_TRUE(waitUntil([&] { return sig.ended(); }, 5000));
    EXPECT_EQ(sig.order, (QStringList{"cycle", "cycle", "cycle", "end"}));
    EXPECT_TRUE(waitUntil([&] { return manip->flightCount() == 6; }, 2000));
}

// With the cycle flag set and no keys, a pass would take no time and repeat without end, so the
// player must leave before its first pass; hence no "cycle" in the order.
TEST(AnimationThread, NoKeysEndAtOnceEvenInACycle)
{
    osg::ref_ptr<RecordingManip> manip = new RecordingManip;
    AnimationThread player;
    Signals sig(&player);
    player.initAnimationThread(true, manip.get(), {}, {});
    player.start();
    ASSERT_TRUE(player.wait(2000));
    ASSERT_TRUE(waitUntil([&] { return sig.ended(); }, 2000));
    EXPECT_EQ(sig.order, QStringList{"end"});
    EXPECT_EQ(manip->flightCount(), 0u);
}

// Pausing does not wake the player: the one-second hold runs on, and the second key is then
// skipped.
TEST(AnimationThread, PauseLetsThePresentHoldRunOutAndFliesNoFurtherKey)
{
    osg::ref_ptr<RecordingManip> manip = new RecordingManip;
    AnimationThread player;
    Signals sig(&player);
    player.initAnimationThread(false, manip.get(), keysAt({1, 2}), {0.0, 0.0});
    player.setStopTime(1.0);
    QElapsedTimer clock;
    clock.start();
    player.start();
    ASSERT_TRUE(waitUntil([&] { return manip->flightCount() == 1; }, 2000));
    player.setFinished(true);
    EXPECT_FALSE(waitUntil([&] { return !sig.order.isEmpty(); }, 300)); // still holding
    ASSERT_TRUE(waitUntil([&] { return sig.ended(); }, 3000));
    // The clock started before the player, so the full hold lies within it; 900 leaves some room
    // for timer precision.
    EXPECT_GE(clock.elapsed(), 900);
    // A pass cut short by Pause still reports its cycle before the end.
    EXPECT_EQ(sig.order, (QStringList{"cycle", "end"}));
    quorvia_test::spin(50);
    EXPECT_EQ(manip->flightCount(), 1u);
}

// Unlike Pause, destruction must break off the hold. The cycle flag is set as well, so the player
// also has to leave its loop and not begin another pass.
TEST(AnimationThread, DestructionWakesASleepingPlayer)
{
    osg::ref_ptr<RecordingManip> manip = new RecordingManip;
    auto player = std::make_unique<AnimationThread>();
    player->initAnimationThread(true, manip.get(), keysAt({1}), {0.0});
    player->setStopTime(60.0);
    player->start();
    ASSERT_TRUE(waitUntil([&] { return manip->flightCount() == 1; }, 2000));
    QElapsedTimer clock;
    clock.start();
    // The thread has to be over before the object goes, so without a wake-up this would take the
    // rest of the 60 seconds.
    player.reset();
    EXPECT_LT(clock.elapsed(), 2000);
}
