/*
 * Measures the signed angle at the second of three points and shows it as a label that follows the
 * pointer until the third click. The outline's vertices only draw the legs and give the reported
 * length; the angle comes from _points. A committed point stays in that list, while the pointer's
 * point is in it just for the label's computation.
 */
#include "MeasureAngleTool.h"
#include "ZRStringUtil.h"

#include <cmath>
#include <osg/CoordinateSystemNode>
#include <osgEarthSymbology/AltitudeSymbol>
#include <osgEarthSymbology/Geometry>
#include <osgEarthSymbology/LineSymbol>
#include <osgEarthSymbology/RenderSymbol>

using namespace osgEarth;
using namespace osgEarth::Symbology;

MeasureAngleTool::MeasureAngleTool(osg::Group* group, MapNode* mapNode) : GlobeMeasureToolFor(group, mapNode)
{
    if (mapNode) {
        rebuild();
    }
}

void MeasureAngleTool::rebuild()
{
    dropOutline();
    if (!_mapNode.valid()) {
        return;
    }
    buildOutline(
        new LineString(),
        outlineStyle(Color::Yellow, 3.0f, 12, AltitudeSymbol::CLAMP_TO_TERRAIN, AltitudeSymbol::TECHNIQUE_DRAPE, true),
        true, true);
}

// Takes degrees and puts both points at height 0, so terrain relief does not tilt the direction.
// From (0, 0) to (1, 0) the chord has a positive east part and no north part, which gives pi/2.
// Coincident points give 0.
double MeasureAngleTool::bearing(const GeoPoint& from, const GeoPoint& to)
{
    // Directions on the ground: the chord to "to" in the east-north frame at "from".
    osg::EllipsoidModel em;
    const double lon = osg::DegreesToRadians(from.x());
    const double lat = osg::DegreesToRadians(from.y());
    osg::Vec3d a, b;
    em.convertLatLongHeightToXYZ(lat, lon, 0.0, a.x(), a.y(), a.z());
    em.convertLatLongHeightToXYZ(osg::DegreesToRadians(to.y()), osg::DegreesToRadians(to.x()), 0.0, b.x(), b.y(),
                                 b.z());
    const osg::Vec3d east(-std::sin(lon), std::cos(lon), 0.0);
    const osg::Vec3d north(-std::sin(lat) * std::cos(lon), -std::sin(lat) * std::sin(lon), std::cos(lat));
    const osg::Vec3d d = b - a;
    return std::atan2(d * east, d * north);
}

double MeasureAngleTool::measureAngle(const QList<GeoPoint>& points)
{
    if (points.size() < 3) {
        return 0.0;
    }
    const QList<GeoPoint> p = toGeodetic(points);
    const double a = bearing(p[1], p[0]);
    const double b = bearing(p[1], p[2]);
    double d = b - a;
    // Each bearing lies in [-pi, pi], so one full turn is enough to bring the difference back.
    // Bearings of 170 and -170 degrees differ by -340, which becomes 20.
    if (std::fabs(d) > osg::PI) {
        d = d < 0 ? d + 2 * osg::PI : d - 2 * osg::PI;
    }
    return d * 180.0 / osg::PI;
}

void MeasureAngleTool::showAngle(const GeoPoint& at)
{
    if (_points.size() <= 2) {
        return;
    }
    const double angle = measureAngle(_points);
    replaceLabel(at,
                 ZRStringUtil::getMainTranslate("Angle: ") + QString::number(angle, 'g', 6) +
                     ZRStringUtil::getMainTranslate("."),
                 1);
}

void MeasureAngleTool::commit(const GeoPoint& point, osgGA::GUIActionAdapter& aa)
{
    const osg::Vec3d v(point.x(), point.y(), 0.0);
    if (!_gotFirstLocation) {
        startMeasurement();
        appendVertex(v);
    }
    _points.append(point);
    commitVertex(v);
    endIfDone();
    // The third point completes the angle, and clearing the flag makes the next click start a new
    // measurement.
    if (_points.size() > 2) {
        showAngle(point);
        _gotFirstLocation = false;
    }
    fireDistanceChanged();
    aa.requestRedraw();
}

void MeasureAngleTool::follow(const GeoPoint& point, osgGA::GUIActionAdapter& aa)
{
    followVertex(osg::Vec3d(point.x(), point.y(), 0.0));
    // With one committed point the list reaches only two here, and showAngle leaves the label
    // alone.
    _points.append(point);
    showAngle(point);
    _points.removeLast();
    fireDistanceChanged();
    aa.requestRedraw();
}
