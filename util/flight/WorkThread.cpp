/*
 * Replays recorded flight lines at their recorded pace and turns log lines into FlightData
 * records. start() runs run() on the worker, which reads the log unless fly is in UDP mode;
 * replayLog() then alternates between apply, here a post to fly, and wait, here pause().
 * requestStop() sets a flag under stopMutex and wakes pause(), whose false result ends the loop.
 * The wait hook is shared by the whole process and has a mutex of its own.
 */
#include "WorkThread.h"

#include "BaseFly.h"
#include "UtilLog.h"

#include <QDateTime>
#include <QDebug>
#include <QFile>
#include <QNetworkInterface>
#include <QTextStream>

#include <algorithm>
#include <chrono>

namespace {
// A static inside the function exists from its first use on, whatever the order of initialisation;
// hold waitHookMutex() while using the returned reference.
std::function<int(int)>& waitHook()
{
    static std::function<int(int)> hook;
    return hook;
}
std::mutex& waitHookMutex()
{
    static std::mutex mutex;
    return mutex;
}

// Field 8 of a log line, 0 when it is no number.
qint64 timeStamp(const QStringList& fields)
{
    // value() gives an empty string when there is no ninth field, and that converts to 0 as well.
    return fields.value(8).trimmed().toLongLong();
}
} // namespace

WorkThread::WorkThread(BaseFly* fly) : BackgroundTask(nullptr), fly(fly) {}

WorkThread::~WorkThread()
{
    // The request comes first because the worker may be deep in a long pause(), up to
    // maxGapMilliseconds. Both calls belong in this destructor: the job uses the mutex, condition
    // and flag of this class, which are gone once the base destructor runs.
    requestStop();
    stopAndWait();
}

bool WorkThread::start()
{
    return BackgroundTask::start([this](osgEarth::ProgressCallback&) { run(); });
}

FlightData WorkThread::createFlightData(const QString& line)
{
    FlightData data = FlightData::zeroed();
    const QStringList fields = line.split(',');
    if (fields.size() != 9) {
        return data;
    }
    if (fields[0] == "1") {
        createId(data);
    } else {
        writeId(data, "0");
    }
    data.index = fields[1].trimmed().toInt();
    double* values[] = {&data.lon, &data.lat, &data.alt, &data.heading, &data.pitch, &data.roll};
    for (int i = 0; i < 6; ++i) {
        *values[i] = fields[2 + i].trimmed().toDouble(); // 0 when it is no number
    }
    // Seconds and milliseconds of the current time, not of the log's stamp: "07.250" is six
    // characters, and the terminator goes into the seventh.
    const QByteArray now = QTime::currentTime().toString("ss.zzz").toLatin1();
    std::memcpy(data.time, now.constData(), std::min<int>(now.size(), 6));
    data.time[6] = '\0';
    return data;
}

void WorkThread::createId(FlightData& data)
{
    writeId(data, getHostMAC());
}

void WorkThread::writeId(FlightData& data, const QString& identity)
{
    // Clearing the whole array first leaves zeros behind a short identity. Seventeen characters
    // hold an address of six hex pairs with five colons.
    std::memset(data.id, 0, sizeof(data.id));
    const QByteArray text = identity.left(17).toLatin1();
    std::memcpy(data.id, text.constData(), std::min<int>(text.size(), 17));
    data.id[17] = '\0';
}

QString WorkThread::chooseHardwareAddress(const QList<Interface>& interfaces)
{
    for (const Interface& i : interfaces) {
        if (!i.valid || i.loopback) {
            continue;
        }
        QString digits = i.hardwareAddress;
        // Strips colons and zeros from a copy only to test it: "00:00:00:00:00:00" ends up empty
        // and is skipped, while "00:1A:00:00:00:00" leaves "1A" and is returned unchanged.
        digits.remove(':').remove('0');
        if (digits.isEmpty()) {
            continue; // no address, or the all-zero one of virtual links
        }
        return i.hardwareAddress;
    }
    return QString();
}

