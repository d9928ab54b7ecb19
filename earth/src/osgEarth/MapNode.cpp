/*
 * Builds a scene group for a map: the terrain engine as first child, then a group with the nodes
 * of the shown model layers. A map callback reacts to changes of the layer list and an update
 * callback to layers being switched; both lead to syncModelLayers(), which rebuilds that group and
 * the _modelNodes set the next comparison works against. Extensions connect once the scene stands
 * and are disconnected before the members go. The document config has its own mutex.
 */
#include <osgEarth/MapNode>

#include "GroundNearPlane.h"
#include <osgEarth/Registry>

#include <osgEarth/MapCallback>
#include <osgEarth/ModelLayer>
#include <osgEarth/Notify>

#include <osg/NodeCallback>
#include <osg/NodeVisitor>
#include <osgEarthFeatures/FeatureModelLayer>
#include <osgEarthUtil/GraticuleLayer>
#include <osgUtil/CullVisitor>

#include <algorithm>
#include <deque>
#include <set>

namespace osgEarth {

namespace {

// The first map node met going down, breadth first, so the top-most wins.
MapNode* findBelow(osg::Node* root, unsigned mask)
{
    std::deque<osg::Node*> queue{root};
    while (!queue.empty()) {
        osg::Node* n = queue.front();
        queue.pop_front();
        // A node the mask rules out closes off its whole subgraph, including a map node further
        // down.
        if ((n->getNodeMask() & mask) == 0)
            continue;
        if (MapNode* m = dynamic_cast<MapNode*>(n))
            return m;
        if (osg::Group* g = n->asGroup()) {
            for (unsigned i = 0; i < g->getNumChildren(); ++i)
                queue.push_back(g->getChild(i));
        }
    }
    return nullptr;
}

// The nearest map node among the parents, breadth first.
MapNode* findAbove(osg::Node* node)
{
    std::deque<osg::Node*> queue{node};
    // Paths through several parents can meet again higher up; the set keeps an ancestor from being
    // queued twice. The start node itself is never tested.
    std::set<osg::Node*> seen{node};
    while (!queue.empty()) {
        osg::Node* n = queue.front();
        queue.pop_front();
        for (osg::Group* p : n->getParents()) {
            if (!seen.insert(p).second)
                continue;
            if (MapNode* m = dynamic_cast<MapNode*>(p))
                return m;
            queue.push_back(p);
        }
    }
    return nullptr;
}

} // namespace

namespace {

// The scene node of a layer that draws models (null for other kinds).
osg::Node* modelNodeOf(Layer* layer)
{
    // A null layer fails all the casts and gives null, so callers need no check of their own.
    if (ModelLayer* model = dynamic_cast<ModelLayer*>(layer))
        return model->getNode();
    if (Features::FeatureModelLayer* features = dynamic_cast<Features::FeatureModelLayer*>(layer))
        return features->getNode();
    if (Util::GraticuleLayer* graticule = dynamic_cast<Util::GraticuleLayer*>(layer))
        return graticule->getNode();
    return nullptr;
}

bool isShown(Layer* layer)
{
    // A kind of layer without a visibility switch counts as shown as soon as it is enabled.
    VisibleLayer* visible = dynamic_cast<VisibleLayer*>(layer);
    return layer->getEnabled() && (!visible || visible->getVisible());
}

} // namespace

// Follows the model layers of the map: any change of the layer list puts
// the layer node group in step with it.
class MapNode::ModelLayerCallback : public MapCallback
{
public:
    explicit ModelLayerCallback(MapNode* owner) : _owner(owner) {}

    void onMapModelChanged(const MapModelChange& change) override
    {
        switch (change.getAction()) {
        case MapModelChange::ADD_LAYER:
        case MapModelChange::REMOVE_LAYER:
        case MapModelChange::MOVE_LAYER:
            // Layers without a scene node have no place in the group, so their changes need no
            // rebuild.
            if (!modelNodeOf(change.getLayer()))
                return;
            // A graticule taken out of the map takes its lines off the terrain.
            if (change.getAction() == MapModelChange::REMOVE_LAYER) {
                // syncModelLayers() walks only the layers the map lists, so a removed graticule
                // has to be detached here.
                if (auto* graticule = dynamic_cast<Util::GraticuleLayer*>(change.getLayer()))
                    graticule->setMapNode(nullptr);
            }
            break;
        // These changes are not about one layer, so the group is rebuilt without looking at any.
        case MapModelChange::END_BATCH_UPDATE:
        case MapModelChange::MAP_CHANGED:
            break;
        default:
            return;
        }
        osg::ref_ptr<MapNode> owner;
        if (_owner.lock(owner))
            owner->syncModelLayers();
    }

private:
    // Observed, not counted: the node holds this callback, and a counting pointer back would keep
    // both alive for good.
    osg::observer_ptr<MapNode> _owner;
};

// Puts the layer node group in step again when a model layer was switched
// on or off, shown or hidden since the last update traversal.
class MapNode::LayerSwitchCallback : public osg::NodeCallback
{
public:
    explicit LayerSwitchCallback(MapNode* owner) : _owner(owner) {}

