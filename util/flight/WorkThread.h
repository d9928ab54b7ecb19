#pragma once
// The flight monitor's worker: replays a flight log with the timing it was
// recorded with, handing each record to the monitor on the monitor's own
// (GUI) thread, one at a time and in order. Also the home of the record
// helpers shared by every flight tool: log line to record and sender identity.
// The replay runs on a BackgroundTask.
#include "BackgroundTask.h"
#include "FlightData.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <condition_variable>
#include <functional>
#include <mutex>

class BaseFly;

class WorkThread : public BackgroundTask
{
    Q_OBJECT
public:
    explicit WorkThread(BaseFly* fly);
    ~WorkThread() override;

    // Starts run() on the worker (false while a replay runs).
    bool start();

    // One nine-field flight log line as a record; any other line gives a
    // zeroed record. Column 0 "1" takes this machine's identity, else "0".
    static FlightData createFlightData(const QString& line);
    // Writes this machine's sender identity into data.id.
    static void createId(FlightData& data);
    // Writes the first 17 characters of identity into data.id, NUL after it.
    static void writeId(FlightData& data, const QString& identity);
    // The sender identity: the hardware address of the first valid network
    // interface that is no loopback and has a non-zero address; empty (with
    // a warning) when there is none.
    static QString getHostMAC();

    struct Interface
    {
        bool valid = false;
        bool loopback = false;
        QString hardwareAddress;
    };
    // The identity chosen from a list of interfaces, in the platform's order.
    static QString chooseHardwareAddress(const QList<Interface>& interfaces);

    // Replays the monitor's log (its replay path); ends early on requestStop.
    void sendDataFile();
    // The lines of a flight log file (none when it cannot be read).
    static QStringList readLog(const QString& path);

    // The replay of a flight log's lines shared by every flight tool. Lines
    // without nine fields are skipped. The first line, when it has nine
    // fields, only sets the time base; otherwise the first nine-field line
    // sets it and is applied. Every other nine-field line is applied, then
    // wait gets the time since the line before it in milliseconds (0 for a
    // time that goes back, at most maxGapMilliseconds, longer gaps being
    // cut with a warning) and returns false to end the replay.
    static void replayLog(const QStringList& lines, const std::function<void(const FlightData&)>& apply,
                          const std::function<bool(int ms)>& wait);
    static constexpr qint64 maxGapMilliseconds = 3600 * 1000;

    // Ends a replay between two records, also during its wait.
    void requestStop();
    bool stopRequested() const;

    // Observes every wait the replay is about to make and returns the number
    // of milliseconds to wait instead (tests shorten waits with it). Null
    // restores plain waiting.
    static void setWaitHook(std::function<int(int ms)> hook);

protected:
    void run();

private:
    // Waits ms milliseconds or until requestStop; false when stopped.
    bool pause(int ms);

    BaseFly* fly;
    mutable std::mutex stopMutex;
    std::condition_variable stopCondition;
    bool stopping = false;
};
