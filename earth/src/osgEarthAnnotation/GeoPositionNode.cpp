/*
 * Places an annotation at a point on the map. Two nested transforms do it: the outer one carries
 * the local-to-world matrix of the position, and the inner one holds the local offset, rotation
 * and scale, so either can change without the other. Setters update their transform and mirror the
 * value into _conf. updateTransform() derives the outer matrix from _position and has to run
 * whenever the position or the map node changes.
 */
#include <osgEarthAnnotation/GeoPositionNode>

#include "AnnotationDrawing.h"

#include <osgEarth/Map>
#include <osgEarth/MapNode>
#include <osgEarth/StringUtils>

#include <sstream>

namespace osgEarth {
namespace Annotation {

GeoPositionNode::GeoPositionNode()
{
    // The transforms are made first in every constructor, because placing the node and reading the
    // config both write to them.
    initTransforms();
}

GeoPositionNode::GeoPositionNode(MapNode* mapNode, const GeoPoint& position)
{
    initTransforms();
    AnnotationNode::setMapNode(mapNode);
    setPosition(position);
}

GeoPositionNode::GeoPositionNode(MapNode* mapNode, const Config& conf, const osgDB::Options* options)
    : AnnotationNode(conf, options)
{
    initTransforms();
    AnnotationNode::setMapNode(mapNode);
    if (detail::hasPosition(conf))
        _position = detail::readPosition(conf, detail::mapSRS(mapNode));

    if (const Config* off = conf.child_ptr("local_offset"))
        _paxform->setPosition(osg::Vec3d(off->value("x", 0.0), off->value("y", 0.0), off->value("z", 0.0)));
    // With w defaulting to 1 and the rest to 0, an empty element means no rotation.
    if (const Config* rot = conf.child_ptr("local_rotation"))
        _paxform->setAttitude(
            osg::Quat(rot->value("x", 0.0), rot->value("y", 0.0), rot->value("z", 0.0), rot->value("w", 1.0)));
    if (conf.hasValue("scale")) {
        // One number scales evenly; three numbers scale each axis.
        std::istringstream in(conf.value("scale"));
        double sx = 1.0, sy = 1.0, sz = 1.0;
        in >> sx;
        // "2" scales by 2 on every axis and "1 2 3" by axis. With only two numbers the read fails,
        // and the first one is used for all three axes.
        if (in >> sy >> sz)
            _paxform->setScale(osg::Vec3d(sx, sy, sz));
        else
            _paxform->setScale(osg::Vec3d(sx, sx, sx));
    }
    updateTransform();
}

void GeoPositionNode::initTransforms()
{
    _geoxform = new osg::MatrixTransform();
    _paxform = new osg::PositionAttitudeTransform();
    _geoxform->addChild(_paxform.get());
    addChild(_geoxform.get());
}

void GeoPositionNode::setPosition(const GeoPoint& position)
{
    GeoPoint p = position;
    const SpatialReference* srs = detail::mapSRS(getMapNode());
    // The position is kept in the map's system when it can be converted. If the transform fails,
    // the point stays in its own system.
    if (p.isValid() && srs && !p.getSRS()->isEquivalentTo(srs)) {
        GeoPoint out;
        if (p.transform(srs, out))
            p = out;
    }
    _position = p;
    detail::writePosition(_conf, _position);
    updateTransform();
}

void GeoPositionNode::setLocalOffset(const osg::Vec3d& offset)
{
    _paxform->setPosition(offset);
    // Written under the names the config constructor reads back. The outer transform does not
    // depend on the offset, so it needs no update.
    Config c("local_offset");
    c.add("x", offset.x());
    c.add("y", offset.y());
    c.add("z", offset.z());
    _conf.set(c);
}

void GeoPositionNode::setLocalRotation(const osg::Quat& rotation)
{
    _paxform->setAttitude(rotation);
    Config c("local_rotation");
    c.add("x", rotation.x());
    c.add("y", rotation.y());
    c.add("z", rotation.z());
    c.add("w", rotation.w());
    _conf.set(c);
}

void GeoPositionNode::setScale(const osg::Vec3f& scale)
{
    _paxform->setScale(scale);
    // An even scale is saved as one number and an uneven one as three, the two forms the
    // constructor accepts.
    if (scale.x() == scale.y() && scale.y() == scale.z())
        _conf.set("scale", double(scale.x()));
    else
        _conf.set("scale", Stringify() << scale.x() << " " << scale.y() << " " << scale.z());
}

void GeoPositionNode::setMapNode(MapNode* mapNode)
{
    if (mapNode == getMapNode())
        return;
    // The stored position has to follow the new map's system before the matrix is derived from it.
    if (_position.isValid() && mapNode && mapNode->getMapSRS())
        _position.transformInPlace(mapNode->getMapSRS());
    AnnotationNode::setMapNode(mapNode);
    updateTransform();
}

void GeoPositionNode::updateTransform()
{
    if (!_position.isValid()) {
        _geoxform->setMatrix(osg::Matrixd::identity());
        return;
    }
    // Works on a copy: _position keeps its relative mode, so the height above ground can be worked
    // out anew at the next update.
    GeoPoint abs = _position;
    MapNode* mapNode = getMapNode();
    if (abs.isRelative()) {
        // A map without elevation layers has its ground at height 0: no
        // terrain read (a vertical intersection of the live terrain, on the
        // thread that places the node) is needed to stand on it.
        const Map* map = mapNode ? mapNode->getMap() : nullptr;
        // A point 10 above ground that lies at 250 ends at 260. When there are no elevation
        // layers, no terrain or no answer from it, the 10 is taken as the absolute height.
        double z = abs.z();
        if (map && map->getNumElevationLayers() > 0 && mapNode->getTerrain() &&
            abs.transformZ(ALTMODE_ABSOLUTE, mapNode->getTerrain(), z))
            abs.z() = z;
        abs.altitudeMode() = ALTMODE_ABSOLUTE;
    }
    osg::Matrixd l2w;
    // If no matrix can be made, the node keeps its previous place.
    if (abs.createLocalToWorld(l2w))
        _geoxform->setMatrix(l2w);
}

} // namespace Annotation
} // namespace osgEarth