    void operator()(osg::Node* node, osg::NodeVisitor* nv) override
    {
        // The sync comes before traverse(), so the children are not exchanged while the visitor
        // walks them and the new ones are updated in the same pass. Without traverse() no update
        // callback below this group would run.
        osg::ref_ptr<MapNode> owner;
        if (_owner.lock(owner) && owner->modelLayersChanged())
            owner->syncModelLayers();
        traverse(node, nv);
    }

private:
    osg::observer_ptr<MapNode> _owner;
};

MapNode::MapNode() : _map(new Map())
{
    init();
}

// A null map is replaced by an empty one, so the other methods use _map unchecked.
MapNode::MapNode(Map* map, const MapNodeOptions& options) : _map(map ? map : new Map()), _options(options)
{
    init();
}

MapNode::~MapNode()
{
    // Others may hold the map longer than this node lives, so the callback is taken out of it.
    // Extensions are disconnected here because the engine and the layer group still exist until
    // this body ends.
    if (_modelLayerCallback.valid())
        _map->removeMapCallback(_modelLayerCallback.get());
    clearExtensions();
}

void MapNode::init()
{
    setName("osgEarth::MapNode");
    // Drawables of the map that no tagged node holds carry object id 0.
    getOrCreateStateSet()->addUniform(
        new osg::Uniform(Registry::instance()->getObjectIndex()->getObjectIDUniformName().c_str(), 0u));
    // Terrain options given to the node replace those of the map as a whole; the two are not
    // merged.
    TerrainOptions terrain = _options.terrainOptions().isSet()
                                 ? _options.terrainOptions().get()
                                 : TerrainOptions(ConfigOptions(_map->getMapOptions().terrain()));
    _engine = new TerrainEngineNode(_map.get(), terrain);
    addChild(_engine.get());

    _layerNodes = new osg::Group();
    _layerNodes->setName("osgEarth::MapNode.layerNodes");
    _layerNodes->setUpdateCallback(new LayerSwitchCallback(this));
    addChild(_layerNodes.get());
    // This first pass takes in the layers already in the map; the callback registered next covers
    // later changes.
    syncModelLayers();
    _modelLayerCallback = _map->addMapCallback(new ModelLayerCallback(this));

    // Stored before the extensions connect, so that connect() can already ask for document blocks.
    _document = _map->getDocumentConfig();

    // Extensions named by the document, as far as the program registered them.
    for (const Config& c : _document.child("extensions").children()) {
        osg::ref_ptr<Extension> ext = Extension::create(c.key(), ConfigOptions(c));
        if (ext.valid())
            addExtension(ext.get());
        else
            OE_INFO << "Extension \"" << c.key() << "\" is not available" << std::endl;
    }
}

void MapNode::traverse(osg::NodeVisitor& nv)
{
    if (nv.getVisitorType() == osg::NodeVisitor::CULL_VISITOR) {
        // The flat map keeps the camera's own near/far: its distances stay
        // small enough, and the lowered ratio loses the vertically scaled
        // terrain's silhouette there.
        auto* cv = dynamic_cast<osgUtil::CullVisitor*>(&nv);
        if (cv && isGeocentric())
            GroundNearPlane::apply(*cv, *this);
    }
    osg::Group::traverse(nv);
}

// Compares what should be drawn with what the last sync put in the group. A layer that differs is
// found in the loop; a node whose layer has left the map shows only in the count. With A and B in
// _modelNodes and only A still listed, the loop finds no difference, but shown is 1 against a size
// of 2.
bool MapNode::modelLayersChanged() const
{
    LayerVector layers;
    _map->getLayers(layers);
    size_t shown = 0;
    for (const osg::ref_ptr<Layer>& layer : layers) {
        osg::Node* node = modelNodeOf(layer.get());
        if (!node)
            continue;
        // The error test has to match the one in syncModelLayers(). Without it a layer that fails
        // to open would look changed on each update and be opened again every time.
        const bool wanted = isShown(layer.get()) && !layer->getStatus().isError();
        if (wanted != (_modelNodes.count(node) > 0))
            return true;
        if (wanted)
            ++shown;
    }
    return shown != _modelNodes.size();
}

void MapNode::syncModelLayers()
{
    LayerVector layers;
    _map->getLayers(layers);
    // Gathered in map order, which becomes the child order. With layers A, B and a foreign node X
    // the group is A, B, X; after B moves to the front it is B, A, X.
    std::vector<osg::ref_ptr<osg::Node>> nodes;
    for (const osg::ref_ptr<Layer>& layer : layers) {
        osg::Node* node = modelNodeOf(layer.get());
        if (!node)
            continue;
        auto* graticule = dynamic_cast<Util::GraticuleLayer*>(layer.get());
        // A hidden graticule is also detached from the map node; the other kinds only lose their
        // place in the group.
        if (!isShown(layer.get())) {
            if (graticule)
                graticule->setMapNode(nullptr);
            continue;
        }
        // A layer switched on after it was added opens now.
        if (!layer->isOpen() && layer->open().isError())
            OE_WARN << "Layer \"" << layer->getName() << "\" : " << layer->getStatus().toString() << std::endl;
        if (ModelLayer* model = dynamic_cast<ModelLayer*>(layer.get()))
            model->setMapNode(this);
        else if (Features::FeatureModelLayer* features = dynamic_cast<Features::FeatureModelLayer*>(layer.get()))
            features->setMapNode(this);
        else if (graticule)
            graticule->setMapNode(this);
        // Read after setMapNode(), because attaching can itself end in an error, as when
        // ModelLayer gets no feature graph.
        if (layer->getStatus().isError())
            continue;
        nodes.push_back(node);
    }
    // Nodes of other kinds put here by others stay, after the model layers.
    std::vector<osg::ref_ptr<osg::Node>> others;
    // _modelNodes still describes the last sync here, which is how own nodes are told from foreign
    // ones, so it must not be cleared before this loop is done.
    for (unsigned i = 0; i < _layerNodes->getNumChildren(); ++i) {
        osg::Node* child = _layerNodes->getChild(i);
        if (!_modelNodes.count(child))
            others.push_back(child);
    }
    // The counting pointers in nodes and others keep the nodes alive while the group lets go of
    // them.
    _layerNodes->removeChildren(0, _layerNodes->getNumChildren());
    _modelNodes.clear();
    for (const osg::ref_ptr<osg::Node>& n : nodes) {
        _layerNodes->addChild(n.get());
        _modelNodes.insert(n.get());
    }
    for (const osg::ref_ptr<osg::Node>& n : others)
        _layerNodes->addChild(n.get());
}

MapNode* MapNode::findMapNode(osg::Node* graph, unsigned traversalMask)
{
    if (!graph)
        return nullptr;
    // The graph node itself counts as below. The mask applies only on the way down; the search
    // among the parents ignores it.
    if (MapNode* m = findBelow(graph, traversalMask))
        return m;
    return findAbove(graph);
}

Config MapNode::getDocumentConfig() const
{
    std::lock_guard<std::mutex> lock(_docMutex);
    return _document;
}

ConfigSet MapNode::getDocumentBlocks(const std::function<bool(const std::string& key)>& wanted) const
{
    // wanted() runs with the mutex held, and std::mutex is not recursive, so it must not call the
    // document methods of this node.
    std::lock_guard<std::mutex> lock(_docMutex);
    ConfigSet out;
    for (const Config& block : _document.children()) {
        if (wanted(block.key()))
            out.push_back(block);
    }
    return out;
}

void MapNode::setDocumentConfig(const Config& doc)
{
    std::lock_guard<std::mutex> lock(_docMutex);
    _document = doc;
}

void MapNode::addExtension(Extension* extension)
{
    if (!extension || std::find(_extensions.begin(), _extensions.end(), extension) != _extensions.end())
        return;
    // Keeps an extension nobody else holds alive through connect(), and releases it when
    // connecting fails. Only connected extensions enter the list, so removeExtension() never
    // disconnects one that was not attached.
    osg::ref_ptr<Extension> hold = extension;
    if (!extension->connect(this)) {
        OE_WARN << "Extension \"" << extension->getName() << "\" could not attach to the map" << std::endl;
        return;
    }
    _extensions.push_back(extension);
}

void MapNode::removeExtension(Extension* extension)
{
    auto i = std::find(_extensions.begin(), _extensions.end(), extension);
    if (i == _extensions.end())
        return;
    // The list may hold the last reference, so this one has to be taken before the erase. Erasing
    // first also means that a nested call for the same extension finds nothing to do.
    osg::ref_ptr<Extension> hold = extension;
    _extensions.erase(i);
    extension->disconnect(this);
}

void MapNode::clearExtensions()
{
    // Detaches in reverse order of attaching. The end of the list is looked up anew each time, so
    // an extension that removes another while disconnecting does not upset the loop.
    while (!_extensions.empty())
        removeExtension(_extensions.back().get());
}

} // namespace osgEarth
