#pragma once
// Reading the features of one feature tile (GeoJSON, or any vector format
// OGR reads from memory) for the tiled feature drivers.

#include <osgEarth/Profile>
#include <osgEarthFeatures/Feature>

#include <string>

namespace osgEarth {
namespace Drivers {

class FeatureTileReader
{
public:
    // The features of a tile's bytes, in the data's own reference (WGS84
    // for GeoJSON that names none). Empty for bytes OGR cannot read.
    static Features::FeatureList read(const std::string& bytes, const std::string& format);

    // A tiling profile for a reference and extent: the global profile when the
    // extent covers its whole area, else one over the extent with one tile at level 0.
    static const Profile* profileFor(const SpatialReference* srs, const GeoExtent& extent);
};

} // namespace Drivers
} // namespace osgEarth
