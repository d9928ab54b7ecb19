/*
 * Turns a layer's options into a FeatureModelGraph that hangs under a group node owned by the
 * layer. openImplementation opens an inline feature source early, while a source given by name
 * waits for setMapNode, which has the map to look it up in. setMapNode then creates the graph,
 * puts it under _node and starts its worker. _node stays the same when the graph is replaced, and
 * _modelSource is told of the source in use so that its data extents follow.
 */
#include <osgEarthFeatures/FeatureModelLayer>

#include "OptionsWriting.h"

#include <osgEarth/MapNode>
#include <osgEarth/Notify>

namespace osgEarth {
namespace Features {

namespace {

// Writes a block option back: removed when cleared, replaced when changed.
void writeBlockOption(Config& conf, const std::string& key, const Config& block)
{
    if (block.empty()) {
        conf.remove(key);
    } else if (conf.child(key) != block) {
        Config b = block;
        // The block may carry another key than the one it is stored under, so a copy is renamed
        // and the caller's block is left alone.
        b.setKey(key);
        OptionsWriting::writeBlock(conf, b);
    }
}

} // namespace

FeatureModelLayerOptions::FeatureModelLayerOptions(const ConfigOptions& options)
    : VisibleLayerOptions(options), _lighting(true), _maxGranularity(1.0), _clusterCulling(true),
      _backfaceCulling(true), _alphaBlending(true)
{
    setDefaultKey("feature_model");
    fromConfig(_conf);
}

const OptionsKeyTable<FeatureModelLayerOptions>& FeatureModelLayerOptions::keys()
{
    static const OptionsKeyTable<FeatureModelLayerOptions> table =
        OptionsKeyTable<FeatureModelLayerOptions>()
            .value("feature_source", &FeatureModelLayerOptions::_featureSourceLayer)
            .value("lighting", &FeatureModelLayerOptions::_lighting)
            .value("max_granularity", &FeatureModelLayerOptions::_maxGranularity)
            .value("cluster_culling", &FeatureModelLayerOptions::_clusterCulling)
            .value("backface_culling", &FeatureModelLayerOptions::_backfaceCulling)
            .value("alpha_blending", &FeatureModelLayerOptions::_alphaBlending);
    return table;
}

void FeatureModelLayerOptions::fromConfig(const Config& conf)
{
    keys().read(conf, *this);
    _features = conf.child("features");
    _styles = conf.child("styles");
}

void FeatureModelLayerOptions::mergeConfig(const Config& conf)
{
    VisibleLayerOptions::mergeConfig(conf);
    fromConfig(conf);
}

void FeatureModelLayerOptions::writeConfig(Config& conf) const
{
    // The base class writes first; this class then adds its own keys and blocks to the same
    // config.
    VisibleLayerOptions::writeConfig(conf);
    keys().write(conf, *this);
    writeBlockOption(conf, "features", _features);
    writeBlockOption(conf, "styles", _styles);
}

FeatureModelLayer::FeatureModelLayer(const FeatureModelLayerOptions& options)
    : VisibleLayer(&_optionsConcrete), _optionsConcrete(options), _node(new osg::Group()),
      _modelSource(new FeatureModelSource(ModelSourceOptions(ConfigOptions(_optionsConcrete.getConfig()))))
{
    _node->setName(getName());
}

// Letting go of the graph would not end the compile, because the worker holds its own reference.
// stop cancels it and waits until the thread is done.
FeatureModelLayer::~FeatureModelLayer()
{
    if (_graph.valid())
        _graph->stop();
}

Status FeatureModelLayer::openImplementation()
{
    // A block of its own features opens now; a named source is found in the
    // map when the layer is attached.
    const Config conf = _optionsConcrete.getConfig();
    if (!conf.hasChild("features")) {
        if (!_optionsConcrete.featureSourceLayer().isSet() || _optionsConcrete.featureSourceLayer()->empty())
            return Status(Status::ConfigurationError, "The feature model layer \"" + getName() +
                                                          "\" names no features (a \"features\" block or "
                                                          "\"feature_source\")");
        return Status::OK();
    }
    // The null map is enough here: a "features" block is present, so the lookup by name is not
    // reached.
    const Status status = FeatureModelGraph::openFeatureSource(conf, nullptr, getReadOptions(), _source);
    // After a failure the model source gets null, which clears its data extents.
    _modelSource->setFeatureSource(status.isOK() ? _source.get() : nullptr);
    return status;
}

// Null is ignored and leaves the current graph in place. A repeated call with the same map node
// does nothing once a graph exists, but goes on if the earlier call came before the layer was
// open.
void FeatureModelLayer::setMapNode(MapNode* mapNode)
{
    osg::ref_ptr<MapNode> current;
    _mapNode.lock(current);
    if (!mapNode || (current.get() == mapNode && _graph.valid()))
        return;
    _mapNode = mapNode;
    if (!isOpen() || getStatus().isError())
        return;
    if (_graph.valid()) {
        // cancel is used instead of stop so that the calling thread does not wait. The old worker
        // keeps its graph alive until it notices the flag.
        _graph->cancel();
        _node->removeChild(_graph.get());
        _graph = nullptr;
    }
    Status status;
    // _source is set when the layer has its own features and is reused as it is; when null, the
    // named source is looked up in the map.
    osg::ref_ptr<FeatureModelGraph> graph = FeatureModelGraph::createForLayer(
        _optionsConcrete.getConfig(), _source.get(), mapNode->getMap(), getReadOptions(), status);
    if (!graph.valid()) {
        setStatus(status);
        OE_WARN << "Feature model layer \"" << getName() << "\": " << status.toString() << std::endl;
        return;
    }
    graph->setName(getName());
    // For a named source this is the first moment it is known, so the extents are set again from
    // the graph.
    _modelSource->setFeatureSource(graph->getFeatureSource());
    _graph = graph;
    _node->addChild(graph.get());
    graph->start();
}

} // namespace Features
} // namespace osgEarth
