// The "gdal" driver over generated GeoTIFFs: tiles warped into both global
// profiles, mosaics of a folder, no-data transparency, height fields.
#include "DriverFixtures.h"

#include <osgEarth/Profile>
#include <osgEarth/Registry>
#include <osgEarthDrivers/gdal/GDALTileSource>

#include <gdal_priv.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace osgEarth;
using namespace quorvia_test;

namespace {

// Builds small georeferenced rasters in a temporary folder, opens them with the gdal driver and
// compares tile pixels or height posts with values worked out from longitude and latitude. A path
// is turned into a Config by gdalConf and passed to openSource; the status is checked first, then
// tiles are requested by TileKey. The world raster from SetUp serves several tests, while others
// write their own files beside it. A raster must be closed before the driver opens it, or its
// pixels may not be on disk yet.
class GDALTileSourceTest : public ::testing::Test
{
protected:
    // gtest makes a new fixture for each test, so each has its own folder and world.tif. A failed
    // ASSERT here keeps the test body from running.
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        world = dir.filePath("world.tif").toStdString();
        ASSERT_TRUE(writeWorldTiff(world));
    }

    // Nearest interpolation keeps the colours exact, where blending near a quarter's edge would
    // give in-between values. With an empty profile no entry is added and the driver takes the
    // raster's own; a given name is stored as the entry's value and as its srs_enum.
    Config gdalConf(const std::string& url, const std::string& profile = std::string()) const
    {
        Config conf("image");
        conf.add("driver", "gdal");
        conf.add("url", url);
        conf.add("interpolation", "nearest");
        if (!profile.empty()) {
            Config p("profile");
            p.setValue(profile);
            p.add("srs_enum", profile);
            conf.add(p);
        }
        return conf;
    }

    QTemporaryDir dir;
    std::string world;
};

// Blue is 100 and alpha 255 wherever this is used, so callers pass only red, which tells the
// column quarter, and green, which tells north from south. One step of tolerance covers rounding.
void expectColor(const osg::Image* image, int s, int t, int r, int g, const std::string& where)
{
    const Rgba p = pixel(image, s, t);
    EXPECT_NEAR(p.r, r, 1) << where;
    EXPECT_NEAR(p.g, g, 1) << where;
    EXPECT_NEAR(p.b, 100, 1) << where;
    EXPECT_EQ(p.a, 255) << where;
}

TEST_F(GDALTileSourceTest, GeodeticTilesAtLevelsZeroAndOne)
{
    osg::ref_ptr<TileSource> source = openSource(gdalConf(world));
    ASSERT_TRUE(source.valid());
    ASSERT_TRUE(source->isOK()) << source->getStatus().toString();
    ASSERT_TRUE(source->getProfile()->isEquivalentTo(Registry::instance()->getGlobalGeodeticProfile()));
    const Profile* profile = source->getProfile();

    // Level 0: the west and east hemispheres.
    for (unsigned x = 0; x < 2; ++x) {
        osg::ref_ptr<osg::Image> image = source->createImage(TileKey(0, x, 0, profile));
        ASSERT_TRUE(image.valid());
        ASSERT_EQ(image->s(), 256);
        // A level 0 tile spans 180 degrees, two colour quarters. For x = 1 this gives 2: s 64 is
        // longitude 45 and expects 2 * 85 = 170, s 192 is longitude 135 and expects 255. Image
        // rows count from the south, so t 192 is latitude 45.
        const int quarterWest = static_cast<int>(x) * 2;
        expectColor(image.get(), 64, 192, quarterWest * 85, 255, "level 0 north-west quarter");
        expectColor(image.get(), 192, 64, (quarterWest + 1) * 85, 0, "level 0 south-east quarter");
    }
    // Level 1: each of the 4 x 2 tiles is one colour.
    for (unsigned y = 0; y < 2; ++y) {
        for (unsigned x = 0; x < 4; ++x) {
            osg::ref_ptr<osg::Image> image = source->createImage(TileKey(1, x, y, profile));
            ASSERT_TRUE(image.valid());
            const std::string where = "level 1 tile " + std::to_string(x) + "/" + std::to_string(y);
            // Tiles are 90 degrees wide here, so x is itself the quarter number. TileKey rows
            // count from the north, opposite to image rows, so y 0 is the green half.
            expectColor(image.get(), 128, 128, static_cast<int>(x) * 85, y == 0 ? 255 : 0, where);
            expectColor(image.get(), 10, 245, static_cast<int>(x) * 85, y == 0 ? 255 : 0, where);
        }
    }
}

