/*
 * Tests how the tile files of one level become one GeoTIFF: the range of columns and rows is found
 * from the file names, turned into a geotransform, and each tile is copied to its place. Most
 * tests write tiny tiles whose pixel values tell where they came from, combine them, and read the
 * mosaic back with GDAL. Two counters are kept apart: tiles that could not be placed in a mosaic,
 * and levels that got no mosaic at all.
 */
#include "MapDownloader.h"

#include <osgEarth/Registry>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gdal_priv.h>
#include <gtest/gtest.h>

using PackageQt::MapDownloader;
using PackageQt::TilesBound;

namespace {

// Makes an empty file, with its folders. Enough where only the name matters, and also a file GDAL
// cannot read as an image.
void touch(const QString& path)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    f.open(QIODevice::WriteOnly);
}

// A size x size PNG tile (RGB, or RGBA with four bands) whose red channel is
// value and green the pixel index.
void writeTile(const QString& path, unsigned char value, int size = 4, int bands = 3)
{
    GDALAllRegister();
    QDir().mkpath(QFileInfo(path).absolutePath());
    // GDAL's PNG driver can only copy an existing dataset, so the pixels are first put together in
    // memory.
    GDALDataset* mem = GetGDALDriverManager()->GetDriverByName("MEM")->Create("", size, size, bands, GDT_Byte, nullptr);
    std::vector<unsigned char> px(static_cast<size_t>(size) * size);
    for (int b = 1; b <= bands; ++b) {
        // In a 4 x 4 tile green runs from 0 to 15 row by row, so it shows whether pixels moved
        // within a tile, while red shows which tile they came from.
        for (int i = 0; i < size * size; ++i)
            px[i] = b == 1 ? value : (b == 2 ? static_cast<unsigned char>(i) : 7);
        EXPECT_EQ(CE_None,
                  mem->GetRasterBand(b)->RasterIO(GF_Write, 0, 0, size, size, px.data(), size, size, GDT_Byte, 0, 0));
    }
    GDALDataset* png = GetGDALDriverManager()->GetDriverByName("PNG")->CreateCopy(path.toUtf8().constData(), mem, FALSE,
                                                                                  nullptr, nullptr, nullptr);
    // Closing writes out the rest of the PNG, and the copy is closed before its source.
    GDALClose(png);
    GDALClose(mem);
}

// A one-band PNG tile one pixel high.
void writeStrip(const QString& path, int width)
{
    GDALAllRegister();
    QDir().mkpath(QFileInfo(path).absolutePath());
    // No pixels are written: only the width matters to the test that uses this.
    GDALDataset* mem = GetGDALDriverManager()->GetDriverByName("MEM")->Create("", width, 1, 1, GDT_Byte, nullptr);
    GDALDataset* png = GetGDALDriverManager()->GetDriverByName("PNG")->CreateCopy(path.toUtf8().constData(), mem, FALSE,
                                                                                  nullptr, nullptr, nullptr);
    GDALClose(png);
    GDALClose(mem);
}

} // namespace

