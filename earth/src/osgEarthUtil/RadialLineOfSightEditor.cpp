#include <osgEarthUtil/RadialLineOfSight>

#include <cmath>

namespace osgEarth {
namespace Util {

using Annotation::Dragger;
using Annotation::SphereDragger;

// Moves the centre, or sets the radius, from where a dragger went.
class RadialLineOfSightEditor::DraggerCallback : public Dragger::PositionChangedCallback
{
public:
    DraggerCallback(RadialLineOfSightNode* los, bool center) : _los(los), _center(center) {}

    void onPositionChanged(const Dragger*, const GeoPoint& position) override
    {
        osg::ref_ptr<RadialLineOfSightNode> los;
        if (!_los.lock(los))
            return;
        MapNode* mapNode = los->getMapNode();
        if (_center) {
            los->setCenter(LineOfSightNode::moveOverTerrain(mapNode, los->getCenter(), position));
            return;
        }
        // The radius is the distance in the centre's horizontal plane.
        osg::Vec3d world;
        GeoPoint centerPoint;
        osg::Matrixd worldToLocal;
        if (!mapNode || !LineOfSightNode::toWorld(mapNode, position, world) ||
            !centerPoint.fromWorld(mapNode->getMapSRS(), los->getCenterWorld()) ||
            !centerPoint.createWorldToLocal(worldToLocal))
            return;
        const osg::Vec3d local = world * worldToLocal;
        los->setRadius(std::sqrt(local.x() * local.x() + local.y() * local.y()));
    }

private:
    osg::observer_ptr<RadialLineOfSightNode> _los;
    bool _center;
};

// Keeps the draggers on the centre and the radius.
class RadialLineOfSightEditor::NodeChangedCallback : public LOSChangedCallback
{
public:
    explicit NodeChangedCallback(RadialLineOfSightEditor* editor) : _editor(editor) {}

    void onChanged() override
    {
        osg::ref_ptr<RadialLineOfSightEditor> editor;
        if (_editor.lock(editor))
            editor->updateDraggers();
    }

private:
    osg::observer_ptr<RadialLineOfSightEditor> _editor;
};

RadialLineOfSightEditor::RadialLineOfSightEditor(RadialLineOfSightNode* los) : _los(los)
{
    MapNode* mapNode = los ? los->getMapNode() : nullptr;
    _centerDragger = new SphereDragger(mapNode);
    _radiusDragger = new SphereDragger(mapNode);
    addChild(_centerDragger.get());
    addChild(_radiusDragger.get());
    if (!los)
        return;
    updateDraggers();
    _centerDragger->addPositionChangedCallback(new DraggerCallback(los, true));
    _radiusDragger->addPositionChangedCallback(new DraggerCallback(los, false));
    _changedCallback = new NodeChangedCallback(this);
    los->addChangedCallback(_changedCallback.get());
}

RadialLineOfSightEditor::~RadialLineOfSightEditor()
{
    if (_los.valid())
        _los->removeChangedCallback(_changedCallback.get());
}

void RadialLineOfSightEditor::updateDraggers()
{
    MapNode* mapNode = _los.valid() ? _los->getMapNode() : nullptr;
    if (!mapNode || !_los->getCenter().isValid())
        return;
    _centerDragger->setPosition(_los->getCenter(), false);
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
    _radiusDragger->setPosition(ground, false);
}

} // namespace Util
} // namespace osgEarth
