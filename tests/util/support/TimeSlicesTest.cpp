// Work done a slice at a time from the event loop.
#include "TimeSlices.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QThread>
#include <gtest/gtest.h>

namespace {

// Runs the event loop until slices ends; the longest pass of the loop and
// the number of passes.
struct Passes
{
    qint64 longestMs = 0;
    int count = 0;
};

Passes runOut(TimeSlices& slices)
{
    Passes passes;
    QElapsedTimer guard;
    guard.start();
    while (slices.isRunning() && guard.elapsed() < 60000) {
        QElapsedTimer pass;
        pass.start();
        QCoreApplication::processEvents();
        passes.longestMs = std::max(passes.longestMs, pass.elapsed());
        ++passes.count;
    }
    return passes;
}

} // namespace

TEST(TimeSlices, LongWorkIsSplitIntoShortSlicesAndEndsOnce)
{
    TimeSlices slices;
    QSignalSpy finished(&slices, &TimeSlices::finished);
    QSignalSpy sliced(&slices, &TimeSlices::sliceDone);
    int done = 0;
    // 100 steps of 5 ms: half a second of work at least.
    slices.start([&] {
        QThread::msleep(5);
        return ++done < 100;
    });
    EXPECT_TRUE(slices.isRunning());
    EXPECT_LT(done, 100);
    const Passes passes = runOut(slices);
    EXPECT_FALSE(slices.isRunning());
    EXPECT_EQ(done, 100);
    EXPECT_EQ(finished.count(), 1);
    EXPECT_GE(sliced.count(), 2);
    // A slice ends once its budget is spent: well below the whole work even
    // on a loaded machine.
    EXPECT_LT(passes.longestMs, 400);
}

TEST(TimeSlices, SmallWorkEndsInTheFirstSlice)
{
    TimeSlices slices;
    QSignalSpy finished(&slices, &TimeSlices::finished);
    int done = 0;
    slices.start([&] { return ++done < 20; }, 25);
    EXPECT_EQ(done, 20);
    EXPECT_FALSE(slices.isRunning());
    EXPECT_EQ(finished.count(), 1);
}

TEST(TimeSlices, FinishRunsTheRestAtOnceAndStopDropsIt)
{
    TimeSlices slices;
    int done = 0;
    const auto slow = [&] {
        QThread::msleep(2);
        return ++done < 200;
    };
    slices.start(slow);
    ASSERT_TRUE(slices.isRunning());
    slices.finish();
    EXPECT_EQ(done, 200);
    EXPECT_FALSE(slices.isRunning());

    done = 0;
    slices.start(slow);
    ASSERT_TRUE(slices.isRunning());
    const int atStop = done;
    slices.stop();
    EXPECT_FALSE(slices.isRunning());
    runOut(slices);
    QCoreApplication::processEvents();
    EXPECT_EQ(done, atStop);
}

TEST(TimeSlices, AStepMayStopOrReplaceTheWork)
{
    TimeSlices slices;
    QSignalSpy finished(&slices, &TimeSlices::finished);
    int first = 0;
    slices.start([&] {
        if (++first == 3) {
            slices.stop();
        }
        return true;
    });
    EXPECT_EQ(first, 3);
    EXPECT_FALSE(slices.isRunning());

    int replaced = 0;
    int second = 0;
    slices.start([&] {
        ++replaced;
        slices.start([&] { return ++second < 5; });
        return true;
    });
    EXPECT_EQ(replaced, 1);
    runOut(slices);
    EXPECT_EQ(second, 5);
    EXPECT_EQ(replaced, 1);
    EXPECT_FALSE(slices.isRunning());
    EXPECT_EQ(finished.count(), 1);
}