TEST(MosaicTest, BoundsComeFromTheTileFilesInTheLevelRange)
{
    QTemporaryDir dir;
    const QString root = dir.path() + "/layer/";
    // Only 3/4/2.png and 3/6/5.png should count. 3/9/9 has another suffix, 7/1/1 lies above level
    // 5, and 0.png and tms.xml are not in a z/x folder.
    for (const char* f : {"3/4/2.png", "3/6/5.png", "3/9/9.jpg", "7/1/1.png", "0.png", "tms.xml", "2/x.png"})
        touch(root + f);
    MapDownloader engine;
    std::vector<TilesBound> bounds = engine.getTilesBounds(root.toStdString(), "png", 0, 5);
    ASSERT_EQ(bounds.size(), 1u);
    EXPECT_EQ(bounds[0].level, 3);
    EXPECT_EQ(bounds[0].minX, 4u);
    EXPECT_EQ(bounds[0].maxX, 6u);
    EXPECT_EQ(bounds[0].minY, 2u);
    EXPECT_EQ(bounds[0].maxY, 5u);
    // "2/x.png" is listed but gives no z/x/y and no bound.
    EXPECT_EQ(engine.getTileFiles().size(), 3);

    bool found = false;
    // A bound is a rectangle, and not every place in it need have a file: only two of these 3 x 4
    // places do. The method has to return one that exists, here the one at maxX and maxY.
    EXPECT_EQ(engine.existTileBound(bounds[0], root.toStdString(), "png", found), (root + "3/6/5.png").toStdString());
    EXPECT_TRUE(found);
    EXPECT_TRUE(engine.getTilesBounds(root.toStdString(), "png", 4, 9).size() == 1); // level 7 only
    EXPECT_TRUE(engine.getTilesBounds((dir.path() + "/missing/").toStdString(), "png", 0, 9).empty());
}

TEST(MosaicTest, GeoTransformOfALevel)
{
    MapDownloader engine;
    TilesBound bound;
    bound.level = 3;
    bound.minX = 4;
    bound.maxX = 6;
    bound.minY = 2;
    bound.maxY = 5;
    const std::vector<double> gt =
        engine.geoTransform(osgEarth::Registry::instance()->getGlobalGeodeticProfile(), bound, 256, 256);
    // Level 3 tiles span 180 / 8 = 22.5 degrees. The left edge is -180 + 4 * 22.5 = -90. Rows
    // count from the south, so the top edge is that of row 5: -90 + 6 * 22.5 = 45. A pixel is 22.5
    // / 256 = 0.087890625 degrees.
    const std::vector<double> expected{-90, 0.087890625, 0, 45, 0, -0.087890625};
    ASSERT_EQ(gt.size(), 6u);
    for (int i = 0; i < 6; ++i)
        EXPECT_DOUBLE_EQ(gt[i], expected[i]) << i;
}

TEST(MosaicTest, TwoByTwoTilesLandWhereTheirRowsSay)
{
    QTemporaryDir dir;
    const QString root = dir.path() + "/l/";
    // Level 1, columns 0..1, rows (from the south) 0..1; red = 10 * x + y.
    for (int x = 0; x < 2; ++x)
        for (int y = 0; y < 2; ++y)
            writeTile(root + QString("1/%1/%2.png").arg(x).arg(y), static_cast<unsigned char>(10 * x + y));
    MapDownloader engine;
    std::vector<TilesBound> bounds = engine.getTilesBounds(root.toStdString(), "png", 0, 3);
    ASSERT_EQ(bounds.size(), 1u);
    const std::string mosaic = (root + "1.tif").toStdString();
    // The bound comes from getTilesBounds, so the scan of the folder has to come first.
    engine.combineTiles(bounds[0], root.toStdString(), mosaic, "png",
                        osgEarth::Registry::instance()->getGlobalGeodeticProfile());
    GDALDataset* ds = static_cast<GDALDataset*>(GDALOpen(mosaic.c_str(), GA_ReadOnly));
    ASSERT_NE(ds, nullptr);
    ASSERT_EQ(ds->GetRasterXSize(), 8);
    ASSERT_EQ(ds->GetRasterYSize(), 8);
    ASSERT_EQ(ds->GetRasterCount(), 3);
    double gt[6];
    ds->GetGeoTransform(gt);
    EXPECT_DOUBLE_EQ(gt[0], -180);
    EXPECT_DOUBLE_EQ(gt[3], 90);
    // A level 1 tile is 90 degrees wide and has 4 pixels here, so a pixel is 22.5 degrees: the
    // size follows the tiles found, not a fixed 256.
    EXPECT_DOUBLE_EQ(gt[1], 90.0 / 4);
    std::vector<unsigned char> red(64), green(64);
    EXPECT_EQ(CE_None, ds->GetRasterBand(1)->RasterIO(GF_Read, 0, 0, 8, 8, red.data(), 8, 8, GDT_Byte, 0, 0));
    EXPECT_EQ(CE_None, ds->GetRasterBand(2)->RasterIO(GF_Read, 0, 0, 8, 8, green.data(), 8, 8, GDT_Byte, 0, 0));
    GDALClose(ds);
    for (int row = 0; row < 8; ++row)
        for (int col = 0; col < 8; ++col) {
            const int x = col / 4, y = 1 - row / 4; // the northern row of tiles is row 1
            EXPECT_EQ(red[row * 8 + col], 10 * x + y) << row << "," << col;
            EXPECT_EQ(green[row * 8 + col], (row % 4) * 4 + col % 4) << row << "," << col;
        }
    EXPECT_EQ(engine.getNumFailedTiles(), 0u);
}