QString WorkThread::getHostMAC()
{
    QList<Interface> list;
    for (const QNetworkInterface& n : QNetworkInterface::allInterfaces()) {
        Interface i;
        i.valid = n.isValid();
        i.loopback = n.flags().testFlag(QNetworkInterface::IsLoopBack) || n.type() == QNetworkInterface::Loopback;
        i.hardwareAddress = n.hardwareAddress();
        list << i;
    }
    const QString mac = chooseHardwareAddress(list);
    if (mac.isEmpty()) {
        qCWarning(lcFlight) << "Local hardware address acquisition failed!";
    }
    return mac;
}

void WorkThread::run()
{
    if (fly && !fly->isUdp()) {
        sendDataFile();
    }
}

QStringList WorkThread::readLog(const QString& path)
{
    QStringList lines;
    QFile file(path);
    if (file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        QTextStream in(&file);
        while (!in.atEnd()) {
            lines << in.readLine();
        }
    }
    return lines;
}

void WorkThread::sendDataFile()
{
    // Each record is captured by value, since the posted call may run after replayLog() has moved
    // on to the next line.
    replayLog(
        readLog(fly->getCSVPath()),
        [this, fly = fly](const FlightData& data) { post([fly, data] { fly->applyReplayed(data); }); },
        [this](int ms) { return pause(ms); });
}

void WorkThread::replayLog(const QStringList& lines, const std::function<void(const FlightData&)>& apply,
                           const std::function<bool(int)>& wait)
{
    bool haveBase = false;
    qint64 previous = 0;
    for (int i = 0; i < lines.size(); ++i) {
        const QStringList fields = lines[i].split(',');
        if (fields.size() != 9) {
            continue;
        }
        const qint64 stamp = timeStamp(fields);
        if (!haveBase) {
            haveBase = true;
            previous = stamp;
            if (i == 0) {
                continue; // the time base only
            }
        }
        apply(createFlightData(lines[i]));
        // The wait after a line is the time since the line before it (in
        // doubles: two stamps far apart do not overflow).
        double gap = double(stamp) - double(previous);
        previous = stamp;
        if (gap > double(maxGapMilliseconds)) {
            qCWarning(lcFlight) << "flight log: a gap of" << gap << "ms before line" << i + 1 << "is cut to"
                                << maxGapMilliseconds << "ms";
            gap = double(maxGapMilliseconds);
        }
        // With stamps 1000, 1040, 1030 and 1100, the first sets the base, and the others are
        // applied and followed by waits of 40, 0 and 70 ms. wait is called even for 0, so a stop
        // request is noticed between records without a gap.
        if (!wait(gap > 0.0 ? int(gap) : 0)) {
            return;
        }
    }
}

void WorkThread::requestStop()
{
    {
        // Changing the flag under the mutex keeps the notification from slipping in between
        // pause() testing the flag and going to sleep.
        std::lock_guard<std::mutex> lock(stopMutex);
        stopping = true;
    }
    stopCondition.notify_all();
}

bool WorkThread::stopRequested() const
{
    std::lock_guard<std::mutex> lock(stopMutex);
    return stopping;
}

void WorkThread::setWaitHook(std::function<int(int)> hook)
{
    std::lock_guard<std::mutex> lock(waitHookMutex());
    waitHook() = std::move(hook);
}

bool WorkThread::pause(int ms)
{
    if (ms > 0) {
        // The hook runs with this mutex held, so it must not call setWaitHook(), which would lock
        // the same mutex again.
        std::lock_guard<std::mutex> lock(waitHookMutex());
        if (waitHook()) {
            ms = waitHook()(ms);
        }
    }
    std::unique_lock<std::mutex> lock(stopMutex);
    // The predicate is tested before sleeping and after every wake-up, so an earlier stop returns
    // at once and a spurious wake-up does not shorten the wait.
    stopCondition.wait_for(lock, std::chrono::milliseconds(std::max(ms, 0)), [this] { return stopping; });
    return !stopping;
}
