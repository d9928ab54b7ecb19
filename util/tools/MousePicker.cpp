/*
 * Finds the scene point under the mouse and publishes it in static members, so all tools share one
 * pick result and one scene binding. An event passes from handle through pick to getPos, which
 * takes the nearest permitted hit, converts it to map coordinates and lets getEarthPoint derive
 * the terrain point. registerData reads _root and _mapNode, so both must be set before it is
 * called.
 */
#include "MousePicker.h"
#include "ZRCommon.h"

#include <osgEarth/Terrain>

osg::ref_ptr<osg::Group> MousePicker::_root;
osg::ref_ptr<osgEarth::MapNode> MousePicker::_mapNode;
osg::ref_ptr<osgSim::OverlayNode> MousePicker::_overlayNode;
osg::ref_ptr<osg::Group> MousePicker::_dataRoot;
osg::ref_ptr<osg::Group> MousePicker::_subgraph;
osg::ref_ptr<osg::Group> MousePicker::_drawRoot;
osg::ref_ptr<const osgEarth::SpatialReference> MousePicker::_globalSRS;
const char* MousePicker::_globalWKT = "";
std::string MousePicker::_globalWKTText;
std::multiset<osgUtil::LineSegmentIntersector::Intersection> MousePicker::_intersections;
osgUtil::LineSegmentIntersector::Intersection MousePicker::_nearestIntesection;
osg::Vec3d MousePicker::_currentWorldPos;
osg::Vec3d MousePicker::_currentLocalPos;
osgEarth::GeoPoint MousePicker::_currentGeoPos;
osgEarth::GeoPoint MousePicker::_earthMapGeoPoint;
double MousePicker::_doubleClickInterval = 0.5;
double MousePicker::_lastDoubleClickTime = 0.0;
// True only when the last pick hit something and its position converted to _globalSRS. A miss
// leaves the positions at their former values, so test this before using them.
bool MousePicker::_isValid = false;

MousePicker::MousePicker() = default;

bool MousePicker::handle(const osgGA::GUIEventAdapter& ea, osgGA::GUIActionAdapter& aa)
{
    switch (ea.getEventType()) {
    case osgGA::GUIEventAdapter::PUSH:
    case osgGA::GUIEventAdapter::DOUBLECLICK:
    case osgGA::GUIEventAdapter::MOVE:
    case osgGA::GUIEventAdapter::KEYDOWN:
        if (auto* view = dynamic_cast<osgViewer::View*>(&aa)) {
            pick(view, ea);
        }
        break;
    // Releases and drags do not pick: code handling them sees the result of the last press, double
    // click, move or key press.
    default:
        break;
    }
    return false;
}

void MousePicker::pick(osgViewer::View* view, const osgGA::GUIEventAdapter& ea)
{
    getPos(view, ea);
}

void MousePicker::getPos(osgViewer::View* view, const osgGA::GUIEventAdapter& ea)
{
    _isValid = false;
    _intersections.clear();
    if (!view->computeIntersections(ea, _intersections, PickMask)) {
        return;
    }
    // The set is ordered by distance along the pick line, so the first hit that is not skipped is
    // the nearest.
    for (const auto& hit : _intersections) {
        bool skipped = false;
        for (const osg::Node* node : hit.nodePath) {
            // One node without the bit hides everything below it. A mask of 0x4 lets the pick
            // traversal in but lacks bit 28, so its hits are dropped; the default mask of all ones
            // passes both tests.
            if (!(node->getNodeMask() & PickableBit)) {
                skipped = true;
                break;
            }
        }
        if (skipped) {
            continue;
        }
        _nearestIntesection = hit;
        _currentLocalPos = hit.getLocalIntersectPoint();
        _currentWorldPos = hit.getWorldIntersectPoint();
        _isValid = _globalSRS.valid() && _currentGeoPos.fromWorld(_globalSRS.get(), _currentWorldPos);
        getEarthPoint();
        return;
    }
}

void MousePicker::registerData(const osgEarth::SpatialReference* srs)
{
    _globalSRS = srs;
    _globalWKTText = srs ? srs->getWKT() : std::string();
    // Taken after the assignment, which may have moved the text to another buffer.
    _globalWKT = _globalWKTText.c_str();
    _overlayNode = dynamic_cast<osgSim::OverlayNode*>(findNodeInNode("Data Overlay", _root.get()));
    _dataRoot =
        _overlayNode.valid() ? dynamic_cast<osg::Group*>(findNodeInNode("Data Root", _overlayNode.get())) : nullptr;
    // Runs for every tool constructed, so the test keeps the layer group from being added twice.
    if (_dataRoot.valid() && _mapNode.valid() && _mapNode->getLayerNodeGroup() &&
        !_dataRoot->containsNode(_mapNode->getLayerNodeGroup())) {
        _dataRoot->addChild(_mapNode->getLayerNodeGroup());
    }
    _subgraph = _overlayNode.valid() ? dynamic_cast<osg::Group*>(_overlayNode->getOverlaySubgraph()) : nullptr;
    if (_overlayNode.valid() && !_subgraph.valid()) {
        _subgraph = new osg::Group;
        _overlayNode->setOverlaySubgraph(_subgraph.get());
    }
    _drawRoot = new osg::Group;
    _drawRoot->setName("Draw Root");
    // Clears just the bit picks traverse with, so the drawings stay visible to traversals using
    // other bits.
    _drawRoot->setNodeMask(~PickMask);
    if (_root.valid()) {
        _root->addChild(_drawRoot.get());
    }
}

void MousePicker::removeNode()
{
    if (!_root.valid()) {
        return;
    }
    if (_drawRoot.valid()) {
        _root->removeChild(_drawRoot.get());
    }
    // This takes out the map's layer group as well; the next registerData adds it again.
    if (_dataRoot.valid()) {
        _dataRoot->removeChildren(0, _dataRoot->getNumChildren());
    }
    if (_subgraph.valid()) {
        _subgraph->removeChildren(0, _subgraph->getNumChildren());
    }
}

osg::Node* MousePicker::findNodeInNode(const std::string& name, osg::Node* node)
{
    return ZRCommon::findNodeInNode(name, node);
}

void MousePicker::getEarthPoint()
{
    if (!_isEarthPoint || !_mapNode.valid() || !_mapNode->getMapSRS() || !_mapNode->getMapSRS()->isGeographic()) {
        return;
    }
    const osgEarth::SpatialReference* srs = _mapNode->getMapSRS();
    osgEarth::GeoPoint point;
    if (!point.fromWorld(srs, _currentWorldPos)) {
        return;
    }
    double height = 0.0;
    osgEarth::Terrain* terrain = _mapNode->getTerrain();
    // The terrain height replaces the height of the hit: a click on a roof at 35 over ground at 20
    // gives 20. If the terrain has no answer, the height of the hit stays.
    if (terrain && terrain->getHeight(_mapNode->getLayerNodeGroup(), srs, point.x(), point.y(), &height, nullptr)) {
        point.z() = height;
    }
    _earthMapGeoPoint = point;
}
