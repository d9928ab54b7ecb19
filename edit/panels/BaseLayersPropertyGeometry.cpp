// BaseLayersProperty: point conversions between the globe and the map, the
// outlines of annotation geometry and the flat outline nodes of a model
// export, carried out by LayerGeometry over the panel's maps and shape
// settings.
#include "BaseLayersProperty.h"

#include "LayerGeometry.h"

#include <osg/Geode>

using osgEarth::GeoPoint;
using osgEarth::Symbology::LineString;
using osgEarth::Symbology::Polygon;

GeoPoint BaseLayersProperty::map3dPoint2map2d(GeoPoint p)
{
    return LayerGeometry::map3dPoint2map2d(p);
}

osg::Vec3d BaseLayersProperty::map3dPoint2map2d(osg::Vec3d p)
{
    return LayerGeometry::map3dPoint2map2d(p);
}

GeoPoint BaseLayersProperty::gpoint2LLA(GeoPoint p, const osgEarth::Profile* profile)
{
    return LayerGeometry::gpoint2LLA(p, profile);
}

osg::Vec3d BaseLayersProperty::point2LLA(osg::Vec3d p, const osgEarth::Profile* profile)
{
    return LayerGeometry::point2LLA(p, profile);
}

// An unset 3D map gives originOf a null reference system, so originOf has to work without one.
osg::Vec3d BaseLayersProperty::getOriginVec3(std::vector<osg::Vec3d>* points, bool byX)
{
    return LayerGeometry::originOf(points, byX, map3d.valid() ? map3d->getSRS() : nullptr);
}

GeoPoint BaseLayersProperty::map2dPoint2map3d(GeoPoint p)
{
    return LayerGeometry::map2dPoint2map3d(p);
}

// The ref_ptr parameter holds a reference until the call returns, so the raw pointer passed on
// stays valid throughout the conversion.
GeoPoint BaseLayersProperty::map2dPoint2map3d(GeoPoint p, osg::ref_ptr<osgEarth::MapNode> node)
{
    return LayerGeometry::map2dPoint2map3d(p, node.get());
}

osg::Vec3d BaseLayersProperty::map2dPoint2map3d(osg::Vec3d p)
{
    return LayerGeometry::map2dPoint2map3d(p);
}

osg::Vec3d BaseLayersProperty::map2dPoint2map3d(osg::Vec3d p, osg::ref_ptr<osgEarth::MapNode> node)
{
    return LayerGeometry::map2dPoint2map3d(p, node.get());
}

// With keep set the point comes back unchanged; otherwise it is converted from the 3D map node to
// the 2D one, and either node pointer may be null here.
osg::Vec3d BaseLayersProperty::change3dTo2d(osg::Vec3d p, bool keep)
{
    return keep ? p : LayerGeometry::between(p, mapNode3d.get(), mapNode2d.get());
}

// The vertices are copied out of the by-value argument, whose address is good just until this call
// returns.
osg::ref_ptr<LineString> BaseLayersProperty::ListPoint2LineString(std::vector<osg::Vec3d> points)
{
    return new LineString(&points);
}

osg::ref_ptr<Polygon> BaseLayersProperty::ListPoint2Polygon(std::vector<osg::Vec3d> points)
{
    return new Polygon(&points);
}

osg::ref_ptr<LineString> BaseLayersProperty::getLineSymbology(std::vector<osg::Vec3d>& points)
{
    // The outline depends on panel state as well as on the points: the current shape type and
    // width decide it, and points3d is handed over too, so the same points can give another
    // outline after a shape change.
    return LayerGeometry::lineOutline(points, points3d, shapeType, shapeWidth, mapNode3d.get());
}

osg::ref_ptr<LineString> BaseLayersProperty::getLineSymbology(GeoPoint point, std::vector<osg::Vec3d>& points)
{
    return getLineString(point, true, points);
}

// An appended point goes into the caller's own vector and stays there. Calling this twice with
// append set for one position therefore stores that vertex twice; pass false to rebuild the
// outline from the points already held.
osg::ref_ptr<LineString> BaseLayersProperty::getLineString(GeoPoint point, bool append, std::vector<osg::Vec3d>& points)
{
    if (append) {
        points.emplace_back(point.x(), point.y(), point.z());
    }
    return getLineSymbology(points);
}

osg::ref_ptr<Polygon> BaseLayersProperty::getPolySymbology(std::vector<osg::Vec3d>& points)
{
    return LayerGeometry::polygonOutline(points, points3d, shapeType, shapeWidth, mapNode3d.get());
}

osg::ref_ptr<Polygon> BaseLayersProperty::getPolySymbology(GeoPoint point, std::vector<osg::Vec3d>& points)
{
    return getPolygon(point, true, points);
}

osg::ref_ptr<Polygon> BaseLayersProperty::getPolygon(GeoPoint point, bool append, std::vector<osg::Vec3d>& points)
{
    // As with lines, the new vertex is kept in the caller's vector before the outline is computed,
    // so the outline includes it.
    if (append) {
        points.emplace_back(point.x(), point.y(), point.z());
    }
    return getPolySymbology(points);
}

// The vector is allocated here and nothing in the panel keeps it, so the caller must delete it.
// kind is handed on by reference for readGeometry to fill.
std::vector<osg::Vec3d>* BaseLayersProperty::readGeometryPropert(osgEarth::Config conf, int& kind)
{
    return new std::vector<osg::Vec3d>(LayerGeometry::readGeometry(conf, kind));
}

std::vector<osg::Vec3d>* BaseLayersProperty::readGeometryPropert(osgEarth::Config conf)
{
    // The geometry kind is dropped; callers that need it use the two-argument form. Ownership of
    // the vector passes to the caller in the same way.
    int kind = 0;
    return readGeometryPropert(conf, kind);
}

osg::Geode* BaseLayersProperty::creatGeode(std::vector<osg::Vec3d>* points, osg::Vec3d origin, int kind)
{
    return LayerGeometry::flatOutline(points, origin, kind, map3d.valid() ? map3d->getSRS() : nullptr);
}
