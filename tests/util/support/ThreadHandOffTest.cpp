// Calls handed from a worker to the GUI thread's objects.
#include "ThreadHandOff.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>

namespace {

// Counts how many copies of a call's data are alive.
struct Tracked
{
    explicit Tracked(std::atomic<int>& alive) : alive(alive) { ++alive; }
    // Declaring this also removes the implicit move, so moving a lambda that holds the data counts
    // as a copy and the sum stays right. The counter is atomic because copies are made on the
    // worker and destroyed on the main thread.
    Tracked(const Tracked& other) : alive(other.alive) { ++alive; }
    ~Tracked() { --alive; }
    std::atomic<int>& alive;
};

void runEventsUntil(const std::function<bool()>& done)
{
    // Gives up after ten seconds, so a lost call ends the wait and does not loop for ever.
    QElapsedTimer guard;
    guard.start();
    while (!done() && guard.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

} // namespace

TEST(ThreadHandOff, QueuedAndBlockingCallsRunOnTheContextsThreadWithWhatTheWorkerWrote)
{
    for (const Qt::ConnectionType type : {Qt::QueuedConnection, Qt::BlockingQueuedConnection}) {
        QObject context;
        std::vector<int> seen;
        QThread* ranOn = nullptr;
        std::thread worker([&] {
            // Captured by value below: a queued call may run after the worker has left this scope.
            // The call sets ranOn last, so the wait ends when both results are written.
            std::vector<int> written{1, 2, 3};
            EXPECT_TRUE(ThreadHandOff::invoke(
                &context,
                [&seen, &ranOn, written] {
                    seen = written;
                    ranOn = QThread::currentThread();
                },
                type));
        });
        // A blocking call waits for the GUI thread's loop: keep it running.
        runEventsUntil([&] { return ranOn != nullptr; });
        worker.join();
        EXPECT_EQ(ranOn, context.thread()) << type;
        EXPECT_EQ(seen, (std::vector<int>{1, 2, 3})) << type;
    }
}

TEST(ThreadHandOff, ABlockingCallOnTheContextsOwnThreadRunsAtOnce)
{
    QObject context;
    bool ran = false;
    // Qt's own blocking connection would deadlock when used on the receiver's thread. No event
    // loop runs here, so the flag can be set only by a direct call.
    EXPECT_TRUE(ThreadHandOff::invoke(
        &context, [&ran] { ran = true; }, Qt::BlockingQueuedConnection));
    EXPECT_TRUE(ran);
}

TEST(ThreadHandOff, ACallWhoseContextWentIsDroppedAndItsDataFreed)
{
    std::atomic<int> alive{0};
    bool ran = false;
    {
        auto context = std::make_unique<QObject>();
        std::thread worker([&] {
            Tracked data(alive);
            ThreadHandOff::invoke(context.get(), [&ran, data] { ran = true; });
        });
        worker.join();
        // The worker's own copies are gone after the join; the one left sits in the event queue.
        EXPECT_EQ(alive, 1) << "the queued call holds its data";
    }
    // The context is destroyed by now, and its pending events with it. This pass would run the
    // call if it were still queued.
    QCoreApplication::processEvents();
    EXPECT_FALSE(ran);
    EXPECT_EQ(alive, 0);
}
