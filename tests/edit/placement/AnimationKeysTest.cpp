// The camera path's ".animation" lines, document viewpoint blocks and times.
#include "AnimationKeys.h"

#include <QStringList>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <osgEarth/XmlUtils>
#include <sstream>

namespace {

// Axis 0 is the longitude, 1 the latitude and 2 the height. The focal point is optional in a
// Viewpoint, so this is for keys that have one.
double focal(const AnimationKey& key, int axis)
{
    return key.viewpoint.focalPoint()->vec3d()[axis];
}

// Reads a document from a string. Text that cannot be loaded gives an empty Config.
osgEarth::Config parse(const std::string& xml)
{
    std::istringstream in(xml);
    osg::ref_ptr<osgEarth::XmlDocument> doc = osgEarth::XmlDocument::load(in);
    return doc.valid() ? doc->getConfig() : osgEarth::Config();
}

} // namespace

// Pins the exact bytes of a line. Fields are right-aligned to ten characters, so 39.250000 gets
// one blank and 3.500000 two. The width is a minimum: 1500.000000 has eleven characters and is
// written whole.
TEST(AnimationKeys, LinesAreSevenTenWideSixDecimalFieldsBetweenTabs)
{
    const QString line = AnimationKeys::keyLine(osgEarth::Viewpoint(nullptr, 116.5, 39.25, 50, -30, -45, 1500), 3.5);
    EXPECT_EQ(line.toStdString(),
              "116.500000\t 39.250000\t 50.000000\t-30.000000\t-45.000000\t1500.000000\t  3.500000\n");
}

// Writing rounds to six decimals: 116.3974321 goes out as 116.397432, off by 1e-7, so the values
// are compared within 1e-6 and not for equality.
TEST(AnimationKeys, WrittenLinesReadBackToSixDecimals)
{
    const double values[][7] = {{116.3974321, 39.9087654, 43.5, 12.25, -60.125, 2500.75, 3.0},
                                {-179.999999, -89.5, 0.0, 359.0, -89.0, 0.5, 0.25}};
    for (const auto& v : values) {
        AnimationKey key;
        ASSERT_TRUE(AnimationKeys::parseKeyLine(
            AnimationKeys::keyLine(osgEarth::Viewpoint(nullptr, v[0], v[1], v[2], v[3], v[4], v[5]), v[6]), key));
        for (int axis = 0; axis < 3; ++axis) {
            EXPECT_NEAR(focal(key, axis), v[axis], 1e-6);
        }
        EXPECT_NEAR(key.viewpoint.heading()->as(osgEarth::Units::DEGREES), v[3], 1e-6);
        EXPECT_NEAR(key.viewpoint.pitch()->as(osgEarth::Units::DEGREES), v[4], 1e-6);
        EXPECT_NEAR(key.viewpoint.range()->as(osgEarth::Units::METERS), v[5], 1e-6);
        EXPECT_NEAR(key.duration, v[6], 1e-6);
    }
}

// A line needs exactly seven fields, but what divides them is loose: commas or tabs, mixed if need
// be, with blanks around them and a line end of either kind. What is in a field does not decide
// acceptance here, as text that is no number reads as 0.
TEST(AnimationKeys, TheReaderIsTolerantOfSeparatorsAndStrictOnTheFieldCount)
{
    const struct
    {
        const char* line;
        bool accepted;
        double first; // focal x of an accepted line
        double last;  // its duration
    } cases[] = {
        {"1,2,3,4,5,6,7", true, 1, 7},        {"   1\t 2\t  3\t4\t 5\t6\t 7", true, 1, 7},
        {"1\t2,3\t4,5\t6,7\r\n", true, 1, 7}, {"1,2,3,4,5,6", false, 0, 0},
        {"1,2,3,4,5,6,7,8", false, 0, 0},     {"", false, 0, 0},
        {"x,2,3,4,5,6,fast", true, 0, 0}, // no number reads 0
        {"1,,3,4,5,6,7", true, 1, 7},     // an empty field is a field
    };
    for (const auto& c : cases) {
        // A new key per case, so values from the line before cannot pass for those of this one.
        AnimationKey key;
        EXPECT_EQ(AnimationKeys::parseKeyLine(QString::fromLatin1(c.line), key), c.accepted) << c.line;
        // After a refused line the key's contents mean nothing, so they are not looked at.
        if (c.accepted) {
            EXPECT_DOUBLE_EQ(focal(key, 0), c.first) << c.line;
            EXPECT_DOUBLE_EQ(key.duration, c.last) << c.line;
        }
    }
    AnimationKey key;
    // The fields hold 1 to 7 in order, so two fields swapped by the reader would show in the
    // checks below.
    ASSERT_TRUE(AnimationKeys::parseKeyLine("   1\t 2\t  3\t4\t 5\t6\t 7", key));
    EXPECT_DOUBLE_EQ(focal(key, 1), 2);
    EXPECT_DOUBLE_EQ(focal(key, 2), 3);
    EXPECT_DOUBLE_EQ(key.viewpoint.heading()->as(osgEarth::Units::DEGREES), 4);
    EXPECT_DOUBLE_EQ(key.viewpoint.pitch()->as(osgEarth::Units::DEGREES), 5);
    EXPECT_DOUBLE_EQ(key.viewpoint.range()->as(osgEarth::Units::METERS), 6);
}

