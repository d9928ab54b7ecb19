/*
 * Paces sending from a worker loop: run() waits on changed_ until sending_ or stop_ is set, posts
 * one sendData call, then sleeps out the period. Both flags are written under gate_, and each
 * write is followed by a notify so the loop looks at them again.
 */
#include "WorkThread.h"

#include "MainWindow.h"

#include <QThread>

#include <chrono>

namespace posecaster {

WorkThread::WorkThread(MainWindow* window, QObject* parent) : BackgroundTask(parent), window_(window) {}

WorkThread::~WorkThread()
{
    // The flag has to be set before the wait, because a worker asleep in run() leaves its loop
    // only when it sees stop_.
    requestStop();
    stopAndWait();
}

bool WorkThread::start()
{
    return BackgroundTask::start([this](osgEarth::ProgressCallback&) { run(); });
}

void WorkThread::setPeriod(int milliseconds)
{
    period_.store(qMax(1, milliseconds));
}

void WorkThread::setSending(bool on)
{
    {
        std::lock_guard<std::mutex> lock(gate_);
        sending_ = on;
    }
    changed_.notify_all();
}

void WorkThread::requestStop()
{
    {
        std::lock_guard<std::mutex> lock(gate_);
        stop_ = true;
    }
    changed_.notify_all();
}

void WorkThread::run()
{
    std::unique_lock<std::mutex> lock(gate_);
    while (!stop_) {
        lock.unlock();
        QThread::msleep(1);
        lock.lock();
        changed_.wait(lock, [this] { return sending_ || stop_; });
        if (stop_)
            break;
        MainWindow* window = window_;
        post([window] { window->sendData(); });
        // Sleep out the period, but wake at once when sending stops.
        changed_.wait_for(lock, std::chrono::milliseconds(period_.load()), [this] { return !sending_ || stop_; });
    }
}

} // namespace posecaster
