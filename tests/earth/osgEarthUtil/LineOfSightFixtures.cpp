#include "LineOfSightFixtures.h"

#include <osgEarth/SpatialReference>

#include <algorithm>
#include <cmath>

using namespace osgEarth;

namespace los_test {

namespace {

// The hill's top. On the projected map it stands off the origin, where the
// coarsest tile has a post that would raise a hill thousands of km wide.
const double lon0 = 10.0, lat0 = 45.0;
const double x0 = 30000.0, y0 = 20000.0;
const double metresPerDegreeLat = 111132.0;
const double metresPerDegreeLon = 111320.0 * std::cos(osg::DegreesToRadians(45.0));

double cone(double east, double north)
{
    const double r = std::sqrt(east * east + north * north);
    return std::max(0.0, 1000.0 * (1.0 - r / 5000.0));
}

} // namespace

HillMap::HillMap(bool geocentric_, bool page) : geocentric(geocentric_)
{
    map = terrain_test::makeMap(geocentric);
    const bool geo = geocentric;
    map->addElevationLayer(terrain_test::makeElevationLayer("hill", map->getProfile(), [geo](double x, double y) {
                               if (geo)
                                   return float(cone((x - lon0) * metresPerDegreeLon, (y - lat0) * metresPerDegreeLat));
                               return float(cone(x - x0, y - y0));
                           }).get());
    mapNode = new MapNode(map.get());
    if (page)
        pageIn();
}

void HillMap::pageIn()
{
    // Level 13 has grid cells of about 300 m on both maps.
    for (double e = -20000.0; e <= 20000.0; e += 2000.0) {
        for (double n = -20000.0; n <= 20000.0; n += 2000.0) {
            const GeoPoint p = at(e, n, 0.0);
            terrain_test::pageInTowards(mapNode->getTerrainEngine(), p.x(), p.y(), 13);
        }
    }
}

GeoPoint HillMap::at(double east, double north, double alt, AltitudeMode mode) const
{
    if (geocentric)
        return GeoPoint(map->getSRS(), lon0 + east / metresPerDegreeLon, lat0 + north / metresPerDegreeLat, alt, mode);
    return GeoPoint(map->getSRS(), x0 + east, y0 + north, alt, mode);
}

double HillMap::hillHeight(double x, double y) const
{
    if (geocentric)
        return cone((x - lon0) * metresPerDegreeLon, (y - lat0) * metresPerDegreeLat);
    return cone(x - x0, y - y0);
}

} // namespace los_test
