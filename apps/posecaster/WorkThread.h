#pragma once
// Paces the pose sender: while sending is on, asks the window for one
// datagram every period. The worker never touches the window's widgets, its
// record or its socket; it only posts a queued call of sendData.
#include <QMutex>
#include <QThread>
#include <QWaitCondition>
#include <atomic>

class QObject;

namespace posecaster {

class MainWindow;

class WorkThread : public QThread
{
    Q_OBJECT
public:
    // window receives a queued call of MainWindow::sendData once per cycle.
    explicit WorkThread(MainWindow* window, QObject* parent = nullptr);
    ~WorkThread() override;

    // Period between two datagrams in milliseconds (at least 1).
    void setPeriod(int milliseconds);
    int period() const { return period_.load(); }

    // Opens or closes the gate. Closing wakes a worker in the middle of its
    // period, so the caller never waits for the period to end.
    void setSending(bool on);

    // Asks the worker to end and wakes it; the caller then waits for it.
    void requestStop();

protected:
    void run() override;

private:
    MainWindow* window_;
    std::atomic<int> period_{30};
    QMutex gate_;
    QWaitCondition changed_;
    bool sending_ = false;
    bool stop_ = false;
};

} // namespace posecaster
