/*
 * Draws a feature geometry in the local frame of a geographic point. The node holds a reference to
 * the geometry and mirrors it as WKT in its config, from which the config constructor reads it
 * back. Every change ends in rebuild(), which draws the geometry with the current style and hands
 * the result over as the new content.
 */
#include <osgEarthAnnotation/LocalGeometryNode>

#include "AnnotationDrawing.h"

#include <osgEarthFeatures/GeometryUtils>

namespace osgEarth {
namespace Annotation {

using namespace Symbology;

LocalGeometryNode::LocalGeometryNode()
{
    _conf.setKey("local_geometry");
}

LocalGeometryNode::LocalGeometryNode(MapNode* mapNode, Geometry* geometry, const Style& style)
    : GeoPositionNode(mapNode, GeoPoint())
{
    _conf.setKey("local_geometry");
    _geometry = geometry;
    if (geometry)
        _conf.set("geometry", Features::GeometryUtils::geometryToWKT(geometry));
    AnnotationNode::setStyle(style);
}

LocalGeometryNode::LocalGeometryNode(Geometry* geometry, const Style& style)
    : LocalGeometryNode(nullptr, geometry, style)
{
}

LocalGeometryNode::LocalGeometryNode(MapNode* mapNode, const Config& conf, const osgDB::Options* options)
    : GeoPositionNode(mapNode, conf, options)
{
    _conf.setKey("local_geometry");
    _geometry = Features::GeometryUtils::geometryFromWKT(conf.value("geometry"));
    rebuild();
}

void LocalGeometryNode::setGeometry(Geometry* geometry)
{
    _geometry = geometry;
    // The config has to follow the geometry both ways: without the removal, a node whose geometry
    // was cleared would still carry the old WKT.
    if (geometry)
        _conf.set("geometry", Features::GeometryUtils::geometryToWKT(geometry));
    else
        _conf.remove("geometry");
    rebuild();
}

void LocalGeometryNode::rebuild()
{
    // With no geometry the node passed on is null.
    osg::Node* node = _geometry.valid() ? detail::drawGeometry(_geometry.get(), _style) : nullptr;
    detail::replaceContent(getPositionAttitudeTransform(), _content, node);
}

} // namespace Annotation
} // namespace osgEarth
