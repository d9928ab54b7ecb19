// Rasters the "gdal" driver must not take as they come: a lone alpha band
// (shown as grey), a geotransform that covers no area (refused) and tens of
// thousands of floating point bands (shown unscaled, without delay).
#include "DriverFixtures.h"

#include <osgEarth/Profile>

#include <gdal_priv.h>

#include <QElapsedTimer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace osgEarth;
using namespace quorvia_test;

namespace {

// A new GeoTIFF in EPSG:4326 with the geotransform given, or null.
GDALDataset* createGeoTiff(const std::string& path, int width, int height, int bands, GDALDataType type,
                           const double (&gt)[6], const char* const* options = nullptr)
{
    GDALAllRegister();
    GDALDataset* ds = GetGDALDriverManager()->GetDriverByName("GTiff")->Create(path.c_str(), width, height, bands, type,
                                                                               const_cast<char**>(options));
    if (!ds)
        return nullptr;
    double copy[6];
    std::copy(gt, gt + 6, copy);
    ds->SetGeoTransform(copy);
    OGRSpatialReference srs;
    srs.importFromEPSG(4326);
    ds->SetSpatialRef(&srs);
    return ds;
}

// A one-band 64 x 32 Byte GeoTIFF in EPSG:4326 filled with value; the band
// has the colour interpretation given.
bool writeOneBand(const std::string& path, const double (&gt)[6], GDALColorInterp interp, unsigned char value)
{
    GDALDataset* ds = createGeoTiff(path, 64, 32, 1, GDT_Byte, gt);
    if (!ds)
        return false;
    ds->GetRasterBand(1)->SetColorInterpretation(interp);
    std::vector<unsigned char> values(64 * 32, value);
    const bool ok =
        ds->GetRasterBand(1)->RasterIO(GF_Write, 0, 0, 64, 32, values.data(), 64, 32, GDT_Byte, 0, 0) == CE_None;
    GDALClose(ds);
    return ok;
}

osg::ref_ptr<TileSource> openGdal(const std::string& path)
{
    Config conf("image");
    conf.add("driver", "gdal");
    conf.add("url", path);
    conf.add("interpolation", "nearest");
    return openSource(conf);
}

} // namespace

TEST(GDALOddRastersTest, LoneAlphaBandIsShownAsGrey)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string path = dir.filePath("alpha.tif").toStdString();
    ASSERT_TRUE(writeOneBand(path, {-180, 5.625, 0, 90, 0, -5.625}, GCI_AlphaBand, 180));
    osg::ref_ptr<TileSource> source = openGdal(path);
    ASSERT_TRUE(source->isOK()) << source->getStatus().message();
    osg::ref_ptr<osg::Image> image = source->createImage(TileKey(0, 0, 0, source->getProfile()));
    ASSERT_TRUE(image.valid());
    const Rgba p = pixel(image.get(), 128, 128);
    EXPECT_EQ(p.r, 180);
    EXPECT_EQ(p.g, 180);
    EXPECT_EQ(p.b, 180);
    EXPECT_EQ(p.a, 255);
}

TEST(GDALOddRastersTest, GeotransformWithoutAreaIsRefused)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (double size : {0.0, 1e-300}) {
        SCOPED_TRACE(size);
        const std::string path = dir.filePath("flat.tif").toStdString();
        ASSERT_TRUE(writeOneBand(path, {180, size, 0, 0, 0, -size}, GCI_GrayIndex, 7));
        osg::ref_ptr<TileSource> source = openGdal(path);
        ASSERT_TRUE(source->getStatus().isError());
        EXPECT_NE(source->getStatus().message().find("no area"), std::string::npos) << source->getStatus().message();
    }
}

TEST(GDALOddRastersTest, TensOfThousandsOfBandsGiveATileWithoutDelay)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string path = dir.filePath("bands.tif").toStdString();
    const char* const options[] = {"INTERLEAVE=PIXEL", nullptr};
    GDALDataset* ds = createGeoTiff(path, 8, 4, 60000, GDT_Float32, {-180, 45, 0, 90, 0, -45}, options);
    ASSERT_NE(ds, nullptr);
    GDALClose(ds);
    osg::ref_ptr<TileSource> source = openGdal(path);
    ASSERT_TRUE(source->isOK()) << source->getStatus().message();
    QElapsedTimer clock;
    clock.start();
    osg::ref_ptr<osg::Image> image = source->createImage(TileKey(0, 0, 0, source->getProfile()));
    EXPECT_TRUE(image.valid());
    // Scaling every band took about ten seconds; the unscaled read takes
    // a small part of one.
    EXPECT_LT(clock.elapsed(), 5000);
}