TEST_F(GDALTileSourceTest, SphericalMercatorTilesAreWarped)
{
    osg::ref_ptr<TileSource> source = openSource(gdalConf(world, "spherical-mercator"));
    ASSERT_TRUE(source.valid());
    ASSERT_TRUE(source->isOK()) << source->getStatus().toString();
    const Profile* profile = source->getProfile();
    ASSERT_TRUE(profile->getSRS()->isSphericalMercator());

    // The one root tile spans 360 degrees in 256 pixels, so the quarters have their middles at s
    // 32, 96, 160 and 224. The equator stays on the middle row in Mercator, so t 192 is north and
    // t 64 south.
    osg::ref_ptr<osg::Image> root = source->createImage(TileKey(0, 0, 0, profile));
    ASSERT_TRUE(root.valid());
    expectColor(root.get(), 32, 192, 0, 255, "level 0 north-west");
    expectColor(root.get(), 224, 64, 255, 0, "level 0 south-east");
    expectColor(root.get(), 96, 64, 85, 0, "level 0 south, second quarter");

    // Level 1: 2 x 2 tiles; the north-west one is wholly north and west.
    struct Case
    {
        unsigned x, y;
        int s;
        int r, g;
    } cases[] = {{0, 0, 64, 0, 255}, {0, 0, 192, 85, 255}, {1, 0, 64, 170, 255},
                 {0, 1, 192, 85, 0}, {1, 1, 64, 170, 0},   {1, 1, 192, 255, 0}};
    for (const Case& c : cases) {
        osg::ref_ptr<osg::Image> image = source->createImage(TileKey(1, c.x, c.y, profile));
        ASSERT_TRUE(image.valid());
        expectColor(image.get(), c.s, 128, c.r, c.g,
                    "level 1 tile " + std::to_string(c.x) + "/" + std::to_string(c.y) + " s " + std::to_string(c.s));
    }
}

TEST_F(GDALTileSourceTest, FolderIsMosaickedWithExtensionFilter)
{
    // A subfolder keeps world.tif, which SetUp wrote in the parent, out of the mosaic.
    QDir(dir.path()).mkdir("tiles");
    const std::string folder = dir.filePath("tiles").toStdString();
    // Two halves that meet at longitude 0. Red follows longitude as in the full raster, so the
    // value at a tested pixel also tells which file it came from.
    ASSERT_TRUE(writeWorldTiff(folder + "/a_west.tif", 32, 32, -180, -90, 0, 90));
    ASSERT_TRUE(writeWorldTiff(folder + "/b_east.tif", 32, 32, 0, -90, 180, 90));
    QFile note(QString::fromStdString(folder + "/readme.txt"));
    ASSERT_TRUE(note.open(QIODevice::WriteOnly));
    note.write("not a raster");
    note.close();

    Config conf = gdalConf(folder);
    conf.add("extensions", "tif");
    osg::ref_ptr<TileSource> source = openSource(conf);
    ASSERT_TRUE(source->isOK()) << source->getStatus().toString();
    auto* gdal = dynamic_cast<Drivers::GDALTileSource*>(source.get());
    ASSERT_NE(gdal, nullptr);
    EXPECT_EQ(gdal->getSourceNames().size(), 2u);
    EXPECT_EQ(source->getDataExtents().size(), 2u);

    osg::ref_ptr<osg::Image> image = source->createImage(TileKey(0, 0, 0, source->getProfile()));
    ASSERT_TRUE(image.valid());
    expectColor(image.get(), 200, 200, 85, 255, "west file");
    image = source->createImage(TileKey(0, 1, 0, source->getProfile()));
    ASSERT_TRUE(image.valid());
    expectColor(image.get(), 200, 50, 255, 0, "east file");

    // The whole-world tile of the mercator profile draws from both files.
    Config merc = gdalConf(folder, "spherical-mercator");
    merc.add("extensions", "tif");
    osg::ref_ptr<TileSource> m = openSource(merc);
    ASSERT_TRUE(m->isOK());
    image = m->createImage(TileKey(0, 0, 0, m->getProfile()));
    ASSERT_TRUE(image.valid());
    expectColor(image.get(), 32, 192, 0, 255, "mosaic west");
    expectColor(image.get(), 224, 64, 255, 0, "mosaic east");

    Config black = gdalConf(folder);
    // The list is split at the semicolon. With both extensions excluded the folder has no raster
    // left, which must give an error status and not an empty source.
    black.add("black_extensions", "tif;txt");
    osg::ref_ptr<TileSource> none = openSource(black);
    EXPECT_TRUE(none->getStatus().isError());
}

