#pragma once
// The geometry a layer panel works with: points between the globe
// (geographic) and the 2D map (spherical Mercator), the outlines of
// annotation geometry and plotting symbols, and the flat outline nodes of a
// model export. Functions of their arguments alone; a panel hands over its
// maps and its shape settings.
#include <QString>
#include <osg/Vec3d>
#include <osg/ref_ptr>
#include <osgEarth/Config>
#include <osgEarth/GeoPoint>
#include <osgEarth/MapNode>
#include <osgEarthSymbology/Geometry>
#include <vector>

namespace osg {
class Geode;
}
namespace osgEarth {
class Profile;
class SpatialReference;
} // namespace osgEarth

class LayerGeometry
{
public:
    // Geographic (longitude, latitude) to spherical Mercator, height 1.
    static osgEarth::GeoPoint map3dPoint2map2d(const osgEarth::GeoPoint& p);
    static osg::Vec3d map3dPoint2map2d(const osg::Vec3d& p);
    // A point of profile's SRS to geographic; invalid / (0, 0, 0) without one.
    static osgEarth::GeoPoint gpoint2LLA(const osgEarth::GeoPoint& p, const osgEarth::Profile* profile);
    static osg::Vec3d point2LLA(const osg::Vec3d& p, const osgEarth::Profile* profile);
    // Spherical Mercator x and y (the point's own SRS and height are not
    // read) to geographic, height 0, or the terrain height of node there.
    static osgEarth::GeoPoint map2dPoint2map3d(const osgEarth::GeoPoint& p);
    static osgEarth::GeoPoint map2dPoint2map3d(const osgEarth::GeoPoint& p, osgEarth::MapNode* node);
    static osg::Vec3d map2dPoint2map3d(const osg::Vec3d& p);
    static osg::Vec3d map2dPoint2map3d(const osg::Vec3d& p, osgEarth::MapNode* node);
    // A point of from's map SRS in to's; unchanged while a map node or its
    // SRS is missing.
    static osg::Vec3d between(const osg::Vec3d& p, osgEarth::MapNode* from, osgEarth::MapNode* to);

    // The southern (byX: western) point of the list, which is converted in
    // place to world coordinates of srs (geographic when null); (0, 0, 0)
    // for an empty or missing list.
    static osg::Vec3d originOf(std::vector<osg::Vec3d>* points, bool byX, const osgEarth::SpatialReference* srs);

    // The outline of the control points for a symbol key and width: 2D-map
    // points (unless points3d) are lifted to the globe (terrain heights of
    // node) for the outline, which goes back to the map (height 1)
    // afterwards. Null for fewer than two points.
    static osg::ref_ptr<osgEarth::Symbology::LineString> lineOutline(const std::vector<osg::Vec3d>& points,
                                                                     bool points3d, const QString& shapeType,
                                                                     double shapeWidth, osgEarth::MapNode* node);
    static osg::ref_ptr<osgEarth::Symbology::Polygon> polygonOutline(const std::vector<osg::Vec3d>& points,
                                                                     bool points3d, const QString& shapeType,
                                                                     double shapeWidth, osgEarth::MapNode* node);

    // The points of an annotation's "geometry" (the outline for a plotting
    // symbol), kind 0 none, 1 line, 2 polygon.
    static std::vector<osg::Vec3d> readGeometry(const osgEarth::Config& conf, int& kind);

    // A flat outline around origin (geographic) from world points of srs
    // (geographic when null): a line strip for kind 1, else a polygon, at
    // z 0 in the origin's local frame. The geode is new and unreferenced.
    static osg::Geode* flatOutline(const std::vector<osg::Vec3d>* points, osg::Vec3d origin, int kind,
                                   const osgEarth::SpatialReference* srs);
};
