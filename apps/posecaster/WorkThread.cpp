#include "WorkThread.h"

#include "MainWindow.h"

#include <QDeadlineTimer>
#include <QMetaObject>
#include <QMutexLocker>

namespace posecaster {

WorkThread::WorkThread(MainWindow* window, QObject* parent) : QThread(parent), window_(window) {}

WorkThread::~WorkThread()
{
    requestStop();
    wait();
}

void WorkThread::setPeriod(int milliseconds)
{
    period_.store(qMax(1, milliseconds));
}

void WorkThread::setSending(bool on)
{
    QMutexLocker lock(&gate_);
    sending_ = on;
    changed_.wakeAll();
}

void WorkThread::requestStop()
{
    QMutexLocker lock(&gate_);
    stop_ = true;
    changed_.wakeAll();
}

void WorkThread::run()
{
    QMutexLocker lock(&gate_);
    while (!stop_) {
        lock.unlock();
        msleep(1);
        lock.relock();
        while (!sending_ && !stop_)
            changed_.wait(&gate_);
        if (stop_)
            break;
        QMetaObject::invokeMethod(window_, &MainWindow::sendData, Qt::QueuedConnection);
        // Sleep out the period, but wake at once when sending stops.
        QDeadlineTimer deadline(period_.load());
        while (sending_ && !stop_ && !deadline.hasExpired())
            changed_.wait(&gate_, deadline);
    }
}

} // namespace posecaster
