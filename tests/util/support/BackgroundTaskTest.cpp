// Jobs run on a worker, reporting and ending on the thread of their task.
#include "BackgroundTask.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QThread>
#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <vector>

namespace {

// Checks that BackgroundTask runs a job on another thread and tells its progress and end on the
// thread that owns the task. The usual path is start(), then runEventsUntil(), which keeps this
// thread's events moving until a condition holds or 10 seconds pass; without that, queued signals
// and calls from the job would not arrive. It reports no timeout itself, so the expectations after
// it have to catch one. Variables shared with a job are captured by reference and must outlive it.
void runEventsUntil(const std::function<bool()>& done)
{
    QElapsedTimer guard;
    guard.start();
    while (!done() && guard.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

// Loops until a cancel request arrives (or a long guard ends).
void untilCancelled(osgEarth::ProgressCallback& progress, std::atomic<bool>& started)
{
    // Set first, so that a test can hold back its cancel until the job is really running. If no
    // cancel comes within 20 seconds the job returns normally, and the test can go on instead of
    // hanging.
    started = true;
    QElapsedTimer guard;
    guard.start();
    while (!progress.isCanceled() && guard.elapsed() < 20000)
        QThread::msleep(1);
}

} // namespace

TEST(BackgroundTask, AJobRunsOnAWorkerAndItsProgressAndEndArriveOnTheTasksThread)
{
    BackgroundTask task;
    std::vector<int> written;
    QThread* ranOn = nullptr;
    std::vector<QThread*> reportedOn;
    double lastCurrent = -1.0;
    QString lastText;
    // With no receiver object the lambda runs directly on the thread that emits the signal, so the
    // thread noted here is the one the task reports from.
    QObject::connect(&task, &BackgroundTask::progressed, [&](double current, double, const QString& text) {
        reportedOn.push_back(QThread::currentThread());
        lastCurrent = current;
        lastText = text;
    });
    QThread* endedOn = nullptr;
    BackgroundTask::Outcome outcome = BackgroundTask::Outcome::Failed;
    QObject::connect(&task, &BackgroundTask::finished, [&](BackgroundTask::Outcome o, const QString&) {
        endedOn = QThread::currentThread();
        outcome = o;
    });
    ASSERT_TRUE(task.start([&](osgEarth::ProgressCallback& progress) {
        ranOn = QThread::currentThread();
        for (int i = 1; i <= 5; ++i) {
            written.push_back(i);
            progress.reportProgress(i, 5, 0, 1, "step");
        }
    }));
    EXPECT_FALSE(task.start([](osgEarth::ProgressCallback&) {})) << "one job at a time";
    runEventsUntil([&] { return endedOn != nullptr; });
    EXPECT_NE(ranOn, QThread::currentThread());
    EXPECT_EQ(endedOn, QThread::currentThread());
    EXPECT_EQ(outcome, BackgroundTask::Outcome::Finished);
    EXPECT_TRUE(task.isFinished());
    EXPECT_FALSE(task.isRunning());
    EXPECT_EQ(written, (std::vector<int>{1, 2, 3, 4, 5}));
    ASSERT_FALSE(reportedOn.empty());
    for (QThread* on : reportedOn)
        EXPECT_EQ(on, QThread::currentThread());
    EXPECT_EQ(lastCurrent, 5.0) << "the last report is never lost";
    EXPECT_EQ(lastText, "step");
}

TEST(BackgroundTask, ACancelledJobEndsAsCancelledNeverAsFinished)
{
    BackgroundTask task;
    std::atomic<bool> started{false};
    QSignalSpy ended(&task, &BackgroundTask::finished);
    ASSERT_TRUE(task.start([&](osgEarth::ProgressCallback& progress) { untilCancelled(progress, started); }));
    runEventsUntil([&] { return started.load(); });
    task.cancel();
    EXPECT_TRUE(task.isCancelRequested());
    // wait() covers the worker only. The end signal still has to come through this thread's
    // events, which is why they run again before the spy is read.
    ASSERT_TRUE(task.wait(20000));
    runEventsUntil([&] { return !ended.isEmpty(); });
    ASSERT_EQ(ended.size(), 1);
    EXPECT_EQ(ended.at(0).at(0).value<BackgroundTask::Outcome>(), BackgroundTask::Outcome::Cancelled);
    EXPECT_EQ(BackgroundTask::outcomeText(task.outcome()), "cancelled");

    // The task runs again, with a cancel flag of its own.
    ended.clear();
    ASSERT_TRUE(task.start([](osgEarth::ProgressCallback& progress) { EXPECT_FALSE(progress.isCanceled()); }));
    runEventsUntil([&] { return !ended.isEmpty(); });
    ASSERT_EQ(ended.size(), 1);
    EXPECT_EQ(ended.at(0).at(0).value<BackgroundTask::Outcome>(), BackgroundTask::Outcome::Finished);
}

TEST(BackgroundTask, AFailureOrAnExceptionEndsAsFailedWithItsMessage)
{
    struct Case
    {
        const char* name;
        BackgroundTask::Job job;
        QString message;
    };
    // The jobs are built once but read this pointer when they run, so it has to be set to the new
    // task before each start.
    BackgroundTask* current = nullptr;
    const std::vector<Case> cases{
        {"fail", [&](osgEarth::ProgressCallback&) { current->fail("disk full"); }, "disk full"},
        {"throw", [](osgEarth::ProgressCallback&) { throw std::runtime_error("bad tile"); }, "bad tile"},
        {"fail then throw",
         [&](osgEarth::ProgressCallback&) {
             current->fail("first");
             throw std::runtime_error("second");
         },
         "first"},
    };
    for (const Case& c : cases) {
        BackgroundTask task;
        current = &task;
        QSignalSpy ended(&task, &BackgroundTask::finished);
        ASSERT_TRUE(task.start(c.job)) << c.name;
        runEventsUntil([&] { return !ended.isEmpty(); });
        ASSERT_EQ(ended.size(), 1) << c.name;
        EXPECT_EQ(ended.at(0).at(0).value<BackgroundTask::Outcome>(), BackgroundTask::Outcome::Failed) << c.name;
        EXPECT_EQ(ended.at(0).at(1).toString(), c.message) << c.name;
        EXPECT_EQ(task.message(), c.message) << c.name;
    }
}

TEST(BackgroundTask, ACallRunsOnTheTasksThreadAndWaitsForIt)
{
    BackgroundTask task;
    QThread* ranOn = nullptr;
    std::vector<int> seen;
    std::atomic<bool> returned{false};
    bool answer = false;
    ASSERT_TRUE(task.start([&](osgEarth::ProgressCallback&) {
        const std::vector<int> local{7, 8};
        // local lives on the worker's stack and is captured by reference. That works because
        // call() does not return until the lambda has run or has been given up.
        answer = task.call([&] {
            ranOn = QThread::currentThread();
            seen = local;
        });
        returned = true;
    }));
    // Events must run before wait(): the job sits in call() until this thread serves it.
    runEventsUntil([&] { return returned.load(); });
    ASSERT_TRUE(task.wait(20000));
    EXPECT_TRUE(answer);
    EXPECT_EQ(ranOn, QThread::currentThread());
    EXPECT_EQ(seen, (std::vector<int>{7, 8}));
}

TEST(BackgroundTask, GoingAwayCancelsTheJobAndGivesUpItsCallsThatDidNotRun)
{
    std::atomic<bool> started{false};
    std::atomic<bool> stopped{false};
    bool callRan = false;
    bool callAnswer = true;
    {
        BackgroundTask task;
        ASSERT_TRUE(task.start([&](osgEarth::ProgressCallback& progress) {
            started = true;
            // Nobody serves this thread's events: the call waits until the
            // task goes, then gives up without running.
            callAnswer = task.call([&] { callRan = true; });
            untilCancelled(progress, started);
            stopped = true;
        }));
        // Sleeps without running events on purpose, so the call cannot be served. The task then
        // goes at the end of the block, and its destructor has to cancel the job and wait for it,
        // since the job uses the variables above.
        while (!started)
            QThread::msleep(1);
    }
    EXPECT_TRUE(stopped);
    EXPECT_FALSE(callAnswer);
    // Gives a call left in the queue its chance to run, so that callRan would show it.
    QCoreApplication::processEvents();
    EXPECT_FALSE(callRan);
}

TEST(BackgroundTask, ARunStartedBeforeTheLastOnesEndArrivedTellsThatEndFirstAndOnce)
{
    BackgroundTask task;
    std::vector<int> ends;
    int running = 0;
    // Notes which run was current when an end arrived: the first end comes during the second
    // start, so it is recorded as 2 and not 1.
    QObject::connect(&task, &BackgroundTask::finished, [&] { ends.push_back(running); });
    running = 1;
    ASSERT_TRUE(task.start([](osgEarth::ProgressCallback&) {}));
    ASSERT_TRUE(task.wait(20000));
    // The first run's end is still queued: the next start tells it first.
    running = 2;
    ASSERT_TRUE(task.start([](osgEarth::ProgressCallback&) {}));
    EXPECT_EQ(ends, (std::vector<int>{2}));
    runEventsUntil([&] { return ends.size() >= 2; });
    // One more round of events would bring in a second end for the same run.
    QCoreApplication::processEvents();
    EXPECT_EQ(ends, (std::vector<int>{2, 2})) << "each run ends once";
}