TEST_F(GDALTileSourceTest, NoDataIsTransparentAndGreyIsRepeated)
{
    const std::string path = dir.filePath("grey.tif").toStdString();
    GDALDriver* driver = GetGDALDriverManager()->GetDriverByName("GTiff");
    GDALDataset* ds = driver->Create(path.c_str(), 64, 32, 1, GDT_Byte, nullptr);
    ASSERT_NE(ds, nullptr);
    // North-up geotransform: the origin is the north-west corner and a pixel is 360 / 64 = 180 /
    // 32 = 5.625 degrees. The row step is negative because rows run south.
    double gt[6] = {-180, 5.625, 0, 90, 0, -5.625};
    ds->SetGeoTransform(gt);
    OGRSpatialReference srs;
    srs.importFromEPSG(4326);
    ds->SetSpatialRef(&srs);
    std::vector<unsigned char> values(64 * 32);
    for (int row = 0; row < 32; ++row)
        for (int col = 0; col < 64; ++col)
            values[row * 64 + col] = col < 32 ? 0 : 200;
    ds->GetRasterBand(1)->SetNoDataValue(0);
    ASSERT_EQ(ds->GetRasterBand(1)->RasterIO(GF_Write, 0, 0, 64, 32, values.data(), 64, 32, GDT_Byte, 0, 0), CE_None);
    // Closing writes out cached pixels and the header. The driver opens the path itself below and
    // could otherwise meet an unfinished file.
    GDALClose(ds);

    osg::ref_ptr<TileSource> source = openSource(gdalConf(path));
    ASSERT_TRUE(source->isOK());
    osg::ref_ptr<osg::Image> west = source->createImage(TileKey(0, 0, 0, source->getProfile()));
    osg::ref_ptr<osg::Image> east = source->createImage(TileKey(0, 1, 0, source->getProfile()));
    ASSERT_TRUE(west.valid() && east.valid());
    EXPECT_EQ(pixel(west.get(), 128, 128).a, 0);
    const Rgba p = pixel(east.get(), 128, 128);
    EXPECT_EQ(p.a, 255);
    // Byte values pass through unscaled: 200 stays 200 although it is the only valid value in the
    // raster.
    EXPECT_EQ(p.r, 200);
    EXPECT_EQ(p.g, 200);
    EXPECT_EQ(p.b, 200);
}

