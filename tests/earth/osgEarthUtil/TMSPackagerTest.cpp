/*
 * Writes small world rasters with GDAL into a temporary folder, sends them through the packager or
 * a writable tile source, and compares what is stored with what the source layer gives. A raster
 * path becomes a driver config, then an opened layer, and a visitor set on the packager decides
 * which levels are run. Tile keys count rows from the north but the files count them from the
 * south, so the tests convert between the two. Each raster has to be closed before a layer opens
 * it, and the packager needs its visitor, destination, name and extension before it runs.
 */
#include <osgEarth/ElevationLayer>
#include <osgEarth/ImageLayer>
#include <osgEarth/Registry>
#include <osgEarth/TileVisitor>
#include <osgEarthUtil/TMSPackager>

#include <osgDB/ReadFile>

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gdal_priv.h>
#include <gtest/gtest.h>

#include <cmath>

using namespace osgEarth;

namespace {

// A world-wide GeoTIFF: one float band of heights (x * 10 + y) or three
// bytes of a gradient.
std::string makeWorldTiff(const QString& folder, bool heights)
{
    // The GTiff driver can be looked up only after this; calling it again in another test does no
    // harm.
    GDALAllRegister();
    const std::string path = (folder + (heights ? "/dem.tif" : "/rgb.tif")).toStdString();
    const int w = 64, h = 32, bands = heights ? 1 : 3;
    GDALDataset* ds = GetGDALDriverManager()->GetDriverByName("GTiff")->Create(
        path.c_str(), w, h, bands, heights ? GDT_Float32 : GDT_Byte, nullptr);
    // The origin is the north-west corner, and a pixel is 360 / 64 = 5.625 degrees wide. The
    // height is negative because rows run southwards.
    double gt[6] = {-180, 360.0 / w, 0, 90, 0, -180.0 / h};
    ds->SetGeoTransform(gt);
    ds->SetProjection(SpatialReference::create("wgs84")->getWKT().c_str());
    // GDAL counts bands from 1, and the gradient uses b as a factor, so the three bands differ.
    for (int b = 1; b <= bands; ++b) {
        std::vector<float> px(w * h);
        // The last pixel (63, 31) gets the height 661. In band 3 of the gradient it gets 252 + 186
        // = 438, which wraps to 182 and so fits a byte.
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                px[y * w + x] = heights ? x * 10.0f + y : static_cast<float>((x * 4 + y * b * 2) % 256);
        // The buffer is float for both kinds; GDAL converts it to the band's own type while
        // writing.
        EXPECT_EQ(CE_None, ds->GetRasterBand(b)->RasterIO(GF_Write, 0, 0, w, h, px.data(), w, h, GDT_Float32, 0, 0));
    }
    // Closing flushes the pixels to disk, so the caller can open the path at once.
    GDALClose(ds);
    return path;
}

Config gdalConfig(const std::string& name, const std::string& url)
{
    Config c;
    c.set("name", name);
    c.set("driver", "gdal");
    c.set("url", url);
    return c;
}

// Aims a packager at levels 0..maxLevel of PNG tiles in folder/name through the visitor.
void aimPackager(Util::TMSPackager& packager, TileVisitor* visitor, const QString& folder, const std::string& name,
                 unsigned maxLevel)
{
    visitor->setMinLevel(0);
    visitor->setMaxLevel(maxLevel);
    packager.setVisitor(visitor);
    packager.setDestination(folder.toStdString());
    packager.setLayerName(name);
    packager.setExtension("png");
}

} // namespace

