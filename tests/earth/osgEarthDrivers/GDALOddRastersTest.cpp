// Rasters the "gdal" driver must not take as they come: a lone alpha band
// (shown as grey) and a geotransform that covers no area (refused).
#include "DriverFixtures.h"

#include <osgEarth/Profile>

#include <gdal_priv.h>

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace osgEarth;
using namespace quorvia_test;

TEST(GDALOddRastersTest, LoneAlphaBandIsShownAsGrey)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string path = dir.filePath("alpha.tif").toStdString();
    GDALAllRegister();
    GDALDriver* driver = GetGDALDriverManager()->GetDriverByName("GTiff");
    GDALDataset* ds = driver->Create(path.c_str(), 64, 32, 1, GDT_Byte, nullptr);
    ASSERT_NE(ds, nullptr);
    double gt[6] = {-180, 5.625, 0, 90, 0, -5.625};
    ds->SetGeoTransform(gt);
    OGRSpatialReference srs;
    srs.importFromEPSG(4326);
    ds->SetSpatialRef(&srs);
    ds->GetRasterBand(1)->SetColorInterpretation(GCI_AlphaBand);
    std::vector<unsigned char> values(64 * 32, 180);
    ASSERT_EQ(ds->GetRasterBand(1)->RasterIO(GF_Write, 0, 0, 64, 32, values.data(), 64, 32, GDT_Byte, 0, 0), CE_None);
    GDALClose(ds);

    Config conf("image");
    conf.add("driver", "gdal");
    conf.add("url", path);
    conf.add("interpolation", "nearest");
    osg::ref_ptr<TileSource> source = openSource(conf);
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
    GDALAllRegister();
    const double sizes[] = {0.0, 1e-300};
    for (double size : sizes) {
        SCOPED_TRACE(size);
        const std::string path = dir.filePath("flat.tif").toStdString();
        GDALDataset* ds =
            GetGDALDriverManager()->GetDriverByName("GTiff")->Create(path.c_str(), 8, 4, 1, GDT_Byte, nullptr);
        ASSERT_NE(ds, nullptr);
        double gt[6] = {180, size, 0, 0, 0, -size};
        ds->SetGeoTransform(gt);
        OGRSpatialReference srs;
        srs.importFromEPSG(4326);
        ds->SetSpatialRef(&srs);
        GDALClose(ds);

        Config conf("image");
        conf.add("driver", "gdal");
        conf.add("url", path);
        osg::ref_ptr<TileSource> source = openSource(conf);
        ASSERT_TRUE(source->getStatus().isError());
        EXPECT_NE(source->getStatus().message().find("no area"), std::string::npos) << source->getStatus().message();
    }
}
