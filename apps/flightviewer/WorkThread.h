#pragma once
// The flight viewer's worker: receives pose datagrams on the client's socket
// or replays its flight log, and queues each record on the client. It never
// touches the scene. It runs on a BackgroundTask.
#include "BackgroundTask.h"

#include <condition_variable>
#include <mutex>

namespace flightviewer {

class FlyClient;

class WorkThread : public BackgroundTask
{
    Q_OBJECT
public:
    explicit WorkThread(FlyClient* client);
    ~WorkThread() override;

    // Starts run() on the worker (false while it runs).
    bool start();

    // Ends the receive loop or the replay soon, also during a wait.
    void requestStop();
    bool stopRequested() const;

    // Receives one datagram (waiting at most timeoutMs) and queues it when it
    // is exactly one record long. Returns false on a receive error.
    bool receiveOne(int timeoutMs);
    // Replays the client's flight log at its recorded pace.
    void sendDataFile();

protected:
    void run();

private:
    void sendDataUdp();
    bool pause(qint64 ms);

    FlyClient* client_;
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    bool stop_ = false;
};

} // namespace flightviewer