TEST(TMSPackagerTest, WritesImageTilesWithRowsFromTheSouthAndATileMap)
{
    QTemporaryDir dir;
    osg::ref_ptr<ImageLayer> layer =
        new ImageLayer(ImageLayerOptions(ConfigOptions(gdalConfig("world", makeWorldTiff(dir.path(), false)))));
    ASSERT_TRUE(layer->open().isOK());
    Util::TMSPackager packager;
    osg::ref_ptr<TileVisitor> visitor = new TileVisitor;
    aimPackager(packager, visitor.get(), dir.path(), "world", 1);
    EXPECT_TRUE(packager.run(layer.get(), nullptr));
    ASSERT_TRUE(packager.writeXML(layer.get(), nullptr));
    // Level 1 of global-geodetic has 4 x 2 tiles; rows 0 and 1 exist as counted from the south.
    for (const char* f : {"world/0/0/0.png", "world/0/1/0.png", "world/1/3/0.png", "world/1/3/1.png", "world/tms.xml"})
        EXPECT_TRUE(QFileInfo::exists(dir.path() + "/" + f)) << f;

    // The folder reads back through the tms driver: the south-west tile of level 1 is the key (1, 0, 1).
    Config tms;
    tms.set("name", "back");
    tms.set("driver", "tms");
    tms.set("url", (dir.path() + "/world/tms.xml").toStdString());
    osg::ref_ptr<ImageLayer> back = new ImageLayer(ImageLayerOptions(ConfigOptions(tms)));
    ASSERT_TRUE(back->open().isOK());
    // Level 1 has two rows, and key row 1 is the southern one. Its file is 1/0/0.png, since 2 - 1
    // - 1 = 0.
    const TileKey sw(1, 0, 1, Registry::instance()->getGlobalGeodeticProfile());
    GeoImage expected = layer->createImage(sw), actual = back->createImage(sw);
    ASSERT_TRUE(expected.valid() && actual.valid());
    // Compares the four bytes at pixel (10, 10) as one number. PNG is lossless, so they have to
    // match exactly.
    EXPECT_EQ(*reinterpret_cast<const unsigned*>(expected.getImage()->data(10, 10)),
              *reinterpret_cast<const unsigned*>(actual.getImage()->data(10, 10)));
}

TEST(TMSPackagerTest, RetryRunWritesTheNamedAndTheMissingTilesOnly)
{
    QTemporaryDir dir;
    osg::ref_ptr<ImageLayer> layer =
        new ImageLayer(ImageLayerOptions(ConfigOptions(gdalConfig("w", makeWorldTiff(dir.path(), false)))));
    Util::TMSPackager packager;
    osg::ref_ptr<TileVisitor> visitor = new TileVisitor;
    // Level 0 has just two tiles, the western and the eastern half of the world.
    visitor->setMaxLevel(0);
    packager.setVisitor(visitor.get());
    packager.setDestination(dir.path().toStdString());
    packager.setLayerName("w");
    packager.setExtension("png");
    // With overwriting on, the western file can stay as it is only because the set passed to run
    // does not name it.
    packager.setOverwrite(true);
    const std::string west = (dir.path() + "/w/0/0/0.png").toStdString();
    const std::string east = (dir.path() + "/w/0/1/0.png").toStdString();
    // fopen creates no folders, so they have to exist before the old files are written.
    QDir().mkpath(dir.path() + "/w/0/0");
    QDir().mkpath(dir.path() + "/w/0/1");
    for (const std::string& f : {west, east}) {
        FILE* out = std::fopen(f.c_str(), "w");
        std::fputs("stale", out);
        std::fclose(out);
    }
    // The set holds full file paths, spelled as destination, layer name, level, column and row.
    packager.run(layer.get(), nullptr, std::set<std::string>{east});
    // The text "stale" has 5 bytes: the western file still holds it, while a real PNG is larger.
    EXPECT_EQ(QFileInfo(QString::fromStdString(west)).size(), 5);
    EXPECT_GT(QFileInfo(QString::fromStdString(east)).size(), 5);
}

