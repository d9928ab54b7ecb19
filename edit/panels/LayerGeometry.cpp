/*
 * Converts points between geographic degrees and spherical Mercator metres, and builds the
 * outlines of annotations, plotting symbols and a flat export from them. The osg::Vec3d overloads
 * go through the GeoPoint ones, so the conversion rules sit in one place. Symbol outlines are
 * computed in geographic coordinates, and points of the 2D map go there and back around that step.
 * originOf and flatOutline fit together: the first leaves the list in world coordinates and
 * returns the origin in degrees, the form in which the second takes both.
 */
#include "LayerGeometry.h"

#include "FeatureNodeStruct.h"
#include "ZRCommon.h"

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

// The outline points of outlineOf; ok is false for fewer than two points.
std::vector<osg::Vec3d> outlineOf(const std::vector<osg::Vec3d>& points, bool points3d, const QString& shapeType,
                                  double shapeWidth, osgEarth::MapNode* node, bool& ok)
{
    // ok tells two empty results apart: too few points, where the callers return null, and an
    // outline without points from getTypePoints, where they still build a geometry.
    ok = points.size() >= 2;
    if (!ok) {
        return {};
    }
    std::vector<osg::Vec3d> work;
    if (points3d) {
        work = points;
    } else {
        for (const osg::Vec3d& p : points) {
            work.push_back(LayerGeometry::map2dPoint2map3d(p, node));
        }
    }
    std::vector<osg::Vec3d> outline =
        FeatureNodeStruct::getTypePoints(work, shapeType.toLocal8Bit().toStdString(), shapeWidth);
    if (!points3d) {
        for (osg::Vec3d& p : outline) {
            // The way back sets the height to 1, so the terrain heights picked up above take part
            // in computing the outline but do not reach a 2D result.
            p = LayerGeometry::map3dPoint2map2d(p);
        }
    }
    return outline;
}

} // namespace

GeoPoint LayerGeometry::map3dPoint2map2d(const GeoPoint& p)
{
    // x and y are read as degrees whatever SRS p names, since only its numbers go into the new
    // point. Longitude 180 at latitude 0 becomes an x of about 20037508 and y 0.
    GeoPoint out = GeoPoint(geodeticSRS(), p.x(), p.y(), p.z()).transform(mercatorSRS());
    out.z() = 1.0;
    return out;
}

osg::Vec3d LayerGeometry::map3dPoint2map2d(const osg::Vec3d& p)
{
    const GeoPoint out = map3dPoint2map2d(GeoPoint(geodeticSRS(), p.x(), p.y(), p.z()));
    return osg::Vec3d(out.x(), out.y(), 1.0);
}

GeoPoint LayerGeometry::gpoint2LLA(const GeoPoint& p, const osgEarth::Profile* profile)
{
    if (!profile) {
        return GeoPoint();
    }
    // The height goes in as 0, so p's own z is dropped, also for point2LLA, which passes its z
    // along.
    return GeoPoint(profile->getSRS(), p.x(), p.y(), 0.0).transform(geodeticSRS());
}

osg::Vec3d LayerGeometry::point2LLA(const osg::Vec3d& p, const osgEarth::Profile* profile)
{
    if (!profile) {
        return osg::Vec3d();
    }
    const GeoPoint out = gpoint2LLA(GeoPoint(profile->getSRS(), p.x(), p.y(), p.z()), profile);
    return osg::Vec3d(out.x(), out.y(), out.z());
}

GeoPoint LayerGeometry::map2dPoint2map3d(const GeoPoint& p)
{
    GeoPoint out = GeoPoint(mercatorSRS(), p.x(), p.y(), 0.0).transform(geodeticSRS());
    out.z() = 0.0;
    return out;
}

GeoPoint LayerGeometry::map2dPoint2map3d(const GeoPoint& p, osgEarth::MapNode* node)
{
    const GeoPoint flat = map2dPoint2map3d(p);
    return node ? FeatureNodeStruct::getHeightGeoPoint(flat, node) : flat;
}

osg::Vec3d LayerGeometry::map2dPoint2map3d(const osg::Vec3d& p)
{
    const GeoPoint out = map2dPoint2map3d(GeoPoint(mercatorSRS(), p.x(), p.y(), 0.0));
    return osg::Vec3d(out.x(), out.y(), out.z());
}

osg::Vec3d LayerGeometry::map2dPoint2map3d(const osg::Vec3d& p, osgEarth::MapNode* node)
{
    const GeoPoint out = map2dPoint2map3d(GeoPoint(mercatorSRS(), p.x(), p.y(), 0.0), node);
    return osg::Vec3d(out.x(), out.y(), out.z());
}

