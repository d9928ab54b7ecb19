/*
 * Checks the packager's rules for addresses, names, levels and extents as plain calculations;
 * nothing here fetches a tile or writes a package. Apart from the URL handler the calls are
 * static, and results come back as return values or through reference parameters. Two things carry
 * state from call to call: the handler, which moves on to another subdomain with each URL, and the
 * set of folder names already given out. In those tests the order of the calls is part of the
 * expected result.
 */
#include "FeatureTileHandler.h"
#include "FeatureXYZTileHandler.h"
#include "MapDownloader.h"

#include <osgEarth/Registry>
#include <osgEarth/SpatialReference>

#include <gtest/gtest.h>

using namespace PackageQt;
using osgEarth::Registry;
using osgEarth::TileKey;

namespace {

const osgEarth::Profile* geodetic()
{
    return Registry::instance()->getGlobalGeodeticProfile();
}

} // namespace

TEST(FeatureXYZTileHandlerTest, CreateUrlFillsTheTemplateAndRotatesSubdomains)
{
    // Level 3 of global-geodetic has 8 rows: osgEarth row 1 is row 6 from the south.
    const TileKey key(3, 5, 1, geodetic());
    const struct
    {
        const char* url;
        bool invertY;
        std::vector<std::string> expected; // successive calls
    } cases[] = {
        {"http://[abc].tiles.test/{z}/{x}/{y}.pbf",
         false,
         {"http://b.tiles.test/3/5/6.pbf", "http://c.tiles.test/3/5/6.pbf", "http://a.tiles.test/3/5/6.pbf",
          "http://b.tiles.test/3/5/6.pbf"}},
        {"http://t.test/${z}/${x}/${y}.pbf", true, {"http://t.test/3/5/1.pbf"}},
        {"http://t[].test/{z}/{x}/{y}", false, {"http://t[].test/3/5/6"}},
        {"{z}/t]x[ab", false, {"3/t]xb", "3/t]xa"}},
    };
    for (const auto& c : cases) {
        // The handler keeps its place in the subdomain list, so each case needs a new one. With
        // abc the first URL gets b, then come c, a and b again. Empty brackets are no list and
        // stay in the URL.
        osg::ref_ptr<FeatureXYZTileHandler> handler = new FeatureXYZTileHandler(c.url, "/tmp/unused", c.invertY);
        for (const std::string& expected : c.expected)
            EXPECT_EQ(handler->createURL(key), expected) << c.url;
    }
    // The group starts at the opening bracket and runs to the end of the text when no closing one
    // follows; the earlier ] does not count.
    osg::ref_ptr<FeatureXYZTileHandler> reversed = new FeatureXYZTileHandler("t]x[ab", "", false);
    EXPECT_EQ(reversed->getSubdomainGroup(), "[ab");
    EXPECT_EQ(reversed->getSubdomains(), "ab");
}

TEST(FeatureTileHandlerTest, RequestRowFlipsUnlessInvertY)
{
    const TileKey key(3, 5, 1, geodetic());
    // Level 3 has 8 rows, so row 1 becomes 8 - 1 - 1 = 6; with invertY the osgEarth row goes
    // through as it is.
    EXPECT_EQ(FeatureTileHandler::requestRow(key, false), 6u);
    EXPECT_EQ(FeatureTileHandler::requestRow(key, true), 1u);
    EXPECT_EQ(FeatureTileHandler::requestRow(TileKey(0, 0, 0, geodetic()), false), 0u);
}

