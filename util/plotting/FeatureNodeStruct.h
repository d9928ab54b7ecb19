#pragma once
// Plotting symbols: from a type key and the clicked control points
// (longitude, latitude, altitude) to the outline that is drawn, its centre,
// turned and scaled control points, and the symbol's WKT geometry.
#include "ZRPoint.h"

#include <osg/Vec3d>
#include <osgEarth/Config>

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
};
