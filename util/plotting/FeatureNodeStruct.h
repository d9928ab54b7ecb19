#pragma once
// Plotting symbols: from a type key and the clicked control points
// (longitude, latitude, altitude) to the outline that is drawn, its centre,
// turned and scaled control points, and the symbol's WKT geometry.
#include "ZRPoint.h"

#include <osg/Vec3d>
#include <osgEarth/Config>
#include <osgEarth/GeoData>

namespace osgEarth {
class Map;
class MapNode;
} // namespace osgEarth
namespace osgGA {
class GUIActionAdapter;
}

#include <string>
#include <vector>

struct FeatureNodeStruct
{
    // ---- plotting geometry ------------------------------------------------

    // The outline of the symbol `key` in degrees with altitudes. "polyline"
    // and "freehand_line" give the control points back unchanged; a key
    // without a builder keeps the control points. A negative width selects
    // the automatic double-line width.
    static std::vector<osg::Vec3d> getTypePoints(std::vector<osg::Vec3d>& controlPoints, std::string key,
                                                 double doubleLineWidth);
    // The point a symbol turns and scales about, in degrees.
    static osg::Vec3d getCenterGeo(std::string key, std::vector<osg::Vec3d> controlPoints);
    // Turn (degrees, counter-clockwise) or scale the control points about the
    // symbol's centre, in place; altitudes stay.
    static void setRotatePoints(double angleDegrees, std::string key, std::vector<osg::Vec3d>& points);
    static void setScalePoints(double factor, std::string key, std::vector<osg::Vec3d>& points);
    // The feature's "geometry" child, rewritten from its control points for
    // a plotting symbol (its "militarytype", or "imageoverlay" for an image
    // overlay); other features get their "geometry" child back unchanged.
    static osgEarth::Config getGeomConf(osgEarth::Config feature);

    static std::vector<ZRPoint> ListVec3d2ListPoint(std::vector<osg::Vec3d> points);
    // Drops each point equal (within 1e-16) to its predecessor in the input.
    static std::vector<ZRPoint> removeRePointListPoint(std::vector<ZRPoint> points);
    // The outline with altitudes: the largest control altitude for the keys
    // drawn level, else taken from matching control points.
    static std::vector<osg::Vec3d> getVec3dVector(std::string key, std::vector<ZRPoint> outline,
                                                  std::vector<osg::Vec3d> controlPoints);
    static std::vector<osg::Vec3d> getVec3dVector(std::vector<ZRPoint> outline, std::vector<osg::Vec3d> controlPoints);
    // Spherical Web Mercator (radius 20037508.34 m at 180 degrees).
    static std::vector<ZRPoint> ListPointLonLat2Mercator(std::vector<ZRPoint> points);
    static std::vector<ZRPoint> ListPointMercator2LonLat(std::vector<ZRPoint> points);

    // ---- terrain heights of points ------------------------------------------

    // The point on the surface of the map's layer scene graphs (models,
    // oblique photography) or, where there is none, on the terrain; moving
    // models (nodes named "dynamic model") are not hit. The Vec3d form takes a
    // world (geocentric) position.
    static osgEarth::GeoPoint getHeightGeoPoint(osgEarth::GeoPoint point, osgEarth::MapNode* mapNode);
    static osgEarth::GeoPoint getHeightGeoPoint(osg::Vec3d world, osgEarth::MapNode* mapNode);
    // The terrain point under a window position of the view (action adapter),
    // in the map SRS with its height from getHeightGeoPoint; false when the
    // adapter is no view or the terrain does not answer there.
    static bool getHeightGeoPointUnderMouse(osgGA::GUIActionAdapter& aa, float x, float y, osgEarth::MapNode* mapNode,
                                            osgEarth::GeoPoint& out);
    // The point with its height from the map's elevation data, the no-data
    // value included. The Vec3d form takes a world (geocentric) position.
    static osgEarth::GeoPoint getQueryGeoPoint(osgEarth::GeoPoint point, osgEarth::Map* map, double resolution);
    static osgEarth::GeoPoint getQueryGeoPoint(osg::Vec3d world, osgEarth::Map* map, double resolution);
};
