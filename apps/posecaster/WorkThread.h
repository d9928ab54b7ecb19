#pragma once
// Paces the pose sender: while sending is on, asks the window for one
// datagram every period. The worker never touches the window's widgets, its
// record or its socket; it only posts a queued call of sendData. It runs on
// a BackgroundTask.
#include "BackgroundTask.h"

#include <atomic>
#include <condition_variable>
#include <mutex>

class QObject;

namespace posecaster {

class MainWindow;

class WorkThread : public BackgroundTask
{
    Q_OBJECT
public:
    // window receives a queued call of MainWindow::sendData once per cycle.
    explicit WorkThread(MainWindow* window, QObject* parent = nullptr);
    ~WorkThread() override;

    // Starts run() on the worker (false while it runs).
    bool start();

    // Period between two datagrams in milliseconds (at least 1).
    void setPeriod(int milliseconds);
    int period() const { return period_.load(); }

    // Opens or closes the gate. Closing wakes a worker in the middle of its
    // period, so the caller never waits for the period to end.
    void setSending(bool on);

    // Asks the worker to end and wakes it; the caller then waits for it.
    void requestStop();

protected:
    void run();

private:
    MainWindow* window_;
    std::atomic<int> period_{30};
    std::mutex gate_;
    std::condition_variable changed_;
    bool sending_ = false;
    bool stop_ = false;
};

} // namespace posecaster
