/*
 * Draws the clicked points as a filled polygon and labels it with its area. Clicks and pointer
 * moves take the same path: the outline's last vertex is set, the area is worked out from _points,
 * and the listeners are told the outline's length. The vertices have height 0 and serve the
 * drawing and that length, not the area.
 */
#include "MeasureAreaTool.h"
#include "ZRCommon.h"
#include "ZRStringUtil.h"

#include <osgEarthSymbology/AltitudeSymbol>
#include <osgEarthSymbology/Geometry>
#include <osgEarthSymbology/LineSymbol>
#include <osgEarthSymbology/PolygonSymbol>
#include <osgEarthSymbology/RenderSymbol>

using namespace osgEarth;
using namespace osgEarth::Symbology;

MeasureAreaTool::MeasureAreaTool(osg::Group* group, MapNode* mapNode) : GlobeMeasureToolFor(group, mapNode)
{
    if (mapNode) {
        rebuild();
    }
}

void MeasureAreaTool::rebuild()
{
    dropOutline();
    if (!_mapNode.valid()) {
        return;
    }
    Style style = outlineStyle(Color(1, 1, 0, 1), 3.0f, 12, AltitudeSymbol::CLAMP_RELATIVE_TO_TERRAIN,
                               AltitudeSymbol::TECHNIQUE_DRAPE, false);
    style.getOrCreate<PolygonSymbol>()->fill()->color() = Color(0.5f, 0.5f, 1.0f, 1.0f);
    buildOutline(new Symbology::Polygon(), style, false, false);
}

QString MeasureAreaTool::areaText(double area)
{
    // An area of 1234.5678 reads 1234.57 m^2, and 2500000 reads 2.5 km^2.
    if (area < 1000000.0) {
        return ZRStringUtil::getMainTranslate("Area: ") + QString::number(area, 'g', 6) +
               ZRStringUtil::getMainTranslate(" m^2");
    }
    return ZRStringUtil::getMainTranslate("Area: ") + QString::number(area / 1000000.0, 'g', 6) +
           ZRStringUtil::getMainTranslate(" km^2");
}

void MeasureAreaTool::showArea(const GeoPoint& at)
{
    if (_points.size() <= 2) {
        return;
    }
    const double area = measurePolygon(_points);
    // A result of 1e-9 or less, as for points that enclose nothing, keeps the present label and
    // its text.
    if (area > 1e-9) {
        replaceLabel(at, areaText(area), 1);
    }
}

void MeasureAreaTool::commit(const GeoPoint& point, osgGA::GUIActionAdapter& aa)
{
    const osg::Vec3d v(point.x(), point.y(), 0.0);
    if (!_gotFirstLocation) {
        startMeasurement();
        appendVertex(v);
    }
    commitVertex(v);
    endIfDone();
    _points.append(point);
    showArea(point);
    fireDistanceChanged();
    aa.requestRedraw();
}

void MeasureAreaTool::follow(const GeoPoint& point, osgGA::GUIActionAdapter& aa)
{
    followVertex(osg::Vec3d(point.x(), point.y(), 0.0));
    // The pointer counts as the last corner, so two committed points already give a triangle with
    // an area. It must come off again, or each move would add a corner.
    _points.append(point);
    showArea(point);
    _points.removeLast();
    fireDistanceChanged();
    aa.requestRedraw();
}

double MeasureAreaTool::measurePolygon(const QList<GeoPoint>& points)
{
    return ZRCommon::computePolygonArea(toGeodetic(points));
}
