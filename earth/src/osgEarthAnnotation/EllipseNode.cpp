#include <osgEarthAnnotation/EllipseNode>

#include "AnnotationDrawing.h"

#include <cmath>

namespace osgEarth {
namespace Annotation {

using namespace Symbology;

EllipseNode::EllipseNode()
{
    _conf.setKey("ellipse");
    rebuild();
}

EllipseNode::EllipseNode(MapNode* mapNode, const GeoPoint& position, const Distance& radiusMajor,
                         const Distance& radiusMinor, const Angle& rotationAngle, const Style& style)
    : GeoPositionNode(mapNode, position)
{
    _conf.setKey("ellipse");
    setRadii(radiusMajor, radiusMinor);
    setRotationAngle(rotationAngle);
    AnnotationNode::setStyle(style);
}

EllipseNode::EllipseNode(MapNode* mapNode, const Config& conf, const osgDB::Options* options)
    : GeoPositionNode(mapNode, conf, options)
{
    _conf.setKey("ellipse");
    _major = detail::readDistance(conf, "radius_major", _major);
    _minor = detail::readDistance(conf, "radius_minor", _minor);
    _rotation = detail::readAngle(conf, "rotation", _rotation);
    _numSegments = conf.value("num_segments", 0u);
    rebuild();
}

void EllipseNode::setRadiusMajor(const Distance& value)
{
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

void EllipseNode::rebuild()
{
    const double a = _major.as(Units::METERS);
    const double b = _minor.as(Units::METERS);
    const double rot = _rotation.as(Units::RADIANS);
    const unsigned segments = detail::segmentsFor(_numSegments);
    osg::ref_ptr<Polygon> geom = new Polygon();
    for (unsigned i = 0; i < segments; ++i) {
        const double t = 2.0 * osg::PI * double(i) / double(segments);
        const double x = a * std::cos(t);
        const double y = b * std::sin(t);
        // Clockwise by the rotation.
        geom->push_back(osg::Vec3d(x * std::cos(rot) + y * std::sin(rot), -x * std::sin(rot) + y * std::cos(rot), 0));
    }
    detail::replaceContent(getPositionAttitudeTransform(), _content, detail::drawGeometry(geom.get(), _style));
}

} // namespace Annotation
} // namespace osgEarth
