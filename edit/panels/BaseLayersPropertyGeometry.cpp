// BaseLayersProperty: point conversions between the globe and the map, the
// outlines of annotation geometry and the flat outline nodes of a model export.
#include "BaseLayersProperty.h"

#include "FeatureNodeStruct.h"
#include "ZRCommon.h"

#include <QString>
#include <QStringList>
#include <osg/Geode>
#include <osg/Geometry>
#include <osg/Matrixd>
#include <osgEarth/Profile>
#include <osgEarth/Registry>

using osgEarth::GeoPoint;
using osgEarth::Symbology::LineString;
using osgEarth::Symbology::Polygon;

namespace {

const osgEarth::SpatialReference* geodeticSRS()
{
    return osgEarth::Registry::instance()->getGlobalGeodeticProfile()->getSRS();
}

const osgEarth::SpatialReference* mercatorSRS()
{
    return osgEarth::Registry::instance()->getSphericalMercatorProfile()->getSRS();
}

} // namespace

GeoPoint BaseLayersProperty::map3dPoint2map2d(GeoPoint p)
{
    GeoPoint out = GeoPoint(geodeticSRS(), p.x(), p.y(), p.z()).transform(mercatorSRS());
    out.z() = 1.0;
    return out;
}

osg::Vec3d BaseLayersProperty::map3dPoint2map2d(osg::Vec3d p)
{
    const GeoPoint out = map3dPoint2map2d(GeoPoint(geodeticSRS(), p.x(), p.y(), p.z()));
    return osg::Vec3d(out.x(), out.y(), 1.0);
}

GeoPoint BaseLayersProperty::gpoint2LLA(GeoPoint p, const osgEarth::Profile* profile)
{
    if (!profile) {
        return GeoPoint();
    }
    return GeoPoint(profile->getSRS(), p.x(), p.y(), 0.0).transform(geodeticSRS());
}

osg::Vec3d BaseLayersProperty::point2LLA(osg::Vec3d p, const osgEarth::Profile* profile)
{
    if (!profile) {
        return osg::Vec3d();
    }
    const GeoPoint out = gpoint2LLA(GeoPoint(profile->getSRS(), p.x(), p.y(), p.z()), profile);
    return osg::Vec3d(out.x(), out.y(), out.z());
}

osg::Vec3d BaseLayersProperty::getOriginVec3(std::vector<osg::Vec3d>* points, bool byX)
{
    if (!points || points->empty()) {
        return osg::Vec3d();
    }
    osg::Vec3d origin = points->front();
    for (size_t i = 1; i < points->size(); ++i) {
        const osg::Vec3d& p = (*points)[i];
        if (byX ? p.x() < origin.x() : p.y() < origin.y()) {
            origin = p;
        }
    }
    const osgEarth::SpatialReference* srs = map3d.valid() ? map3d->getSRS() : geodeticSRS();
    for (osg::Vec3d& p : *points) {
        DegreeLLH2XYZ(srs, p, p);
    }
    return origin;
}

GeoPoint BaseLayersProperty::map2dPoint2map3d(GeoPoint p)
{
    GeoPoint out = GeoPoint(mercatorSRS(), p.x(), p.y(), 0.0).transform(geodeticSRS());
    out.z() = 0.0;
    return out;
}

GeoPoint BaseLayersProperty::map2dPoint2map3d(GeoPoint p, osg::ref_ptr<osgEarth::MapNode> node)
{
    const GeoPoint flat = map2dPoint2map3d(p);
    return node.valid() ? FeatureNodeStruct::getHeightGeoPoint(flat, node.get()) : flat;
}

osg::Vec3d BaseLayersProperty::map2dPoint2map3d(osg::Vec3d p)
{
    const GeoPoint out = map2dPoint2map3d(GeoPoint(mercatorSRS(), p.x(), p.y(), 0.0));
    return osg::Vec3d(out.x(), out.y(), out.z());
}

osg::Vec3d BaseLayersProperty::map2dPoint2map3d(osg::Vec3d p, osg::ref_ptr<osgEarth::MapNode> node)
{
    const GeoPoint out = map2dPoint2map3d(GeoPoint(mercatorSRS(), p.x(), p.y(), 0.0), node);
    return osg::Vec3d(out.x(), out.y(), out.z());
}

osg::Vec3d BaseLayersProperty::change3dTo2d(osg::Vec3d p, bool keep)
{
    if (keep || !mapNode3d.valid() || !mapNode2d.valid() || !mapNode3d->getMapSRS() || !mapNode2d->getMapSRS()) {
        return p;
    }
    const GeoPoint out =
        GeoPoint(mapNode3d->getMapSRS(), p, osgEarth::ALTMODE_ABSOLUTE).transform(mapNode2d->getMapSRS());
    return osg::Vec3d(out.x(), out.y(), out.z());
}

osg::ref_ptr<LineString> BaseLayersProperty::ListPoint2LineString(std::vector<osg::Vec3d> points)
{
    return new LineString(&points);
}

osg::ref_ptr<Polygon> BaseLayersProperty::ListPoint2Polygon(std::vector<osg::Vec3d> points)
{
    return new Polygon(&points);
}

