/*
 * Draws a rectangle of a given width and height, centred on a geographic point. Width and height
 * are kept in the caller's units, both in the members and in the config, and are converted to
 * metres only when rebuild() makes the corners. setWidth() and setHeight() go through setSize(),
 * so the config and the drawing can't fall out of step with the members.
 */
#include <osgEarthAnnotation/RectangleNode>

#include "AnnotationDrawing.h"

namespace osgEarth {
namespace Annotation {

using namespace Symbology;

RectangleNode::RectangleNode()
{
    _conf.setKey("rectangle");
    rebuild();
}

RectangleNode::RectangleNode(MapNode* mapNode, const GeoPoint& position, const Distance& width, const Distance& height,
                             const Style& style)
    : GeoPositionNode(mapNode, position)
{
    _conf.setKey("rectangle");
    // Called before the style is set: it fills the members and config, so the style is applied to
    // a rectangle that already has its size.
    setSize(width, height);
    AnnotationNode::setStyle(style);
}

RectangleNode::RectangleNode(const GeoPoint& position, const Distance& width, const Distance& height,
                             const Style& style)
    : RectangleNode(nullptr, position, width, height, style)
{
}

RectangleNode::RectangleNode(MapNode* mapNode, const Config& conf, const osgDB::Options* options)
    : GeoPositionNode(mapNode, conf, options)
{
    _conf.setKey("rectangle");
    _width = detail::readDistance(conf, "width", _width);
    _height = detail::readDistance(conf, "height", _height);
    rebuild();
}

void RectangleNode::setWidth(const Distance& value)
{
    setSize(value, _height);
}

void RectangleNode::setHeight(const Distance& value)
{
    setSize(_width, value);
}

void RectangleNode::setSize(const Distance& width, const Distance& height)
{
    _width = width;
    _height = height;
    _conf.set(detail::measureConfig("width", width.getValue(), width.getUnits()));
    _conf.set(detail::measureConfig("height", height.getValue(), height.getUnits()));
    rebuild();
}

void RectangleNode::rebuild()
{
    // Half sizes, because the point is the centre: 200 m by 100 m gives corners from (-100, -50)
    // to (100, 50).
    const double w = _width.as(Units::METERS) / 2.0;
    const double h = _height.as(Units::METERS) / 2.0;
    osg::ref_ptr<Polygon> geom = new Polygon();
    // The corners run counterclockwise from the lower left, seen from above. The ring isn't closed
    // by repeating the first point.
    geom->push_back(osg::Vec3d(-w, -h, 0));
    geom->push_back(osg::Vec3d(w, -h, 0));
    geom->push_back(osg::Vec3d(w, h, 0));
    geom->push_back(osg::Vec3d(-w, h, 0));
    detail::replaceContent(getPositionAttitudeTransform(), _content, detail::drawGeometry(geom.get(), _style));
}

} // namespace Annotation
} // namespace osgEarth