TEST(AnimationKeys, TimesOfAPassAndOfEachKey)
{
    const QList<double> durations = {3.5, 1.0};
    // A pass is the sum of stop time plus duration over the keys: (2 + 3.5) + (2 + 1) = 8.5
    // seconds.
    EXPECT_EQ(AnimationKeys::timeOf(AnimationKeys::total(2.0, durations)).toString("mm:ss.zzz"), "00:08.500");
    // Up to and including the key at the index, so key 0 already counts its own 5.5 seconds.
    EXPECT_EQ(AnimationKeys::timeOf(AnimationKeys::cumulative(2.0, durations, 0)).toString("mm:ss.zzz"), "00:05.500");
    // An index of -1 is what a combo box gives when nothing is selected, and it must read as no
    // time at all.
    EXPECT_DOUBLE_EQ(AnimationKeys::cumulative(2.0, durations, -1), 0.0);
    EXPECT_DOUBLE_EQ(AnimationKeys::seconds(QTime(0, 1, 2, 250)), 62.25);
    // Holds are whole seconds, truncated.
    EXPECT_EQ(AnimationKeys::holdSeconds(2.0, 3.5), 5);
    EXPECT_EQ(AnimationKeys::holdSeconds(2.0, 1.0), 3);
    // A sum below one second truncates to 0, which means no hold.
    EXPECT_EQ(AnimationKeys::holdSeconds(0.0, 0.4), 0);
    // An hour or more keeps its hours.
    EXPECT_EQ(AnimationKeys::timeOf(3725.5).toString("hh:mm:ss.zzz"), "01:02:05.500");
}

// In an ".xml" document the viewpoints are looked for at the top; in an earth document they may be
// in the map itself, under "external" or under "extensions". The second argument of documentKeys
// chooses between the two readings.
TEST(AnimationKeys, ViewpointBlocksOfXmlAndEarthDocuments)
{
    const osgEarth::Config xml = parse("<viewpoints>"
                                       "<viewpoint><lat>10</lat><long>20</long><range>1000</range>"
                                       "<duration>7.5s</duration></viewpoint>"
                                       "<viewpoint><lat>11</lat><long>21</long></viewpoint>"
                                       "</viewpoints>");
    const QList<AnimationKey> xmlKeys = AnimationKeys::documentKeys(xml, false);
    ASSERT_EQ(xmlKeys.size(), 2);
    // The document gives the latitude first, while the focal point has the longitude as x, so axis
    // 0 must be 20.
    EXPECT_DOUBLE_EQ(focal(xmlKeys[0], 0), 20);
    EXPECT_DOUBLE_EQ(focal(xmlKeys[0], 1), 10);
    // The number at the start counts and the unit after it is passed over. A missing duration is a
    // different case and gives the default of 5.
    EXPECT_DOUBLE_EQ(xmlKeys[0].duration, 7.5);
    EXPECT_DOUBLE_EQ(xmlKeys[1].duration, 5.0);

    const struct
    {
        const char* text;
        int keys;
    } earths[] = {
        {"<map><viewpoints><viewpoint><lat>1</lat><long>2</long></viewpoint></viewpoints></map>", 1},
        {"<earth><external><viewpoints><viewpoint><lat>1</lat><long>2</long></viewpoint>"
         "<viewpoint><lat>3</lat><long>4</long></viewpoint></viewpoints></external></earth>",
         2},
        {"<map><extensions><viewpoints><viewpoint><lat>1</lat><long>2</long><duration>abc</duration></viewpoint>"
         "</viewpoints></extensions></map>",
         1},
        {"<map><image name=\"a\"/></map>", 0},
    };
    for (const auto& e : earths) {
        const QList<AnimationKey> keys = AnimationKeys::documentKeys(parse(e.text), true);
        EXPECT_EQ(keys.size(), e.keys) << e.text;
    }
    const QList<AnimationKey> fromExtensions = AnimationKeys::documentKeys(parse(earths[2].text), true);
    ASSERT_EQ(fromExtensions.size(), 1);
    // A duration that is present but unreadable gives 0 and not the default of 5, which is kept
    // for a missing one.
    EXPECT_DOUBLE_EQ(fromExtensions[0].duration, 0.0); // not a number
    // An ".xml" reading of a map document finds no top-level viewpoints.
    EXPECT_TRUE(AnimationKeys::documentKeys(parse(earths[0].text), false).isEmpty());
}

