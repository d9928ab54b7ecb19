// Pose records, the sender identity, the settings file and the log line.
#include "BaseFly.h"
#include "FlightData.h"
#include "FlightFixture.h"
#include "FlightSettings.h"
#include "WorkThread.h"

#include <QRegularExpression>
#include <QTime>
#include <cstring>
#include <gtest/gtest.h>

namespace {
// The read is bounded by the array size, so an id that fills its field without a terminator does
// not run into the bytes behind it.
QString idOf(const FlightData& d)
{
    return QString::fromLatin1(d.id, static_cast<int>(strnlen(d.id, sizeof(d.id))));
}
} // namespace

// Datagrams carry the raw bytes of this struct, and the live monitor drops those of another
// length, so a changed size or alignment breaks the exchange with peers.
TEST(FlightData, HasTheWireLayout)
{
    EXPECT_EQ(sizeof(FlightData), 88u);
    EXPECT_EQ(alignof(FlightData), 8u);
    const FlightData zero = FlightData::zeroed();
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(&zero);
    // Going byte by byte covers the padding too, which a comparison of fields would miss.
    for (size_t i = 0; i < sizeof(zero); ++i) {
        ASSERT_EQ(bytes[i], 0) << "byte " << i;
    }
}

// A line needs exactly nine fields. A first field of 1 gives the record the local identity,
// anything else gives it "0". A line with another number of fields yields an empty id, index 0 and
// zero values.
TEST(FlightRecord, LogLinesBecomeRecords)
{
    // A record holds at most 17 characters of identity, so the expected value gets the same cut.
    const QString local = WorkThread::getHostMAC().left(17);
    struct Case
    {
        const char* line;
        bool built;
        QString id;
        int index;
        double values[6];
    } cases[] = {
        {"1,2,116.5,39.9,1000,90,5,-3,1700000000000", true, local, 2, {116.5, 39.9, 1000, 90, 5, -3}},
        {"0,2,116.5,39.9,1000,90,5,-3,1700000000000", true, "0", 2, {116.5, 39.9, 1000, 90, 5, -3}},
        {"x,1,1,2,3,4,5,6,7", true, "0", 1, {1, 2, 3, 4, 5, 6}},
        {"0,zz,abc,39.9,,90,5,-3,7", true, "0", 0, {0, 39.9, 0, 90, 5, -3}},   // non-numbers count as 0
        {"1,2,116.5,39.9,1000,90,5,-3", false, "", 0, {0, 0, 0, 0, 0, 0}},     // 8 fields
        {"1,2,116.5,39.9,1000,90,5,-3,1,2", false, "", 0, {0, 0, 0, 0, 0, 0}}, // 10 fields
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        const FlightData d = WorkThread::createFlightData(c.line);
        EXPECT_EQ(idOf(d), c.id);
        EXPECT_EQ(d.index, c.index);
        // The order here must match the columns of a log line: lon, lat, alt, heading, pitch,
        // roll.
        const double got[] = {d.lon, d.lat, d.alt, d.heading, d.pitch, d.roll};
        for (int i = 0; i < 6; ++i) {
            EXPECT_DOUBLE_EQ(got[i], c.values[i]) << "value " << i;
        }
        EXPECT_EQ(d.id[17], '\0');
        EXPECT_EQ(d.time[6], '\0');
        // The time text is six characters, such as 12.345, and ends right before the terminator at
        // index 6. It is checked only for lines that were built.
        if (c.built) {
            const QString time = QString::fromLatin1(d.time);
            EXPECT_TRUE(QRegularExpression("^\\d\\d\\.\\d\\d\\d$").match(time).hasMatch()) << time.toStdString();
        }
        // Padding never carries stale memory into a datagram.
        const unsigned char* bytes = reinterpret_cast<const unsigned char*>(&d);
        // There are two gaps: bytes 4 to 7 come before the first value aligned to 8, and 81 to 87
        // round the size up to 88. The list has to follow any change of the layout.
        for (int i : {4, 5, 6, 7, 81, 82, 83, 84, 85, 86, 87}) {
            EXPECT_EQ(bytes[i], 0) << "padding byte " << i;
        }
    }
}

TEST(FlightRecord, IdentityIsCutTo17Characters)
{
    FlightData d = FlightData::zeroed();
    // Filling the field with a visible character shows whether writeId sets the terminator itself
    // or relies on a zeroed record.
    std::memset(d.id, 'z', sizeof(d.id));
    WorkThread::writeId(d, "AA:BB:CC:DD:EE:FF:00:11");
    EXPECT_EQ(idOf(d), "AA:BB:CC:DD:EE:FF");
    EXPECT_EQ(d.id[17], '\0');
    WorkThread::writeId(d, "0");
    EXPECT_EQ(idOf(d), "0");
    // idOf stops at the first zero byte and would not see the tail of the longer identity written
    // before, so the rest of the field is checked directly.
    for (int i = 1; i < 18; ++i) {
        EXPECT_EQ(d.id[i], '\0');
    }
}

