#include <osgEarth/TerrainEngineNode>

#include <osgEarth/ColorFilter>
#include <osgEarth/MapCallback>
#include <osgEarth/Notify>
#include <osgEarth/VirtualProgram>

#include "TileBuilder.h"
#include "TileModelFactory.h"
#include "TilePagerLoader.h"

#include <osg/PagedLOD>
#include <osgUtil/UpdateVisitor>

#include <algorithm>
#include <cfloat>
#include <map>
#include <sstream>

namespace osgEarth {

using Drivers::Quorvia::TileBuilder;
using Drivers::Quorvia::TileModelFactory;
using Drivers::Quorvia::TilePagerLoader;

namespace {

std::mutex s_enginesMutex;
std::map<unsigned, osg::observer_ptr<TerrainEngineNode>> s_engines;
unsigned s_nextEngineId = 1;

// Rebuilds the terrain when image or elevation layers come, go or move.
class EngineMapCallback : public MapCallback
{
public:
    explicit EngineMapCallback(TerrainEngineNode* engine) : _engine(engine) {}

    void onMapModelChanged(const MapModelChange& change) override
    {
        switch (change.getAction()) {
        case MapModelChange::ADD_LAYER:
        case MapModelChange::REMOVE_LAYER:
        case MapModelChange::MOVE_LAYER:
            if (change.getImageLayer() || change.getElevationLayer()) {
                osg::ref_ptr<TerrainEngineNode> engine;
                if (_engine.lock(engine))
                    engine->dirty();
            }
            break;
        default:
            break;
        }
    }

private:
    osg::observer_ptr<TerrainEngineNode> _engine;
};

// Tells the terrain callbacks about a tile the first time it is updated,
// which is when it has entered the scene; then removes itself.
class TileAddedCallback : public osg::NodeCallback
{
public:
    TileAddedCallback(Terrain* terrain, const TileKey& key) : _terrain(terrain), _key(key) {}

