#pragma once
// Small generated data sets for the driver tests.
#include <osgEarth/TileSource>

#include <osg/Image>

#include <QByteArray>
#include <QColor>

#include <functional>
#include <string>

namespace quorvia_test {

// Colour of the world fixture at a pixel: red by column quarter
// (0, 85, 170, 255 from the west), green 255 in the north half and 0 in the
// south, blue 100.
struct WorldColor
{
    int r, g, b;
};
WorldColor worldColorAt(double lon, double lat);

/**
 * Writes a GeoTIFF in EPSG:4326. bands 3 gives the world colours of
 * worldColorAt for a width x height raster over the extent; bands 1 with
 * Float32 gives heights from the function (of longitude and latitude of the
 * pixel centre). Returns false when GDAL fails.
 */
bool writeWorldTiff(const std::string& path, int width = 64, int height = 32, double west = -180, double south = -90,
                    double east = 180, double north = 90);
bool writeHeightTiff(const std::string& path, int width, int height, double west, double south, double east,
                     double north, const std::function<float(double lon, double lat)>& heightOf,
                     const float* noData = nullptr);

// A tile source of a driver made from a Config of key "image" and opened in mode.
osg::ref_ptr<osgEarth::TileSource> openSource(const osgEarth::Config& conf, int mode = osgEarth::TileSource::MODE_READ);

// A PNG picture of one colour; empty when it cannot be encoded.
QByteArray pngOf(const QColor& colour, int width, int height);

// RGBA of an image pixel (column s, row t from the bottom).
struct Rgba
{
    int r, g, b, a;
};
Rgba pixel(const osg::Image* image, int s, int t);

} // namespace quorvia_test
