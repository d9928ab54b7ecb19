#pragma once
// Height tiles as single-band 32-bit float GeoTIFF bytes (rows from the
// north, as an image stores them), the form the "tms" and "mbtiles" drivers
// keep elevation tiles in.

#include <osg/Shape>
#include <osg/ref_ptr>

#include <string>

namespace osgEarth {
namespace Drivers {

class HeightFieldCodec
{
public:
    // The bytes of a GeoTIFF holding the heights; false when GDAL cannot write one.
    static bool encode(const osg::HeightField& hf, std::string& out);
    // The heights of GeoTIFF (or any GDAL raster) bytes; null when they hold none.
    static osg::ref_ptr<osg::HeightField> decode(const std::string& bytes);
};

} // namespace Drivers
} // namespace osgEarth
