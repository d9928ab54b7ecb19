// The "gdal" driver's reads: tiles in the raster's own reference are what
// GDAL's RasterIO gives for the window, coarse tiles come from overviews,
// several threads read one source at once, and the deepest useful level
// follows the raster's resolution.
#include "DriverFixtures.h"
#include "TileModelFactory.h"

#include <osgEarth/ElevationLayer>
#include <osgEarth/ImageLayer>
#include <osgEarth/Registry>
#include <osgEarthDrivers/gdal/GDALTileSource>

#include <gdal_priv.h>
#include <ogr_spatialref.h>

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <thread>

using namespace osgEarth;
using namespace quorvia_test;

namespace {

// A value of its own for most pixels of a band.
unsigned char noise(int col, int row, int band)
{
    unsigned v = static_cast<unsigned>(col) * 73856093u ^ static_cast<unsigned>(row) * 19349663u ^
                 static_cast<unsigned>(band) * 83492791u;
    v ^= v >> 13;
    return static_cast<unsigned char>((v * 2654435761u) >> 24);
}

// A three-band EPSG:4326 GeoTIFF over the whole world, tiled (as big
// rasters are), with the given pixel values.
bool writeRaster(const std::string& path, int width, int height,
                 const std::function<unsigned char(int col, int row, int band)>& valueOf)
{
    GDALAllRegister();
    char** options = CSLSetNameValue(nullptr, "TILED", "YES");
    GDALDataset* ds =
        GetGDALDriverManager()->GetDriverByName("GTiff")->Create(path.c_str(), width, height, 3, GDT_Byte, options);
    CSLDestroy(options);
    if (!ds)
        return false;
    double gt[6] = {-180, 360.0 / width, 0, 90, 0, -180.0 / height};
    ds->SetGeoTransform(gt);
    OGRSpatialReference srs;
    srs.importFromEPSG(4326);
    ds->SetSpatialRef(&srs);
    bool ok = true;
    std::vector<unsigned char> values(static_cast<size_t>(width) * height);
    for (int b = 0; b < 3 && ok; ++b) {
        for (int row = 0; row < height; ++row)
            for (int col = 0; col < width; ++col)
                values[static_cast<size_t>(row) * width + col] = valueOf(col, row, b);
        ok = ds->GetRasterBand(b + 1)->RasterIO(GF_Write, 0, 0, width, height, values.data(), width, height, GDT_Byte,
                                                0, 0) == CE_None;
    }
    GDALClose(ds);
    return ok;
}

// Builds overviews of the given factors and fills each with one value per
// band (100 + 10 * factor + band), so a tile shows which one it read.
bool addMarkedOverviews(const std::string& path, std::vector<int> factors)
{
    GDALDataset* ds = static_cast<GDALDataset*>(GDALOpen(path.c_str(), GA_Update));
    if (!ds)
        return false;
    bool ok = ds->BuildOverviews("NEAREST", static_cast<int>(factors.size()), factors.data(), 0, nullptr, nullptr,
                                 nullptr) == CE_None;
    for (int b = 1; b <= 3 && ok; ++b) {
        GDALRasterBand* band = ds->GetRasterBand(b);
        for (int i = 0; i < band->GetOverviewCount() && ok; ++i) {
            GDALRasterBand* ovr = band->GetOverview(i);
            const int factor = ds->GetRasterXSize() / ovr->GetXSize();
            std::vector<unsigned char> values(static_cast<size_t>(ovr->GetXSize()) * ovr->GetYSize(),
                                              static_cast<unsigned char>(100 + 10 * factor + b));
            ok = ovr->RasterIO(GF_Write, 0, 0, ovr->GetXSize(), ovr->GetYSize(), values.data(), ovr->GetXSize(),
                               ovr->GetYSize(), GDT_Byte, 0, 0) == CE_None;
        }
    }
    GDALClose(ds);
    return ok;
}

Config gdalConf(const std::string& url, const char* interpolation, const char* profile = nullptr)
{
    Config conf("image");
    conf.add("driver", "gdal");
    conf.add("url", url);
    conf.add("interpolation", interpolation);
    if (profile) {
        Config p("profile");
        p.setValue(profile);
        conf.add(p);
    }
    return conf;
}

// RasterIO of a window of the raster into size x size pixels, RGB, rows
// from the north.
std::vector<unsigned char> readWindow(const std::string& path, int x, int y, int w, int h, int size,
                                      GDALRIOResampleAlg alg)
{
    GDALDataset* ds = static_cast<GDALDataset*>(GDALOpen(path.c_str(), GA_ReadOnly));
    std::vector<unsigned char> out(static_cast<size_t>(size) * size * 3);
    if (!ds)
        return {};
    GDALRasterIOExtraArg extra;
    INIT_RASTERIO_EXTRA_ARG(extra);
    extra.eResampleAlg = alg;
    int bands[3] = {1, 2, 3};
    const CPLErr err =
        ds->RasterIO(GF_Read, x, y, w, h, out.data(), size, size, GDT_Byte, 3, bands, 3, 3 * size, 1, &extra);
    GDALClose(ds);
    return err == CE_None ? out : std::vector<unsigned char>();
}

// A tile read against RasterIO of its window.
struct WindowCase
{
    const char* interpolation;
    GDALRIOResampleAlg alg;
    unsigned level, x, y;
    int tolerance;
};

// The largest channel difference between a tile of the key (256 pixels, rows
// from the south) and RasterIO of its window (span raster pixels a side);
// opaque counts the tile's opaque pixels. -1 when the window cannot be read.
int worstAgainstWindow(const osg::Image* tile, const std::string& path, const TileKey& key, int span,
                       GDALRIOResampleAlg alg, int& opaque)
{
    const std::vector<unsigned char> want = readWindow(path, static_cast<int>(key.getTileX()) * span,
                                                       static_cast<int>(key.getTileY()) * span, span, span, 256, alg);
    if (want.empty())
        return -1;
    int worst = 0;
    opaque = 0;
    for (int row = 0; row < 256; ++row) {
        for (int col = 0; col < 256; ++col) {
            const Rgba got = pixel(tile, col, 255 - row);
            const unsigned char* w = &want[(static_cast<size_t>(row) * 256 + col) * 3];
            worst = std::max({worst, std::abs(got.r - w[0]), std::abs(got.g - w[1]), std::abs(got.b - w[2])});
            opaque += got.a == 255;
        }
    }
    return worst;
}

class GDALDirectReadTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    std::string file(const char* name) const { return dir.filePath(name).toStdString(); }
    QTemporaryDir dir;
};

