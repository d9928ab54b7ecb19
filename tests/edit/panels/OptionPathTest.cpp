// Reading and making option paths and property paths: the segments, the
// index after "@", and the edge forms the panels' menus and write-back meet
// (paths ending in "@", keys without an ordinal, ordinals that do not read).
#include "OptionPath.h"

#include <gtest/gtest.h>

namespace {

struct PropertyPathCase
{
    const char* text;
    const char* path;
    int index;
};

TEST(OptionPath, PropertyPathsSplitAtTheFirstAndLastAt)
{
    const PropertyPathCase cases[] = {
        {"image+cache_policy+usage@2", "image+cache_policy+usage", 2},
        {"annotations+place*3+name@3", "annotations+place*3+name", 3},
        {"image+k*1@0", "image+k*1", 0},
        // The map panel's menu paths end in "@" and carry no index.
        {"options+profile+srs@", "options+profile+srs", 0},
        {"options@", "options", 0},
        // No "@" at all: the whole text is the path.
        {"image+name", "image+name", 0},
        // An index that does not read counts as 0.
        {"image+name@x", "image+name", 0},
        {"@7", "", 7},
        {"", "", 0},
    };
    for (const PropertyPathCase& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(OptionPath::path(c.text), c.path);
        EXPECT_EQ(OptionPath::index(c.text), c.index);
    }
}

struct SegmentCase
{
    const char* text;
    const char* key;
    bool repeated;
    bool numbered;
    int ordinal;
};

TEST(OptionPath, SegmentsCarryTheirOrdinalAfterTheStar)
{
    const SegmentCase cases[] = {
        {"usage", "usage", false, false, 0},
        {"coverage*1", "coverage", true, true, 1},
        {"place*12", "place", true, true, 12},
        {"k*0", "k", true, true, 0},
        // The ordinal is read after the last "*", the key before the first.
        {"a*b*2", "a", true, true, 2},
        // A star without a number: repeated, but no ordinal.
        {"k*", "k", true, false, 0},
        {"k*x", "k", true, false, 0},
        {"", "", false, false, 0},
    };
    for (const SegmentCase& c : cases) {
        SCOPED_TRACE(c.text);
        const OptionPath::Segment s = OptionPath::segment(c.text);
        EXPECT_EQ(s.key, c.key);
        EXPECT_EQ(s.repeated, c.repeated);
        EXPECT_EQ(s.numbered, c.numbered);
        EXPECT_EQ(s.ordinal, c.ordinal);
    }
}

struct KeysCase
{
    const char* path;
    const char* first;
    const char* last;
    const char* lastWithOrdinal;
    const char* parent;
};

TEST(OptionPath, KeysAndParentOfAPath)
{
    const KeysCase cases[] = {
        {"image+cache_policy+usage", "image", "usage", "usage", "image+cache_policy+"},
        {"image+color_filters+gamma*1", "image", "gamma", "gamma*1", "image+color_filters+"},
        {"image+e*1+v", "image", "v", "v", "image+e*1+"},
        {"image", "image", "image", "image", ""},
        // A path that ends in "+" names the block itself: its last key is empty.
        {"extensions+", "extensions", "", "", "extensions+"},
        {"", "", "", "", ""},
    };
    for (const KeysCase& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(OptionPath::firstKey(c.path), c.first);
        EXPECT_EQ(OptionPath::lastKey(c.path, false), c.last);
        EXPECT_EQ(OptionPath::lastKey(c.path, true), c.lastWithOrdinal);
        EXPECT_EQ(OptionPath::parentPath(c.path), c.parent);
    }
}

TEST(OptionPath, LastTwoKeysIgnoreOrdinalsAndATrailingPlus)
{
    struct Case
    {
        const char* path;
        bool found;
        const char* parentKey;
        const char* key;
    };
    const Case cases[] = {
        {"layer+block+v", true, "block", "v"},
        {"layer+elem*3+v", true, "elem", "v"},
        {"layer+k*2", true, "layer", "k"},
        {"extensions+graticule+", true, "extensions", "graticule"},
        {"layer", false, "", ""},
        {"layer+", false, "", ""},
        {"", false, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        QString parentKey;
        QString key;
        EXPECT_EQ(OptionPath::lastTwoKeys(c.path, parentKey, key), c.found);
        EXPECT_EQ(parentKey, c.parentKey);
        EXPECT_EQ(key, c.key);
    }
}

TEST(OptionPath, APathRunsThroughKeysThatAreWholeSegments)
{
    struct Case
    {
        const char* path;
        QStringList keys;
        bool expected;
    };
    const Case cases[] = {
        {"feature_model+features+url@0", {"features"}, true},
        {"feature_model+features", {"features"}, true},
        {"feature_model+features*1+url", {"features"}, true},
        // A key that merely holds the word.
        {"feature_model+layout*0+crop_features@0", {"features"}, false},
        {"feature_source+maxfeatures@2", {"features"}, false},
        {"model+feature_indexing+embed_features", {"features"}, false},
        {"my_features+name@0", {"features"}, false},
        // The index after "@" is no segment.
        {"image+name@features", {"features"}, false},
        {"m+features+filters*0+intersect+features+url@0", {"filters", "intersect", "features"}, true},
        {"m+features+filters+intersect+url@0", {"filters", "intersect", "features"}, false},
        {"m+filters+x+intersect+features", {"filters", "intersect", "features"}, false},
        {"features", {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(OptionPath::runsThrough(c.path, c.keys), c.expected);
    }
}

TEST(OptionPath, MadePathsReadBack)
{
    EXPECT_EQ(OptionPath::element("place", 3), "place*3");
    EXPECT_EQ(OptionPath::propertyPath("image+name", 4), "image+name@4");
    EXPECT_EQ(OptionPath::numberFirst("place+name", 3), "place*3+name");
    EXPECT_EQ(OptionPath::numberFirst("place", 0), "place*0");

    const QString made = OptionPath::propertyPath("annotations+" + OptionPath::element("place", 3) + "+name", 3);
    EXPECT_EQ(made, "annotations+place*3+name@3");
    EXPECT_EQ(OptionPath::path(made), "annotations+place*3+name");
    EXPECT_EQ(OptionPath::index(made), 3);
    const OptionPath::Segment s = OptionPath::segment(made.section('+', 1, 1));
    EXPECT_EQ(s.key, "place");
    EXPECT_EQ(s.ordinal, 3);
}

} // namespace
