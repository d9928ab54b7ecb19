#include <osgEarthUtil/RadialLineOfSight>

#include <cmath>

namespace osgEarth {
namespace Util {

RadialLineOfSightEditor::RadialLineOfSightEditor(RadialLineOfSightNode* los) : LineOfSightEditor(los), _los(los)
{
    follow(los);
}

void RadialLineOfSightEditor::updateDraggers()
{
    MapNode* mapNode = _los.valid() ? _los->getMapNode() : nullptr;
    if (!mapNode || !_los->getCenter().isValid())
        return;
    getCenterDragger()->setPosition(_los->getCenter(), false);
    // On the ground at the radius, in the heading's direction.
    GeoPoint centerPoint;
    osg::Matrixd localToWorld;
    if (!centerPoint.fromWorld(mapNode->getMapSRS(), _los->getCenterWorld()) ||
        !centerPoint.createLocalToWorld(localToWorld))
        return;
    const double heading = osg::DegreesToRadians(_los->getHeading());
    const osg::Vec3d local(std::sin(heading) * _los->getRadius(), std::cos(heading) * _los->getRadius(), 0.0);
    GeoPoint ground;
    if (!ground.fromWorld(mapNode->getMapSRS(), local * localToWorld))
        return;
    ground.z() = 0.0;
    ground.altitudeMode() = ALTMODE_RELATIVE;
    getRadiusDragger()->setPosition(ground, false);
}

// Moves the centre, or sets the radius, from where a dragger went.
void RadialLineOfSightEditor::moveDragged(bool center, const GeoPoint& position)
{
    MapNode* mapNode = _los->getMapNode();
    if (center) {
        _los->setCenter(LineOfSightNode::moveOverTerrain(mapNode, _los->getCenter(), position));
        return;
    }
    // The radius is the distance in the centre's horizontal plane.
    osg::Vec3d world;
    GeoPoint centerPoint;
    osg::Matrixd worldToLocal;
    if (!mapNode || !LineOfSightNode::toWorld(mapNode, position, world) ||
        !centerPoint.fromWorld(mapNode->getMapSRS(), _los->getCenterWorld()) ||
        !centerPoint.createWorldToLocal(worldToLocal))
        return;
    const osg::Vec3d local = world * worldToLocal;
    _los->setRadius(std::sqrt(local.x() * local.x() + local.y() * local.y()));
}

} // namespace Util
} // namespace osgEarth
