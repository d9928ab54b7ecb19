/*
 * Checks the text helpers for trimming, matching, splitting, converting and replacing. The
 * conversions share one rule: text that does not fit the requested type as a whole gives the
 * caller's default, never a partial result.
 */
#include <osgEarth/StringUtils>

#include <gtest/gtest.h>

using namespace osgEarth;

TEST(StringUtilsTest, TrimAndCase)
{
    EXPECT_EQ(trim("  a b \t\r\n"), "a b");
    EXPECT_EQ(trim(""), "");
    EXPECT_EQ(trim(" \t "), "");
    // Inner runs of blanks and tabs shrink to a single space.
    EXPECT_EQ(trimAndCompress("  a   b\t c "), "a b c");
    EXPECT_EQ(toLower("TileMap"), "tilemap");
    EXPECT_EQ(toUpper("TileMap"), "TILEMAP");
    EXPECT_TRUE(ciEquals("TileMap", "tilemap"));
    EXPECT_FALSE(ciEquals("TileMap", "tilemaps"));
}

TEST(StringUtilsTest, StartsAndEndsWith)
{
    struct Case
    {
        const char* ref;
        const char* pattern;
        bool caseSensitive;
        bool starts;
        bool ends;
    };
    // A pattern longer than the text must give false, and an empty pattern matches an empty text
    // at both ends.
    const std::vector<Case> cases = {
        {"image.TIF", ".tif", false, false, true},
        {"image.TIF", ".tif", true, false, false},
        {"image.tif", "image", true, true, false},
        {"a", "abc", false, false, false},
        {"", "", true, true, true},
        {"IMAGE.tif", "image", false, true, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(startsWith(c.ref, c.pattern, c.caseSensitive), c.starts) << c.ref << " " << c.pattern;
        EXPECT_EQ(endsWith(c.ref, c.pattern, c.caseSensitive), c.ends) << c.ref << " " << c.pattern;
    }
}

TEST(StringUtilsTest, TokenizerHonoursQuotesAndEmpties)
{
    StringVector out;
    // The last two flags keep empty tokens and trim blanks. The comma inside the quotes does not
    // split, and the quotes are dropped.
    StringTokenizer(" a, \"b,c\" ,,d ", out, ",", "\"", true, true);
    EXPECT_EQ(out, (StringVector{"a", "b,c", "", "d"}));
    // The vector still holds the earlier tokens, so the result also shows that they are replaced,
    // not added to.
    StringTokenizer(" a, \"b,c\" ,,d ", out, ",", "\"", false, true);
    EXPECT_EQ(out, (StringVector{"a", "b,c", "d"}));

    StringTokenizer keep(",", "");
    // With true the quote characters stay in the token.
    keep.addQuote('\'', true);
    keep.tokenize("x,'y,z'", out);
    EXPECT_EQ(out, (StringVector{"x", "'y,z'"}));

    // A trailing delimiter produces a last, empty token.
    EXPECT_EQ(split("a,,b,", ','), (StringVector{"a", "", "b", ""}));
    EXPECT_EQ(joinStrings(StringVector{"a", "b"}, '+'), "a+b");
}

TEST(StringUtilsTest, ConversionsRejectJunk)
{
    EXPECT_EQ(as<int>("12", 0), 12);
    EXPECT_EQ(as<int>(" -12 ", 0), -12);
    EXPECT_EQ(as<int>("12abc", -1), -1);
    EXPECT_EQ(as<int>("99999999999", -1), -1); // out of range
    // A minus sign is refused for unsigned types, where the value could otherwise wrap round to a
    // huge number.
    EXPECT_EQ(as<unsigned>("-1", 5u), 5u);
    EXPECT_EQ(as<unsigned short>("0xF0F0", 0), 0xF0F0);
    // A sign comes once, before the hexadecimal prefix.
    EXPECT_EQ(as<int>("-0x10", 0), -16);
    EXPECT_EQ(as<int>("+-5", 7), 7);
    EXPECT_EQ(as<unsigned>("+0x", 3u), 3u);
    EXPECT_EQ(as<unsigned>("0x-1", 3u), 3u);
    EXPECT_DOUBLE_EQ(as<double>("+1.5e3", 0.0), 1500.0);
    EXPECT_DOUBLE_EQ(as<double>("1,5", -1.0), -1.0);
    EXPECT_DOUBLE_EQ(as<double>("", -1.0), -1.0);
    EXPECT_TRUE(as<bool>("YES", false));
    EXPECT_FALSE(as<bool>("off", true));
    // A word that is neither true nor false leaves the default in force.
    EXPECT_TRUE(as<bool>("maybe", true));
    EXPECT_EQ(as<std::string>("x y", ""), "x y");

    osg::Vec3d v = as<osg::Vec3d>("1 2.5 -3", osg::Vec3d());
    EXPECT_EQ(v, osg::Vec3d(1, 2.5, -3));
    // With a component missing the whole default is returned, not a half-filled vector.
    EXPECT_EQ(as<osg::Vec3d>("1 2", osg::Vec3d(9, 9, 9)), osg::Vec3d(9, 9, 9));
    EXPECT_EQ(toString(osg::Vec3d(1, 2.5, -3)), "1 2.5 -3");
    // Printed to float precision, without the digits that widening to double would expose.
    EXPECT_EQ(toString<float>(0.1f), "0.1");
    EXPECT_EQ(toString<bool>(false), "false");
    EXPECT_EQ(toString(1e300), "1e+300");
}

TEST(StringUtilsTest, ReplaceIn)
{
    std::string s = "=zh&a=ZH&";
    ciReplaceIn(s, "=zh&", "=en&");
    EXPECT_EQ(s, "=en&a=en&");
    std::string t = "aaa";
    // The replacement contains the pattern, so the search must go on after the inserted text or it
    // would never end. Three letters become six.
    replaceIn(t, "a", "aa");
    EXPECT_EQ(t, "aaaaaa");
    std::string std = Stringify() << "x" << 1 << ' ' << 2.5;
    EXPECT_EQ(std, "x1 2.5");
}
