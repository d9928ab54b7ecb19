#include <osgEarth/DrapeableNode>

#include <osgEarth/DrapingTechnique>
#include <osgEarth/MapNode>

#include <osgUtil/CullVisitor>

#include <algorithm>

namespace osgEarth {

DrapeableNode::DrapeableNode() = default;

DrapeableNode::DrapeableNode(MapNode* mapNode) : _mapNode(mapNode)
{
    if (mapNode)
        attach(mapNode);
}

DrapeableNode::DrapeableNode(const DrapeableNode& rhs, const osg::CopyOp& op)
    : osg::Group(rhs, op), _mapNode(rhs._mapNode), _enabled(rhs._enabled)
{
    osg::ref_ptr<MapNode> mapNode;
    if (_enabled && _mapNode.lock(mapNode))
        attach(mapNode.get());
}

DrapeableNode::~DrapeableNode() = default;

MapNode* DrapeableNode::getMapNode() const
{
    osg::ref_ptr<MapNode> mapNode;
    return _mapNode.lock(mapNode) ? mapNode.get() : nullptr;
}

void DrapeableNode::setMapNode(MapNode* mapNode)
{
    detach();
    _mapNode = mapNode;
    if (mapNode && _enabled)
        attach(mapNode);
}

void DrapeableNode::setDrapingEnabled(bool value)
{
    if (value == _enabled)
        return;
    _enabled = value;
    detach();
    if (_enabled)
        if (MapNode* mapNode = getMapNode())
            attach(mapNode);
}

bool DrapeableNode::isDraped() const
{
    return _technique.valid();
}

void DrapeableNode::attach(MapNode* mapNode)
{
    if (DrapingTechnique* technique = DrapingTechnique::getOrInstall(mapNode)) {
        technique->addNode(this);
        _technique = technique;
    }
}

void DrapeableNode::detach()
{
    osg::ref_ptr<DrapingTechnique> technique;
    if (_technique.lock(technique))
        technique->removeNode(this);
    _technique = nullptr;
}

bool DrapeableNode::wasReached(const osg::Camera* camera, unsigned frame) const
{
    std::lock_guard<std::mutex> lock(_reachedMutex);
    for (const auto& r : _reached)
        if (r.first == camera)
            return r.second + 1 >= frame;
    return false;
}

void DrapeableNode::traverse(osg::NodeVisitor& nv)
{
    if (_enabled && nv.getVisitorType() == osg::NodeVisitor::CULL_VISITOR) {
        if (auto* cv = dynamic_cast<osgUtil::CullVisitor*>(&nv)) {
            osg::Camera* camera = cv->getCurrentCamera();
            const unsigned frame = nv.getFrameStamp() ? nv.getFrameStamp()->getFrameNumber() : 0u;
            std::lock_guard<std::mutex> lock(_reachedMutex);
            bool found = false;
            for (auto& r : _reached) {
                if (r.first == camera) {
                    r.second = frame;
                    found = true;
                }
            }
            if (!found) {
                _reached.erase(
                    std::remove_if(_reached.begin(), _reached.end(), [](const auto& r) { return !r.first.valid(); }),
                    _reached.end());
                _reached.emplace_back(camera, frame);
            }
        }
        if (!_technique.valid()) {
            // The nearest map node above, when none was given.
            MapNode* mapNode = getMapNode();
            for (const osg::NodePath& path : getParentalNodePaths()) {
                for (auto i = path.rbegin(); i != path.rend() && !mapNode; ++i)
                    mapNode = dynamic_cast<MapNode*>(*i);
                if (mapNode)
                    break;
            }
            if (mapNode)
                attach(mapNode);
        }
        // The terrain draws the subgraph.
        if (_technique.valid())
            return;
    }
    osg::Group::traverse(nv);
}

} // namespace osgEarth
