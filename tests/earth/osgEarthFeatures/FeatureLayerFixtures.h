#pragma once
// Generated shapefiles and layer blocks for the feature model layer tests.

#include <osgEarth/Config>
#include <osgEarthFeatures/FeatureCursor>
#include <osgEarthSymbology/Style>

#include <osg/Geometry>

#include <string>
#include <vector>

namespace feature_test {

// One feature: its geometry as WKT and its "kind" attribute.
struct Shape
{
    std::string wkt;
    std::string kind;
};

// Writes a WGS84 shapefile of the shapes (all of one geometry type) with the
// string attribute "kind"; false when GDAL cannot.
bool writeShapefile(const std::string& path, const std::vector<Shape>& shapes);

// A "features" block of the "ogr" driver reading a file.
osgEarth::Config ogrFeatures(const std::string& url);

// A "styles" block of CSS text.
osgEarth::Config cssStyles(const std::string& css);
// The "name" attribute of every feature of the cursor, in its order; none
// without a cursor.
std::vector<std::string> namesOf(osgEarth::Features::FeatureCursor* cursor);
// A style read from a "style" block of CSS text, as documents store it.
osgEarth::Symbology::Style cssStyle(const std::string& css);

// The geometries drawn under a node, with their overall colours.
std::vector<osg::Geometry*> geometriesUnder(osg::Node* node);

} // namespace feature_test