namespace {

// The outline of the control points for the panel's symbol key and width:
// 2D-map points are lifted to the globe (terrain heights) for the outline,
// which goes back to the map (height 1) afterwards. Empty for fewer than
// two points.
std::vector<osg::Vec3d> outlineOf(const std::vector<osg::Vec3d>& points, bool points3d, const QString& shapeType,
                                  double shapeWidth, osg::ref_ptr<osgEarth::MapNode> node, bool& ok)
{
    ok = points.size() >= 2;
    if (!ok) {
        return {};
    }
    std::vector<osg::Vec3d> work;
    if (points3d) {
        work = points;
    } else {
        for (const osg::Vec3d& p : points) {
            work.push_back(BaseLayersProperty::map2dPoint2map3d(p, node));
        }
    }
    std::vector<osg::Vec3d> outline =
        FeatureNodeStruct::getTypePoints(work, shapeType.toLocal8Bit().toStdString(), shapeWidth);
    if (!points3d) {
        for (osg::Vec3d& p : outline) {
            p = BaseLayersProperty::map3dPoint2map2d(p);
        }
    }
    return outline;
}

} // namespace

osg::ref_ptr<LineString> BaseLayersProperty::getLineSymbology(std::vector<osg::Vec3d>& points)
{
    bool ok = false;
    std::vector<osg::Vec3d> outline = outlineOf(points, points3d, shapeType, shapeWidth, mapNode3d, ok);
    return ok ? ListPoint2LineString(outline) : osg::ref_ptr<LineString>();
}

osg::ref_ptr<LineString> BaseLayersProperty::getLineSymbology(GeoPoint point, std::vector<osg::Vec3d>& points)
{
    return getLineString(point, true, points);
}

osg::ref_ptr<LineString> BaseLayersProperty::getLineString(GeoPoint point, bool append, std::vector<osg::Vec3d>& points)
{
    if (append) {
        points.emplace_back(point.x(), point.y(), point.z());
    }
    return getLineSymbology(points);
}

osg::ref_ptr<Polygon> BaseLayersProperty::getPolySymbology(std::vector<osg::Vec3d>& points)
{
    bool ok = false;
    std::vector<osg::Vec3d> outline = outlineOf(points, points3d, shapeType, shapeWidth, mapNode3d, ok);
    return ok ? ListPoint2Polygon(outline) : osg::ref_ptr<Polygon>();
}

osg::ref_ptr<Polygon> BaseLayersProperty::getPolySymbology(GeoPoint point, std::vector<osg::Vec3d>& points)
{
    return getPolygon(point, true, points);
}

osg::ref_ptr<Polygon> BaseLayersProperty::getPolygon(GeoPoint point, bool append, std::vector<osg::Vec3d>& points)
{
    if (append) {
        points.emplace_back(point.x(), point.y(), point.z());
    }
    return getPolySymbology(points);
}

std::vector<osg::Vec3d>* BaseLayersProperty::readGeometryPropert(osgEarth::Config conf, int& kind)
{
    QString text = QString::fromStdString(conf.value("geometry"));
    kind = 0;
    QString prefix;
    if (text.contains("LINESTRING")) {
        kind = 1;
        prefix = "LINESTRING";
    } else if (text.contains("POLYGON")) {
        kind = 2;
        prefix = "POLYGON";
    }
    if (!prefix.isEmpty()) {
        text.remove(prefix);
    }
    text.remove('(').remove(')');

    std::vector<osg::Vec3d> points;
    for (const QString& vertex : text.split(',', Qt::SkipEmptyParts)) {
        const QStringList fields = vertex.split(' ', Qt::SkipEmptyParts);
        if (fields.size() < 2) {
            continue;
        }
        const double z = fields.size() == 3 ? fields[2].toDouble() : 0.0;
        points.emplace_back(fields[0].toDouble(), fields[1].toDouble(), z);
    }

    const std::string type = conf.value("militarytype");
    if (!type.empty()) {
        const double width =
            conf.hasChild("doublelinewidth") ? QString::fromStdString(conf.value("doublelinewidth")).toDouble() : -1.0;
        points = FeatureNodeStruct::getTypePoints(points, type, width);
    }
    return new std::vector<osg::Vec3d>(std::move(points));
}

std::vector<osg::Vec3d>* BaseLayersProperty::readGeometryPropert(osgEarth::Config conf)
{
    int kind = 0;
    return readGeometryPropert(conf, kind);
}

osg::Geode* BaseLayersProperty::creatGeode(std::vector<osg::Vec3d>* points, osg::Vec3d origin, int kind)
{
    const osgEarth::SpatialReference* srs = map3d.valid() ? map3d->getSRS() : geodeticSRS();
    DegreeLLH2XYZ(srs, origin, origin);
    osg::Matrixd frame;
    XYZ2Matrix(srs, origin, frame);
    const osg::Quat toLocal = osg::Matrixd::inverse(frame).getRotate();

    osg::ref_ptr<osg::Vec3Array> vertices = new osg::Vec3Array;
    if (points) {
        for (const osg::Vec3d& p : *points) {
            osg::Vec3d local = toLocal * (p - origin);
            local.z() = 0.0;
            vertices->push_back(local);
        }
    }
    osg::ref_ptr<osg::Geometry> geometry = new osg::Geometry;
    geometry->setVertexArray(vertices.get());
    geometry->addPrimitiveSet(
        new osg::DrawArrays(kind == 1 ? GL_LINE_STRIP : GL_POLYGON, 0, static_cast<GLsizei>(vertices->size())));
    osg::Geode* geode = new osg::Geode;
    geode->addDrawable(geometry.get());
    return geode;
}
