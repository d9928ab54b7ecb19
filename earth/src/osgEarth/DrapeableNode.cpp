/*
 * Keeps a subgraph registered with the terrain's draping technique, which draws it onto the
 * terrain in place of the normal cull traversal. Registration is tried at once with a technique
 * that already exists; failing that, the node asks for update traversals and installs one there.
 * Each cull traversal that arrives while draping is enabled records its camera and frame, which
 * the technique reads back through wasReached(). Without a terrain to drape on, or with draping
 * disabled, the children are drawn as in a plain group.
 */
#include <osgEarth/DrapeableNode>

#include <osgEarth/DrapingTechnique>
#include <osgEarth/MapNode>

#include <osgEarthUtil/RTTPicker>

#include <osg/Depth>
#include <osg/PolygonOffset>
#include <osgUtil/CullVisitor>

#include <algorithm>

namespace osgEarth {

DrapeableNode::DrapeableNode()
{
    setWantsUpdate(true);
}

DrapeableNode::DrapeableNode(MapNode* mapNode) : _mapNode(mapNode)
{
    if (!mapNode || !attach(mapNode, false))
        setWantsUpdate(true);
}

DrapeableNode::DrapeableNode(const DrapeableNode& rhs, const osg::CopyOp& op)
    : osg::Group(rhs, op), _mapNode(rhs._mapNode), _enabled(rhs._enabled)
{
    // Counts the children's needs only: rhs's own request is taken off because the copy makes its
    // own below. If rhs has 3 including its own, the copy starts from 2.
    setNumChildrenRequiringUpdateTraversal(rhs.getNumChildrenRequiringUpdateTraversal() - (rhs._wantsUpdate ? 1 : 0));
    osg::ref_ptr<MapNode> mapNode;
    if (_enabled && (!_mapNode.lock(mapNode) || !attach(mapNode.get(), false)))
        setWantsUpdate(true);
}

DrapeableNode::~DrapeableNode()
{
    detach();
}

MapNode* DrapeableNode::getMapNode() const
{
    osg::ref_ptr<MapNode> mapNode;
    return _mapNode.lock(mapNode) ? mapNode.get() : nullptr;
}

void DrapeableNode::setMapNode(MapNode* mapNode)
{
    detach();
    _mapNode = mapNode;
    // An earlier update request may outlast a successful attach; the next update traversal clears
    // it.
    if (_enabled && (!mapNode || !attach(mapNode, false)))
        setWantsUpdate(true);
}

void DrapeableNode::setDrapingEnabled(bool value)
{
    if (value == _enabled)
        return;
    _enabled = value;
    detach();
    if (_enabled) {
        MapNode* mapNode = getMapNode();
        if (!mapNode || !attach(mapNode, false))
            setWantsUpdate(true);
    } else {
        setWantsUpdate(false);
    }
}

bool DrapeableNode::isDraped() const
{
    return _technique.valid();
}

bool DrapeableNode::wasReached(const osg::Camera* camera, unsigned frame) const
{
    std::lock_guard<std::mutex> lock(_reachedMutex);
    // The previous frame counts too, since the terrain may be culled before this node. A record
    // from frame 41 holds for frame 42 but not for 43.
    for (const auto& r : _reached)
        if (r.first == camera)
            return r.second + 1 >= frame;
    return false;
}

bool DrapeableNode::attach(MapNode* mapNode, bool install)
{
    // Installing adds an effect to the terrain engine, so only the update traversal passes true;
    // other callers settle for a technique already there.
    DrapingTechnique* technique = install ? DrapingTechnique::getOrInstall(mapNode) : DrapingTechnique::get(mapNode);
    if (!technique)
        return false;
    technique->addNode(this);
    _technique = technique;
    return true;
}

void DrapeableNode::detach()
{
    osg::ref_ptr<DrapingTechnique> technique;
    // The technique may have gone first; the lock keeps it alive during the removal, and a node
    // that is not attached passes through unharmed.
    if (_technique.lock(technique))
        technique->removeNode(this);
    _technique = nullptr;
}

MapNode* DrapeableNode::findMapNode() const
{
    if (MapNode* given = getMapNode())
        return given;
    // Each path runs from the root down, so walking it backwards finds the nearest enclosing map
    // node.
    for (const osg::NodePath& path : getParentalNodePaths())
        for (auto i = path.rbegin(); i != path.rend(); ++i)
            if (auto* mapNode = dynamic_cast<MapNode*>(*i))
                return mapNode;
    return nullptr;
}

osg::StateSet* DrapeableNode::pickState()
{
    static const osg::ref_ptr<osg::StateSet> state = [] {
        osg::ref_ptr<osg::StateSet> ss = new osg::StateSet();
        // The negative offset pulls polygons towards the eye, so they win the depth test against
        // terrain at the same depth.
        ss->setAttributeAndModes(new osg::PolygonOffset(-1.0f, -4.0f), osg::StateAttribute::ON);
        ss->setMode(GL_POLYGON_OFFSET_LINE, osg::StateAttribute::ON);
        ss->setMode(GL_POLYGON_OFFSET_POINT, osg::StateAttribute::ON);
        ss->setAttributeAndModes(new osg::Depth(osg::Depth::LEQUAL, 0.0, 1.0, false), osg::StateAttribute::ON);
        return ss;
    }();
    return state.get();
}

void DrapeableNode::setWantsUpdate(bool value)
{
    if (value == _wantsUpdate)
        return;
    _wantsUpdate = value;
    // The update visitor skips subgraphs whose count is zero, so the node counts itself as one
    // more child. The early return above keeps each +1 matched by one -1.
    setNumChildrenRequiringUpdateTraversal(getNumChildrenRequiringUpdateTraversal() + (value ? 1 : -1));
}

void DrapeableNode::traverse(osg::NodeVisitor& nv)
{
    // While no map node or terrain is found the request stays set, and the search repeats at the
    // next update.
    if (nv.getVisitorType() == osg::NodeVisitor::UPDATE_VISITOR && _wantsUpdate) {
        // The scene may change here: install the technique if need be.
        if (!_enabled)
            setWantsUpdate(false);
        else if (_technique.valid())
            setWantsUpdate(false);
        else if (MapNode* mapNode = findMapNode())
            setWantsUpdate(!attach(mapNode, true));
    }
    if (_enabled && nv.getVisitorType() == osg::NodeVisitor::CULL_VISITOR) {
        if (auto* cv = dynamic_cast<osgUtil::CullVisitor*>(&nv)) {
            osg::Camera* camera = cv->getCurrentCamera();
            const unsigned frame = nv.getFrameStamp() ? nv.getFrameStamp()->getFrameNumber() : 0u;
            // Cull traversals for several cameras may run in parallel. The lock ends with this
            // block, before any child is visited.
            std::lock_guard<std::mutex> lock(_reachedMutex);
            bool found = false;
            for (auto& r : _reached) {
                if (r.first == camera) {
                    r.second = frame;
                    found = true;
                }
            }
            if (!found) {
                // Records of deleted cameras are dropped only when a new camera arrives, which
                // keeps the list from growing without end.
                _reached.erase(
                    std::remove_if(_reached.begin(), _reached.end(), [](const auto& r) { return !r.first.valid(); }),
                    _reached.end());
                _reached.emplace_back(camera, frame);
            }
        }
        // The terrain draws the subgraph (from the next update on, when the
        // node has a map node with a terrain but is not yet attached). The
        // pick pass, whose terrain shows ids rather than colours, draws it
        // where it lies, over the terrain it was clamped to, so that draped
        // objects are picked like any other.
        MapNode* mapNode = _technique.valid() ? nullptr : findMapNode();
        // Returning without drawing does not starve the technique: its projection camera visits
        // the children directly, not through this method.
        if (_technique.valid() || (mapNode && mapNode->getTerrainEngine())) {
            auto* cv = dynamic_cast<osgUtil::CullVisitor*>(&nv);
            const osg::Camera* camera = cv ? cv->getCurrentCamera() : nullptr;
            if (camera && camera->getName() == Util::RTTPicker::pickCameraName()) {
                cv->pushStateSet(pickState());
                osg::Group::traverse(nv);
                cv->popStateSet();
            }
            return;
        }
    }
    osg::Group::traverse(nv);
}

} // namespace osgEarth