TEST_F(GDALTileSourceTest, WideBandsAreScaledByTheirRange)
{
    // Three bands, the west half one colour and the east half another; each
    // band spans its own range, so the west shows red and the east cyan.
    const struct
    {
        GDALDataType type;
        // One value per band. In each case the west holds the larger red and the east the larger
        // green and blue, which is what the expected colours rest on.
        double west[3], east[3];
        bool noData; // 0 is no data (a strip in the far west)
    } cases[] = {
        {GDT_UInt16, {60000, 20000, 10000}, {10000, 40000, 60000}, false},
        {GDT_Int16, {30000, -1000, -20000}, {-20000, 20000, 30000}, false},
        {GDT_Float32, {1.0, 0.1, 0.0}, {0.0, 0.9, 1.0}, false},
        {GDT_Float64, {250.5, -3.0, 7.0}, {-80.0, 12.0, 900.0}, false},
        {GDT_UInt16, {60000, 20000, 10000}, {10000, 40000, 60000}, true},
    };
    int index = 0;
    for (const auto& c : cases) {
        const std::string path = dir.filePath(QString("wide%1.tif").arg(index++)).toStdString();
        GDALDataset* ds =
            GetGDALDriverManager()->GetDriverByName("GTiff")->Create(path.c_str(), 64, 32, 3, c.type, nullptr);
        ASSERT_NE(ds, nullptr);
        double gt[6] = {-180, 5.625, 0, 90, 0, -5.625};
        ds->SetGeoTransform(gt);
        OGRSpatialReference srs;
        srs.importFromEPSG(4326);
        ds->SetSpatialRef(&srs);
        for (int b = 0; b < 3; ++b) {
            // The buffer is double for all types and RasterIO converts it to the band's own on
            // writing. In the no-data case columns 0 to 3 get 0, a strip 4 * 5.625 = 22.5 degrees
            // wide.
            std::vector<double> values(64 * 32);
            for (int row = 0; row < 32; ++row)
                for (int col = 0; col < 64; ++col)
                    values[row * 64 + col] = (c.noData && col < 4) ? 0.0 : col < 32 ? c.west[b] : c.east[b];
            GDALRasterBand* band = ds->GetRasterBand(b + 1);
            // No-data pixels must stay out of the band's range. Green runs from 20000 to 40000; if
            // the strip counted, the range would start at 0 and the west would show 20000 / 40000
            // * 255, about 127, instead of 0.
            if (c.noData)
                band->SetNoDataValue(0);
            ASSERT_EQ(band->RasterIO(GF_Write, 0, 0, 64, 32, values.data(), 64, 32, GDT_Float64, 0, 0), CE_None);
        }
        GDALClose(ds);

        osg::ref_ptr<TileSource> source = openSource(gdalConf(path));
        ASSERT_TRUE(source->isOK()) << GDALGetDataTypeName(c.type);
        osg::ref_ptr<osg::Image> west = source->createImage(TileKey(0, 0, 0, source->getProfile()));
        osg::ref_ptr<osg::Image> east = source->createImage(TileKey(0, 1, 0, source->getProfile()));
        ASSERT_TRUE(west.valid() && east.valid()) << GDALGetDataTypeName(c.type);
        const Rgba w = pixel(west.get(), 128, 128), e = pixel(east.get(), 128, 128);
        const std::string what = std::string(GDALGetDataTypeName(c.type)) + (c.noData ? " with no data" : "");
        // In the first case red spans 10000 to 60000, so 60000 becomes 255 and 10000 becomes 0.
        // The tolerance leaves room for rounding in the scaling.
        EXPECT_NEAR(w.r, 255, 2) << what;
        EXPECT_NEAR(w.g, 0, 2) << what;
        EXPECT_NEAR(w.b, 0, 2) << what;
        EXPECT_EQ(w.a, 255) << what;
        EXPECT_NEAR(e.r, 0, 2) << what;
        EXPECT_NEAR(e.g, 255, 2) << what;
        EXPECT_NEAR(e.b, 255, 2) << what;
        EXPECT_EQ(e.a, 255) << what;
        if (c.noData) {
            // The no-data strip stays transparent.
            EXPECT_EQ(pixel(west.get(), 4, 128).a, 0) << what;
        }
    }
}

TEST_F(GDALTileSourceTest, HeightFieldPostsFollowThePlane)
{
    const std::string path = dir.filePath("plane.tif").toStdString();
    // Bilinear interpolation reproduces a plane without error, so a post's height can be computed
    // from its position alone. The unequal slopes would reveal swapped axes.
    ASSERT_TRUE(writeHeightTiff(path, 64, 32, -180, -90, 180, 90,
                                [](double lon, double lat) { return static_cast<float>(100 + 10 * lon + lat); }));
    Config conf = gdalConf(path);
    // Replaces the nearest setting from gdalConf. The posts fall on pixel edges, half a pixel from
    // the centres, so nearest would be off by 2.8125 * 10, about 28, from longitude alone.
    conf.update("interpolation", "bilinear");
    // Posts sit on both edges of the tile, so 17 posts make 16 intervals of 90 / 16 = 5.625
    // degrees, the size of one source pixel.
    conf.add("tile_size", 17);
    osg::ref_ptr<TileSource> source = openSource(conf);
    ASSERT_TRUE(source->isOK()) << source->getStatus().toString();
    const TileKey key(1, 1, 0, source->getProfile()); // -90..0 west, 0..90 north
    osg::ref_ptr<osg::HeightField> hf = source->createHeightField(key);
    ASSERT_TRUE(hf.valid());
    ASSERT_EQ(hf->getNumColumns(), 17u);
    ASSERT_EQ(hf->getNumRows(), 17u);
    EXPECT_DOUBLE_EQ(hf->getOrigin().x(), -90.0);
    EXPECT_DOUBLE_EQ(hf->getXInterval(), 90.0 / 16);
    // Checks posts 1, 4, 7, 10 and 13 in both directions, with row 0 in the south. Post (4, 4) is
    // at longitude -67.5 and latitude 22.5, so its height is 100 - 675 + 22.5 = -552.5.
    for (unsigned r = 1; r < 16; r += 3) {
        for (unsigned c = 1; c < 16; c += 3) {
            const double lon = -90 + c * 90.0 / 16, lat = r * 90.0 / 16;
            if (lat > 90 - 5.625 / 2)
                continue; // beyond the last pixel centre the warp clamps
            EXPECT_NEAR(hf->getHeight(c, r), 100 + 10 * lon + lat, 0.05) << "post " << c << "," << r;
        }
    }
}

