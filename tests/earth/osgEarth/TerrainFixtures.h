#pragma once
// Maps made of generated layers for the terrain tests: image and elevation
// layers whose tile sources compute every pixel and post from a function of
// the position, and helpers that page terrain tiles in without a viewer.

#include <osgEarth/ElevationLayer>
#include <osgEarth/ImageLayer>
#include <osgEarth/Map>
#include <osgEarth/MapNode>

#include <functional>

namespace terrain_test {

// Colour at a longitude and latitude in degrees.
typedef std::function<osg::Vec4(double lon, double lat)> ColorFunction;
// Height at (x, y) of the tile source's SRS.
typedef std::function<float(double x, double y)> HeightFunction;

// West half red, east half blue, green beyond 80 degrees of latitude.
osg::Vec4 westRedEastBlue(double lon, double lat);

osg::ref_ptr<osgEarth::ImageLayer> makeImageLayer(const std::string& name, const osgEarth::Profile* profile,
                                                  ColorFunction color,
                                                  const osgEarth::Config& extra = osgEarth::Config());
osg::ref_ptr<osgEarth::ElevationLayer> makeElevationLayer(const std::string& name, const osgEarth::Profile* profile,
                                                          HeightFunction height);

// A map of the given kind (geocentric on the global-geodetic profile,
// projected on spherical Mercator).
osg::ref_ptr<osgEarth::Map> makeMap(bool geocentric);

// Pages in the tiles of the terrain that cover (x, y) of the map's SRS down
// to level lod, the way the database pager would, without a viewer.
void pageInTowards(osgEarth::TerrainEngineNode* engine, double x, double y, unsigned lod);

// Runs an update traversal over a graph.
void update(osg::Node* graph);

} // namespace terrain_test