TEST(MapDownloaderRulesTest, EarthFileNames)
{
    const std::pair<const char*, const char*> cases[] = {
        {"out", "out.earth"},         {"out.EARTH", "out.EARTH"}, {"dir/sub/new.earth", "new.earth"}, {"", ""},
        {"map.xml", "map.xml.earth"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MapDownloader::earthFileName(c.first), c.second) << c.first;
}

TEST(MapDownloaderRulesTest, SafeFileNamesStayInTheDestination)
{
    const std::pair<const char*, const char*> cases[] = {
        {"roads", "roads"}, {"../../etc", "______etc"},   {"a/b", "a_b"}, {"a\\b", "a_b"}, {"..", "__"},
        {"", "_"},          {"v1.2 image", "v1.2 image"}, {".", "_"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MapDownloader::safeFileName(c.first), c.second) << c.first;
}

TEST(MapDownloaderRulesTest, EveryLayerGetsAFolderOfItsOwn)
{
    // The set carries over from row to row, so their order matters. Names are compared without
    // regard to case: A_B meets a_b and a_b_2 and becomes A_B_3.
    std::set<std::string> taken;
    const std::pair<const char*, const char*> layers[] = {
        {"a/b", "a_b"}, {"a_b", "a_b_2"}, {"A_B", "A_B_3"}, {".", "_"}, {"", "__2"}, {"roads", "roads"},
    };
    for (const auto& l : layers)
        EXPECT_EQ(MapDownloader::layerFolderName(l.first, taken), l.second) << l.first;
}

TEST(MapDownloaderRulesTest, LayerLevelsSubtractTheOffsetAndClampAtZero)
{
    // A layer whose level 0 is level 1 of the map: its profile starts with 4 x 2 tiles.
    osg::ref_ptr<const osgEarth::Profile> coarse =
        osgEarth::Profile::create(geodetic()->getSRS(), -180, -90, 180, 90, 4, 2);
    // With coarse the offset is 1: map levels 1 to 3 are layer levels 0 to 2, and a minimum of 0
    // stays 0 instead of wrapping round.
    const struct
    {
        const osgEarth::Profile* layer;
        uint32_t min, max;
        double layerMin, layerMax;
    } cases[] = {
        {geodetic(), 1, 3, 1, 3},
        {coarse.get(), 1, 3, 0, 2},
        {coarse.get(), 0, 0, 0, 0},
        {coarse.get(), 0, UINT32_MAX, 0, UINT32_MAX - 1.0},
    };
    for (const auto& c : cases) {
        double lo = -1, hi = -1;
        MapDownloader::layerLevels(geodetic(), c.layer, c.min, c.max, lo, hi);
        EXPECT_DOUBLE_EQ(lo, c.layerMin);
        EXPECT_DOUBLE_EQ(hi, c.layerMax);
    }
}

TEST(MapDownloaderRulesTest, DataExtentsLowerTheMaximumLevel)
{
    const osgEarth::SpatialReference* wgs = geodetic()->getSRS();
    osgEarth::DataExtentList data{osgEarth::DataExtent(osgEarth::GeoExtent(wgs, 0, 0, 10, 10), 0, 1)};
    osgEarth::GeoExtent extent(wgs, -20, -20, 5, 5);
    // The data ends at level 1, so hi drops from 3 to 1 and lo follows from 2 to 1, never ending
    // above hi. The extent becomes the overlap, 0 to 5 degrees.
    double lo = 2, hi = 3;
    MapDownloader::applyDataExtents(data, extent, lo, hi);
    EXPECT_DOUBLE_EQ(hi, 1);
    EXPECT_DOUBLE_EQ(lo, 1);
    EXPECT_DOUBLE_EQ(extent.west(), 0);
    EXPECT_DOUBLE_EQ(extent.north(), 5);
    // An extent that misses the data takes the first data extent.
    osgEarth::GeoExtent away(wgs, 100, 50, 120, 60);
    MapDownloader::applyDataExtents(data, away, lo, hi);
    EXPECT_DOUBLE_EQ(away.east(), 10);
}

TEST(MapDownloaderRulesTest, MercatorClampOnlyForGlobeMapsWithMercatorLayers)
{
    const osgEarth::GeoExtent world(geodetic()->getSRS(), -180, -90, 180, 90);
    const osgEarth::SpatialReference* merc = Registry::instance()->getSphericalMercatorProfile()->getSRS();
    // This latitude is the edge of the square Web Mercator world, which cannot reach the poles.
    osgEarth::GeoExtent clamped = MapDownloader::clampForLayer(world, false, merc);
    EXPECT_DOUBLE_EQ(clamped.south(), -85.05112877980659);
    EXPECT_DOUBLE_EQ(clamped.north(), 85.05112877980659);
    EXPECT_DOUBLE_EQ(MapDownloader::clampForLayer(world, true, merc).north(), 90);
    EXPECT_DOUBLE_EQ(MapDownloader::clampForLayer(world, false, geodetic()->getSRS()).south(), -90);
}
