// Fuzz target: flight datagrams as the flight monitor and the flight viewer
// take them: the record decoder, the record filter, and for each accepted
// record what the receivers do with it (the sender id, the attitude, the
// log line and the flight display). Aborts when an accepted record gives a
// pose that is no number or a log line that reads back as another record.
#include "FuzzSupport.h"

#include "BaseFly.h"
#include "FlightRecordFilter.h"
#include "WorkThread.h"

#include "qfi_PFD.h"

#include <QImage>
#include <QPainter>

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

void take(const char* bytes, size_t size, FlightRecordFilter& filter, qfi_PFD& display, int& drawn)
{
    FlightData data = FlightData::zeroed();
    if (!FlightData::fromDatagram(bytes, size, data)) {
        if (size == sizeof(FlightData))
            std::abort();
        return;
    }
    if (!filter.accept(data))
        return;
    const QString id = QString::fromLatin1(data.id, static_cast<int>(strnlen(data.id, sizeof(data.id))));
    if (id.size() > int(sizeof(data.id)))
        std::abort();
    const osg::Quat q = data.attitude();
    if (!std::isfinite(q.x()) || !std::isfinite(q.y()) || !std::isfinite(q.z()) || !std::isfinite(q.w()))
        std::abort();
    // The log line of the record reads back as the same pose (to its
    // printed precision).
    const QByteArray line = BaseFly::formatLogLine(true, data, 1);
    const FlightData back = WorkThread::createFlightData(QString::fromLatin1(line).trimmed());
    if (back.index != data.index || std::fabs(back.lat - data.lat) > 1e-6 || std::fabs(back.alt - data.alt) > 0.01)
        std::abort();
    // The flight display, as the monitor sets it for its own aircraft; a
    // few records per input are drawn (drawing is slow).
    if (drawn++ < 2) {
        display.setAltitude(static_cast<float>(data.alt));
        display.setHeading(static_cast<float>(data.heading));
        display.setRoll(static_cast<float>(-data.roll));
        display.setPitch(static_cast<float>(data.pitch));
        QImage image(120, 120, QImage::Format_ARGB32);
        QPainter painter(&image);
        display.render(&painter);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    quorvia_fuzz::setUp();
    quorvia_fuzz::guiApplication();
    static qfi_PFD* display = [] {
        auto* d = new qfi_PFD();
        d->resize(120, 120);
        return d;
    }();
    FlightRecordFilter filter(QStringLiteral("fuzz"));
    int drawn = 0;
    const char* bytes = reinterpret_cast<const char*>(data);
    // The whole input as one datagram, then cut into records.
    take(bytes, size, filter, *display, drawn);
    for (size_t at = 0; at + sizeof(FlightData) <= size; at += sizeof(FlightData))
        take(bytes + at, sizeof(FlightData), filter, *display, drawn);
    return 0;
}
