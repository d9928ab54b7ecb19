#include "WorkThread.h"

#include "BaseFly.h"

#include <QDateTime>
#include <QDeadlineTimer>
#include <QDebug>
#include <QFile>
#include <QNetworkInterface>
#include <QTextStream>

namespace {
std::function<int(int)>& waitHook()
{
    static std::function<int(int)> hook;
    return hook;
}
QMutex& waitHookMutex()
{
    static QMutex mutex;
    return mutex;
}

// Field 8 of a log line, 0 when it is no number.
qint64 timeStamp(const QStringList& fields)
{
    return fields.value(8).trimmed().toLongLong();
}
} // namespace

WorkThread::WorkThread(BaseFly* fly) : QThread(nullptr), fly(fly) {}

WorkThread::~WorkThread()
{
    requestStop();
    wait();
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
        qDebug() << "Local hardware address acquisition failed!";
    }
    return mac;
}

void WorkThread::run()
{
    if (fly && !fly->isUdp()) {
        sendDataFile();
    }
}

void WorkThread::sendDataFile()
{
    QStringList lines;
    QFile file(fly->getCSVPath());
    if (file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        QTextStream in(&file);
        while (!in.atEnd()) {
            lines << in.readLine();
        }
    }
    if (lines.isEmpty()) {
        return;
    }
    const QStringList first = lines.first().split(',');
    if (first.size() != 9) {
        return;
    }
    qint64 previous = timeStamp(first);
    for (int i = 1; i < lines.size(); ++i) {
        if (stopRequested()) {
            return;
        }
        const QStringList fields = lines[i].split(',');
        if (fields.size() != 9) {
            continue;
        }
        const FlightData data = createFlightData(lines[i]);
        QMetaObject::invokeMethod(
            fly, [fly = fly, data] { fly->applyReplayed(data); }, Qt::QueuedConnection);
        const qint64 stamp = timeStamp(fields);
        const qint32 gap = static_cast<qint32>(stamp - previous);
        previous = stamp;
        if (gap > 0 && !pause(gap)) {
            return;
        }
    }
}

void WorkThread::requestStop()
{
    QMutexLocker lock(&stopMutex);
    stopping = true;
    stopCondition.wakeAll();
}

bool WorkThread::stopRequested() const
{
    QMutexLocker lock(&stopMutex);
    return stopping;
}

void WorkThread::setWaitHook(std::function<int(int)> hook)
{
    QMutexLocker lock(&waitHookMutex());
    waitHook() = std::move(hook);
}

bool WorkThread::pause(int ms)
{
    {
        QMutexLocker lock(&waitHookMutex());
        if (waitHook()) {
            ms = waitHook()(ms);
        }
    }
    QMutexLocker lock(&stopMutex);
    QDeadlineTimer deadline(ms);
    while (!stopping && !deadline.hasExpired()) {
        stopCondition.wait(&stopMutex, deadline);
    }
    return !stopping;
}
