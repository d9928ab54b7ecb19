#include <osgEarthAnnotation/CircleNode>

#include "AnnotationDrawing.h"

#include <cmath>

namespace osgEarth {
namespace Annotation {

using namespace Symbology;

CircleNode::CircleNode()
{
    _conf.setKey("circle");
    rebuild();
}

CircleNode::CircleNode(MapNode* mapNode, const GeoPoint& position, const Distance& radius, const Style& style,
                       const Angle& arcStart, const Angle& arcEnd, bool pie)
    : GeoPositionNode(mapNode, position)
{
    _conf.setKey("circle");
    setRadius(radius);
    if (arcStart.as(Units::DEGREES) != 0.0)
        setArcStart(arcStart);
    if (arcEnd.as(Units::DEGREES) != 360.0)
        setArcEnd(arcEnd);
    if (pie)
        setPie(pie);
    AnnotationNode::setStyle(style);
}

CircleNode::CircleNode(MapNode* mapNode, const Config& conf, const osgDB::Options* options)
    : GeoPositionNode(mapNode, conf, options)
{
    _conf.setKey("circle");
    _radius = detail::readDistance(conf, "radius", _radius);
    _arcStart = detail::readAngle(conf, "arc_start", _arcStart);
    _arcEnd = detail::readAngle(conf, "arc_end", _arcEnd);
    _pie = conf.value("pie", false);
    _numSegments = conf.value("num_segments", 0u);
    rebuild();
}

void CircleNode::setRadius(const Distance& value)
{
    _radius = value;
    _conf.set(detail::measureConfig("radius", value.getValue(), value.getUnits()));
    rebuild();
}

void CircleNode::setArcStart(const Angle& value)
{
    _arcStart = value;
    _conf.set(detail::measureConfig("arc_start", value.getValue(), value.getUnits()));
    rebuild();
}

void CircleNode::setArcEnd(const Angle& value)
{
    _arcEnd = value;
    _conf.set(detail::measureConfig("arc_end", value.getValue(), value.getUnits()));
    rebuild();
}

void CircleNode::setPie(bool value)
{
    _pie = value;
    _conf.set("pie", value);
    rebuild();
}

void CircleNode::setNumSegments(unsigned value)
{
    _numSegments = value;
    _conf.set("num_segments", value);
    rebuild();
}

void CircleNode::rebuild()
{
    const double r = _radius.as(Units::METERS);
    double a0 = _arcStart.as(Units::RADIANS);
    double a1 = _arcEnd.as(Units::RADIANS);
    if (a1 < a0)
        a1 += 2.0 * osg::PI;
    const bool full = a1 - a0 >= 2.0 * osg::PI - 1e-9;
    if (full)
        a1 = a0 + 2.0 * osg::PI;
    const unsigned segments =
        std::max(2u, unsigned(std::ceil(detail::segmentsFor(_numSegments) * (a1 - a0) / (2.0 * osg::PI))));

    osg::ref_ptr<Geometry> geom;
    if (full || _pie)
        geom = new Polygon();
    else
        geom = new LineString();
    if (_pie && !full)
        geom->push_back(osg::Vec3d(0, 0, 0));
    const unsigned count = full ? segments : segments + 1;
    for (unsigned i = 0; i < count; ++i) {
        // Angles run clockwise from north.
        const double a = a0 + (a1 - a0) * double(i) / double(segments);
        geom->push_back(osg::Vec3d(r * std::sin(a), r * std::cos(a), 0.0));
    }
    detail::replaceContent(getPositionAttitudeTransform(), _content, detail::drawGeometry(geom.get(), _style));
}

} // namespace Annotation
} // namespace osgEarth
