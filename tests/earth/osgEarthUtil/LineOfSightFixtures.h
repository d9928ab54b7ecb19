#pragma once
// A map with one generated hill for the line-of-sight tests: a cone 1000 m
// high and 5 km in radius on flat ground, on a projected map near the
// origin or on the globe around 10 E 45 N, with its tiles paged in.

#include "../osgEarth/TerrainFixtures.h"

#include <osgEarth/GeoPoint>
#include <osgEarth/MapNode>

namespace los_test {

class HillMap
{
public:
    explicit HillMap(bool geocentric, bool pageIn = true);

    // Loads the tiles of the hill's surroundings at the test's level.
    void pageIn();

    // A point east and north of the hill's top by the given metres, at alt
    // in the given altitude mode (in the map's SRS).
    osgEarth::GeoPoint at(double east, double north, double alt,
                          osgEarth::AltitudeMode mode = osgEarth::ALTMODE_RELATIVE) const;

    // Height of the generated hill at a point of the map's SRS.
    double hillHeight(double x, double y) const;

    bool geocentric;
    osg::ref_ptr<osgEarth::Map> map;
    osg::ref_ptr<osgEarth::MapNode> mapNode;
};

} // namespace los_test