// The interfaces are passed in as a list of valid flag, loopback flag and address, so the result
// does not depend on the network hardware of the test machine. If none is usable, the result is an
// empty string.
TEST(FlightRecord, IdentitySkipsLoopbackAndZeroAddresses)
{
    using I = WorkThread::Interface;
    struct Case
    {
        const char* what;
        QList<I> interfaces;
        QString expected;
    } cases[] = {
        {"loopback first",
         {{true, true, "00:00:00:00:00:00"}, {true, false, "52:54:00:12:34:56"}},
         "52:54:00:12:34:56"},
        {"zero address of a virtual link",
         {{true, false, "00:00:00:00:00:00"}, {true, false, "02:42:AC:11:00:02"}},
         "02:42:AC:11:00:02"},
        {"invalid skipped",
         {{false, false, "11:22:33:44:55:66"}, {true, false, "AA:BB:CC:DD:EE:FF"}},
         "AA:BB:CC:DD:EE:FF"},
        {"empty address", {{true, false, ""}}, ""},
        {"nothing", {}, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(WorkThread::chooseHardwareAddress(c.interfaces), c.expected) << c.what;
    }
}

class FlightSettingsTest : public FlightFixture
{
};

TEST_F(FlightSettingsTest, MissingFileGivesDefaults)
{
    const FlightSettings s = FlightSettings::read();
    EXPECT_EQ(s.port, 0);
    EXPECT_TRUE(s.models.isEmpty());
    EXPECT_FALSE(s.billboard);
    EXPECT_FALSE(s.colorRibbon);
    EXPECT_EQ(s.origin.lon, 0.0);
    EXPECT_EQ(s.origin.roll, 0.0);
}

// The list of models is read from number0 upwards until a key is missing: number2 is absent, so
// d.ive under number3 is not reached. Airplane/number is a separate value and does not set the
// length: it is 3 here while two models are read.
TEST_F(FlightSettingsTest, ReadsKeysAsSpelledAndStopsTheListAtAGap)
{
    // The spelling "orgin" is part of the keys; a corrected spelling would be a different key and
    // its value would not be found.
    writeSettings({"IP/port=70000", "SixDegreesofFreedom/orginLon=116.25", "SixDegreesofFreedom/orginLat=39.5",
                   "SixDegreesofFreedom/orginHeight=1200", "SixDegreesofFreedom/orginHeading=45",
                   "SixDegreesofFreedom/orginPitch=-5", "SixDegreesofFreedom/orginRotate=12",
                   "SixDegreesofFreedom/rate=0.5", "Airplane/number=3", "Airplane/billboard=1",
                   "Airplane/colorRibbon=0", "AirplaneList/number0=a.ive", "AirplaneList/number1=b.ive",
                   "AirplaneList/number3=d.ive"});
    const FlightSettings s = FlightSettings::read();
    EXPECT_EQ(s.port, 4464); // the low 16 bits of 70000
    EXPECT_DOUBLE_EQ(s.origin.lon, 116.25);
    EXPECT_DOUBLE_EQ(s.origin.lat, 39.5);
    EXPECT_DOUBLE_EQ(s.origin.alt, 1200);
    EXPECT_DOUBLE_EQ(s.origin.heading, 45);
    EXPECT_DOUBLE_EQ(s.origin.pitch, -5);
    EXPECT_DOUBLE_EQ(s.origin.roll, 12); // "orginRotate" is the roll
    EXPECT_DOUBLE_EQ(s.rate, 0.5);
    EXPECT_EQ(s.number, 3);
    EXPECT_TRUE(s.billboard);
    EXPECT_FALSE(s.colorRibbon);
    EXPECT_EQ(s.models, QStringList({"a.ive", "b.ive"}));
}

TEST(FlightLog, LineFormat)
{
    FlightData d = FlightData::zeroed();
    d.index = 2;
    d.lon = 116.123456789;
    d.lat = -39.9;
    d.alt = 1000.456;
    d.heading = 90;
    d.pitch = 5.5;
    d.roll = -3.126;
    EXPECT_EQ(BaseFly::formatLogLine(true, d, 1700000000123LL).toStdString(),
              "1,2,116.12345679,-39.90000000,1000.46,90.00,5.50,-3.13,1700000000123\n");
    // Only the leading flag differs for a record that is not local, so the first four characters
    // are enough.
    EXPECT_EQ(BaseFly::formatLogLine(false, d, 0).left(4), QByteArray("0,2,"));
}
