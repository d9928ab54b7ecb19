/*
 * Keeps an annotation's Config and style in step, finds the map node it lives under, and calls
 * rebuild() when the style is set or the map node changes. The constructors do not call rebuild()
 * themselves. Until a map node is set, by a caller or by the search in traverse(), the node asks
 * for update traversals.
 */
#include <osgEarthAnnotation/AnnotationNode>

#include "AnnotationDrawing.h"

#include <osgEarth/MapNode>
#include <osgEarth/Registry>

#include <osg/NodeVisitor>
#include <osgUtil/IntersectionVisitor>

namespace osgEarth {
namespace Annotation {

AnnotationNode::AnnotationNode()
{
    init();
}

AnnotationNode::AnnotationNode(const Config& conf, const osgDB::Options*) : _conf(conf)
{
    if (const Config* style = conf.child_ptr("style"))
        _style = Symbology::Style(*style);
    if (conf.hasValue("name"))
        setName(conf.value("name"));
    init();
}

AnnotationNode::~AnnotationNode()
{
    if (_objectID != 0 && _objectIndex.valid())
        _objectIndex->remove(_objectID);
}

void AnnotationNode::init()
{
    detail::applyAnnotationState(this);
    _seekingMapNode = true;
    // OSG skips update traversal of subgraphs that do not ask for it, so without this count the
    // search in traverse() might not run. setMapNode() gives the count back.
    setNumChildrenRequiringUpdateTraversal(getNumChildrenRequiringUpdateTraversal() + 1);
    _objectIndex = Registry::instance()->getObjectIndex();
    if (_objectIndex.valid())
        _objectID = _objectIndex->tagNode(this, this);
}

Config AnnotationNode::getConfig() const
{
    return _conf;
}

void AnnotationNode::setMapNode(MapNode* mapNode)
{
    // The flag lets the count drop just once, however often the map node changes later; a null map
    // node leaves the search running.
    if (mapNode && _seekingMapNode) {
        _seekingMapNode = false;
        setNumChildrenRequiringUpdateTraversal(getNumChildrenRequiringUpdateTraversal() - 1);
    }
    if (_mapNode.get() == mapNode)
        return;
    _mapNode = mapNode;
    rebuild();
}

MapNode* AnnotationNode::getMapNode() const
{
    osg::ref_ptr<MapNode> node;
    _mapNode.lock(node);
    return node.get();
}

void AnnotationNode::setStyle(const Symbology::Style& style)
{
    _style = style;
    // Removing the old block first keeps repeated calls from piling up styles in the Config; an
    // empty style leaves none.
    _conf.remove("style");
    if (!style.empty())
        _conf.add(style.getConfig());
    rebuild();
}

void AnnotationNode::setDynamic(bool value)
{
    _dynamic = value;
    setDataVariance(value ? osg::Object::DYNAMIC : osg::Object::STATIC);
}

void AnnotationNode::setVisible(bool value)
{
    setUserValue("visible", value);
}

bool AnnotationNode::isVisible() const
{
    // A node without the user value counts as visible.
    bool visible = true;
    if (getUserValue("visible", visible))
        return visible;
    return true;
}

AnnotationData* AnnotationNode::getOrCreateAnnotationData()
{
    if (!getAnnotationData())
        setAnnotationData(new AnnotationData());
    return getAnnotationData();
}

void AnnotationNode::traverse(osg::NodeVisitor& nv)
{
    if (_seekingMapNode && nv.getVisitorType() == osg::NodeVisitor::UPDATE_VISITOR) {
        const osg::NodePath& path = nv.getNodePath();
        // Walks from this node up towards the root, so the nearest enclosing MapNode wins.
        for (auto i = path.rbegin(); i != path.rend(); ++i) {
            if (MapNode* mapNode = dynamic_cast<MapNode*>(*i)) {
                setMapNode(mapNode);
                break;
            }
        }
    }
    // A hidden annotation neither draws nor picks, but update and other
    // visits that must reach every node still pass.
    if (!isVisible() && (nv.getVisitorType() == osg::NodeVisitor::CULL_VISITOR ||
                         dynamic_cast<osgUtil::IntersectionVisitor*>(&nv) != nullptr))
        return;
    osg::Group::traverse(nv);
}

} // namespace Annotation
} // namespace osgEarth
