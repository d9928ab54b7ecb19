/*
 * Checks DateTime and the Revisioned change counter. Times are made from calendar fields, seconds
 * since 1970, text or the clock, then read back in another of these forms, always in UTC. The
 * counter is driven through a small subclass that calls dirty() on each change.
 */
#include <osgEarth/DateTime>
#include <osgEarth/Revisioning>

#include <gtest/gtest.h>

using osgEarth::DateTime;

TEST(DateTimeTest, CalendarFieldsAndText)
{
    DateTime t(2020, 2, 29, 13.5);
    EXPECT_EQ(t.year(), 2020);
    EXPECT_EQ(t.month(), 2);
    EXPECT_EQ(t.day(), 29);
    EXPECT_DOUBLE_EQ(t.hours(), 13.5);
    EXPECT_EQ(t.asISO8601(), "2020-02-29T13:30:00Z");
    EXPECT_EQ(t.asCompactISO8601(), "20200229T133000Z");
    EXPECT_EQ(t.asRFC1123(), "Sat, 29 Feb 2020 13:30:00 GMT");
    EXPECT_EQ(t.asTimeStamp(), 1582983000);
    EXPECT_EQ(DateTime(static_cast<time_t>(1582983000)), t);
    // The operator adds hours: 13:30 plus 11 is 00:30 on the next day.
    EXPECT_EQ((t + 11.0).day(), 1); // rolls into March
    EXPECT_EQ((t + 11.0).month(), 3);
    // Day 60 of the leap year 2020 is 31 + 29, the last of February.
    EXPECT_EQ(DateTime(2020, 60.0), DateTime(2020, 2, 29, 0.0));
}

TEST(DateTimeTest, Iso8601Parsing)
{
    struct Case
    {
        const char* text;
        bool valid;
        const char* iso;
    };
    const std::vector<Case> cases = {
        {"2021-07-04T08:09:10Z", true, "2021-07-04T08:09:10Z"},
        {"2021-07-04 08:09", true, "2021-07-04T08:09:00Z"},
        {"2021-07-04", true, "2021-07-04T00:00:00Z"},
        {"20210704T080910Z", true, "2021-07-04T08:09:10Z"},
        {"2021-13-04", false, "1970-01-01T00:00:00Z"},
        {"garbage", false, "1970-01-01T00:00:00Z"},
        {"", false, "1970-01-01T00:00:00Z"},
    };
    for (const Case& c : cases) {
        // Unreadable text, or a month 13, gives an invalid time that still prints, as the start of
        // 1970.
        DateTime t{std::string(c.text)};
        EXPECT_EQ(t.isValid(), c.valid) << c.text;
        EXPECT_EQ(t.asISO8601(), c.iso) << c.text;
    }
}

TEST(DateTimeTest, NowIsUtc)
{
    // Clock readings before and after enclose the tested one, so a second ticking over does no
    // harm.
    const time_t before = time(nullptr);
    DateTime now;
    EXPECT_GE(now.asTimeStamp(), before);
    EXPECT_LE(now.asTimeStamp(), time(nullptr));
}

namespace {
struct Counted : public osgEarth::Revisioned
{
    void setValue(int v)
    {
        value = v;
        dirty();
    }
    int value = 0;
};
} // namespace

TEST(RevisionedTest, StartsAtMinusOneAndCountsChanges)
{
    Counted c;
    EXPECT_EQ(c.getRevision(), -1);
    c.setValue(1);
    c.setValue(2);
    // Two changes from -1 give 1.
    EXPECT_EQ(c.getRevision(), 1);
    osgEarth::Revision seen = -5;
    EXPECT_TRUE(c.outOfSyncWith(seen));
    c.sync(seen);
    EXPECT_TRUE(c.inSyncWith(seen));
    // A copy takes over the count and does not start again at -1.
    Counted copy(c);
    EXPECT_EQ(copy.getRevision(), 1);
}
