/*
 * Checks how tiling profiles are built, measured and queried, and how tile keys relate to one
 * another. A profile comes from a name, from options or from a reference with bounds, and its tile
 * counts, extents and keys are then compared with fixed values. Keys are compared as text in the
 * form level/column/row, with columns counted from the west and rows from the north. The
 * intersection cases reuse one vector and clear it between queries, so that a size counts the
 * result of one query alone.
 */
#include <osgEarth/Profile>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>

using namespace osgEarth;

namespace {
// Half the side of the Mercator square in metres: pi times the equatorial radius 6378137. The
// plate-carre case uses it whole for x and halved for y.
const double HALF = 20037508.342789244;

// Searches by text, so a check does not depend on the order in which tiles are listed. The profile
// of a key is not compared.
bool hasKey(const std::vector<TileKey>& keys, const std::string& str)
{
    return std::any_of(keys.begin(), keys.end(), [&](const TileKey& k) { return k.str() == str; });
}
} // namespace

TEST(Profile, NamedProfiles)
{
    struct Case
    {
        const char* name;
        unsigned wide0, high0;
        double xmin, ymin, xmax, ymax;
        bool geographic;
    };
    const Case cases[] = {
        {"global-geodetic", 2, 1, -180, -90, 180, 90, true},
        {"spherical-mercator", 1, 1, -HALF, -HALF, HALF, HALF, false},
        {"global-mercator", 1, 1, -HALF, -HALF, HALF, HALF, false},
        {"plate-carre", 2, 1, -HALF, -HALF / 2, HALF, HALF / 2, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Profile* p = Profile::create(c.name);
        ASSERT_NE(p, nullptr);
        // Compares pointers, not contents: both calls must hand out the same instance for a name.
        EXPECT_EQ(p, Profile::createNamed(c.name));
        EXPECT_EQ(p->getSRS()->isGeographic(), c.geographic);
        unsigned w, h;
        p->getNumTiles(0, w, h);
        EXPECT_EQ(w, c.wide0);
        EXPECT_EQ(h, c.high0);
        // Each level doubles both counts, so level 3 has 2^3 = 8 times the columns and rows of
        // level 0, for example 16 by 8 from 2 by 1.
        p->getNumTiles(3, w, h);
        EXPECT_EQ(w, c.wide0 * 8);
        EXPECT_EQ(h, c.high0 * 8);
        EXPECT_NEAR(p->getExtent().west(), c.xmin, 1e-6);
        EXPECT_NEAR(p->getExtent().south(), c.ymin, 1e-6);
        EXPECT_NEAR(p->getExtent().east(), c.xmax, 1e-6);
        EXPECT_NEAR(p->getExtent().north(), c.ymax, 1e-6);
    }
    // An unknown name gives null, not some default profile.
    EXPECT_EQ(Profile::create("no-such-profile"), nullptr);
    EXPECT_TRUE(Profile::create("spherical-mercator")->getSRS()->isSphericalMercator());
}

TEST(Profile, TileDimensionsAndExtents)
{
    const Profile* geo = Profile::create("global-geodetic");
    double w, h;
    geo->getTileDimensions(0, w, h);
    // Two columns share 360 degrees and one row takes 180, so a level 0 tile is 180 on both sides.
    // Level 2 has 8 columns, and 360 / 8 = 45.
    EXPECT_DOUBLE_EQ(w, 180);
    EXPECT_DOUBLE_EQ(h, 180);
    geo->getTileDimensions(2, w, h);
    EXPECT_DOUBLE_EQ(w, 45);
    // The arguments are level, column and row. Level 1 tiles are 90 degrees wide, so column 3
    // starts at -180 + 3 * 90 = 90, and row 0 hangs from the north edge down to 0.
    const GeoExtent e = geo->calculateExtent(1, 3, 0);
    EXPECT_DOUBLE_EQ(e.west(), 90);
    EXPECT_DOUBLE_EQ(e.east(), 180);
    EXPECT_DOUBLE_EQ(e.south(), 0);
    EXPECT_DOUBLE_EQ(e.north(), 90);
    std::vector<TileKey> roots;
    geo->getRootKeys(roots);
    ASSERT_EQ(roots.size(), 2u);
    // The root keys run from west to east, so the second one is column 1.
    EXPECT_EQ(roots[1].str(), "0/1/0");
}

TEST(Profile, EquivalentLevels)
{
    const Profile* geo = Profile::create("global-geodetic");
    const Profile* merc = Profile::create("spherical-mercator");
    // Mercator tiles at level n are as tall as geodetic tiles at level n - 1.
    struct Case
    {
        const Profile* to;
        const Profile* from;
        unsigned lod, expected;
    };
    // Level 5 of Mercator gives geodetic level 4, as both have tiles 11.25 degrees tall at the
    // equator. Mercator level 0 would need level -1, so the result stays at 0.
    const Case cases[] = {{geo, merc, 0, 0}, {geo, merc, 1, 0}, {geo, merc, 5, 4}, {merc, geo, 0, 1},
                          {merc, geo, 4, 5}, {geo, geo, 7, 7},  {merc, merc, 3, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lod);
        EXPECT_EQ(c.to->getEquivalentLOD(c.from, c.lod), c.expected);
    }
}

TEST(Profile, IntersectingTiles)
{
    const Profile* geo = Profile::create("global-geodetic");
    const SpatialReference* wgs84 = SpatialReference::create("wgs84");
    std::vector<TileKey> keys;
    // With 90 degree tiles, longitudes 10 to 20 fall into column 2 (190 / 90 = 2.1) and latitudes
    // 10 to 20 into row 0.
    geo->getIntersectingTiles(GeoExtent(wgs84, 10, 10, 20, 20), 1, keys);
    ASSERT_EQ(keys.size(), 1u);
    EXPECT_EQ(keys[0].str(), "1/2/0");

    // Edges on tile boundaries do not pull in the neighbours.
    keys.clear();
    // In tile units the columns run from 2 to exactly 3 and the rows from 0 to exactly 1. The
    // upper ends must count as exclusive, or column 3 and row 1 would be listed too.
    geo->getIntersectingTiles(GeoExtent(wgs84, 0, 0, 90, 90), 1, keys);
    ASSERT_EQ(keys.size(), 1u);
    EXPECT_EQ(keys[0].str(), "1/2/0");

    // Across the antimeridian: tiles at both ends.
    keys.clear();
    // A west edge (170) greater than the east edge (-170) marks the crossing. Columns 3 and 0 each
    // contribute rows 0 and 1, since the extent straddles the equator: 2 * 2 = 4 keys.
    geo->getIntersectingTiles(GeoExtent(wgs84, 170, -10, -170, 10), 1, keys);
    EXPECT_EQ(keys.size(), 4u);
    EXPECT_TRUE(hasKey(keys, "1/3/0"));
    EXPECT_TRUE(hasKey(keys, "1/0/1"));

    // ... also on a projected profile, without the width between the two ends.
    keys.clear();
    Profile::create("spherical-mercator")->getIntersectingTiles(GeoExtent(wgs84, 170, -10, -170, 10), 2, keys);
    EXPECT_EQ(keys.size(), 4u);
    EXPECT_TRUE(hasKey(keys, "2/3/1"));
    EXPECT_TRUE(hasKey(keys, "2/0/2"));
    // A middle column would turn up if the transformed extent were taken from its smallest to its
    // largest x.
    EXPECT_FALSE(hasKey(keys, "2/1/1"));

    // An extent of another reference is transformed first.
    keys.clear();
    const Profile* merc = Profile::create("spherical-mercator");
    merc->getIntersectingTiles(GeoExtent(wgs84, 10, 10, 20, 20), 1, keys);
    ASSERT_EQ(keys.size(), 1u);
    // Level 1 has 2 by 2 tiles that meet at longitude 0 and the equator, so this extent lies in
    // the north-east one.
    EXPECT_EQ(keys[0].str(), "1/1/0");

    // The whole earth in geodetic terms covers the whole Mercator plane.
    keys.clear();
    // The poles have no finite Mercator image, yet the query must still yield the full 4 by 4
    // tiles of level 2.
    merc->getIntersectingTiles(geo->getExtent(), 2, keys);
    EXPECT_EQ(keys.size(), 16u);

    // A key of another profile.
    keys.clear();
    // The Mercator tile covers the north-east quarter. Its equivalent geodetic level is 0, where
    // the eastern half is the single tile 0/1/0.
    geo->getIntersectingTiles(TileKey(1, 1, 0, merc), keys);
    ASSERT_EQ(keys.size(), 1u);
    EXPECT_EQ(keys[0].str(), "0/1/0");
}

TEST(Profile, CustomFromOptionsAndBack)
{
    Config conf("profile");
    conf.add("srs", "epsg:32650");
    conf.add("xmin", "400000");
    conf.add("ymin", "4400000");
    conf.add("xmax", "500000");
    conf.add("ymax", "4450000");
    const Profile* p = Profile::create(ProfileOptions(conf));
    ASSERT_NE(p, nullptr);
    unsigned w, h;
    // No tile counts were given, so they follow from the shape: 100000 by 50000 metres is 2 to 1,
    // hence two square tiles side by side.
    p->getNumTiles(0, w, h);
    EXPECT_EQ(w, 2u);
    EXPECT_EQ(h, 1u);
    EXPECT_EQ(p->getProfileType(), Profile::TYPE_LOCAL);

    // The written form must keep the reference and bounds well enough to build an equivalent
    // profile from it. Equivalence is asked for here, not the same instance.
    const Config written = p->toProfileOptions().getConfig();
    EXPECT_EQ(written.key(), "profile");
    EXPECT_EQ(written.value("srs"), "epsg:32650");
    EXPECT_EQ(written.value("xmax"), "500000");
    const Profile* again = Profile::create(ProfileOptions(written));
    ASSERT_NE(again, nullptr);
    EXPECT_TRUE(again->isEquivalentTo(p));

    // A bare value is taken as a profile name and leads to the shared instance; a named profile is
    // likewise written back as its name alone.
    EXPECT_EQ(Profile::create(ProfileOptions(Config("profile", "global-geodetic"))),
              Profile::create("global-geodetic"));
    EXPECT_EQ(Profile::create("global-geodetic")->toProfileOptions().getConfig().value(), "global-geodetic");
    // With neither a name nor a reference there is nothing to build from.
    EXPECT_EQ(Profile::create(ProfileOptions(Config("profile"))), nullptr);

    // Explicit counts take precedence over those derived from the shape, so the same box now has 4
    // by 3 tiles.
    Config tiles = conf;
    tiles.add("num_tiles_wide_at_lod_0", "4");
    tiles.add("num_tiles_high_at_lod_0", "3");
    Profile::create(ProfileOptions(tiles))->getNumTiles(0, w, h);
    EXPECT_EQ(w, 4u);
    EXPECT_EQ(h, 3u);

    EXPECT_FALSE(p->isEquivalentTo(Profile::create("global-geodetic")));
    // The x range runs backwards, from 10 to 0. A GeoExtent may do so to cross the antimeridian,
    // but profile bounds may not.
    EXPECT_EQ(Profile::create(SpatialReference::create("wgs84"), 10, 0, 0, 10), nullptr);
}

TEST(Profile, TileKeyOfAPoint)
{
    const Profile* geo = Profile::create("global-geodetic");
    // Level 2 tiles are 45 degrees wide: (116 + 180) / 45 = 6.6 gives column 6, and (90 - 39) / 45
    // = 1.1 gives row 1.
    EXPECT_EQ(geo->createTileKey(116, 39, 2).str(), "2/6/1");
    // On the east and south edges the division gives column 8 and row 4, one past the end, so the
    // key must be held at 7 and 3.
    EXPECT_EQ(geo->createTileKey(180, -90, 2).str(), "2/7/3");
    EXPECT_FALSE(geo->createTileKey(0, 95, 2).valid());
}

TEST(TileKey, ParentsChildrenAndText)
{
    const Profile* geo = Profile::create("global-geodetic");
    const TileKey key(2, 5, 1, geo);
    ASSERT_TRUE(key.valid());
    EXPECT_EQ(key.str(), "2/5/1");
    // A parent halves column and row, rounding down: 5 becomes 2 and 1 becomes 0. Two levels up,
    // column 5 becomes 1.
    EXPECT_EQ(key.getParentKey().str(), "1/2/0");
    EXPECT_EQ(key.createParentKey(), key.getParentKey());
    EXPECT_EQ(key.createAncestorKey(0).str(), "0/1/0");
    // Column and row are both odd, which places the key at the lower right of its parent: 1 + 2 *
    // 1 = 3.
    EXPECT_EQ(key.getQuadrant(), 3u);
    // Children in quadrant order: upper left, upper right, lower left, lower right. Columns start
    // at 2 * 5 = 10 and rows at 2 * 1 = 2.
    const char* children[] = {"3/10/2", "3/11/2", "3/10/3", "3/11/3"};
    for (unsigned q = 0; q < 4; ++q) {
        const TileKey child = key.createChildKey(q);
        EXPECT_EQ(child.str(), children[q]);
        EXPECT_EQ(child.getParentKey(), key);
        EXPECT_TRUE(key.getExtent().contains(child.getExtent()));
    }
    // Impossible keys are reported through valid(): a quadrant above 3, the parent of a root, a
    // column past the two of level 0, and a key without a profile.
    EXPECT_FALSE(key.createChildKey(4).valid());
    EXPECT_FALSE(TileKey(0, 0, 0, geo).getParentKey().valid());
    EXPECT_FALSE(TileKey(0, 2, 0, geo).valid());
    EXPECT_FALSE(TileKey().valid());
    EXPECT_DOUBLE_EQ(key.getExtent().west(), 45);
    EXPECT_DOUBLE_EQ(key.getExtent().north(), 45);
    EXPECT_TRUE(TileKey(1, 0, 0, geo) < TileKey(1, 0, 1, geo));
}

TEST(Profile, TileCountsAtLevelZeroAreCapped)
{
    ProfileOptions huge;
    huge.srsString() = "wgs84";
    huge.numTilesWideAtLod0() = 100000;
    huge.numTilesHighAtLod0() = 100000;
    EXPECT_EQ(Profile::create(huge), nullptr);
    // The null from create() carries no reason; check() supplies it, and its text must name the
    // offending count.
    const Status why = Profile::check(huge);
    ASSERT_TRUE(why.isError());
    EXPECT_NE(why.message().find("100000"), std::string::npos) << why.message();
    // A single row does not help: 70000 tiles are still more than the 65536 of a 256 by 256 grid.
    EXPECT_EQ(Profile::create(SpatialReference::create("wgs84"), -180, -90, 180, 90, 70000, 1), nullptr);
    // Such values must be caught as floating point, since converting them to an integer type is
    // undefined. NaN also compares false with any bound, so a plain "greater than" test would let
    // it pass.
    EXPECT_TRUE(Profile::checkTileCounts(3.9e303, 1).isError());
    EXPECT_TRUE(Profile::checkTileCounts(std::nan(""), 1).isError());
    EXPECT_TRUE(Profile::checkTileCounts(256, 256).isOK());

    // The largest profile allowed lists its tiles at once: keys found again
    // across the antimeridian are left out without a search per key.
    osg::ref_ptr<const Profile> big = Profile::create(SpatialReference::create("wgs84"), -180, -90, 180, 90, 256, 256);
    ASSERT_TRUE(big.valid());
    std::vector<TileKey> roots;
    big->getRootKeys(roots);
    EXPECT_EQ(roots.size(), 65536u);
    const auto t0 = std::chrono::steady_clock::now();
    std::vector<TileKey> keys;
    big->getIntersectingTiles(GeoExtent(big->getSRS(), -180, -90, 180, 90), 0, keys);
    // Repeats the query into the same vector, where the total must stay at 65536 instead of
    // doubling. Comparing each key with the whole list would take billions of comparisons, which
    // the two second limit is there to expose.
    big->getIntersectingTiles(GeoExtent(big->getSRS(), -180, -90, 180, 90), 0, keys);
    EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count(), 2.0);
    EXPECT_EQ(keys.size(), 65536u);
}
