// Every receiver puts flight records through one filter: poses that are no
// finite numbers or out of range are dropped and counted.
#include "FlightRecordFilter.h"
#include "LogCapture.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

// Each case spoils one field of a record that is otherwise plausible, so the verdict belongs to
// that field alone. The first three rows mark what must still pass: 181 degrees east, a heading of
// 725 and an altitude below zero are unusual but accepted.
TEST(FlightRecordFilter, DropsAndCountsPosesThatAreNoNumbersOrOutOfRange)
{
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::nan("");
    const struct
    {
        const char* name;
        // A pointer to member lets a row pick its field; the loop writes through it with
        // d.*(c.field).
        double FlightData::*field;
        double value;
        bool accepted;
    } cases[] = {
        {"east of the date line", &FlightData::lon, 181.0, true},
        {"a heading of two turns", &FlightData::heading, 725.0, true},
        {"below the sea", &FlightData::alt, -400.0, true},
        {"longitude not a number", &FlightData::lon, nan, false},
        {"longitude far out", &FlightData::lon, 1.0e6, false},
        {"latitude beyond the pole", &FlightData::lat, 90.5, false},
        {"altitude infinite", &FlightData::alt, inf, false},
        {"altitude beyond space", &FlightData::alt, 1.0e12, false},
        {"heading 2.2e9", &FlightData::heading, 2.2e9, false},
        {"heading infinite", &FlightData::heading, -inf, false},
        {"pitch not a number", &FlightData::pitch, nan, false},
        {"roll huge", &FlightData::roll, -1.0e300, false},
    };
    FlightRecordFilter filter(QStringLiteral("test"));
    unsigned dropped = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FlightData d = FlightData::zeroed();
        d.lon = 116.0;
        d.lat = 40.0;
        d.alt = 1000.0;
        d.*(c.field) = c.value;
        // The static check has no filter to count in, so asking it first must not move the count;
        // only accept() does.
        EXPECT_EQ(FlightRecordFilter::plausible(d), c.accepted);
        EXPECT_EQ(filter.accept(d), c.accepted);
        // The expected count is a running sum: 0 through the three accepted rows, then one more
        // for each row, ending at 9.
        dropped += c.accepted ? 0 : 1;
        EXPECT_EQ(filter.dropped(), dropped);
    }
}

// 200 drops in a row must give exactly three warnings: at drop 1, 100 and 200.
TEST(FlightRecordFilter, WarnsInTheFlightLogAtTheFirstAndEveryHundredthDrop)
{
    // Capturing has to begin before the first drop, because that drop already warns.
    LogCapture log("quorvia.flight");
    FlightRecordFilter filter(QStringLiteral("monitor"));
    FlightData bad = FlightData::zeroed();
    bad.lat = 95.0;
    for (int i = 0; i < 200; ++i) {
        EXPECT_FALSE(filter.accept(bad));
    }
    const QStringList warnings = log.texts(QtWarningMsg);
    ASSERT_EQ(warnings.size(), 3);
    EXPECT_TRUE(warnings[0].startsWith("monitor dropped a record")) << warnings[0].toStdString();
    // The space before the number matters: without it "1 dropped" would also match 101.
    EXPECT_TRUE(warnings[0].contains(" 1 dropped so far")) << warnings[0].toStdString();
    EXPECT_TRUE(warnings[2].contains(" 200 dropped so far")) << warnings[2].toStdString();
}