TEST(HeightTileStoresTest, TmsAndMbtilesKeepHeights)
{
    QTemporaryDir dir;
    osg::ref_ptr<ElevationLayer> dem =
        new ElevationLayer(ElevationLayerOptions(ConfigOptions(gdalConfig("dem", makeWorldTiff(dir.path(), true)))));
    ASSERT_TRUE(dem->open().isOK());
    // Column 2 of 4 in the northern row: longitudes 0 to 90 and latitudes 0 to 90.
    const TileKey key(1, 2, 0, Registry::instance()->getGlobalGeodeticProfile());
    GeoHeightField source = dem->createHeightField(key);
    ASSERT_TRUE(source.valid());

    for (const std::string driver : {"tms", "mbtiles"}) {
        Config c;
        c.set("driver", driver);
        // The two drivers name their target differently: tms takes a folder under "url", mbtiles a
        // single database file under "filename".
        c.set(driver == "tms" ? "url" : "filename",
              (dir.path() + "/out_" + QString::fromStdString(driver)).toStdString() + (driver == "tms" ? "" : ".db"));
        // TIFF can hold floating-point heights, which the exact comparison below depends on.
        c.set("format", "tif");
        c.set("profile", "global-geodetic");
        osg::ref_ptr<TileSource> out = TileSourceFactory::create(TileSourceOptions(ConfigOptions(c)));
        ASSERT_TRUE(out.valid());
        ASSERT_TRUE(out->open(TileSource::MODE_WRITE | TileSource::MODE_CREATE).isOK()) << driver;
        ASSERT_TRUE(out->storeHeightField(key, source.getHeightField())) << driver;
        osg::ref_ptr<osg::HeightField> back = out->createHeightField(key);
        ASSERT_TRUE(back.valid()) << driver;
        // The sizes are checked first because the samples use the same column and row in both
        // fields.
        ASSERT_EQ(back->getNumColumns(), source.getHeightField()->getNumColumns());
        ASSERT_EQ(back->getNumRows(), source.getHeightField()->getNumRows());
        // First, middle and last row at both side edges. The source heights change with x and with
        // y, so a flipped or swapped field would show.
        for (unsigned r : {0u, back->getNumRows() / 2, back->getNumRows() - 1})
            for (unsigned col : {0u, back->getNumColumns() - 1})
                EXPECT_FLOAT_EQ(back->getHeight(col, r), source.getHeightField()->getHeight(col, r)) << driver;
    }
}

