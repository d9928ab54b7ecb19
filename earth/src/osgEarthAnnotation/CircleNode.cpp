/*
 * Draws a circle, an arc of it or a pie slice around a map position. Setters store their value,
 * mirror it into _conf and call rebuild(), which makes the outline from the fields and swaps it in
 * below the position transform. The geometry comes from the same helper as the ellipse's, with two
 * equal radii.
 */
#include <osgEarthAnnotation/CircleNode>

#include "AnnotationDrawing.h"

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
    set(position, radius, style, arcStart, arcEnd, pie);
}

// A measure missing from the config keeps the member's default, which is passed as the fallback.
// The outline is built once, after the last value is read.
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
    // Start, end and pie flag go to the config together, so each of the three setters hands over
    // the full current set.
    detail::writeArc(_conf, _arcStart, _arcEnd, _pie);
    rebuild();
}

void CircleNode::setArcEnd(const Angle& value)
{
    _arcEnd = value;
    detail::writeArc(_conf, _arcStart, _arcEnd, _pie);
    rebuild();
}

void CircleNode::setPie(bool value)
{
    _pie = value;
    detail::writeArc(_conf, _arcStart, _arcEnd, _pie);
    rebuild();
}

void CircleNode::set(const GeoPoint& position, const Distance& radius, const Style& style, const Angle& arcStart,
                     const Angle& arcEnd, bool pie)
{
    // The fields must be stored before setStyle() below, because the outline it triggers is made
    // from them.
    _radius = radius;
    _arcStart = arcStart;
    _arcEnd = arcEnd;
    _pie = pie;
    _conf.set(detail::measureConfig("radius", radius.getValue(), radius.getUnits()));
    detail::writeArc(_conf, _arcStart, _arcEnd, _pie);
    // The style rebuilds the outline once for all of them.
    GeoPositionNode::setPosition(position);
    AnnotationNode::setStyle(style);
}

void CircleNode::setNumSegments(unsigned value)
{
    _numSegments = value;
    _conf.set("num_segments", value);
    rebuild();
}

void CircleNode::rebuild()
{
    // Any length unit is turned into metres here: a radius of 2 km is passed on as 2000 for both
    // axes, with no rotation.
    const double r = _radius.as(Units::METERS);
    osg::ref_ptr<Geometry> geom = detail::arcGeometry(r, r, 0.0, _arcStart, _arcEnd, _pie, _numSegments);
    detail::replaceContent(getPositionAttitudeTransform(), _content, detail::drawGeometry(geom.get(), _style));
}

} // namespace Annotation
} // namespace osgEarth
