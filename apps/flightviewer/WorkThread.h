#pragma once
// The flight viewer's worker: receives pose datagrams on the client's socket
// or replays its flight log, and queues each record on the client. It never
// touches the scene.
#include <QMutex>
#include <QThread>
#include <QWaitCondition>

namespace flightviewer {

class FlyClient;

class WorkThread : public QThread
{
    Q_OBJECT
public:
    explicit WorkThread(FlyClient* client);
    ~WorkThread() override;

    // Ends the receive loop or the replay soon, also during a wait.
    void requestStop();
    bool stopRequested() const;

    // Receives one datagram (waiting at most timeoutMs) and queues it when it
    // is exactly one record long. Returns false on a receive error.
    bool receiveOne(int timeoutMs);
    // Replays the client's flight log at its recorded pace.
    void sendDataFile();

protected:
    void run() override;

private:
    void sendDataUdp();
    bool pause(qint64 ms);

    FlyClient* client_;
    mutable QMutex mutex_;
    QWaitCondition wake_;
    bool stop_ = false;
};

} // namespace flightviewer