TEST_F(GDALDirectReadTest, OwnReferenceTilesAreTheRasterIOOfTheirWindow)
{
    const std::string path = file("noise.tif");
    ASSERT_TRUE(writeRaster(path, 2048, 1024, noise));
    // Level 2 is 1:1 (256 raster pixels a tile), level 1 halves, level 0 quarters.
    const WindowCase cases[] = {
        {"nearest", GRIORA_NearestNeighbour, 2, 3, 1, 0}, {"nearest", GRIORA_NearestNeighbour, 1, 2, 1, 0},
        {"nearest", GRIORA_NearestNeighbour, 0, 1, 0, 0}, {"average", GRIORA_Average, 2, 5, 2, 0},
        {"average", GRIORA_Average, 1, 1, 0, 1},          {"average", GRIORA_Average, 0, 0, 0, 1},
    };
    for (const WindowCase& c : cases) {
        osg::ref_ptr<TileSource> source = openSource(gdalConf(path, c.interpolation));
        ASSERT_TRUE(source->isOK()) << source->getStatus().toString();
        const TileKey key(c.level, c.x, c.y, source->getProfile());
        osg::ref_ptr<osg::Image> tile = source->createImage(key);
        ASSERT_TRUE(tile.valid()) << key.str();
        const int span = 1024 >> c.level; // raster pixels along a tile's side
        int opaque = 0;
        const int worst = worstAgainstWindow(tile.get(), path, key, span, c.alg, opaque);
        ASSERT_GE(worst, 0);
        EXPECT_LE(worst, c.tolerance) << c.interpolation << " " << key.str();
        EXPECT_EQ(opaque, 256 * 256) << key.str();
    }
}

