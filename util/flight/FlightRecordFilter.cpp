/*
 * Tests the six pose values of a record against fixed limits and keeps a running count of those
 * refused.
 */
#include "FlightRecordFilter.h"
#include "UtilLog.h"

#include <QDebug>
#include <cmath>

namespace {
bool within(double value, double low, double high)
{
    // Both limits are inclusive: a latitude of 90.0 passes, 90.1 does not.
    return std::isfinite(value) && value >= low && value <= high;
}
} // namespace

FlightRecordFilter::FlightRecordFilter(const QString& receiver) : m_receiver(receiver) {}

// Looks at the pose only; index, id and time are not tested, so code that uses index for a lookup
// must check its range.
bool FlightRecordFilter::plausible(const FlightData& d)
{
    return within(d.lon, -maxLongitude, maxLongitude) && within(d.lat, -maxLatitude, maxLatitude) &&
           within(d.alt, minAltitude, maxAltitude) && within(d.heading, -maxAngle, maxAngle) &&
           within(d.pitch, -maxAngle, maxAngle) && within(d.roll, -maxAngle, maxAngle);
}

bool FlightRecordFilter::accept(const FlightData& data)
{
    if (plausible(data)) {
        return true;
    }
    ++m_dropped;
    // Drops 2 to 99 are counted silently, which keeps a bad stream from flooding the log.
    if (m_dropped == 1 || m_dropped % 100 == 0) {
        qCWarning(lcFlight).noquote() << (m_receiver.isEmpty() ? QStringLiteral("flight") : m_receiver)
                                      << "dropped a record with a non-finite or out-of-range pose;" << m_dropped
                                      << "dropped so far";
    }
    return false;
}
