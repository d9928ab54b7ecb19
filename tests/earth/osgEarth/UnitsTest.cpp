/*
 * Checks that text is parsed into a number and a unit, and that values convert between units of
 * one kind. Distance and Angle build on the same units for parsing, comparing and adding, with
 * metres and degrees as their defaults. Failed parses and conversions return false and leave the
 * caller's number untouched.
 */
#include <osgEarth/Units>

#include <gtest/gtest.h>

using namespace osgEarth;

TEST(Units, ParsesNumbersWithUnits)
{
    struct Case
    {
        const char* text;
        double value;
        Units units;
    };
    // A bare "30" takes the default unit passed to parse(). The space before the unit is optional,
    // exponents are read as part of the number, and "Meters" shows that case does not matter.
    const Case cases[] = {{"30", 30, Units::DEGREES},       {"30deg", 30, Units::DEGREES},
                          {"1.5rad", 1.5, Units::RADIANS},  {"2.5 km", 2.5, Units::KILOMETERS},
                          {"-12m", -12, Units::METERS},     {"1e3 ft", 1000, Units::FEET},
                          {"10 Meters", 10, Units::METERS}, {"5s", 5, Units::SECONDS}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        double v = 0;
        Units u;
        ASSERT_TRUE(Units::parse(c.text, v, u, Units::DEGREES));
        EXPECT_DOUBLE_EQ(v, c.value);
        EXPECT_EQ(u, c.units);
    }
    // A unit without a number fails just as an unknown unit after a valid number does. The preset
    // 7 would reveal a partial write, such as the 12 of "12 parsecs".
    for (const char* bad : {"", "deg", "12 parsecs", "abc"}) {
        SCOPED_TRACE(bad);
        double v = 7;
        Units u = Units::METERS;
        EXPECT_FALSE(Units::parse(bad, v, u, Units::DEGREES));
        EXPECT_DOUBLE_EQ(v, 7);
    }
}

TEST(Units, ConvertsWithinATypeOnly)
{
    EXPECT_DOUBLE_EQ(Units::convert(Units::KILOMETERS, Units::METERS, 2.5), 2500);
    EXPECT_NEAR(Units::convert(Units::DEGREES, Units::RADIANS, 180), 3.141592653589793, 1e-15);
    EXPECT_DOUBLE_EQ(Units::convert(Units::NAUTICAL_MILES, Units::METERS, 1), 1852);
    double out = 9;
    // Length and angle have no common base, so this form reports failure and the preset 9
    // survives.
    EXPECT_FALSE(Units::convert(Units::METERS, Units::DEGREES, 1, out));
    EXPECT_DOUBLE_EQ(out, 9);

    EXPECT_DOUBLE_EQ(Distance(1, Units::KILOMETERS).as(Units::METERS), 1000);
    // A number without a unit means metres, and equality holds across units: 2 km equals 2000 m.
    EXPECT_EQ(Distance("2km"), Distance(2000));
    EXPECT_DOUBLE_EQ(Angle("90").as(Units::RADIANS), 1.5707963267948966);
    EXPECT_EQ(Angle(45).asParseableString(), "45deg");
    EXPECT_TRUE(Distance(1, Units::MILES) > Distance(1, Units::KILOMETERS));
    // The operands are brought to a common unit before adding: 1 km + 500 m = 1500 m.
    EXPECT_DOUBLE_EQ((Distance(1, Units::KILOMETERS) + Distance(500)).as(Units::METERS), 1500);
}