TEST_F(GDALDirectReadTest, CoarseTilesOfARasterWithoutOverviewsMatchItsFullResolution)
{
    // Tiles that shrink a raster without overviews four times or more read
    // a copy of it at a quarter of its resolution, made once: they hold the
    // pixels of a read of the whole window.
    const std::string path = file("smooth.tif");
    const auto smooth = [](int col, int row, int band) {
        return static_cast<unsigned char>(127.5 + 60.0 * std::sin(col * 0.013 + band) + 60.0 * std::cos(row * 0.021));
    };
    ASSERT_TRUE(writeRaster(path, 4096, 2048, smooth));
    const WindowCase cases[] = {
        {"average", GRIORA_Average, 0, 1, 0, 1},          {"average", GRIORA_Average, 1, 2, 1, 1},
        {"average", GRIORA_Average, 2, 5, 2, 1},          {"bilinear", GRIORA_Bilinear, 1, 1, 0, 2},
        {"nearest", GRIORA_NearestNeighbour, 2, 3, 1, 0},
    };
    for (const WindowCase& c : cases) {
        osg::ref_ptr<TileSource> source = openSource(gdalConf(path, c.interpolation));
        ASSERT_TRUE(source->isOK()) << source->getStatus().toString();
        // Twice: the first read makes the copy, the second reads it.
        for (int round = 0; round < 2; ++round) {
            const TileKey key(c.level, c.x, c.y, source->getProfile());
            osg::ref_ptr<osg::Image> tile = source->createImage(key);
            ASSERT_TRUE(tile.valid()) << key.str();
            int opaque = 0;
            const int worst = worstAgainstWindow(tile.get(), path, key, 2048 >> c.level, c.alg, opaque);
            ASSERT_GE(worst, 0);
            EXPECT_LE(worst, c.tolerance) << c.interpolation << " " << key.str() << " round " << round;
        }
    }
}

TEST_F(GDALDirectReadTest, SourcesOverOneFileShareItsCopyOnlyWhileTheFileStaysAsItWas)
{
    // The globe's and the 2D map's layers over one raster share its
    // quarter-resolution copy; a source opened after the file was written
    // anew makes a copy of the new pixels, though the first still holds the
    // old one.
    const std::string path = file("rewritten.tif");
    const auto first = [](int col, int row, int band) {
        return static_cast<unsigned char>(127.5 + 60.0 * std::sin(col * 0.013 + band) + 60.0 * std::cos(row * 0.021));
    };
    const auto second = [](int col, int row, int band) {
        return static_cast<unsigned char>(127.5 + 60.0 * std::cos(col * 0.017 - band) + 60.0 * std::sin(row * 0.011));
    };
    ASSERT_TRUE(writeRaster(path, 2048, 1024, first));
    const TileKey key(0, 0, 0, Registry::instance()->getGlobalGeodeticProfile());
    const auto worstOf = [&](TileSource* source) {
        osg::ref_ptr<osg::Image> tile = source->createImage(key);
        int opaque = 0;
        return tile.valid() ? worstAgainstWindow(tile.get(), path, key, 1024, GRIORA_Average, opaque) : -1;
    };
    osg::ref_ptr<TileSource> before = openSource(gdalConf(path, "average"));
    ASSERT_TRUE(before->isOK()) << before->getStatus().toString();
    EXPECT_EQ(worstOf(before.get()), 0);
    osg::ref_ptr<TileSource> alike = openSource(gdalConf(path, "average"));
    EXPECT_EQ(worstOf(alike.get()), 0);
    // Past the file system's clock step, so the file's time of change moves.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ASSERT_TRUE(writeRaster(path, 2048, 1024, second));
    osg::ref_ptr<TileSource> after = openSource(gdalConf(path, "average"));
    ASSERT_TRUE(after->isOK()) << after->getStatus().toString();
    EXPECT_EQ(worstOf(after.get()), 0);
}

TEST_F(GDALDirectReadTest, CoarseTilesReadTheOverviews)
{
    const std::string path = file("marked.tif");
    ASSERT_TRUE(writeRaster(path, 2048, 1024, [](int, int, int) { return 7; }));
    ASSERT_TRUE(addMarkedOverviews(path, {2, 4, 8}));
    // Level 0 of the geodetic profile needs a quarter of the pixels: the
    // factor-4 overview, read directly. The whole-world Mercator tile is
    // warped: an eighth of the pixels along the equator, far more towards
    // the poles; the overview of its mean resolution is the factor-4 one.
    const struct Case
    {
        const char* profile;
        unsigned level;
        int factor;
    } cases[] = {{nullptr, 0, 4}, {nullptr, 1, 2}, {nullptr, 2, 0}, {"spherical-mercator", 0, 4}};
    for (const Case& c : cases) {
        for (const char* interpolation : {"nearest", "average"}) {
            osg::ref_ptr<TileSource> source = openSource(gdalConf(path, interpolation, c.profile));
            ASSERT_TRUE(source->isOK()) << source->getStatus().toString();
            osg::ref_ptr<osg::Image> tile = source->createImage(TileKey(c.level, 0, 0, source->getProfile()));
            ASSERT_TRUE(tile.valid());
            const Rgba p = pixel(tile.get(), 128, 128);
            const int base = c.factor ? 100 + 10 * c.factor : 7;
            const std::string what = std::string(c.profile ? c.profile : "geodetic") + " level " +
                                     std::to_string(c.level) + " " + interpolation;
            EXPECT_EQ(p.r, c.factor ? base + 1 : 7) << what;
            EXPECT_EQ(p.g, c.factor ? base + 2 : 7) << what;
            EXPECT_EQ(p.b, c.factor ? base + 3 : 7) << what;
            EXPECT_EQ(p.a, 255) << what;
        }
    }
}