TEST_F(GDALTileSourceTest, HeightFieldNoDataBecomesTheSourcesNoDataValue)
{
    const std::string path = dir.filePath("island.tif").toStdString();
    const float noData = -9999.0f;
    ASSERT_TRUE(writeHeightTiff(
        path, 64, 32, -180, -90, 180, 90, [](double lon, double) { return lon < 0 ? -9999.0f : 50.0f; }, &noData));
    Config conf = gdalConf(path);
    // Of 9 posts, index 4 is the centre one, at longitude -90 in the west tile and 90 in the east,
    // far from the edge between missing and valid pixels.
    conf.add("tile_size", 9);
    osg::ref_ptr<TileSource> source = openSource(conf);
    ASSERT_TRUE(source->isOK());
    osg::ref_ptr<osg::HeightField> west = source->createHeightField(TileKey(0, 0, 0, source->getProfile()));
    osg::ref_ptr<osg::HeightField> east = source->createHeightField(TileKey(0, 1, 0, source->getProfile()));
    ASSERT_TRUE(west.valid() && east.valid());
    // Compared with the source's own marker and not with -9999: callers test heights against
    // getNoDataValue and need not know the value used in the raster.
    EXPECT_FLOAT_EQ(west->getHeight(4, 4), source->getNoDataValue());
    EXPECT_FLOAT_EQ(east->getHeight(4, 4), 50.0f);
}

TEST_F(GDALTileSourceTest, MaxDataLevelOverrideLimitsTheDataExtents)
{
    Config conf = gdalConf(world);
    // The limit is inclusive: a level 1 key still has data, a level 2 key in the same corner has
    // none.
    conf.add("max_data_level_override", 1);
    osg::ref_ptr<TileSource> source = openSource(conf);
    ASSERT_TRUE(source->isOK());
    EXPECT_TRUE(source->hasData(TileKey(1, 0, 0, source->getProfile())));
    EXPECT_FALSE(source->hasData(TileKey(2, 0, 0, source->getProfile())));
}

TEST_F(GDALTileSourceTest, BadSourcesGiveAnErrorStatus)
{
    const std::string noSrs = dir.filePath("nosrs.tif").toStdString();
    GDALDataset* ds =
        GetGDALDriverManager()->GetDriverByName("GTiff")->Create(noSrs.c_str(), 8, 8, 1, GDT_Byte, nullptr);
    ASSERT_NE(ds, nullptr);
    GDALClose(ds);
    const std::string notRaster = dir.filePath("text.tif").toStdString();
    QFile f(QString::fromStdString(notRaster));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("hello");
    f.close();

    // A failed open still returns an object, one with an error status and a message, so callers
    // must check the status and not just for null.
    for (const std::string& url : {dir.filePath("missing.tif").toStdString(), noSrs, notRaster, std::string()}) {
        osg::ref_ptr<TileSource> source = openSource(gdalConf(url));
        ASSERT_TRUE(source.valid());
        EXPECT_TRUE(source->getStatus().isError()) << url;
        EXPECT_FALSE(source->getStatus().message().empty()) << url;
    }
}

TEST_F(GDALTileSourceTest, OptionsRoundTripWithUnknownKeys)
{
    Config conf = gdalConf(world);
    conf.add("interp_imagery", "true");
    conf.add("something_else", "kept");
    // The braces matter: with parentheses this line would declare a function named options instead
    // of an object.
    Drivers::GDALOptions options{TileSourceOptions(ConfigOptions(conf))};
    EXPECT_EQ(options.interpolation().get(), Drivers::GDALOptions::INTERP_NEAREST);
    EXPECT_TRUE(options.interpolateImagery().get());
    const Config back = options.getConfig();
    EXPECT_EQ(back.value("something_else"), "kept");
    EXPECT_EQ(back.value("interpolation"), "nearest");
    EXPECT_EQ(back.value("url"), world);
}

} // namespace

