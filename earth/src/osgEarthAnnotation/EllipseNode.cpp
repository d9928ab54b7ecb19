/*
 * Draws a rotated ellipse, an arc of it or a pie slice around a map position. Setters store their
 * value, mirror it into _conf in the caller's units and call rebuild(), which converts the
 * measures, makes a new outline and puts it in place of the old one below the position transform.
 */
#include <osgEarthAnnotation/EllipseNode>

#include "AnnotationDrawing.h"

namespace osgEarth {
namespace Annotation {

using namespace Symbology;

EllipseNode::EllipseNode()
{
    _conf.setKey("ellipse");
    rebuild();
}

// The base class places the node, and set() then fills in the shape and its config. The outline
// depends on those values and on the style, so it is made there.
EllipseNode::EllipseNode(MapNode* mapNode, const GeoPoint& position, const Distance& radiusMajor,
                         const Distance& radiusMinor, const Angle& rotationAngle, const Style& style,
                         const Angle& arcStart, const Angle& arcEnd, bool pie)
    : GeoPositionNode(mapNode, position)
{
    _conf.setKey("ellipse");
    set(position, radiusMajor, radiusMinor, rotationAngle, style, arcStart, arcEnd, pie);
}

// Each measure falls back to the member's default when the config lacks it. The single rebuild at
// the end sees all values together.
EllipseNode::EllipseNode(MapNode* mapNode, const Config& conf, const osgDB::Options* options)
    : GeoPositionNode(mapNode, conf, options)
{
    _conf.setKey("ellipse");
    _major = detail::readDistance(conf, "radius_major", _major);
    _minor = detail::readDistance(conf, "radius_minor", _minor);
    _rotation = detail::readAngle(conf, "rotation", _rotation);
    _arcStart = detail::readAngle(conf, "arc_start", _arcStart);
    _arcEnd = detail::readAngle(conf, "arc_end", _arcEnd);
    _pie = conf.value("pie", false);
    _numSegments = conf.value("num_segments", 0u);
    rebuild();
}

void EllipseNode::setRadiusMajor(const Distance& value)
{
    // Goes through setRadii() with the other radius unchanged, so both radii are always written to
    // the config as a pair.
    setRadii(value, _minor);
}

void EllipseNode::setRadiusMinor(const Distance& value)
{
    setRadii(_major, value);
}

void EllipseNode::setRadii(const Distance& major, const Distance& minor)
{
    _major = major;
    _minor = minor;
    // Value and unit are stored as given: 2 km stays 2 km in the config and becomes 2000 metres
    // only in rebuild().
    _conf.set(detail::measureConfig("radius_major", major.getValue(), major.getUnits()));
    _conf.set(detail::measureConfig("radius_minor", minor.getValue(), minor.getUnits()));
    rebuild();
}

void EllipseNode::setRotationAngle(const Angle& value)
{
    _rotation = value;
    _conf.set(detail::measureConfig("rotation", value.getValue(), value.getUnits()));
    rebuild();
}

void EllipseNode::setNumSegments(unsigned value)
{
    _numSegments = value;
    _conf.set("num_segments", value);
    rebuild();
}

void EllipseNode::setArcStart(const Angle& value)
{
    _arcStart = value;
    // The three arc values are written in one call, so the config holds a matching set whichever
    // of them changed.
    detail::writeArc(_conf, _arcStart, _arcEnd, _pie);
    rebuild();
}

void EllipseNode::setArcEnd(const Angle& value)
{
    _arcEnd = value;
    detail::writeArc(_conf, _arcStart, _arcEnd, _pie);
    rebuild();
}

void EllipseNode::setPie(bool value)
{
    _pie = value;
    detail::writeArc(_conf, _arcStart, _arcEnd, _pie);
    rebuild();
}

void EllipseNode::set(const GeoPoint& position, const Distance& radiusMajor, const Distance& radiusMinor,
                      const Angle& rotationAngle, const Style& style, const Angle& arcStart, const Angle& arcEnd,
                      bool pie)
{
    // All fields have to be in place before setStyle() at the end, since the outline it triggers
    // reads them.
    _major = radiusMajor;
    _minor = radiusMinor;
    _rotation = rotationAngle;
    _arcStart = arcStart;
    _arcEnd = arcEnd;
    _pie = pie;
    _conf.set(detail::measureConfig("radius_major", radiusMajor.getValue(), radiusMajor.getUnits()));
    _conf.set(detail::measureConfig("radius_minor", radiusMinor.getValue(), radiusMinor.getUnits()));
    _conf.set(detail::measureConfig("rotation", rotationAngle.getValue(), rotationAngle.getUnits()));
    detail::writeArc(_conf, _arcStart, _arcEnd, _pie);
    // The style rebuilds the outline once for all of them.
    GeoPositionNode::setPosition(position);
    AnnotationNode::setStyle(style);
}

void EllipseNode::rebuild()
{
    // The helper takes bare numbers for radii and rotation, so units are settled here: 2 km, 500 m
    // and 90 degrees arrive as 2000, 500 and about 1.5708. The arc limits keep their Angle type.
    osg::ref_ptr<Geometry> geom =
        detail::arcGeometry(_major.as(Units::METERS), _minor.as(Units::METERS), _rotation.as(Units::RADIANS), _arcStart,
                            _arcEnd, _pie, _numSegments);
    detail::replaceContent(getPositionAttitudeTransform(), _content, detail::drawGeometry(geom.get(), _style));
}

} // namespace Annotation
} // namespace osgEarth