TEST(MosaicTest, ATileTheMosaicRefusesIsCountedAndTheOthersStillLand)
{
    // Tile 1/0/0 (the south-western one, not the sample) is replaced by one
    // the mosaic cannot take; the other three still land.
    const struct
    {
        // The failing cases share one check, and the text names the case in a failure message. The
        // lambdas capture nothing, which lets them convert to plain function pointers.
        const char* what;
        void (*write)(const QString& path);
    } cases[] = {
        {"more bands than the mosaic", [](const QString& path) { writeTile(path, 0, 4, 4); }},
        {"reaching past the mosaic's edge", [](const QString& path) { writeTile(path, 0, 8); }},
        {"not an image GDAL can open",
         [](const QString& path) {
             touch(path);
             QFile f(path);
             ASSERT_TRUE(f.open(QIODevice::WriteOnly));
             f.write("not a tile");
         }},
    };
    for (const auto& c : cases) {
        QTemporaryDir dir;
        const QString root = dir.path() + "/l/";
        for (int x = 0; x < 2; ++x)
            for (int y = 0; y < 2; ++y) {
                const QString path = root + QString("1/%1/%2.png").arg(x).arg(y);
                if (x == 0 && y == 0)
                    c.write(path);
                else
                    writeTile(path, static_cast<unsigned char>(10 * x + y + 1));
            }
        MapDownloader engine;
        std::vector<TilesBound> bounds = engine.getTilesBounds(root.toStdString(), "png", 0, 3);
        ASSERT_EQ(bounds.size(), 1u) << c.what;
        const std::string mosaic = (root + "1.tif").toStdString();
        engine.combineTiles(bounds[0], root.toStdString(), mosaic, "png",
                            osgEarth::Registry::instance()->getGlobalGeodeticProfile());
        EXPECT_EQ(engine.getNumFailedTiles(), 1u) << c.what;
        GDALDataset* ds = static_cast<GDALDataset*>(GDALOpen(mosaic.c_str(), GA_ReadOnly));
        ASSERT_NE(ds, nullptr) << c.what;
        // Filled with 255 so that the 0 expected in the empty area must come from the file and not
        // from the buffer.
        std::vector<unsigned char> red(64, 255);
        EXPECT_EQ(CE_None, ds->GetRasterBand(1)->RasterIO(GF_Read, 0, 0, 8, 8, red.data(), 8, 8, GDT_Byte, 0, 0));
        GDALClose(ds);
        EXPECT_EQ(red[0 * 8 + 0], 2) << c.what;  // 1/0/1, north-west
        EXPECT_EQ(red[0 * 8 + 4], 12) << c.what; // 1/1/1, north-east
        EXPECT_EQ(red[4 * 8 + 4], 11) << c.what; // 1/1/0, south-east
        EXPECT_EQ(red[4 * 8 + 0], 0) << c.what;  // the refused tile's area stays empty
    }
}

