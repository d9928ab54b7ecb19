/*
 * Checks colours against their text, packed integer and float channel forms, including what
 * malformed text and out-of-range channels give.
 */
#include <osgEarthSymbology/Color>

#include <gtest/gtest.h>

using osgEarth::Color;

TEST(ColorTest, TextReadsBothWays)
{
    struct Case
    {
        const char* text;
        unsigned rgba;
        const char* html;
    };
    // Six digits mean opaque: "#ffff00" reads as 0xFFFF00FF, and toHTML leaves an alpha of ff out
    // again. Prefixes and surrounding blanks are optional, and output is lower case.
    const std::vector<Case> cases = {
        {"#ffff00", 0xFFFF00FFu, "#ffff00"},   {"#FF00FF7F", 0xFF00FF7Fu, "#ff00ff7f"},
        {"0x0f57ff", 0x0F57FFFFu, "#0f57ff"},  {"50ff6a96", 0x50FF6A96u, "#50ff6a96"},
        {" #000000 ", 0x000000FFu, "#000000"}, {"#00000000", 0x00000000u, "#00000000"},
    };
    for (const Case& c : cases) {
        Color color(c.text);
        EXPECT_EQ(color.as(Color::RGBA), c.rgba) << c.text;
        EXPECT_EQ(color.toHTML(), c.html) << c.text;
    }
}

TEST(ColorTest, BadTextGivesWhiteAndParseReportsIt)
{
    for (const char* bad : {"", "#", "#fff", "#ff00zz", "red", "#ff00ff7f00"}) {
        EXPECT_EQ(Color(bad), Color::White) << bad;
        // Starts as a colour other than the white fallback, so a failed parse that wrote to it
        // would show.
        Color keep = Color::Red;
        EXPECT_FALSE(Color::parse(bad, keep)) << bad;
        EXPECT_EQ(keep, Color::Red);
    }
}

TEST(ColorTest, ChannelsAndFormats)
{
    Color c(1.0f, 0.0f, 0.0f, 128.0f / 255.0f);
    EXPECT_EQ(c.toHTML(), "#ff000080");
    // An alpha of 128/255 packs as 0x80, which ABGR puts in the top byte and red in the lowest.
    EXPECT_EQ(c.as(Color::ABGR), 0x800000FFu);
    EXPECT_EQ(Color(0x800000FFu, Color::ABGR), c);
    EXPECT_EQ(Color(Color::Yellow, 0.5f).a(), 0.5f);
    EXPECT_FLOAT_EQ(Color::Yellow.r(), 1.0f);
    EXPECT_FLOAT_EQ(Color::Yellow.b(), 0.0f);
    // Channels come out limited to 0..1, even with a factor of 1.
    EXPECT_EQ(Color(2.0f, -1.0f, 0.5f).brightness(1.0f), Color(1.0f, 0.0f, 0.5f));
}