namespace {

// A 64 x 32 world raster in four column quarters, each quarter one pixel
// value per band (values[quarter][band]).
bool writeQuarters(const std::string& path, GDALDataType type, int bands, bool markAlpha, bool noDataZero,
                   const double values[4][4])
{
    GDALDriver* driver = GetGDALDriverManager()->GetDriverByName("GTiff");
    char** options = nullptr;
    if (markAlpha)
        options = CSLSetNameValue(options, "ALPHA", "YES");
    // GTiff picks RGB by itself only for Byte bands, and ALPHA marks the first extra band. Without
    // this, a UInt16 raster of four bands would count as grey with three extras, and band 2 would
    // become the alpha.
    if (bands >= 3 && markAlpha)
        options = CSLSetNameValue(options, "PHOTOMETRIC", "RGB");
    GDALDataset* ds = driver->Create(path.c_str(), 64, 32, bands, type, options);
    CSLDestroy(options);
    if (!ds)
        return false;
    double gt[6] = {-180, 5.625, 0, 90, 0, -5.625};
    ds->SetGeoTransform(gt);
    OGRSpatialReference srs;
    srs.importFromEPSG(4326);
    ds->SetSpatialRef(&srs);
    bool ok = true;
    for (int b = 0; b < bands; ++b) {
        // Sixteen columns make one quarter of 90 degrees, so columns 16 to 31 take values[1]. Rows
        // are all alike, so a test may sample at any latitude.
        std::vector<double> line(64 * 32);
        for (int row = 0; row < 32; ++row)
            for (int col = 0; col < 64; ++col)
                line[row * 64 + col] = values[col / 16][b];
        GDALRasterBand* band = ds->GetRasterBand(b + 1);
        if (noDataZero && !(markAlpha && b == bands - 1))
            band->SetNoDataValue(0);
        // After one failed write the && skips the rest, but the loop still runs out, so the
        // dataset is closed in either case.
        ok = ok && band->RasterIO(GF_Write, 0, 0, 64, 32, line.data(), 64, 32, GDT_Float64, 0, 0) == CE_None;
    }
    GDALClose(ds);
    return ok;
}

} // namespace

