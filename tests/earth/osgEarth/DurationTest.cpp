/*
 * Checks that a default duration is zero seconds and that sums and comparisons convert units
 * first: 2 s plus 500 ms reads as 2.5 s, and 60 s equals 1 minute.
 */
#include <osgEarth/Duration>
#include <osgEarth/optional>

#include <gtest/gtest.h>

using osgEarth::Duration;
using osgEarth::Units;

TEST(DurationTest, SecondsByDefaultAndConverts)
{
    EXPECT_EQ(Duration().getValue(), 0.0);
    EXPECT_EQ(Duration().getUnits(), Units::SECONDS);
    EXPECT_DOUBLE_EQ(Duration(1.5, Units::MINUTES).as(Units::SECONDS), 90.0);
    EXPECT_DOUBLE_EQ((Duration(2.0) + Duration(500.0, Units::MILLISECONDS)).as(Units::SECONDS), 2.5);
    EXPECT_TRUE(Duration(60.0) == Duration(1.0, Units::MINUTES));

    osgEarth::optional<Duration> start;
    EXPECT_FALSE(start.isSet());
    start = Duration(3.0);
    EXPECT_DOUBLE_EQ(start->as(Units::SECONDS), 3.0);
}