// Refused means that a line has its seven fields but a number that cannot be used. The limit of a
// day is inclusive and holds for both signs: 86400 passes, 86400.5 does not. A line with six
// fields is simply not read and does not count as refused.
TEST(AnimationKeys, NumbersThatAreNotFiniteOrDurationsBeyondADayAreRefused)
{
    const struct
    {
        const char* line;
        bool refused;
    } cases[] = {
        {"1,2,3,4,5,6,86400", false}, {"1,2,3,4,5,6,-86400", false}, {"1,2,3,4,5,6,1e300", true},
        {"1,2,3,4,5,6,inf", true},    {"1,2,3,4,5,6,nan", true},     {"1,2,3,4,5,6,86400.5", true},
        {"inf,2,3,4,5,6,7", true},    {"1,2,3,4,5,nan,7", true},     {"1,2,3,4,5,6", false},
    };
    for (const auto& c : cases) {
        AnimationKey key;
        // Starts as the opposite of the expected answer, so the parser has to write the flag in
        // both cases to pass.
        bool refused = !c.refused;
        const bool read = AnimationKeys::parseKeyLine(QString::fromLatin1(c.line), key, &refused);
        EXPECT_EQ(refused, c.refused) << c.line;
        if (c.refused) {
            EXPECT_FALSE(read) << c.line;
        }
    }
    // The same rule for the durations of viewpoint blocks.
    const osgEarth::Config block = parse("<viewpoints><viewpoint><long>1</long><duration>1e300</duration></viewpoint>"
                                         "<viewpoint><long>2</long><duration>inf</duration></viewpoint>"
                                         "<viewpoint><long>3</long><duration>4</duration></viewpoint></viewpoints>");
    // For documents this is a count and not a flag. Of the three blocks, 1e300 and inf are refused
    // and the one with 4 seconds is kept.
    int refused = 0;
    const QList<AnimationKey> keys = AnimationKeys::documentKeys(block, false, &refused);
    ASSERT_EQ(keys.size(), 1);
    EXPECT_DOUBLE_EQ(keys.first().duration, 4.0);
    EXPECT_EQ(refused, 2);
}

// Both functions limit a time before turning it into whole numbers. 3.0e9 seconds, for one, would
// not fit a 32-bit int. NaN and negative values become 0.
TEST(AnimationKeys, HugeAndUndefinedTimesShowAndHoldWithinADay)
{
    const double inf = std::numeric_limits<double>::infinity();
    const struct
    {
        double seconds;
        const char* shown;
        int held;
    } cases[] = {
        {1.0e300, "23:59:59.999", 86400},  {inf, "23:59:59.999", 86400}, {-inf, "00:00:00.000", 0},
        {std::nan(""), "00:00:00.000", 0}, {-5.0, "00:00:00.000", 0},    {3.0e9, "23:59:59.999", 86400},
        {61.5, "00:01:01.500", 61},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.seconds);
        EXPECT_EQ(AnimationKeys::timeOf(c.seconds).toString("hh:mm:ss.zzz"), QString::fromLatin1(c.shown));
        EXPECT_EQ(AnimationKeys::holdSeconds(0.0, c.seconds), c.held);
    }
}