// Works out the expected alpha from the raster as GDAL reads it, then checks it both for tiles in
// the raster's own profile and for tiles warped to Mercator. An alpha band is a mask scaled by its
// largest value; without one, a pixel is transparent only if all its colour bands hold the no-data
// value.
TEST_F(GDALTileSourceTest, AlphaIsAMaskAndNoDataNeedsEveryColourBand)
{
    const struct
    {
        const char* name;
        GDALDataType type;
        int bands;
        bool markAlpha;
        bool noDataZero;
        double values[4][4];
    } cases[] = {
        {"UInt16 RGBA, alpha 0..255",
         GDT_UInt16,
         4,
         true,
         false,
         {{1000, 2000, 3000, 0}, {60000, 30000, 10000, 255}, {5000, 5000, 5000, 128}, {20000, 40000, 60000, 255}}},
        {"UInt16 RGBA, alpha over the type",
         GDT_UInt16,
         4,
         true,
         false,
         {{1000, 2000, 3000, 0},
          {60000, 30000, 10000, 65535},
          {5000, 5000, 5000, 32768},
          {20000, 40000, 60000, 65535}}},
        {"UInt16 four unmarked bands, the fourth 0..255",
         GDT_UInt16,
         4,
         false,
         false,
         {{1000, 2000, 3000, 0}, {60000, 30000, 10000, 255}, {5000, 5000, 5000, 255}, {20000, 40000, 60000, 255}}},
        {"UInt16 grey and alpha 0..255", GDT_UInt16, 2, true, false, {{100, 0}, {900, 255}, {500, 255}, {300, 0}}},
        {"Byte RGB, no data 0", GDT_Byte, 3, false, true, {{0, 0, 0}, {0, 120, 200}, {50, 0, 0}, {0, 0, 9}}},
        {"UInt16 RGB, no data 0",
         GDT_UInt16,
         3,
         false,
         true,
         {{0, 0, 0}, {0, 30000, 60000}, {40000, 0, 0}, {1000, 2000, 0}}},
    };
    int index = 0;
    for (const auto& c : cases) {
        const std::string path = dir.filePath(QString("mask%1.tif").arg(index++)).toStdString();
        ASSERT_TRUE(writeQuarters(path, c.type, c.bands, c.markAlpha, c.noDataZero, c.values)) << c.name;

        // What GDAL reads of each quarter, and from it what a tile must show.
        GDALDataset* ds = static_cast<GDALDataset*>(GDALOpen(path.c_str(), GA_ReadOnly));
        ASSERT_NE(ds, nullptr) << c.name;
        // GDAL numbers bands from 1, so 0 can mean no alpha band. With 2 or 4 bands the last is
        // expected to act as alpha even if it was not marked.
        const int alphaBand = c.bands == 2 || c.bands == 4 ? c.bands : 0;
        const int colours = alphaBand ? c.bands - 1 : c.bands;
        double read[4][4] = {};
        double alphaMax = 0.0;
        for (int q = 0; q < 4; ++q) {
            for (int b = 0; b < c.bands; ++b) {
                ASSERT_EQ(ds->GetRasterBand(b + 1)->RasterIO(GF_Read, q * 16 + 8, 16, 1, 1, &read[q][b], 1, 1,
                                                             GDT_Float64, 0, 0),
                          CE_None);
            }
            if (alphaBand)
                alphaMax = std::max(alphaMax, read[q][alphaBand - 1]);
        }
        int hasNoData = 0;
        // The flag has to be read along with the value, since GDAL returns a number even when none
        // is set. Band 1 is enough because a GeoTIFF keeps one no-data value for all bands.
        const double noData = ds->GetRasterBand(1)->GetNoDataValue(&hasNoData);
        GDALClose(ds);
        int expectedAlpha[4];
        for (int q = 0; q < 4; ++q) {
            // Starts false when the raster has no no-data value, which keeps its pixels opaque. In
            // the Byte case {0, 0, 0} becomes transparent, while {0, 0, 9} must stay opaque
            // although two of its bands hold 0.
            bool allNoData = hasNoData != 0;
            for (int b = 0; b < colours; ++b)
                allNoData = allNoData && read[q][b] == noData;
            // Dividing by the largest alpha lets both scales agree: 128 of 255 gives 128, and
            // 32768 of 65535 gives 127.502, which rounds to 128 as well.
            expectedAlpha[q] = alphaBand   ? static_cast<int>(std::lround(read[q][alphaBand - 1] / alphaMax * 255.0))
                               : allNoData ? 0
                                           : 255;
        }

        for (const char* profile : {"", "spherical-mercator"}) {
            const std::string what = std::string(c.name) + (*profile ? " warped" : " read directly");
            osg::ref_ptr<TileSource> source = openSource(gdalConf(path, profile));
            ASSERT_TRUE(source->isOK()) << what << ": " << source->getStatus().toString();
            const bool warped = *profile != 0;
            osg::ref_ptr<osg::Image> tiles[2];
            // The geodetic profile has two root tiles and Mercator has one, so tiles[1] stays null
            // when warped and is not read below.
            for (unsigned x = 0; x < (warped ? 1u : 2u); ++x) {
                tiles[x] = source->createImage(TileKey(0, x, 0, source->getProfile()));
                ASSERT_TRUE(tiles[x].valid()) << what;
            }
            // Warped, the middle of quarter q is at s 32 + 64 * q of the one tile. Read directly,
            // a tile holds two quarters, so q 3 is tile 1 at s 64 + 128 = 192.
            for (int q = 0; q < 4; ++q) {
                // Longitudes -135, -45, 45 and 135: the middle of each quarter.
                const Rgba p = warped ? pixel(tiles[0].get(), 32 + 64 * q, 160)
                                      : pixel(tiles[q / 2].get(), 64 + 128 * (q % 2), 160);
                EXPECT_NEAR(p.a, expectedAlpha[q], 2) << what << ", quarter " << q;
                // Only Byte colours can be compared as stored, since wider types are scaled by
                // their range, and only opaque quarters have a colour to show.
                if (c.type == GDT_Byte && expectedAlpha[q] == 255) {
                    EXPECT_EQ(p.r, static_cast<int>(read[q][0])) << what << ", quarter " << q;
                    EXPECT_EQ(p.g, static_cast<int>(read[q][1])) << what << ", quarter " << q;
                    EXPECT_EQ(p.b, static_cast<int>(read[q][2])) << what << ", quarter " << q;
                }
            }
        }
    }
}
