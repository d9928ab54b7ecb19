/*
 * Starts a profile as untiled, with -1 standing for no last level named.
 */
#include <osgEarthFeatures/FeatureProfile>

using namespace osgEarth;
using namespace osgEarth::Features;

FeatureProfile::FeatureProfile(const GeoExtent& validExtent)
    : _extent(validExtent), _tiled(false), _firstLevel(0), _maxLevel(-1), _geoInterp(GEOINTERP_GREAT_CIRCLE)
{
}