TEST_F(GDALDirectReadTest, ThreadsReadingAtOnceGetTheSamePixelsAsOne)
{
    const std::string path = file("noise.tif");
    ASSERT_TRUE(writeRaster(path, 1024, 512, noise));
    for (const char* profile : {static_cast<const char*>(nullptr), "spherical-mercator"}) {
        osg::ref_ptr<TileSource> source = openSource(gdalConf(path, "average", profile));
        ASSERT_TRUE(source->isOK());
        std::vector<TileKey> keys;
        for (unsigned level = 0; level < 3; ++level) {
            unsigned w = 0, h = 0;
            source->getProfile()->getNumTiles(level, w, h);
            for (unsigned y = 0; y < h; ++y)
                for (unsigned x = 0; x < w; ++x)
                    keys.emplace_back(level, x, y, source->getProfile());
        }
        std::vector<osg::ref_ptr<osg::Image>> alone;
        for (const TileKey& key : keys) {
            alone.push_back(source->createImage(key));
            ASSERT_TRUE(alone.back().valid()) << key.str();
        }

        std::atomic<int> differing{0}, missing{0};
        std::vector<std::thread> threads;
        for (int t = 0; t < 4; ++t) {
            threads.emplace_back([&, t] {
                for (int round = 0; round < 2; ++round) {
                    for (size_t k = 0; k < keys.size(); ++k) {
                        const size_t i = (k + t * 7) % keys.size();
                        osg::ref_ptr<osg::Image> image = source->createImage(keys[i]);
                        if (!image.valid() || !alone[i].valid())
                            ++missing;
                        else if (image->getTotalSizeInBytes() != alone[i]->getTotalSizeInBytes() ||
                                 std::memcmp(image->data(), alone[i]->data(), image->getTotalSizeInBytes()) != 0)
                            ++differing;
                    }
                }
            });
        }
        for (std::thread& t : threads)
            t.join();
        EXPECT_EQ(missing, 0) << (profile ? profile : "geodetic");
        EXPECT_EQ(differing, 0) << (profile ? profile : "geodetic");
    }
}

TEST_F(GDALDirectReadTest, DeepestUsefulLevelFollowsTheResolution)
{
    const std::string path = file("noise.tif");
    ASSERT_TRUE(writeRaster(path, 2048, 1024, noise));
    // 2048 pixels round the world: level 2 tiles (45 degrees, 256 pixels) match.
    osg::ref_ptr<TileSource> source = openSource(gdalConf(path, "nearest"));
    ASSERT_TRUE(source->isOK());
    ASSERT_TRUE(source->getResolutionLevel().isSet());
    EXPECT_EQ(source->getResolutionLevel().get(), 2u);
    EXPECT_TRUE(source->hasData(TileKey(6, 0, 0, source->getProfile()))) << "deeper tiles can still be asked for";

    // The terrain takes deeper tiles from the level-2 tile, magnified.
    Config conf = gdalConf(path, "nearest");
    conf.add("name", "noise");
    osg::ref_ptr<ImageLayer> layer = new ImageLayer(ImageLayerOptions(ConfigOptions(conf)));
    ASSERT_TRUE(layer->open().isOK());
    Drivers::Quorvia::TileModelFactory factory({layer}, {});
    const Profile* geodetic = Registry::instance()->getGlobalGeodeticProfile();
    Drivers::Quorvia::TileModel::ColorLayer cl;
    ASSERT_TRUE(factory.createColorLayer(TileKey(4, 13, 6, geodetic), 0, nullptr, cl));
    EXPECT_FLOAT_EQ(cl.texMatrix.x(), 0.25f);
    EXPECT_FLOAT_EQ(cl.texMatrix.z(), 0.25f); // column 13 is the second of four in level-2 column 3
    EXPECT_FLOAT_EQ(cl.texMatrix.w(), 0.25f); // row 6 is the third of four from the north
    ASSERT_TRUE(factory.createColorLayer(TileKey(2, 3, 1, geodetic), 0, nullptr, cl));
    EXPECT_EQ(cl.texMatrix, osg::Vec4f(1, 1, 0, 0));

    // An explicit level still bounds the data and sets the deepest level.
    Config limited = gdalConf(path, "nearest");
    limited.add("max_data_level_override", 5);
    osg::ref_ptr<TileSource> five = openSource(limited);
    ASSERT_TRUE(five->isOK());
    EXPECT_EQ(five->getResolutionLevel().get(), 5u);
    EXPECT_TRUE(five->hasData(TileKey(5, 0, 0, five->getProfile())));
    EXPECT_FALSE(five->hasData(TileKey(6, 0, 0, five->getProfile())));
}

