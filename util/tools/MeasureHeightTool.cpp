/*
 * Measures the height difference between two clicked points and draws it as a right-angled path, a
 * label and a circle. Both the second click and the pointer moves go through showHeight, which
 * needs exactly two entries in _points and returns the corner vertex for the outline. The circle
 * lies at the greater of the two heights, centred over the first point, and its radius is the
 * ground distance between the points.
 */
#include "MeasureHeightTool.h"
#include "ZRStringUtil.h"

#include <cmath>
#include <osgEarth/GeoMath>
#include <osgEarthSymbology/AltitudeSymbol>
#include <osgEarthSymbology/Geometry>
#include <osgEarthSymbology/LineSymbol>
#include <osgEarthSymbology/PointSymbol>
#include <osgEarthSymbology/PolygonSymbol>
#include <osgEarthSymbology/RenderSymbol>

using namespace osgEarth;
using namespace osgEarth::Symbology;

MeasureHeightTool::MeasureHeightTool(osg::Group* group, MapNode* mapNode) : GlobeMeasureToolFor(group, mapNode)
{
    if (mapNode) {
        rebuild();
    }
}

MeasureHeightTool::~MeasureHeightTool()
{
    // The map node holds its own reference to the circle, so without this it would stay in the
    // scene after the tool is gone.
    removeCircle();
}

void MeasureHeightTool::removeCircle()
{
    osg::ref_ptr<MapNode> mapNode;
    if (_circle.valid() && _mapNode.lock(mapNode)) {
        mapNode->removeChild(_circle.get());
    }
}

void MeasureHeightTool::rebuild()
{
    removeCircle();
    _circle = nullptr;
    dropOutline();
    if (!_mapNode.valid()) {
        return;
    }
    Style style =
        outlineStyle(Color::White, 1.0f, 0, AltitudeSymbol::CLAMP_ABSOLUTE, AltitudeSymbol::TECHNIQUE_SCENE, true);
    style.getOrCreate<LineSymbol>()->tessellationSize() = Distance(75000.0, Units::METERS);
    PointSymbol* point = style.getOrCreate<PointSymbol>();
    point->fill()->color() = Color::Red;
    point->size() = 5.0f;
    buildOutline(new LineString(), style, true, true);

    _circleStyle = Style();
    _circleStyle.getOrCreate<LineSymbol>()->stroke()->color() = Color::Red;
    _circleStyle.getOrCreate<PolygonSymbol>()->fill()->color() = Color(Color::Cyan, 0.5f);
    AltitudeSymbol* calt = _circleStyle.getOrCreate<AltitudeSymbol>();
    calt->clamping() = AltitudeSymbol::CLAMP_ABSOLUTE;
    calt->technique() = AltitudeSymbol::TECHNIQUE_SCENE;
}

void MeasureHeightTool::clear()
{
    clearPath();
    removeCircle();
}

double MeasureHeightTool::measureHeight(const QList<GeoPoint>& points)
{
    // The sign tells the direction: heights 100 then 350 give 250, and 350 then 100 give -250. The
    // label shows the absolute value.
    return points.size() < 2 ? 0.0 : points[1].z() - points[0].z();
}

osg::Vec3d MeasureHeightTool::showHeight(const GeoPoint& p1)
{
    const GeoPoint p0 = _points[0];
    // Moves the second entry onto the first point's vertical, keeping its own height. p1 must
    // therefore not refer to an entry of _points, or its position would be lost and the radius
    // would become 0.
    _points[1].x() = p0.x();
    _points[1].y() = p0.y();
    const double height = measureHeight(_points);
    // The corner has the greater height in both cases. With p0 at 100, a p1 at 350 puts it above
    // p0 at 350, and a p1 at 40 puts it above p1 at 100.
    const osg::Vec3d corner = height >= 0 ? osg::Vec3d(p0.x(), p0.y(), p1.z()) : osg::Vec3d(p1.x(), p1.y(), p0.z());
    const QString text = ZRStringUtil::getMainTranslate("Height: ") + QString::number(std::fabs(height), 'g', 6) +
                         ZRStringUtil::getMainTranslate("m");
    const GeoPoint& higher = height > 0 ? _points[1] : _points[0];
    replaceLabel(higher, text, 3);

    osg::ref_ptr<MapNode> mapNode;
    if (_mapNode.lock(mapNode)) {
        removeCircle();
        const SpatialReference* srs = mapNode->getMapSRS();
        // Both ends have p1's height, so the height difference does not enter the radius.
        const double radius = GeoMath::distance(_points[1].vec3d(), p1.vec3d(), srs);
        _circle = new Annotation::CircleNode;
        _circle->set(GeoPoint(srs, higher.x(), higher.y(), higher.z(), ALTMODE_ABSOLUTE),
                     Distance(radius, Units::METERS), _circleStyle, Angle(0.0, Units::DEGREES),
                     Angle(360.0, Units::DEGREES), false);
        mapNode->addChild(_circle.get());
    }
    return corner;
}

void MeasureHeightTool::commit(const GeoPoint& point, osgGA::GUIActionAdapter& aa)
{
    const osg::Vec3d v(point.x(), point.y(), point.z());
    if (!_gotFirstLocation) {
        startMeasurement();
        appendVertex(v);
    }
    _points.append(point);
    endIfDone();
    if (_points.size() < 2) {
        // The first click adds its vertex a second time, so the line has two vertices before the
        // pointer moves.
        appendVertex(v);
    } else if (_points.size() == 2) {
        const osg::Vec3d corner = showHeight(point);
        _gotFirstLocation = false;
        Geometry* g = outline();
        // Takes off the corner and end vertex left by the last pointer move, so that the final
        // pair replaces them. If no move came between the clicks, the flag is unset and nothing is
        // taken off.
        if (_lastPointTemporary && g && g->size() >= 2) {
            g->resize(g->size() - 2);
            _lastPointTemporary = false;
        }
        appendVertex(corner);
        appendVertex(v);
    }
    dirtyOutline();
    fireDistanceChanged();
    aa.requestRedraw();
}

void MeasureHeightTool::follow(const GeoPoint& point, osgGA::GUIActionAdapter& aa)
{
    // showHeight reads the first entry, so there must be a committed point.
    if (_points.isEmpty()) {
        return;
    }
    _points.append(point);
    const osg::Vec3d corner = showHeight(point);
    _points.removeLast();
    Geometry* g = outline();
    if (g) {
        // The first move adds a pair and sets the flag; later moves swap that pair. From two
        // vertices after the first click the outline goes to four and stays there.
        if (_lastPointTemporary && g->size() >= 2) {
            g->resize(g->size() - 2);
        } else {
            _lastPointTemporary = true;
        }
        g->push_back(corner);
        g->push_back(osg::Vec3d(point.x(), point.y(), point.z()));
    }
    dirtyOutline();
    fireDistanceChanged();
    aa.requestRedraw();
}