TEST(MosaicTest, ALevelBeyondGdalsSizeIsSkipped)
{
    QTemporaryDir dir;
    const QString root = dir.path() + "/big/";
    TilesBound bound;
    bound.level = 31;
    bound.minX = 0;
    // Together with minX = 0 this gives 4294967295 columns, which still fits 32 unsigned bits but
    // is far beyond GDAL's int sizes. One more would wrap the column count to 0.
    bound.maxX = UINT32_MAX - 1;
    bound.minY = 0;
    bound.maxY = 0;
    MapDownloader engine;
    const std::string mosaic = (root + "31.tif").toStdString();
    engine.combineTiles(bound, root.toStdString(), mosaic, "png",
                        osgEarth::Registry::instance()->getGlobalGeodeticProfile());
    EXPECT_FALSE(QFile::exists(QString::fromStdString(mosaic)));
}

TEST(MosaicTest, ALevelWithoutAMosaicIsCountedForTheRun)
{
    // Each case makes the tiles of level 2 under root and its bound; the
    // mosaic goes to root + mosaic.
    const struct
    {
        const char* what;
        // Writes the tiles a case needs and sets maxX; the loop below sets the other fields of the
        // bound first.
        void (*tiles)(const QString& root, TilesBound& bound);
        const char* mosaic;
        unsigned skipped;
    } cases[] = {
        {"a level that fits",
         [](const QString& root, TilesBound& bound) {
             writeTile(root + "2/0/0.png", 1);
             bound.maxX = 0;
         },
         "2.tif", 0},
        {"more tile columns than GDAL's sizes", [](const QString&, TilesBound& bound) { bound.maxX = UINT32_MAX - 1; },
         "2.tif", 1},
        {"more pixels than GDAL's sizes",
         [](const QString& root, TilesBound& bound) {
             // 65536 columns of 32768 pixels are 2147483648 pixels, one more than an int holds,
             // though each factor alone is small enough. The width is known only after the sample
             // tile has been opened, so this differs from the case before.
             writeStrip(root + "2/0/0.png", 32768);
             bound.maxX = 65535; // 65536 columns of 32768 pixels
         },
         "2.tif", 1},
        {"a sample tile GDAL cannot read",
         [](const QString& root, TilesBound& bound) {
             touch(root + "2/0/0.png");
             QFile f(root + "2/0/0.png");
             ASSERT_TRUE(f.open(QIODevice::WriteOnly));
             f.write("not a tile");
             // One tile, so the unreadable file is also the one that would give the mosaic its
             // tile size and bands.
             bound.maxX = 0;
         },
         "2.tif", 1},
        {"a mosaic file GDAL cannot create",
         [](const QString& root, TilesBound& bound) {
             writeTile(root + "2/0/0.png", 1);
             bound.maxX = 0;
         },
         "missing/2.tif", 1},
    };
    for (const auto& c : cases) {
        QTemporaryDir dir;
        const QString root = dir.path() + "/l/";
        // Some cases write no tile and so create no folder; without this, they could fail for lack
        // of the folder instead of for the size.
        ASSERT_TRUE(QDir().mkpath(root)) << c.what;
        TilesBound bound;
        bound.level = 2;
        bound.minX = 0;
        bound.minY = 0;
        bound.maxY = 0;
        c.tiles(root, bound);
        // A new engine for each case, so its counters start at 0.
        MapDownloader engine;
        const QString mosaic = root + c.mosaic;
        engine.combineTiles(bound, root.toStdString(), mosaic.toStdString(), "png",
                            osgEarth::Registry::instance()->getGlobalGeodeticProfile());
        EXPECT_EQ(engine.getNumSkippedMosaics(), c.skipped) << c.what;
        EXPECT_EQ(QFile::exists(mosaic), c.skipped == 0) << c.what;
        // A level without a mosaic is counted once as a level, and its tiles are not added to the
        // failed ones.
        EXPECT_EQ(engine.getNumFailedTiles(), 0u) << c.what;
    }
}