TEST_F(GDALDirectReadTest, HeightsOfTheGridsSizeMatchTheRaster)
{
    // Heights read at the posts in the raster's own reference: nearest
    // gives the pixel under each post, bilinear the plane itself.
    const std::string path = file("plane.tif");
    ASSERT_TRUE(writeHeightTiff(path, 720, 360, -180, -90, 180, 90,
                                [](double lon, double lat) { return static_cast<float>(3 * lon - 2 * lat); }));
    for (const char* interpolation : {"nearest", "bilinear", "average"}) {
        Config conf = gdalConf(path, interpolation);
        conf.add("tile_size", 17);
        osg::ref_ptr<TileSource> source = openSource(conf);
        ASSERT_TRUE(source->isOK());
        for (unsigned level : {0u, 3u, 7u}) {
            const TileKey key(level, (1u << level) / 2, (1u << level) / 3, source->getProfile());
            osg::ref_ptr<osg::HeightField> hf = source->createHeightField(key);
            ASSERT_TRUE(hf.valid());
            ASSERT_EQ(hf->getNumColumns(), 17u);
            const GeoExtent& e = key.getExtent();
            for (unsigned r = 1; r < 16; r += 5) {
                for (unsigned c = 1; c < 16; c += 5) {
                    const double lon = e.west() + c * e.width() / 16, lat = e.south() + r * e.height() / 16;
                    // Half a pixel (0.25 degrees) of slope either way (an
                    // average of fewer pixels than one is the pixel), or less
                    // where bilinear; level 0 samples a raster of far more
                    // pixels than posts (half of two pixels read per post).
                    const std::string how = interpolation;
                    const double tolerance = level == 0          ? (how == "nearest" ? 15.0 : 0.05)
                                             : how == "bilinear" ? 0.01
                                                                 : 1.3;
                    EXPECT_NEAR(hf->getHeight(c, r), 3 * lon - 2 * lat, tolerance)
                        << interpolation << " " << key.str() << " post " << c << "," << r;
                }
            }
        }
    }
}

} // namespace

TEST(GDALTerrainHeights, ReadAtTheGridsSize)
{
    QTemporaryDir dir;
    const std::string path = dir.filePath("plane.tif").toStdString();
    // 0.5 degree pixels: the resolution level of 256-post tiles is 1.
    ASSERT_TRUE(writeHeightTiff(path, 720, 360, -180, -90, 180, 90,
                                [](double lon, double lat) { return static_cast<float>(3 * lon - 2 * lat); }));
    Config conf("elevation");
    conf.add("name", "plane");
    conf.add("driver", "gdal");
    conf.add("url", path);
    conf.add("interpolation", "bilinear");
    osg::ref_ptr<ElevationLayer> layer = new ElevationLayer(ElevationLayerOptions(ConfigOptions(conf)));
    ASSERT_TRUE(layer->open().isOK());
    ASSERT_EQ(layer->getTileSource()->getResolutionLevel().get(), 1u);
    Drivers::Quorvia::TileModelFactory factory({}, {layer}, 17);
    const Profile* geodetic = Registry::instance()->getGlobalGeodeticProfile();
    const struct Case
    {
        TileKey key;
        unsigned posts, lod; // of the height field read
    } cases[] = {{TileKey(1, 1, 0, geodetic), 17, 1}, {TileKey(3, 5, 2, geodetic), 65, 1}};
    for (const Case& c : cases) {
        osg::ref_ptr<Drivers::Quorvia::TileModel> model = factory.createTileModel(c.key, nullptr);
        ASSERT_EQ(model->elevations.size(), 1u) << c.key.str();
        const osg::HeightField* hf = model->elevations[0].heightField.get();
        EXPECT_EQ(hf->getNumColumns(), c.posts) << c.key.str();
        EXPECT_EQ(model->elevations[0].extent, c.key.createAncestorKey(c.lod).getExtent()) << c.key.str();
        // The grid's posts lie on posts of the height field.
        const GeoExtent& e = c.key.getExtent();
        for (int i = 1; i < 16; i += 7) {
            const double lon = e.west() + i * e.width() / 16, lat = e.south() + i * e.height() / 16;
            EXPECT_NEAR(model->heightAt(lon, lat), 3 * lon - 2 * lat, 0.01) << c.key.str();
        }
    }
}
