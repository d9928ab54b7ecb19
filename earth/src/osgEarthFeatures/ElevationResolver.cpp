/*
 * Looks up the terrain height at a point, at the resolution fixed on construction. getHeight()
 * returns false and leaves the outputs untouched when the query yields NO_DATA_VALUE; either
 * output pointer may be null.
 */
#include <osgEarthFeatures/ElevationResolver>

#include <osgEarth/GeoPoint>

namespace osgEarth {
namespace Features {

ElevationResolver::ElevationResolver(const Map* map, double desiredResolution)
    : _query(map), _resolution(desiredResolution)
{
}

bool ElevationResolver::getHeight(const SpatialReference* srs, double x, double y, double* out_hamsl,
                                  double* out_hae) const
{
    const float h = _query.getElevation(GeoPoint(srs, x, y, 0.0, ALTMODE_ABSOLUTE), _resolution);
    if (h == NO_DATA_VALUE)
        return false;
    if (out_hamsl)
        *out_hamsl = h;
    if (out_hae)
        *out_hae = h;
    return true;
}

} // namespace Features
} // namespace osgEarth
