#pragma once
// The check every receiver of flight records (the flight monitor and the
// flight viewer) puts a record through before applying it: a record with a
// value that is no finite number, or outside the range a pose can have, is
// dropped and counted, and the count goes to the debug log.
#include "FlightData.h"

#include <QString>

class FlightRecordFilter
{
public:
    // Limits of an accepted pose: degrees of longitude and latitude, metres
    // of altitude, and degrees of heading, pitch and roll (which may turn
    // more than once, but not without end).
    static constexpr double maxLongitude = 360.0;
    static constexpr double maxLatitude = 90.0;
    static constexpr double minAltitude = -20000.0;
    static constexpr double maxAltitude = 1.0e8;
    static constexpr double maxAngle = 3600.0;

    // receiver names the program part in the debug log.
    explicit FlightRecordFilter(const QString& receiver = QString());

    // True when data may be applied; else counts it and says so in the log
    // (the first drop and every hundredth).
    bool accept(const FlightData& data);
    // The same test without counting.
    static bool plausible(const FlightData& data);

    unsigned dropped() const { return m_dropped; }

private:
    QString m_receiver;
    unsigned m_dropped = 0;
};
