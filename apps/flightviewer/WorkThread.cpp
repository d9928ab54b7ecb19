/*
 * Feeds the client's queue from its own thread, either from the UDP socket or from a log file;
 * run() chooses once, at its start. Both ways end through one stop flag, guarded by a mutex and
 * paired with a condition variable: a pause is cut short at once, while a socket poll first runs
 * to its timeout.
 */
#include "WorkThread.h"

#include "FlyClient.h"
// The flight library's worker of the same name builds records from log lines.
#include "../../util/flight/WorkThread.h"

#include <QThread>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <poll.h>
#include <sys/socket.h>

namespace flightviewer {

WorkThread::WorkThread(FlyClient* client) : client_(client) {}

WorkThread::~WorkThread()
{
    // Done here and not left to the base class, because the running task uses mutex_, wake_ and
    // client_, which are gone by the time the base destructor runs.
    requestStop();
    stopAndWait();
}

bool WorkThread::start()
{
    return BackgroundTask::start([this](osgEarth::ProgressCallback&) { run(); });
}

void WorkThread::requestStop()
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Never set back, so a worker that was stopped ends at once if it is started again.
        stop_ = true;
    }
    wake_.notify_all();
}

bool WorkThread::stopRequested() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return stop_;
}

bool WorkThread::pause(qint64 ms)
{
    std::unique_lock<std::mutex> lock(mutex_);
    // The predicate catches a stop made before the wait began and ignores spurious wake-ups. A
    // negative time counts as 0.
    wake_.wait_for(lock, std::chrono::milliseconds(std::max<qint64>(ms, 0)), [this] { return stop_; });
    return !stop_;
}

void WorkThread::run()
{
    QThread::msleep(1);
    if (client_->isReplay())
        sendDataFile();
    else
        sendDataUdp();
}

bool WorkThread::receiveOne(int timeoutMs)
{
    const int fd = client_->socketHandle();
    if (fd < 0)
        return false;
    pollfd item{fd, POLLIN, 0};
    const int ready = ::poll(&item, 1, timeoutMs);
    // A timeout (0) is a normal result and returns true; a failed poll (-1) returns false.
    if (ready <= 0)
        return ready == 0;
    // A buffer larger than a record, so that longer datagrams are seen as
    // such instead of being cut to a record's length.
    char buffer[2048];
    const ssize_t n = ::recv(fd, buffer, sizeof(buffer), 0);
    if (n < 0)
        return false;
    FlightData data = FlightData::zeroed();
    if (FlightData::fromDatagram(buffer, static_cast<std::size_t>(n), data))
        client_->queueData(data);
    return true;
}

void WorkThread::sendDataUdp()
{
    while (!stopRequested()) {
        QThread::msleep(1);
        // After an error, such as a missing socket, the loop rests 100 ms instead of spinning.
        if (!receiveOne(100) && !pause(100))
            return;
    }
}

void WorkThread::sendDataFile()
{
    ::WorkThread::replayLog(
        ::WorkThread::readLog(client_->getCSVPath()), [this](const FlightData& data) { client_->queueData(data); },
        [this](int ms) { return pause(ms); });
}

} // namespace flightviewer