    void operator()(osg::Node* node, osg::NodeVisitor* nv) override
    {
        osg::ref_ptr<TileAddedCallback> hold = this;
        node->setUpdateCallback(nullptr);
        osg::ref_ptr<Terrain> terrain;
        if (_terrain.lock(terrain))
            terrain->notifyTileAdded(_key, node);
        traverse(node, nv);
    }

private:
    osg::observer_ptr<Terrain> _terrain;
    TileKey _key;
};

class EngineUpdateCallback : public osg::NodeCallback
{
public:
    void operator()(osg::Node* node, osg::NodeVisitor* nv) override { traverse(node, nv); }
};

} // namespace

TerrainEngineNode::TerrainEngineNode(Map* map, const TerrainOptions& options) : _map(map), _options(options)
{
    setName("osgEarth::TerrainEngineNode");
    TilePagerLoader::install();
    {
        std::lock_guard<std::mutex> lock(s_enginesMutex);
        _id = s_nextEngineId++;
        s_engines[_id] = this;
    }
    const Profile* profile = map ? map->getProfile() : nullptr;
    _geocentric = map ? map->isGeocentric() : true;
    _terrain = new Terrain(this, profile, _geocentric);

    osg::StateSet* ss = getOrCreateStateSet();
    ss->setMode(GL_LIGHTING, osg::StateAttribute::OFF);
    ss->setMode(GL_CULL_FACE, osg::StateAttribute::ON);
    _colorUniform = new osg::Uniform("oe_terrain_color", osg::Vec4f(_options.color().get()));
    ss->addUniform(_colorUniform.get());
    for (unsigned slot = 0; slot < MAX_IMAGE_LAYERS; ++slot) {
        ss->addUniform(new osg::Uniform(TileBuilder::samplerName(slot).c_str(), static_cast<int>(slot)));
        ss->addUniform(new osg::Uniform(TileBuilder::hasImageName(slot).c_str(), 0.0f));
        ss->addUniform(new osg::Uniform(TileBuilder::texMatrixName(slot).c_str(), osg::Vec4f(1, 1, 0, 0)));
        LayerUniforms u;
        u.opacity = new osg::Uniform(TileBuilder::opacityName(slot).c_str(), 1.0f);
        u.visible = new osg::Uniform(TileBuilder::visibleName(slot).c_str(), true);
        u.enabled = new osg::Uniform(TileBuilder::enabledName(slot).c_str(), true);
        for (osg::Uniform* uniform : {u.opacity.get(), u.visible.get(), u.enabled.get()}) {
            uniform->setDataVariance(osg::Object::DYNAMIC);
            ss->addUniform(uniform);
        }
        _layerUniforms.push_back(u);
    }

    // Uniforms follow the layers in every update traversal.
    setUpdateCallback(new EngineUpdateCallback());

    if (map) {
        _mapCallback = new EngineMapCallback(this);
        map->addMapCallback(_mapCallback.get());
    }
    rebuild();
}

TerrainEngineNode::~TerrainEngineNode()
{
    {
        std::lock_guard<std::mutex> lock(s_enginesMutex);
        s_engines.erase(_id);
    }
    osg::ref_ptr<Map> map;
    if (_mapCallback.valid() && _map.lock(map))
        map->removeMapCallback(_mapCallback.get());
}

osg::ref_ptr<TerrainEngineNode> TerrainEngineNode::findEngine(unsigned id)
{
    std::lock_guard<std::mutex> lock(s_enginesMutex);
    auto i = s_engines.find(id);
    osg::ref_ptr<TerrainEngineNode> engine;
    if (i != s_engines.end())
        i->second.lock(engine);
    return engine;
}

Map* TerrainEngineNode::getMap() const
{
    osg::ref_ptr<Map> map;
    return _map.lock(map) ? map.get() : nullptr;
}

ImageLayerVector TerrainEngineNode::getImageLayers() const
{
    std::lock_guard<std::mutex> lock(_buildMutex);
    return _imageLayers;
}

void TerrainEngineNode::addEffect(TerrainEffect* effect)
{
    if (!effect || std::find(_effects.begin(), _effects.end(), effect) != _effects.end())
        return;
    _effects.push_back(effect);
    effect->onInstall(this);
}

void TerrainEngineNode::removeEffect(TerrainEffect* effect)
{
    auto i = std::find(_effects.begin(), _effects.end(), effect);
    if (i == _effects.end())
        return;
    osg::ref_ptr<TerrainEffect> hold = effect;
    _effects.erase(i);
    effect->onUninstall(this);
}

void TerrainEngineNode::rebuild()
{
    osg::ref_ptr<Map> map;
    if (!_map.lock(map) || !map->getProfile()) {
        removeChildren(0, getNumChildren());
        return;
    }

    ImageLayerVector images;
    ElevationLayerVector elevations;
    map->getImageLayers(images);
    map->getElevationLayers(elevations);
    const bool is2d = !_geocentric;
    auto shown = [is2d](const Layer* layer) {
        return is2d ? layer->getLayerOptions().showsIn2d() : layer->getLayerOptions().showsIn3d();
    };
    images.erase(std::remove_if(images.begin(), images.end(), [&](const auto& l) { return !shown(l.get()); }),
                 images.end());
    elevations.erase(
        std::remove_if(elevations.begin(), elevations.end(), [&](const auto& l) { return !shown(l.get()); }),
        elevations.end());
    if (images.size() > MAX_IMAGE_LAYERS) {
        OE_WARN << "The terrain shows the first " << MAX_IMAGE_LAYERS << " of " << images.size() << " image layers"
                << std::endl;
        images.resize(MAX_IMAGE_LAYERS);
    }

    {
        std::lock_guard<std::mutex> lock(_buildMutex);
        _imageLayers = images;
        _wasEnabled.clear();
        for (const auto& layer : images)
            _wasEnabled.push_back(layer->getEnabled());
        _factory = new TileModelFactory(images, elevations);
        _builder = new TileBuilder(map->getProfile(), _geocentric, _options);
        ++_generation;
    }
    installCompositor(images);
    syncLayerUniforms();

    removeChildren(0, getNumChildren());
    std::vector<TileKey> roots;
    map->getProfile()->getRootKeys(roots);
    for (const TileKey& key : roots) {
        if (osg::ref_ptr<osg::Node> tile = createTile(key))
            addChild(tile.get());
    }
    ++_rebuilds;
}

osg::ref_ptr<osg::Node> TerrainEngineNode::createTile(const TileKey& key, ProgressCallback* progress)
{
    osg::ref_ptr<TileModelFactory> factory;
    osg::ref_ptr<TileBuilder> builder;
    unsigned generation;
    {
        std::lock_guard<std::mutex> lock(_buildMutex);
        factory = _factory;
        builder = _builder;
        generation = _generation;
    }
    if (!factory.valid() || !builder.valid())
        return nullptr;

    osg::ref_ptr<Drivers::Quorvia::TileModel> model = factory->createTileModel(key, progress);
    osg::ref_ptr<osg::MatrixTransform> surface = builder->createSurface(*model);
    ++_tilesBuilt;

    osg::ref_ptr<osg::PagedLOD> plod = new osg::PagedLOD();
    plod->setName(key.str());
    plod->setRangeMode(osg::LOD::PIXEL_SIZE_ON_SCREEN);
    plod->setCenterMode(osg::LOD::USE_BOUNDING_SPHERE_CENTER);
    plod->addChild(surface.get());
    const float split = _options.pixelSize().get();
    if (key.getLOD() < _options.maxLOD().get()) {
        // Below the least level the tile always gives way to its children.
        const float show = key.getLOD() < _options.minLOD().get() ? 0.0f : split;
        plod->setRange(0, 0.0f, show);
        plod->setFileName(1, TilePagerLoader::childrenFileName(_id, generation, key));
        plod->setRange(1, show, FLT_MAX);
    } else {
        plod->setRange(0, 0.0f, FLT_MAX);
    }
    plod->setUpdateCallback(new TileAddedCallback(_terrain.get(), key));
    return plod;
}

osg::ref_ptr<osg::Node> TerrainEngineNode::createChildren(const TileKey& parent, unsigned generation)
{
    if (generation != _generation)
        return nullptr;
    osg::ref_ptr<osg::Group> group = new osg::Group();
    for (unsigned q = 0; q < 4; ++q) {
        const TileKey child = parent.createChildKey(q);
        if (osg::ref_ptr<osg::Node> tile = createTile(child))
            group->addChild(tile.get());
    }
    return group;
}

void TerrainEngineNode::installCompositor(const ImageLayerVector& layers)
{
    std::ostringstream src;
    src << "uniform vec4 oe_terrain_color;\n";
    for (unsigned slot = 0; slot < layers.size(); ++slot) {
        src << "uniform sampler2D " << TileBuilder::samplerName(slot) << ";\n"
            << "uniform vec4 " << TileBuilder::texMatrixName(slot) << ";\n"
            << "uniform float " << TileBuilder::hasImageName(slot) << ";\n"
            << "uniform float " << TileBuilder::opacityName(slot) << ";\n"
            << "uniform bool " << TileBuilder::visibleName(slot) << ";\n"
            << "uniform bool " << TileBuilder::enabledName(slot) << ";\n";
    }
    // Each layer's colour filters as functions of their own.
    std::vector<std::vector<std::string>> filterCalls(layers.size());
    for (unsigned slot = 0; slot < layers.size(); ++slot) {
        const ColorFilterChain chain = ColorFilter::createChain(layers[slot]->options().colorFilters());
        for (unsigned k = 0; k < chain.size(); ++k) {
            const std::string fn = "oe_layer" + std::to_string(slot) + "_filter" + std::to_string(k);
            src << chain[k]->getFunctionSource(fn) << "\n";
            filterCalls[slot].push_back(fn);
        }
    }
    src << "void oe_terrain_composite(inout vec4 color)\n{\n"
        << "    color = oe_terrain_color;\n";
    for (unsigned slot = 0; slot < layers.size(); ++slot) {
        src << "    if (" << TileBuilder::hasImageName(slot) << " > 0.5 && " << TileBuilder::visibleName(slot) << " && "
            << TileBuilder::enabledName(slot) << ") {\n"
            << "        vec4 texel = texture2D(" << TileBuilder::samplerName(slot) << ", oe_layer_tilec.xy * "
            << TileBuilder::texMatrixName(slot) << ".xy + " << TileBuilder::texMatrixName(slot) << ".zw);\n";
        for (const std::string& fn : filterCalls[slot])
            src << "        " << fn << "(texel);\n";
        src << "        color.rgb = mix(color.rgb, texel.rgb, clamp(texel.a * " << TileBuilder::opacityName(slot)
            << ", 0.0, 1.0));\n"
            << "    }\n";
    }
    src << "}\n";
    VirtualProgram::getOrCreate(getOrCreateStateSet())
        ->setFunction("oe_terrain_composite", src.str(), VirtualProgram::LOCATION_FRAGMENT_COLORING, 0.0f);
}

void TerrainEngineNode::syncLayerUniforms()
{
    std::lock_guard<std::mutex> lock(_buildMutex);
    for (unsigned slot = 0; slot < _layerUniforms.size(); ++slot) {
        const LayerUniforms& u = _layerUniforms[slot];
        if (slot < _imageLayers.size()) {
            const ImageLayer* layer = _imageLayers[slot].get();
            u.opacity->set(std::clamp(layer->getOpacity(), 0.0f, 1.0f));
            u.visible->set(layer->getVisible());
            const bool enabled = layer->getEnabled();
            // A layer switched on had no images read while it was off.
            if (enabled && slot < _wasEnabled.size() && !_wasEnabled[slot])
                _dirty = true;
            if (slot < _wasEnabled.size())
                _wasEnabled[slot] = enabled;
            u.enabled->set(enabled);
        } else {
            u.opacity->set(0.0f);
            u.visible->set(false);
            u.enabled->set(false);
        }
    }
}

void TerrainEngineNode::traverse(osg::NodeVisitor& nv)
{
    if (nv.getVisitorType() == osg::NodeVisitor::UPDATE_VISITOR) {
        if (_dirty.exchange(false))
            rebuild();
        syncLayerUniforms();
    }
    osg::Group::traverse(nv);
}

} // namespace osgEarth