osg::Vec3d LayerGeometry::between(const osg::Vec3d& p, osgEarth::MapNode* from, osgEarth::MapNode* to)
{
    if (!from || !to || !from->getMapSRS() || !to->getMapSRS()) {
        return p;
    }
    const GeoPoint out = GeoPoint(from->getMapSRS(), p, osgEarth::ALTMODE_ABSOLUTE).transform(to->getMapSRS());
    return osg::Vec3d(out.x(), out.y(), out.z());
}

osg::Vec3d LayerGeometry::originOf(std::vector<osg::Vec3d>* points, bool byX, const osgEarth::SpatialReference* srs)
{
    if (!points || points->empty()) {
        return osg::Vec3d();
    }
    osg::Vec3d origin = points->front();
    for (size_t i = 1; i < points->size(); ++i) {
        const osg::Vec3d& p = (*points)[i];
        // The comparison is strict, so the first of several equal points wins. For (10, 5), (8,
        // 7), (9, 5) the result is (10, 5) by latitude and (8, 7) with byX: a point of the list,
        // not a corner of its bounds.
        if (byX ? p.x() < origin.x() : p.y() < origin.y()) {
            origin = p;
        }
    }
    if (!srs) {
        srs = geodeticSRS();
    }
    // origin was copied before this loop and stays in degrees while the list changes. The list
    // must hold degrees on entry; a second call on it would convert world coordinates as if they
    // were degrees.
    for (osg::Vec3d& p : *points) {
        DegreeLLH2XYZ(srs, p, p);
    }
    return origin;
}

osg::ref_ptr<LineString> LayerGeometry::lineOutline(const std::vector<osg::Vec3d>& points, bool points3d,
                                                    const QString& shapeType, double shapeWidth,
                                                    osgEarth::MapNode* node)
{
    bool ok = false;
    std::vector<osg::Vec3d> outline = outlineOf(points, points3d, shapeType, shapeWidth, node, ok);
    return ok ? osg::ref_ptr<LineString>(new LineString(&outline)) : osg::ref_ptr<LineString>();
}

osg::ref_ptr<Polygon> LayerGeometry::polygonOutline(const std::vector<osg::Vec3d>& points, bool points3d,
                                                    const QString& shapeType, double shapeWidth,
                                                    osgEarth::MapNode* node)
{
    bool ok = false;
    std::vector<osg::Vec3d> outline = outlineOf(points, points3d, shapeType, shapeWidth, node, ok);
    return ok ? osg::ref_ptr<Polygon>(new Polygon(&outline)) : osg::ref_ptr<Polygon>();
}

// Strips the type word and the brackets, then splits at commas and blanks. "LINESTRING(10 20, 11
// 21 5)" gives kind 1 and the points (10, 20, 0) and (11, 21, 5). The type words are matched in
// capitals only.
std::vector<osg::Vec3d> LayerGeometry::readGeometry(const osgEarth::Config& conf, int& kind)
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
        // The control points give way to the symbol's outline, while kind keeps what the text
        // said. The width is -1 when the Config has no doublelinewidth.
        points = FeatureNodeStruct::getTypePoints(points, type, width);
    }
    return points;
}

osg::Geode* LayerGeometry::flatOutline(const std::vector<osg::Vec3d>* points, osg::Vec3d origin, int kind,
                                       const osgEarth::SpatialReference* srs)
{
    if (!srs) {
        srs = geodeticSRS();
    }
    DegreeLLH2XYZ(srs, origin, origin);
    osg::Matrixd frame;
    XYZ2Matrix(srs, origin, frame);
    const osg::Quat toLocal = osg::Matrixd::inverse(frame).getRotate();

    osg::ref_ptr<osg::Vec3Array> vertices = new osg::Vec3Array;
    if (points) {
        for (const osg::Vec3d& p : *points) {
            // The subtraction does the shift, so only the rotation of the inverse frame is needed.
            // It also has to come before the value is stored as float: near 6378137 floats are 0.5
            // apart, while small offsets keep far finer detail.
            osg::Vec3d local = toLocal * (p - origin);
            local.z() = 0.0;
            vertices->push_back(local);
        }
    }
    // A null or empty list still yields a geode, whose geometry has zero vertices.
    osg::ref_ptr<osg::Geometry> geometry = new osg::Geometry;
    geometry->setVertexArray(vertices.get());
    geometry->addPrimitiveSet(
        new osg::DrawArrays(kind == 1 ? GL_LINE_STRIP : GL_POLYGON, 0, static_cast<GLsizei>(vertices->size())));
    osg::Geode* geode = new osg::Geode;
    geode->addDrawable(geometry.get());
    return geode;
}