TEST(TMSPackagerTest, CoarseLevelsOfARasterWithoutOverviewsEqualTheTilesReadFromIt)
{
    // 2048 x 1024 over the world: level 2 is the raster's own resolution.
    QTemporaryDir dir;
    GDALAllRegister();
    const std::string path = (dir.path() + "/smooth.tif").toStdString();
    // Level 2 has 8 x 4 tiles, so each of them covers 256 x 256 pixels of this raster.
    const int w = 2048, h = 1024;
    GDALDataset* ds =
        GetGDALDriverManager()->GetDriverByName("GTiff")->Create(path.c_str(), w, h, 3, GDT_Byte, nullptr);
    double gt[6] = {-180, 360.0 / w, 0, 90, 0, -180.0 / h};
    ds->SetGeoTransform(gt);
    ds->SetProjection(SpatialReference::create("wgs84")->getWKT().c_str());
    // Holds a single row, as the raster is written line by line.
    std::vector<unsigned char> row(w);
    for (int b = 1; b <= 3; ++b)
        for (int y = 0; y < h; ++y) {
            // The bands change slowly and stay within a byte: x / 8 and y / 4 end at 255, and the
            // sine runs from 1 to 255. Small differences in resampling therefore stay small in
            // value.
            for (int x = 0; x < w; ++x)
                row[x] = static_cast<unsigned char>(b == 1   ? x / 8
                                                    : b == 2 ? y / 4
                                                             : 128 + 127 * std::sin((x + y) / 60.0));
            EXPECT_EQ(CE_None, ds->GetRasterBand(b)->RasterIO(GF_Write, 0, y, w, 1, row.data(), w, 1, GDT_Byte, 0, 0));
        }
    GDALClose(ds);

    osg::ref_ptr<ImageLayer> layer = new ImageLayer(ImageLayerOptions(ConfigOptions(gdalConfig("smooth", path))));
    ASSERT_TRUE(layer->open().isOK());
    // The comparison is about this case, a source with no overviews to read from; the end of the
    // test shows the answer change once there are some.
    ASSERT_TRUE(layer->getTileSource()->readsCoarseTilesAtFullResolution());
    Util::TMSPackager packager;
    osg::ref_ptr<MultithreadedTileVisitor> visitor = new MultithreadedTileVisitor;
    // Tiles are handled on four threads, so the failed writes are counted only after run has
    // returned.
    visitor->setNumThreads(4);
    aimPackager(packager, visitor.get(), dir.path(), "out", 2);
    EXPECT_TRUE(packager.run(layer.get(), nullptr));
    EXPECT_EQ(packager.getNumFailedWrites(), 0u);

    // Every tile of levels 0 and 1 against the tile the source gives for its key.
    const Profile* profile = Registry::instance()->getGlobalGeodeticProfile();
    for (unsigned lod = 0; lod <= 1; ++lod) {
        unsigned cols = 0, rows = 0;
        profile->getNumTiles(lod, cols, rows);
        // Started afresh for each level, so that a good level cannot even out a bad one.
        double sum = 0;
        long long samples = 0;
        int worst = 0;
        for (unsigned x = 0; x < cols; ++x)
            for (unsigned y = 0; y < rows; ++y) {
                const TileKey key(lod, x, y, profile);
                GeoImage present = layer->createImage(key);
                ASSERT_TRUE(present.valid());
                // Turns the key's northern row into the file's southern one: at level 1, key row 0
                // is file row 1.
                const QString file = dir.path() + QString("/out/%1/%2/%3.png").arg(lod).arg(x).arg(rows - 1 - y);
                osg::ref_ptr<osg::Image> packaged = osgDB::readRefImageFile(file.toStdString());
                ASSERT_TRUE(packaged.valid()) << file.toStdString();
                // The bytes are paired by index below, which needs images of equal width.
                ASSERT_EQ(packaged->s(), present.getImage()->s());
                const unsigned char* a = packaged->data();
                const unsigned char* b = present.getImage()->data();
                for (unsigned i = 0; i < packaged->getTotalSizeInBytes(); ++i) {
                    // Both bytes become int before the subtraction, so a negative difference does
                    // not wrap.
                    const int d = std::abs(a[i] - b[i]);
                    sum += d;
                    worst = std::max(worst, d);
                    ++samples;
                }
            }
        // The packager's tolerance against its peer is a mean of 0.08 of 255.
        EXPECT_LT(sum / samples, 0.08) << "level " << lod;
        // Catches single bad pixels that the mean would hide: one byte off by 100 among 200,000
        // samples moves the mean by only 0.0005.
        EXPECT_LE(worst, 3) << "level " << lod;
    }

    // With overviews the source reads its coarse tiles from them.
    ds = static_cast<GDALDataset*>(GDALOpen(path.c_str(), GA_Update));
    // Halved and quartered, the raster is 1024 and 512 pixels wide, which are the widths of level
    // 1 (4 tiles of 256) and level 0 (2 tiles).
    int factors[] = {2, 4};
    ASSERT_EQ(ds->BuildOverviews("AVERAGE", 2, factors, 0, nullptr, nullptr, nullptr), CE_None);
    // The overviews have to be on disk before the next layer opens the file.
    GDALClose(ds);
    // A new layer is needed, because the first one opened the file before it had overviews.
    osg::ref_ptr<ImageLayer> withOverviews = new ImageLayer(ImageLayerOptions(ConfigOptions(gdalConfig("ovr", path))));
    ASSERT_TRUE(withOverviews->open().isOK());
    EXPECT_FALSE(withOverviews->getTileSource()->readsCoarseTilesAtFullResolution());
}
