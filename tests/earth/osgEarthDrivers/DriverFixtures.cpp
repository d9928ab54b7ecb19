/*
 * Makes small GeoTIFF and PNG fixtures whose pixels follow from a formula, and opens tile sources
 * from a configuration. Both TIFF writers get an open dataset from one helper, fill a buffer from
 * the north row down with values taken at pixel centres, write it band by band and close the
 * dataset. Tests can compare pixels read from an image with the same colour formula that filled
 * the file.
 */
#include "DriverFixtures.h"

#include <gdal_priv.h>
#include <ogr_spatialref.h>

#include <QBuffer>
#include <QImage>
#include <cmath>
#include <vector>

namespace quorvia_test {

WorldColor worldColorAt(double lon, double lat)
{
    // Longitude 10 gives floor(190 / 90) = 2 and so red 170. Longitude 180 would give 4, which the
    // clamp puts back into the last quarter.
    int quarter = static_cast<int>(std::floor((lon + 180.0) / 90.0));
    quarter = quarter < 0 ? 0 : (quarter > 3 ? 3 : quarter);
    return WorldColor{quarter * 85, lat >= 0 ? 255 : 0, 100};
}

namespace {

// Returns an open dataset that the caller must close, or null when the driver is missing or the
// file cannot be created.
GDALDataset* create(const std::string& path, int width, int height, int bands, GDALDataType type, double west,
                    double south, double east, double north)
{
    GDALAllRegister();
    GDALDriver* driver = GetGDALDriverManager()->GetDriverByName("GTiff");
    if (!driver)
        return nullptr;
    GDALDataset* ds = driver->Create(path.c_str(), width, height, bands, type, nullptr);
    if (!ds)
        return nullptr;
    // The origin is the north-west corner and rows run south, hence the negative height: a world
    // of 64 x 32 pixels has steps of 5.625 and -5.625 degrees.
    double gt[6] = {west, (east - west) / width, 0, north, 0, -(north - south) / height};
    ds->SetGeoTransform(gt);
    OGRSpatialReference srs;
    srs.importFromEPSG(4326);
    ds->SetSpatialRef(&srs);
    return ds;
}

} // namespace

bool writeWorldTiff(const std::string& path, int width, int height, double west, double south, double east,
                    double north)
{
    GDALDataset* ds = create(path, width, height, 3, GDT_Byte, west, south, east, north);
    if (!ds)
        return false;
    std::vector<unsigned char> band[3];
    for (auto& b : band)
        b.resize(static_cast<size_t>(width) * height);
    for (int row = 0; row < height; ++row) {
        for (int col = 0; col < width; ++col) {
            // The half steps to the pixel centre, so the first column of that world lies at
            // -177.1875 and no centre falls on a quarter's border.
            const double lon = west + (col + 0.5) * (east - west) / width;
            const double lat = north - (row + 0.5) * (north - south) / height;
            const WorldColor c = worldColorAt(lon, lat);
            const size_t i = static_cast<size_t>(row) * width + col;
            band[0][i] = static_cast<unsigned char>(c.r);
            band[1][i] = static_cast<unsigned char>(c.g);
            band[2][i] = static_cast<unsigned char>(c.b);
        }
    }
    bool ok = true;
    // GDAL counts bands from 1. After a failed write the remaining bands are skipped, but the
    // dataset is still closed.
    for (int b = 0; b < 3; ++b)
        ok = ok && ds->GetRasterBand(b + 1)->RasterIO(GF_Write, 0, 0, width, height, band[b].data(), width, height,
                                                      GDT_Byte, 0, 0) == CE_None;
    // Closing also flushes cached blocks, so the file is complete only after this.
    GDALClose(ds);
    return ok;
}

bool writeHeightTiff(const std::string& path, int width, int height, double west, double south, double east,
                     double north, const std::function<float(double lon, double lat)>& heightOf, const float* noData)
{
    GDALDataset* ds = create(path, width, height, 1, GDT_Float32, west, south, east, north);
    if (!ds)
        return false;
    std::vector<float> values(static_cast<size_t>(width) * height);
    for (int row = 0; row < height; ++row) {
        for (int col = 0; col < width; ++col) {
            const double lon = west + (col + 0.5) * (east - west) / width;
            const double lat = north - (row + 0.5) * (north - south) / height;
            values[static_cast<size_t>(row) * width + col] = heightOf(lon, lat);
        }
    }
    // This only marks the value as missing data; heightOf has to return it where a hole is wanted.
    if (noData)
        ds->GetRasterBand(1)->SetNoDataValue(*noData);
    const bool ok = ds->GetRasterBand(1)->RasterIO(GF_Write, 0, 0, width, height, values.data(), width, height,
                                                   GDT_Float32, 0, 0) == CE_None;
    GDALClose(ds);
    return ok;
}

osg::ref_ptr<osgEarth::TileSource> openSource(const osgEarth::Config& conf, int mode)
{
    osg::ref_ptr<osgEarth::TileSource> source =
        osgEarth::TileSourceFactory::create(osgEarth::TileSourceOptions(osgEarth::ConfigOptions(conf)));
    // The factory may give no source; the caller then gets null.
    if (source.valid())
        source->open(mode);
    return source;
}

Rgba pixel(const osg::Image* image, int s, int t)
{
    // Reads bytes, so the image needs 8-bit channels, at least three of them.
    const unsigned char* p = image->data(s, t);
    return Rgba{p[0], p[1], p[2], image->getPixelFormat() == GL_RGBA ? p[3] : 255};
}

QByteArray pngOf(const QColor& colour, int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    if (!buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, "PNG")) {
        // Covers a zero size too, since a null image cannot be saved.
        return QByteArray();
    }
    return bytes;
}

} // namespace quorvia_test
