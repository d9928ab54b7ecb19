/*
 * Builds a paged tree of terrain tiles for a map, composes their image layers in a generated
 * shader and keeps both in step with the map. The cull traversal asks the pager for tiles and
 * notes what it sees; the update traversal does the changing: it rebuilds or remaps layers, sets
 * uniforms, swaps in reloaded textures and places finished root surfaces. Builds copy the shared
 * state under _buildMutex and then work without it. A generation number tells trees apart, and a
 * revision number per texture slot tells old images from new ones, so late results are recognised
 * and dropped.
 */
#include <osgEarth/TerrainEngineNode>

#include <osgEarth/ColorFilter>
#include <osgEarth/MapCallback>
#include <osgEarth/Notify>
#include <osgEarth/VirtualProgram>

#include "HorizonCuller.h"
#include "TextureReloader.h"
#include "TileBuilder.h"
#include "TileContexts.h"
#include "TileMasks.h"
#include "TileModelFactory.h"
#include "TilePagerLoader.h"
#include "TileSurface.h"

#include <osgEarth/SpatialReference>

#include <osg/PagedLOD>
#include <osgDB/DatabasePager>
#include <osgUtil/CullVisitor>
#include <osgUtil/UpdateVisitor>

#include <algorithm>
#include <cfloat>
#include <cstring>
#include <map>
#include <sstream>
#include <thread>

namespace osgEarth {

using Drivers::Quorvia::HorizonCuller;
using Drivers::Quorvia::TextureReloader;
using Drivers::Quorvia::TileBuilder;
using Drivers::Quorvia::TileContexts;
using Drivers::Quorvia::TileMasks;
using Drivers::Quorvia::TileModelFactory;
using Drivers::Quorvia::TilePagerLoader;
using Drivers::Quorvia::TileSurface;

namespace {

std::mutex s_enginesMutex;
// Engines by the number that goes into their tiles' file names. The entries are observers, so
// being listed keeps no engine alive.
std::map<unsigned, osg::observer_ptr<TerrainEngineNode>> s_engines;
unsigned s_nextEngineId = 1;

// Tells the engine that image or elevation layers came, went or moved; it
// looks at the layers in its next update traversal.
class EngineMapCallback : public MapCallback
{
public:
    EngineMapCallback(TerrainEngineNode* engine, std::atomic<bool>* flag) : _engine(engine), _flag(flag) {}

    void onMapModelChanged(const MapModelChange& change) override
    {
        switch (change.getAction()) {
        case MapModelChange::ADD_LAYER:
        case MapModelChange::REMOVE_LAYER:
        case MapModelChange::MOVE_LAYER:
            if (change.getImageLayer() || change.getElevationLayer()) {
                osg::ref_ptr<TerrainEngineNode> engine;
                // The flag is a member of the engine, so it is written only while this reference
                // keeps the engine alive.
                if (_engine.lock(engine))
                    *_flag = true;
            } else if (change.getMaskLayer()) {
                // Masks cut the tiles as they are built.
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
    std::atomic<bool>* _flag;
};

// Tells the engine about a tile the first time it is updated, which is when
// it has entered the scene; then removes itself.
class TileAddedCallback : public osg::NodeCallback
{
public:
    TileAddedCallback(TerrainEngineNode* engine, const TileKey& key) : _engine(engine), _key(key) {}

    void operator()(osg::Node* node, osg::NodeVisitor* nv) override
    {
        osg::ref_ptr<TileAddedCallback> hold = this;
        // This drops the node's reference to the callback, perhaps the last one, while _engine and
        // _key are still needed; hence the reference held above. The missing callback is also how
        // settleRoots knows that a tile has entered the scene.
        node->setUpdateCallback(nullptr);
        osg::ref_ptr<TerrainEngineNode> engine;
        if (_engine.lock(engine))
            engine->tileEntered(_key, node);
        traverse(node, nv);
    }

private:
    osg::observer_ptr<TerrainEngineNode> _engine;
    TileKey _key;
};

// The surfaces of the tiles in the scene.
class SurfaceCollector : public osg::NodeVisitor
{
public:
    // Visits all children, so the surfaces of tiles that are loaded but not drawn at present are
    // found as well.
    SurfaceCollector() : osg::NodeVisitor(TRAVERSE_ALL_CHILDREN) {}

    void apply(osg::Transform& node) override
    {
        osg::MatrixTransform* xform = node.asMatrixTransform();
        // A surface is known by the TileSurface in its user data. The search stops there, as what
        // lies below is the tile's own geometry.
        if (xform && dynamic_cast<TileSurface*>(xform->getUserData())) {
            surfaces.push_back(xform);
            return;
        }
        traverse(node);
    }

    // Plain pointers, to be used at once within the same update, before the tree changes.
    std::vector<osg::MatrixTransform*> surfaces;
};

// The lighting stage: the view's first light (its position taken as a
// direction) over the surface normal.
const char* const s_lightingSource = "void oe_terrain_lighting(inout vec4 color)\n"
                                     "{\n"
                                     "    vec3 n = normalize(vp_Normal);\n"
                                     "    vec3 l = normalize(gl_LightSource[0].position.xyz);\n"
                                     "    vec3 light = gl_LightModel.ambient.rgb + gl_LightSource[0].ambient.rgb +\n"
                                     "                 gl_LightSource[0].diffuse.rgb * max(dot(n, l), 0.0);\n"
                                     "    color.rgb *= clamp(light, 0.0, 1.0);\n"
                                     "}\n";

// A layer's options without what the compositor applies by itself.
Config sourceConfig(const ImageLayer* layer)
{
    // Two layers that differ in opacity alone give equal options here, and syncLayers then keeps
    // their textures instead of reading them again.
    Config conf = layer->getConfig();
    for (const char* key : {"color_filters", "opacity", "visible", "enabled"})
        conf.remove(key);
    return conf;
}

bool isFilterUniform(const std::string& name)
{
    // Matches names like oe_layer2_filter0, with whatever a filter adds after them, but not
    // oe_layer2_parent_tex.
    const size_t p = name.find("_filter");
    return name.compare(0, 8, "oe_layer") == 0 && p != std::string::npos;
}

// Gives a database pager threads for the machine's cores (up to eight that
// build tiles, besides its network thread), once.
void tunePager(osgDB::DatabasePager* pager)
{
    static std::mutex mutex;
    static std::vector<osg::observer_ptr<osgDB::DatabasePager>> tuned;
    std::lock_guard<std::mutex> lock(mutex);
    // Pagers that are gone are cleared out first, so a new pager at the address of an old one is
    // not mistaken for it.
    tuned.erase(std::remove_if(tuned.begin(), tuned.end(), [](const auto& p) { return !p.valid(); }), tuned.end());
    for (const auto& p : tuned) {
        if (p.get() == pager)
            return;
    }
    tuned.emplace_back(pager);
    const unsigned cores = std::max(2u, std::thread::hardware_concurrency());
    // Four cores give 5 threads and sixteen give 9. An unknown count is reported as 0 and taken as
    // 2, which gives 3. A pager that already has more keeps them.
    const unsigned want = std::min(8u, cores) + 1;
    for (unsigned n = pager->getNumDatabaseThreads(); n < want; ++n)
        pager->addDatabaseThread(osgDB::DatabasePager::DatabaseThread::HANDLE_NON_HTTP, "terrain tiles");
}

// Does nothing but traverse, yet it must be there: OSG's update visitor goes down only to nodes
// that have an update callback on or below them. Once the tiles have dropped theirs, the engine's
// traverse would no longer be reached by updates.
class EngineUpdateCallback : public osg::NodeCallback
{
public:
    void operator()(osg::Node* node, osg::NodeVisitor* nv) override { traverse(node, nv); }
};

} // namespace

// Sets up the state that all tiles inherit, the helpers that build and reload them, and the map
// callback, then builds the first tree. Without a map the engine counts as geocentric and stays
// empty.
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
    // The fixed pipeline's lighting is off; where lighting is wanted, a shader stage added below
    // does it.
    ss->setMode(GL_LIGHTING, osg::StateAttribute::OFF);
    ss->setMode(GL_CULL_FACE, osg::StateAttribute::ON);
    _colorUniform = new osg::Uniform("oe_terrain_color", osg::Vec4f(_options.color().get()));
    ss->addUniform(_colorUniform.get());
    // Every unit a layer may sample holds a texture of the kind tiles carry
    // (one clear pixel where a tile has none), so that the renderer meets
    // the compositor in one state and prepares it once, not once for each
    // mix of layers that tiles have.
    osg::ref_ptr<osg::Image> clear = new osg::Image();
    clear->allocateImage(1, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE);
    std::memset(clear->data(), 0, clear->getTotalSizeInBytes());
    osg::ref_ptr<osg::Texture2D> none = TileBuilder::createTexture(clear.get());
    // This texture is shared by all tiles and is not read again for a graphics context that turns
    // up later, as tile textures are, so it must keep its image.
    none->setUnRefImageDataAfterApply(false);
    // These are the defaults for tiles that set nothing of their own: no image, and a texture
    // matrix of scale 1 and offset 0. A tile's state set overrides them for the slots it has
    // images for.
    for (unsigned slot = 0; slot < MAX_IMAGE_LAYERS; ++slot) {
        ss->setTextureAttribute(slot, none.get(), osg::StateAttribute::ON);
        ss->addUniform(new osg::Uniform(TileBuilder::samplerName(slot).c_str(), static_cast<int>(slot)));
        ss->addUniform(new osg::Uniform(TileBuilder::hasImageName(slot).c_str(), 0.0f));
        ss->addUniform(new osg::Uniform(TileBuilder::texMatrixName(slot).c_str(), osg::Vec4f(1, 1, 0, 0)));
        LayerUniforms u;
        u.opacity = new osg::Uniform(TileBuilder::opacityName(slot).c_str(), 1.0f);
        u.visible = new osg::Uniform(TileBuilder::visibleName(slot).c_str(), true);
        u.enabled = new osg::Uniform(TileBuilder::enabledName(slot).c_str(), true);
        for (osg::Uniform* uniform : {u.opacity.get(), u.visible.get(), u.enabled.get()}) {
            // The values change in update traversals while an earlier frame may still be drawing;
            // DYNAMIC tells OSG so.
            uniform->setDataVariance(osg::Object::DYNAMIC);
            ss->addUniform(uniform);
        }
        _layerUniforms.push_back(u);
    }

    // There is one revision for each slot, whether a layer uses it or not, so the code that raises
    // them can index up to MAX_IMAGE_LAYERS without a check.
    _slotRevisions.assign(MAX_IMAGE_LAYERS, 0u);
    _contexts = new TileContexts();
    _reloader = new TextureReloader(_contexts.get());

    // Lighting: the terrain's own setting, else the map's.
    if (_options.enableLighting().isSet()) {
        _lighting = _options.enableLighting().get();
    } else if (map) {
        optional<bool> mapLighting;
        map->getMapOptions().getConfig().get("lighting", mapLighting);
        // With neither setting given, the terrain is unlit.
        _lighting = mapLighting.isSet() && mapLighting.get();
    }
    if (_lighting)
        VirtualProgram::getOrCreate(ss)->setFunction("oe_terrain_lighting", s_lightingSource,
                                                     VirtualProgram::LOCATION_FRAGMENT_LIGHTING, 0.0f);

    // Horizon culling needs a round earth and a profile; otherwise _culler stays null, which the
    // code below tests for.
    if (_geocentric && profile) {
        const SpatialReference* geo = profile->getSRS()->getGeographicSRS();
        const osg::EllipsoidModel* em = geo->getEllipsoid();
        // The widest angle between two posts is that of the root tiles.
        double spacing = osg::PI / (_options.tileSize().get() - 1);
        std::vector<TileKey> roots;
        profile->getRootKeys(roots);
        if (!roots.empty() && profile->getSRS()->isGeographic()) {
            const GeoExtent& e = roots.front().getExtent();
            // A root tile 180 degrees wide with 17 posts a side has 16 gaps of 11.25 degrees; the
            // culler gets that angle in radians.
            spacing = osg::DegreesToRadians(std::max(e.width(), e.height())) / (_options.tileSize().get() - 1);
        }
        _culler = new HorizonCuller(em->getRadiusEquator(), em->getRadiusPolar(), spacing);
    }

    // Uniforms follow the layers in every update traversal.
    setUpdateCallback(new EngineUpdateCallback());

    if (map) {
        _mapCallback = new EngineMapCallback(this, &_layersChanged);
        map->addMapCallback(_mapCallback.get());
    }
    // Comes last, because the tiles made here use the contexts, the culler and the layer uniforms
    // set up above.
    rebuild();
}

// Leaves the registry first, so that a lookup by id finds nothing from here on, then takes its
// callback off the map if the map still exists.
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

// Gives a counted reference, so an engine that is found stays alive while the caller works with
// it. The result is null for an unknown id or an engine that is already gone.
osg::ref_ptr<TerrainEngineNode> TerrainEngineNode::findEngine(unsigned id)
{
    std::lock_guard<std::mutex> lock(s_enginesMutex);
    auto i = s_engines.find(id);
    osg::ref_ptr<TerrainEngineNode> engine;
    if (i != s_engines.end())
        i->second.lock(engine);
    return engine;
}

// The caller gets a plain pointer without a share in the map: it is good only while someone else
// holds the map, and null after that.
Map* TerrainEngineNode::getMap() const
{
    osg::ref_ptr<Map> map;
    return _map.lock(map) ? map.get() : nullptr;
}

unsigned TerrainEngineNode::getNumPendingReloads() const
{
    return _reloader->getNumPending();
}

// Has no effect where there is no culler, as on a flat map; getHorizonCulling then answers false.
void TerrainEngineNode::setHorizonCulling(bool value)
{
    if (_culler.valid())
        _culler->setEnabled(value);
}

bool TerrainEngineNode::getHorizonCulling() const
{
    return _culler.valid() && _culler->isEnabled();
}

// Returns a copy taken under the lock, since syncLayers and rebuild replace the list.
ImageLayerVector TerrainEngineNode::getImageLayers() const
{
    std::lock_guard<std::mutex> lock(_buildMutex);
    return _imageLayers;
}

// A null effect or one already present is ignored. The effect is installed before the compositor
// is looked at, because installing it may add the uniform that decides whether the shader fades.
void TerrainEngineNode::addEffect(TerrainEffect* effect)
{
    if (!effect || std::find(_effects.begin(), _effects.end(), effect) != _effects.end())
        return;
    _effects.push_back(effect);
    effect->onInstall(this);
    refreshCompositor();
}

// Compares the presence of the fade uniform with what the current shader was built for, so effects
// that have nothing to do with fading cost no new shader.
void TerrainEngineNode::refreshCompositor()
{
    // An effect that fades tiles in from their parents came or went.
    if ((getOrCreateStateSet()->getUniform("oe_lodblend_imagery") != nullptr) == _compositorFades)
        return;
    // Copied out so that tiles can go on being built while the shader's source is put together.
    ImageLayerVector layers;
    {
        std::lock_guard<std::mutex> lock(_buildMutex);
        layers = _imageLayers;
    }
    installCompositor(layers);
}

void TerrainEngineNode::removeEffect(TerrainEffect* effect)
{
    auto i = std::find(_effects.begin(), _effects.end(), effect);
    if (i == _effects.end())
        return;
    // Taking the effect out of the list may release its last reference, and it is still needed for
    // onUninstall.
    osg::ref_ptr<TerrainEffect> hold = effect;
    _effects.erase(i);
    effect->onUninstall(this);
    refreshCompositor();
}

// Gathers the map's layers that are meant for this kind of view, flat or round. The order of the
// rest is kept, which matters because an image layer's place in the list is its texture slot.
void TerrainEngineNode::collectLayers(Map* map, ImageLayerVector& images, ElevationLayerVector& elevations) const
{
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
}

// Describes what is baked into the shared last unit, so that a change shows as a difference. The
// result is empty while each layer has a unit of its own. With two layers more than there are
// units, three layers share the last one and give nine numbers.
std::vector<float> TerrainEngineNode::composedState(const ImageLayerVector& layers)
{
    std::vector<float> state;
    for (size_t index = MAX_IMAGE_LAYERS - 1; layers.size() > MAX_IMAGE_LAYERS && index < layers.size(); ++index) {
        const ImageLayer* layer = layers[index].get();
        state.push_back(layer->getEnabled() ? 1.0f : 0.0f);
        state.push_back(layer->getVisible() ? 1.0f : 0.0f);
        state.push_back(std::clamp(layer->getOpacity(), 0.0f, 1.0f));
    }
    return state;
}

// Throws the whole tree away and starts anew with root tiles. New build state is put in place
// first, then the engine's shader and uniforms, then the tiles that rely on both. Without a map or
// a profile the engine is left with no tiles.
void TerrainEngineNode::rebuild()
{
    osg::ref_ptr<Map> map;
    if (!_map.lock(map) || !map->getProfile()) {
        removeChildren(0, getNumChildren());
        return;
    }

    ImageLayerVector images;
    ElevationLayerVector elevations;
    collectLayers(map.get(), images, elevations);

    {
        std::lock_guard<std::mutex> lock(_buildMutex);
        _imageLayers = images;
        _elevationLayers = elevations;
        // Noted from the same layers as the factory, so that the next look at the uniforms does
        // not take layers that were on from the start for newly switched on.
        _wasEnabled.clear();
        for (const auto& layer : images)
            _wasEnabled.push_back(layer->getEnabled());
        _composedState = composedState(images);
        _factory = new TileModelFactory(images, elevations, _options.tileSize().get(), MAX_IMAGE_LAYERS);
        _builder = new TileBuilder(map->getProfile(), _geocentric, _options);
        _builder->setContexts(_contexts.get());
        _masks = makeMasks(map.get());
        // Raised under the same lock as the new factory and builder, so a build sees either the
        // old set or the new one. Requests that carry the old number are turned away by
        // createChildren and createRootSurface.
        ++_generation;
    }
    if (_masks.valid())
        TileMasks::install(getOrCreateStateSet());
    else
        TileMasks::uninstall(getOrCreateStateSet());
    // Records the layers' filters as well, so the call to syncLayerUniforms that follows finds
    // them unchanged and does not install the compositor a second time.
    installCompositor(images);
    syncLayerUniforms();

    removeChildren(0, getNumChildren());
    std::vector<TileKey> roots;
    map->getProfile()->getRootKeys(roots);
    std::vector<PendingRoot> pending;
    for (const TileKey& key : roots) {
        // The root tiles start in the terrain's colour; their surfaces are
        // built on the pager (or at once where no pager runs).
        osg::ref_ptr<osg::Node> tile = createTile(key, nullptr, true);
        osg::PagedLOD* plod = dynamic_cast<osg::PagedLOD*>(tile.get());
        if (!plod)
            continue;
        addChild(tile.get());
        PendingRoot p;
        p.key = key;
        p.tile = plod;
        // A group outside the scene where the pager leaves the finished surface. settleRoots moves
        // it from there into the tile, so the scene changes in the update traversal and not when
        // the pager merges.
        p.inbox = new osg::Group();
        // The generation in the name lets a request for an earlier tree be recognised when it is
        // served late.
        p.fileName = TilePagerLoader::rootFileName(_id, _generation, key);
        pending.push_back(std::move(p));
    }
    {
        std::lock_guard<std::mutex> lock(_rootsMutex);
        // Replaces the list as a whole, so roots of the former tree are no longer waited for.
        _pendingRoots = std::move(pending);
    }
    ++_rebuilds;
}

// Null stands for nothing to cut: no mask layer shown in this kind of view, or none that yields a
// mask. rebuild then takes the mask state off the engine.
osg::ref_ptr<TileMasks> TerrainEngineNode::makeMasks(Map* map) const
{
    MaskLayerVector masks;
    map->getTerrainMaskLayers(masks);
    const bool is2d = !_geocentric;
    masks.erase(std::remove_if(masks.begin(), masks.end(),
                               [is2d](const auto& l) {
                                   return !(is2d ? l->getLayerOptions().showsIn2d() : l->getLayerOptions().showsIn3d());
                               }),
                masks.end());
    if (masks.empty())
        return nullptr;
    osg::ref_ptr<TileMasks> out = new TileMasks(masks, map->getProfile()->getSRS());
    return out->empty() ? nullptr : out;
}

// Brings the tree in line with the map's layers while keeping as many loaded textures as it can.
// Changed elevation means a full rebuild. For images it works out where each slot's texture comes
// from, moves the textures with remapSlots and reads again just the slots whose images are missing
// or out of date.
void TerrainEngineNode::syncLayers()
{
    osg::ref_ptr<Map> map;
    if (!_map.lock(map) || !map->getProfile())
        return;
    ImageLayerVector images;
    ElevationLayerVector elevations;
    collectLayers(map.get(), images, elevations);

    ImageLayerVector current;
    ElevationLayerVector currentElevations;
    {
        std::lock_guard<std::mutex> lock(_buildMutex);
        current = _imageLayers;
        currentElevations = _elevationLayers;
    }
    // Other elevation layers make a new tree (the grids change).
    if (elevations != currentElevations) {
        rebuild();
        return;
    }
    // The lists hold references, so this compares which layers they are and not their settings.
    // Those are followed by syncLayerUniforms.
    if (images == current)
        return;
    // Where each slot's layer stood before (-1: a layer new to the terrain).
    std::vector<int> from(images.size(), -1);
    // Marks old slots that have been claimed, so that a layer listed twice does not take the same
    // slot twice.
    std::vector<bool> taken(current.size(), false);
    // Old layers A B C and new layers B A D give 1, 0, -1: B and A have swapped and D is new.
    for (unsigned slot = 0; slot < images.size(); ++slot) {
        for (unsigned old = 0; old < current.size(); ++old) {
            if (!taken[old] && images[slot] == current[old]) {
                from[slot] = static_cast<int>(old);
                taken[old] = true;
                break;
            }
        }
    }
    std::vector<unsigned> reloadLayers;
    for (unsigned slot = 0; slot < images.size(); ++slot) {
        if (from[slot] >= 0)
            continue;
        // With A B C becoming B A D, no one claimed C's slot, so D counts as its replacement and
        // takes over its images for now. With A B becoming X A B, slot 0 was claimed by A, so X
        // stays new and is read for every tile.
        if (slot < current.size() && !taken[slot]) {
            // A layer replaced at its place: the images stay where only what
            // the compositor applies changed.
            from[slot] = static_cast<int>(slot);
            taken[slot] = true;
            // A layer that is off is not read. One that takes the place of a layer that was off
            // needs reading even if the source is the same, as no images were loaded for it.
            if (images[slot]->getEnabled() &&
                (!current[slot]->getEnabled() || sourceConfig(images[slot].get()) != sourceConfig(current[slot].get())))
                reloadLayers.push_back(slot);
        } else if (images[slot]->getEnabled()) {
            // A new layer that is off is left out; syncLayerUniformsLocked has it read when it is
            // switched on.
            reloadLayers.push_back(slot);
        }
    }
    // The same by texture unit: the last unit holds the layers from it
    // onward composed, where there are more layers than units.
    const unsigned last = MAX_IMAGE_LAYERS - 1;
    // From here on the count is in texture units, which is the number of layers up to the limit
    // and stays there beyond it.
    const unsigned units = std::min<unsigned>(static_cast<unsigned>(images.size()), MAX_IMAGE_LAYERS);
    const unsigned oldUnits = std::min<unsigned>(static_cast<unsigned>(current.size()), MAX_IMAGE_LAYERS);
    const bool composed = images.size() > MAX_IMAGE_LAYERS, wasComposed = current.size() > MAX_IMAGE_LAYERS;
    std::vector<int> unitFrom(units, -1);
    std::vector<unsigned> reload;
    for (unsigned unit = 0; unit < units; ++unit) {
        const bool reread = std::find(reloadLayers.begin(), reloadLayers.end(), unit) != reloadLayers.end();
        if (unit == last && (composed || wasComposed)) {
            // The unit keeps what it shows until it is read anew with its
            // new layers.
            unitFrom[unit] = unit < oldUnits ? static_cast<int>(unit) : -1;
            // The composed images can stay if the last unit was shared before and still is, by the
            // same layers in the same order, and none of them needs reading. The four-iterator
            // form of equal also catches a different number of layers.
            const bool same =
                composed && wasComposed &&
                std::equal(images.begin() + last, images.end(), current.begin() + last, current.end()) &&
                std::none_of(reloadLayers.begin(), reloadLayers.end(), [last](unsigned slot) { return slot >= last; });
            if (!same)
                reload.push_back(unit);
            continue;
        }
        unitFrom[unit] = from[unit];
        // A layer that comes forward out of the shared unit has no texture of its own to bring
        // along, just one mixed with its neighbours.
        if (from[unit] >= static_cast<int>(last) && wasComposed) {
            // Its images were composed with others: they are read alone.
            unitFrom[unit] = -1;
            if (images[unit]->getEnabled())
                reload.push_back(unit);
        } else if (reread) {
            reload.push_back(unit);
        }
    }
    {
        std::lock_guard<std::mutex> lock(_buildMutex);
        // Tiles built from now on use the new list and factory. The generation stays as it is, so
        // the tree and the requests under way remain good; the slot revisions take care of images
        // read for the old layers.
        _imageLayers = images;
        _wasEnabled.resize(images.size());
        for (unsigned slot = 0; slot < images.size(); ++slot)
            _wasEnabled[slot] = images[slot]->getEnabled();
        _composedState = composedState(images);
        _factory = new TileModelFactory(images, elevations, _options.tileSize().get(), MAX_IMAGE_LAYERS);
    }
    installCompositor(images);
    // Comes after the new factory is in place, since it asks for stale textures with it, and
    // before the reloads, so that tiles show their moved images until the new ones arrive.
    remapSlots(unitFrom, oldUnits);
    for (unsigned slot : reload)
        reloadSlot(slot);
}

// Moves textures between slots in all loaded tiles. from[slot] is the old slot to take the texture
// from, or -1 for none; old slots beyond the new count are emptied.
void TerrainEngineNode::remapSlots(const std::vector<int>& from, unsigned oldCount)
{
    const unsigned count = static_cast<unsigned>(from.size());
    const unsigned span = std::max(count, oldCount);
    std::vector<bool> moved(span, false);
    bool any = false;
    for (unsigned slot = 0; slot < span; ++slot) {
        // With from = 1, 0, 2 and four old slots, slots 0 and 1 have swapped, slot 2 is untouched
        // and slot 3 is to be emptied, so 0, 1 and 3 count as moved.
        moved[slot] = slot >= count || from[slot] != static_cast<int>(slot);
        any |= moved[slot];
    }
    if (!any)
        return;
    // Slots whose layer changed start a new revision: reads still under way
    // for them are dropped.
    std::vector<unsigned> before, after;
    {
        std::lock_guard<std::mutex> lock(_buildMutex);
        // The numbers from before the change are needed below to tell whether a tile's texture was
        // up to date at its old slot.
        before = _slotRevisions;
        for (unsigned slot = 0; slot < span; ++slot) {
            if (moved[slot])
                ++_slotRevisions[slot];
        }
        after = _slotRevisions;
    }
    for (unsigned slot = 0; slot < span; ++slot) {
        // Tells the reloader as well, so reads for the slot's former layer are recognised as
        // outdated.
        if (moved[slot])
            _reloader->setRevision(slot, after[slot]);
    }
    // Each tile in the scene gets a state set with its textures moved to
    // their layers' new slots (the one being drawn is never changed); a
    // texture that was not up to date is read again.
    SurfaceCollector collector;
    accept(collector);
    std::vector<TextureReloader::Request> stale;
    for (osg::MatrixTransform* surface : collector.surfaces) {
        TileSurface* data = static_cast<TileSurface*>(surface->getUserData());
        const osg::StateSet* old = surface->getStateSet();
        // The shallow copy shares textures and uniforms with the old state set; only the slots
        // handled below are replaced.
        osg::ref_ptr<osg::StateSet> ss = old ? new osg::StateSet(*old, osg::CopyOp::SHALLOW_COPY) : new osg::StateSet();
        std::vector<unsigned> revisions = data->slotRevisions;
        // Lets a tile with fewer entries be indexed up to span.
        revisions.resize(std::max<size_t>(revisions.size(), span), 0u);
        for (unsigned slot = 0; slot < span; ++slot) {
            if (!moved[slot])
                continue;
            const int src = slot < count ? from[slot] : -1;
            // Read from the old state set and not from the copy: when two slots swap, the copy's
            // first slot is already overwritten by the time the second is filled.
            osg::StateAttribute* texture =
                src >= 0 && old
                    ? const_cast<osg::StateAttribute*>(old->getTextureAttribute(src, osg::StateAttribute::TEXTURE))
                    : nullptr;
            const osg::Uniform* matrix = src >= 0 && old ? old->getUniform(TileBuilder::texMatrixName(src)) : nullptr;
            if (texture) {
                ss->setTextureAttribute(slot, texture, osg::StateAttribute::ON);
                osg::Vec4f m(1, 1, 0, 0);
                if (matrix)
                    matrix->get(m);
                ss->addUniform(new osg::Uniform(TileBuilder::texMatrixName(slot).c_str(), m));
                ss->addUniform(new osg::Uniform(TileBuilder::hasImageName(slot).c_str(), 1.0f));
            } else {
                // With its own texture gone, the slot falls back to the engine's clear pixel, and
                // a has-image value of 0 makes the shader skip it.
                ss->removeTextureAttribute(slot, osg::StateAttribute::TEXTURE);
                ss->addUniform(new osg::Uniform(TileBuilder::hasImageName(slot).c_str(), 0.0f));
            }
            // The texture is up to date if the tile's revision matches the slot's from before the
            // move: 4 against 4 is current, 3 against 4 means a newer read was still on its way. A
            // slot with no source has nothing that could be stale.
            const bool current = src < 0 || (static_cast<size_t>(src) < data->slotRevisions.size() &&
                                             data->slotRevisions[src] == before[src]);
            // A new layer's textures are requested for every tile by reloadSlot.
            revisions[slot] = current || src < 0 ? after[slot] : after[slot] - 1;
            // The move gave such a texture a revision one behind the slot's, so the tile counts as
            // outdated until applyReloads stores the revision of the answer to this request.
            if (!current && src >= 0) {
                TextureReloader::Request r;
                r.surface = surface;
                r.key = data->key;
                r.slot = slot;
                r.revision = after[slot];
                r.factory = _factory;
                stale.push_back(std::move(r));
            }
        }
        data->slotRevisions = revisions;
        surface->setStateSet(ss.get());
    }
    _reloader->request(std::move(stale));
}

// Builds the surface for one tile, on whatever thread asks. It copies all it needs in one go under
// the lock, so a change of layers halfway can't mix old and new. The slot revisions are copied
// before the images are read: if a slot is reloaded meanwhile, the surface carries the older
// number and tileEntered asks for that slot again.
osg::ref_ptr<osg::MatrixTransform> TerrainEngineNode::createSurface(const TileKey& key, ProgressCallback* progress,
                                                                    bool placeholder, unsigned* generationOut)
{
    osg::ref_ptr<TileModelFactory> factory;
    osg::ref_ptr<TileBuilder> builder;
    osg::ref_ptr<TileMasks> masks;
    unsigned generation;
    std::vector<unsigned> revisions;
    {
        std::lock_guard<std::mutex> lock(_buildMutex);
        factory = _factory;
        builder = _builder;
        masks = _masks;
        generation = _generation;
        revisions = _slotRevisions;
    }
    // The number handed back belongs to the builder used here, which need not be the engine's
    // current one by the time the caller gets it.
    if (generationOut)
        *generationOut = generation;
    // Until rebuild has set these, as with an engine without a map, there is nothing to build
    // with.
    if (!factory.valid() || !builder.valid())
        return nullptr;
    // A placeholder reads nothing: a flat tile in the terrain's colour.
    osg::ref_ptr<Drivers::Quorvia::TileModel> model;
    if (placeholder) {
        model = new Drivers::Quorvia::TileModel();
        model->key = key;
    } else {
        model = factory->createTileModel(key, progress);
        ++_tilesBuilt;
    }
    float minHeight = 0.0f;
    osg::ref_ptr<osg::MatrixTransform> surface = builder->createSurface(*model, revisions, &minHeight);
    if (masks.valid())
        masks->apply(key, surface->getOrCreateStateSet());
    if (_culler.valid()) {
        // The builder fills minHeight while making the surface; the culler hears of it before the
        // surface can reach the scene.
        _culler->noteHeight(minHeight);
        surface->setCullCallback(_culler->createSurfaceCallback());
    }
    return surface;
}

// Returns the bare surface and not a whole tile, because the root's paged node is already in the
// scene and just has its first child exchanged by settleRoots. A request from an earlier
// generation gets null.
osg::ref_ptr<osg::Node> TerrainEngineNode::createRootSurface(const TileKey& key, unsigned generation)
{
    if (generation != _generation)
        return nullptr;
    return createSurface(key, nullptr, false, nullptr);
}

// Wraps a surface in a paged node: child 0 is the tile's own surface, child 1 the file that holds
// its four children. tileEntered and settleRoots rely on the surface being child 0.
osg::ref_ptr<osg::Node> TerrainEngineNode::createTile(const TileKey& key, ProgressCallback* progress, bool placeholder)
{
    unsigned generation = 0;
    osg::ref_ptr<osg::MatrixTransform> surface = createSurface(key, progress, placeholder, &generation);
    if (!surface.valid())
        return nullptr;

    osg::ref_ptr<osg::PagedLOD> plod = new osg::PagedLOD();
    plod->setName(key.str());
    // Ranges are sizes on the screen in pixels, so larger means nearer: the surface serves the low
    // range and the children the high one.
    plod->setRangeMode(osg::LOD::PIXEL_SIZE_ON_SCREEN);
    plod->setCenterMode(osg::LOD::USE_BOUNDING_SPHERE_CENTER);
    plod->addChild(surface.get());
    const float split = _options.pixelSize().get();
    if (key.getLOD() < _options.maxLOD().get()) {
        // Below the least level the tile always gives way to its children.
        const float show = key.getLOD() < _options.minLOD().get() ? 0.0f : split;
        // With a pixel size of 256 the surface is shown up to 256 pixels and the children from
        // there on. Below the least level the split is at 0, which leaves the surface an empty
        // range; PagedLOD still draws it until the children have been loaded.
        plod->setRange(0, 0.0f, show);
        plod->setFileName(1, TilePagerLoader::childrenFileName(_id, generation, key));
        plod->setRange(1, show, FLT_MAX);
    } else {
        // At the greatest level there is no file to page, so the surface covers the whole range.
        plod->setRange(0, 0.0f, FLT_MAX);
    }
    // Set for placeholders as well; while it is still in place, settleRoots leaves the report of a
    // new surface to it.
    plod->setUpdateCallback(new TileAddedCallback(this, key));
    if (_culler.valid())
        plod->setCullCallback(_culler->createTileCallback());
    return plod;
}

// Makes the four children in one group, since they are one file to the pager and replace their
// parent together. A tile of an earlier generation gets null, so no children of an old tree are
// built with new layers.
osg::ref_ptr<osg::Node> TerrainEngineNode::createChildren(const TileKey& parent, unsigned generation)
{
    if (generation != _generation)
        return nullptr;
    osg::ref_ptr<osg::Group> group = new osg::Group();
    for (unsigned q = 0; q < 4; ++q) {
        const TileKey child = parent.createChildKey(q);
        // A child that can't be built is left out and the others are still returned.
        if (osg::ref_ptr<osg::Node> tile = createTile(child))
            group->addChild(tile.get());
    }
    return group;
}

// Writes the shader stage that blends the layers over the terrain's colour, in the order of the
// list so that later layers lie on top. The shader is replaced only if its text has changed, while
// the filters' uniforms are set on each call.
void TerrainEngineNode::installCompositor(const ImageLayerVector& layers)
{
    // The parents' textures are sampled only where an effect fades tiles in
    // from them: a renderer without branches samples every texture the
    // compositor names for every fragment.
    const bool fades = getOrCreateStateSet()->getUniform("oe_lodblend_imagery") != nullptr;
    // Remembered so that refreshCompositor can tell when the shader no longer fits the effects.
    _compositorFades = fades;
    std::ostringstream src;
    src << "uniform vec4 oe_terrain_color;\n";
    // Level-of-detail blending of imagery (osgEarthUtil/LODBlending): a new
    // tile carries its parent's textures and fades from them to its own.
    src << "uniform float osg_FrameTime;\n"
        << "uniform float oe_lodblend_birth;\n"
        << "uniform float oe_lodblend_delay;\n"
        << "uniform float oe_lodblend_duration;\n"
        << "uniform float oe_lodblend_imagery;\n";
    auto parentName = [](unsigned slot, const char* suffix) {
        return "oe_layer" + std::to_string(slot) + "_parent_" + suffix;
    };
    // One unit a layer; the last one shared by the layers from it onward,
    // composed into its images (with their colour filters, applied as they
    // are composed).
    const unsigned units = std::min<unsigned>(static_cast<unsigned>(layers.size()), MAX_IMAGE_LAYERS);
    // With more layers than units the last unit stands for several layers, and its filters must
    // not run a second time in the shader.
    const bool composed = layers.size() > MAX_IMAGE_LAYERS;
    for (unsigned slot = 0; fades && slot < units; ++slot) {
        src << "uniform sampler2D " << parentName(slot, "tex") << ";\n"
            << "uniform vec4 " << parentName(slot, "mat") << ";\n"
            << "uniform float " << parentName(slot, "has") << ";\n";
    }
    for (unsigned slot = 0; slot < units; ++slot) {
        src << "uniform sampler2D " << TileBuilder::samplerName(slot) << ";\n"
            << "uniform vec4 " << TileBuilder::texMatrixName(slot) << ";\n"
            << "uniform float " << TileBuilder::hasImageName(slot) << ";\n"
            << "uniform float " << TileBuilder::opacityName(slot) << ";\n"
            << "uniform bool " << TileBuilder::visibleName(slot) << ";\n"
            << "uniform bool " << TileBuilder::enabledName(slot) << ";\n";
    }
    // Each layer's colour filters as functions of their own.
    auto filterName = [](unsigned slot, unsigned k) {
        return "oe_layer" + std::to_string(slot) + "_filter" + std::to_string(k);
    };
    // The entry of a shared last unit stays empty, so the loops below write no filter code and set
    // no filter uniforms for it.
    std::vector<ColorFilterChain> chains(units);
    std::vector<std::vector<std::string>> filterCalls(units);
    for (unsigned slot = 0; slot < units; ++slot) {
        if (composed && slot + 1 == MAX_IMAGE_LAYERS)
            continue;
        chains[slot] = ColorFilter::createChain(layers[slot]->options().colorFilters());
        for (unsigned k = 0; k < chains[slot].size(); ++k) {
            // Slot and position are part of the name, such as oe_layer1_filter0, so two layers can
            // use the same kind of filter without a clash.
            const std::string fn = filterName(slot, k);
            src << chains[slot][k]->getFunctionSource(fn) << "\n";
            filterCalls[slot].push_back(fn);
        }
    }
    // The fade is 0 for the parent's image and 1 for the tile's own. Born at 10 s with a delay of
    // 1 s and a duration of 4 s, a tile has an age of 1 s at 12 s and a blend of 0.25. A duration
    // of 0 switches over at once when the delay has passed.
    src << "void oe_terrain_composite(inout vec4 color)\n{\n"
        << "    color = oe_terrain_color;\n"
        << "    float blend = 1.0;\n"
        << "    if (oe_lodblend_imagery > 0.5) {\n"
        << "        float age = osg_FrameTime - oe_lodblend_birth - oe_lodblend_delay;\n"
        << "        blend = oe_lodblend_duration > 0.0 ? clamp(age / oe_lodblend_duration, 0.0, 1.0)"
        << " : (age >= 0.0 ? 1.0 : 0.0);\n"
        << "    }\n";
    for (unsigned slot = 0; slot < units; ++slot) {
        // A slot adds nothing unless the tile has an image for it and its layer is both visible
        // and enabled. The texture coordinate is scaled by the matrix's first two numbers and
        // shifted by the last two.
        src << "    if (" << TileBuilder::hasImageName(slot) << " > 0.5 && " << TileBuilder::visibleName(slot) << " && "
            << TileBuilder::enabledName(slot) << ") {\n"
            << "        vec4 texel = texture2D(" << TileBuilder::samplerName(slot) << ", oe_layer_tilec.xy * "
            << TileBuilder::texMatrixName(slot) << ".xy + " << TileBuilder::texMatrixName(slot) << ".zw);\n";
        // The filters run in the order of the chain, each on the result of the one before.
        for (const std::string& fn : filterCalls[slot])
            src << "        " << fn << "(texel);\n";
        if (fades) {
            src << "        if (blend < 1.0 && " << parentName(slot, "has") << " > 0.5) {\n"
                << "            vec4 parent = texture2D(" << parentName(slot, "tex") << ", oe_layer_tilec.xy * "
                << parentName(slot, "mat") << ".xy + " << parentName(slot, "mat") << ".zw);\n";
            // The parent's pixel goes through the same filters before the two are mixed; otherwise
            // the colours would shift during the fade.
            for (const std::string& fn : filterCalls[slot])
                src << "            " << fn << "(parent);\n";
            src << "            texel = mix(parent, texel, blend);\n"
                << "        }\n";
        }
        // Alpha and opacity multiply: 0.5 and 0.5 let a quarter of the layer through. Just the
        // colour is mixed, so the alpha of the terrain's own colour is left as it was.
        src << "        color.rgb = mix(color.rgb, texel.rgb, clamp(texel.a * " << TileBuilder::opacityName(slot)
            << ", 0.0, 1.0));\n"
            << "    }\n";
    }
    src << "}\n";

    osg::StateSet* ss = getOrCreateStateSet();
    // If the filters differ in nothing but their uniforms, the text is the same and the shader is
    // kept.
    if (src.str() != _compositorSource) {
        // Filters of another kind or order: a new shader, and only their uniforms.
        std::vector<std::string> stale;
        // The names are gathered first, because removing a uniform changes the list being walked.
        for (const auto& u : ss->getUniformList()) {
            if (isFilterUniform(u.first))
                stale.push_back(u.first);
        }
        for (const std::string& name : stale)
            ss->removeUniform(name);
        _compositorSource = src.str();
        VirtualProgram::getOrCreate(ss)->setFunction("oe_terrain_composite", _compositorSource,
                                                     VirtualProgram::LOCATION_FRAGMENT_COLORING, 0.0f);
    }
    // Runs even if the source is unchanged, since new filter settings arrive as uniforms.
    for (unsigned slot = 0; slot < units; ++slot) {
        for (unsigned k = 0; k < chains[slot].size(); ++k)
            chains[slot][k]->applyUniforms(filterName(slot, k), ss);
    }
    // Kept for all layers, those in a shared unit too, as syncLayerUniforms compares against this
    // to notice changed filters.
    _filterConfigs.clear();
    for (const auto& layer : layers)
        _filterConfigs.push_back(layer->options().colorFilters());
}

// Has a slot's images read again for all loaded tiles. Raising the revision makes answers to
// earlier requests outdated, and tiles built with the former number but not yet in the scene are
// caught by tileEntered. It takes _buildMutex itself, so it must not be called with that lock
// held.
void TerrainEngineNode::reloadSlot(unsigned slot)
{
    unsigned revision;
    osg::ref_ptr<TileModelFactory> factory;
    {
        std::lock_guard<std::mutex> lock(_buildMutex);
        revision = ++_slotRevisions[slot];
        // Taken together with the revision, so the requests read with the layers that this number
        // stands for.
        factory = _factory;
    }
    // The reloader learns of the new revision before it gets the requests that carry it.
    _reloader->setRevision(slot, revision);
    SurfaceCollector collector;
    accept(collector);
    std::vector<TextureReloader::Request> requests;
    for (osg::MatrixTransform* surface : collector.surfaces) {
        TextureReloader::Request r;
        r.surface = surface;
        // The cast needs no check, as the collector picks only nodes whose user data is a
        // TileSurface.
        r.key = static_cast<TileSurface*>(surface->getUserData())->key;
        r.slot = slot;
        r.revision = revision;
        r.factory = factory;
        requests.push_back(std::move(r));
    }
    _reloader->request(std::move(requests));
}

// Runs in the cull traversal, where the graphics context is known. Visitors that are not cull
// visitors or have no state are ignored.
void TerrainEngineNode::noteContext(osg::NodeVisitor& nv)
{
    osgUtil::CullVisitor* cv = nv.asCullVisitor();
    const osg::State* state = cv ? cv->getState() : nullptr;
    if (!state)
        return;
    const std::uint64_t before = _contexts->mask();
    // Tile textures drop their images once the contexts seen so far hold
    // them: a context that comes later gets the textures read anew.
    if (_contexts->add(state->getContextID()) && before != 0) {
        // The first context needs no reload, since no textures were prepared before it. For later
        // ones just a flag is set here, and the next update traversal does the reading, because
        // culling must not change the tiles.
        _contextAdded = true;
    }
}

// Collects the slots under the lock and reloads them after it is released, since reloadSlot takes
// the same mutex and would block.
void TerrainEngineNode::reloadAllSlots()
{
    std::vector<unsigned> slots;
    {
        std::lock_guard<std::mutex> lock(_buildMutex);
        const unsigned units = std::min<unsigned>(static_cast<unsigned>(_imageLayers.size()), MAX_IMAGE_LAYERS);
        for (unsigned slot = 0; slot < units; ++slot) {
            // A shared last unit is included even if the layer at its own place is off, as the
            // layers behind it may be on.
            if (_imageLayers[slot]->getEnabled() || (slot + 1 == MAX_IMAGE_LAYERS && _imageLayers.size() > units))
                slots.push_back(slot);
        }
    }
    for (unsigned slot : slots)
        reloadSlot(slot);
}

// Called when a tile first enters the scene, and again for a root already there when its real
// surface replaces the placeholder. It brings outdated textures up to date and then tells the
// terrain's callbacks.
void TerrainEngineNode::tileEntered(const TileKey& key, osg::Node* tile)
{
    // A tile built while a slot was being reloaded may hold the old images.
    osg::Group* group = tile ? tile->asGroup() : nullptr;
    osg::Transform* first = group && group->getNumChildren() > 0 ? group->getChild(0)->asTransform() : nullptr;
    osg::MatrixTransform* surface = first ? first->asMatrixTransform() : nullptr;
    TileSurface* data = surface ? dynamic_cast<TileSurface*>(surface->getUserData()) : nullptr;
    if (data) {
        std::vector<TextureReloader::Request> requests;
        std::lock_guard<std::mutex> lock(_buildMutex);
        // If the tile was built at revision 3 of a slot and the slot is now at 4, its image comes
        // from before the reload and is asked for again.
        for (unsigned slot = 0; slot < data->slotRevisions.size() && slot < _slotRevisions.size(); ++slot) {
            if (data->slotRevisions[slot] == _slotRevisions[slot])
                continue;
            TextureReloader::Request r;
            r.surface = surface;
            r.key = key;
            r.slot = slot;
            r.revision = _slotRevisions[slot];
            r.factory = _factory;
            requests.push_back(std::move(r));
        }
        _reloader->request(std::move(requests));
    }
    // The lock was released at the end of the block above, so callbacks may ask the engine for its
    // layers, or the terrain for heights.
    _terrain->notifyTileAdded(key, tile);
}

// Puts finished textures into their tiles, in the update traversal.
void TerrainEngineNode::applyReloads()
{
    std::vector<TextureReloader::Result> results = _reloader->takeResults();
    if (results.empty())
        return;
    std::vector<unsigned> revisions;
    {
        std::lock_guard<std::mutex> lock(_buildMutex);
        revisions = _slotRevisions;
    }
    for (const TextureReloader::Result& r : results) {
        osg::ref_ptr<osg::MatrixTransform> surface;
        // A result is dropped if its slot has moved on to a newer revision since the request, or
        // if the tile has left the scene in the meantime.
        if (r.slot >= revisions.size() || r.revision != revisions[r.slot] || !r.surface.lock(surface))
            continue;
        TileSurface* data = dynamic_cast<TileSurface*>(surface->getUserData());
        if (!data || r.slot >= data->slotRevisions.size())
            continue;
        // A new state set sharing the other layers' textures: the one being
        // drawn is never changed.
        osg::ref_ptr<osg::StateSet> ss = surface->getStateSet()
                                             ? new osg::StateSet(*surface->getStateSet(), osg::CopyOp::SHALLOW_COPY)
                                             : new osg::StateSet();
        if (r.texture.valid()) {
            ss->setTextureAttribute(r.slot, r.texture.get(), osg::StateAttribute::ON);
            ss->addUniform(new osg::Uniform(TileBuilder::texMatrixName(r.slot).c_str(), r.texMatrix));
            ss->addUniform(new osg::Uniform(TileBuilder::hasImageName(r.slot).c_str(), 1.0f));
        } else {
            // A result without a texture means there is no image here, so the old one is taken
            // away and the slot switched off for this tile.
            ss->removeTextureAttribute(r.slot, osg::StateAttribute::TEXTURE);
            ss->addUniform(new osg::Uniform(TileBuilder::hasImageName(r.slot).c_str(), 0.0f));
        }
        surface->setStateSet(ss.get());
        // From now on the tile counts as up to date for this slot.
        data->slotRevisions[r.slot] = r.revision;
    }
}

// Follows the layers' settings in each update traversal. Slots that need new images are gathered
// under the lock and reloaded after it, as reloadSlot takes the same mutex.
void TerrainEngineNode::syncLayerUniforms()
{
    std::vector<unsigned> reload;
    bool filtersChanged = false;
    ImageLayerVector layers;
    {
        std::lock_guard<std::mutex> lock(_buildMutex);
        syncLayerUniformsLocked(reload);
        layers = _imageLayers;
    }
    bool composedChanged = false;
    for (unsigned slot = 0; slot < layers.size() && slot < _filterConfigs.size(); ++slot) {
        if (layers[slot]->options().colorFilters() != _filterConfigs[slot]) {
            filtersChanged = true;
            // The filters of composed layers are in the composed unit's images.
            composedChanged |= layers.size() > MAX_IMAGE_LAYERS && slot + 1 >= MAX_IMAGE_LAYERS;
        }
    }
    // This also records the new filter settings, so the next update finds no difference.
    if (filtersChanged)
        installCompositor(layers);
    // If the shared unit is already on the list because of another change, it is not read twice.
    if (composedChanged && std::find(reload.begin(), reload.end(), MAX_IMAGE_LAYERS - 1) == reload.end())
        reload.push_back(MAX_IMAGE_LAYERS - 1);
    for (unsigned slot : reload)
        reloadSlot(slot);
}

// The caller must hold _buildMutex. Slots whose images have to be read are added to reload and not
// reloaded here.
void TerrainEngineNode::syncLayerUniformsLocked(std::vector<unsigned>& reload)
{
    const bool composed = _imageLayers.size() > MAX_IMAGE_LAYERS;
    for (unsigned slot = 0; slot < _layerUniforms.size(); ++slot) {
        const LayerUniforms& u = _layerUniforms[slot];
        if (composed && slot + 1 == MAX_IMAGE_LAYERS) {
            // The composed unit's images carry its layers' opacity and
            // visibility: a change reads them anew.
            u.opacity->set(1.0f);
            u.visible->set(true);
            u.enabled->set(true);
            std::vector<float> state = composedState(_imageLayers);
            if (state != _composedState) {
                // The new state is recorded along with the request, so one change leads to one
                // reload.
                _composedState.swap(state);
                reload.push_back(slot);
            }
            for (size_t index = slot; index < _imageLayers.size() && index < _wasEnabled.size(); ++index)
                _wasEnabled[index] = _imageLayers[index]->getEnabled();
        } else if (slot < _imageLayers.size()) {
            const ImageLayer* layer = _imageLayers[slot].get();
            // Layers may hold an opacity outside 0 to 1; the uniform gets it clamped.
            u.opacity->set(std::clamp(layer->getOpacity(), 0.0f, 1.0f));
            u.visible->set(layer->getVisible());
            const bool enabled = layer->getEnabled();
            // A layer switched on had no images read while it was off.
            if (enabled && slot < _wasEnabled.size() && !_wasEnabled[slot])
                reload.push_back(slot);
            // Updated after the comparison above, which needs the state from the previous update.
            if (slot < _wasEnabled.size())
                _wasEnabled[slot] = enabled;
            u.enabled->set(enabled);
        } else {
            // Units without a layer are switched off, so nothing of a removed layer shows.
            u.opacity->set(0.0f);
            u.visible->set(false);
            u.enabled->set(false);
        }
    }
}

// Called from the cull traversal while a pager is present. A root whose surface has arrived in its
// inbox is not asked for again; it waits for settleRoots to place it.
void TerrainEngineNode::requestRoots(osg::NodeVisitor& nv)
{
    std::lock_guard<std::mutex> lock(_rootsMutex);
    for (PendingRoot& p : _pendingRoots) {
        if (p.inbox->getNumChildren() > 0)
            continue;
        // Asked again every frame until it arrives, before any other tile.
        osg::NodePath path{p.inbox.get()};
        // The pager hangs the loaded surface under the last group of the path, here the inbox. It
        // drops requests that are not renewed from frame to frame, which is why they are repeated;
        // p.request ties the repeats to the same request.
        nv.getDatabaseRequestHandler()->requestNodeFile(p.fileName, path, 1.0e6f, nv.getFrameStamp(), p.request);
    }
}

// Puts finished surfaces into their root tiles. With buildHere set, those that have not arrived
// are built on the spot, which blocks the caller. Building takes _buildMutex while _rootsMutex is
// held, so the two must not be locked in the opposite order elsewhere.
void TerrainEngineNode::settleRoots(bool buildHere)
{
    // Tiles to report once the lock is released. Callbacks may ask for heights, which can lead
    // back into this method and its lock.
    std::vector<std::pair<TileKey, osg::ref_ptr<osg::Node>>> arrived;
    {
        std::lock_guard<std::mutex> lock(_rootsMutex);
        for (auto it = _pendingRoots.begin(); it != _pendingRoots.end();) {
            osg::ref_ptr<osg::PagedLOD> tile;
            // The tile was removed, for example by a rebuild, so there is nothing left to wait
            // for.
            if (!it->tile.lock(tile)) {
                it = _pendingRoots.erase(it);
                continue;
            }
            osg::ref_ptr<osg::Node> surface;
            if (it->inbox->getNumChildren() > 0)
                surface = it->inbox->getChild(0);
            else if (buildHere)
                surface = createSurface(it->key, nullptr, false, nullptr);
            // Neither arrived nor built: the root keeps its placeholder and stays on the list for
            // a later call.
            if (!surface.valid()) {
                ++it;
                continue;
            }
            // Taken out of the inbox so that the tile is the surface's one parent.
            it->inbox->removeChildren(0, it->inbox->getNumChildren());
            // Exchanges the placeholder for the real surface in the same place, which keeps the
            // ranges and the paged children as they are.
            tile->setChild(0, surface.get());
            arrived.emplace_back(it->key, tile.get());
            it = _pendingRoots.erase(it);
        }
    }
    // The tile's ground changed: callbacks place what stands on it again
    // (a tile not yet in the scene reports itself when it enters).
    for (const auto& a : arrived) {
        if (!a.second->getUpdateCallback())
            tileEntered(a.first, a.second.get());
    }
}

// Used by height queries. Once a pager has been seen it does nothing, and such queries are
// answered from whatever tiles are there, placeholders included.
void TerrainEngineNode::buildWaitingRoots()
{
    if (!_pagerSeen)
        settleRoots(true);
}

unsigned TerrainEngineNode::getNumWaitingRoots() const
{
    std::lock_guard<std::mutex> lock(_rootsMutex);
    return static_cast<unsigned>(_pendingRoots.size());
}

// Directs the work of a frame. Updates first settle which layers and slots count, then apply
// textures and place roots; culls ask for tiles and leave notes for the next update. Other
// visitors just pass through to the tiles.
void TerrainEngineNode::traverse(osg::NodeVisitor& nv)
{
    if (nv.getVisitorType() == osg::NodeVisitor::UPDATE_VISITOR) {
        // The flags are cleared before the work starts, so a change that comes in during it is
        // kept for the next update. A rebuild reads all layers anyway, so it covers a pending
        // layer change too.
        if (_dirty.exchange(false)) {
            _layersChanged = false;
            rebuild();
        } else if (_layersChanged.exchange(false)) {
            syncLayers();
        }
        syncLayerUniforms();
        if (_contextAdded.exchange(false))
            reloadAllSlots();
        // Follows the steps that raise revisions, so results that have just become outdated are
        // dropped and not shown for a frame.
        applyReloads();
        // A viewer's traversals carry its running frame stamp; its pager
        // builds the roots once the terrain is culled.
        const osg::FrameStamp* fs = nv.getFrameStamp();
        if (nv.getDatabaseRequestHandler() || (fs && (fs->getFrameNumber() > 0 || fs->getReferenceTime() > 0.0)))
            _pagerSeen = true;
        // As long as no sign of a pager has been seen, the roots are built right here in the
        // update.
        settleRoots(!_pagerSeen);
        osg::ref_ptr<osgDB::DatabasePager> pager;
        {
            // The cull traversal leaves the pager here under the same lock. Its threads are added
            // after the lock is released.
            std::lock_guard<std::mutex> lock(_rootsMutex);
            _pagerToTune.lock(pager);
            _pagerToTune = nullptr;
        }
        if (pager.valid())
            tunePager(pager.get());
    } else if (nv.getVisitorType() == osg::NodeVisitor::CULL_VISITOR) {
        noteContext(nv);
        if (nv.getDatabaseRequestHandler()) {
            _pagerSeen = true;
            requestRoots(nv);
            // The exchange lets just the first cull pass the pager on, even if several views are
            // culled at the same time.
            if (!_pagerTuned.exchange(true)) {
                std::lock_guard<std::mutex> lock(_rootsMutex);
                _pagerToTune = dynamic_cast<osgDB::DatabasePager*>(nv.getDatabaseRequestHandler());
            }
        }
    }
    if (nv.getVisitorType() == osg::NodeVisitor::CULL_VISITOR && _culler.valid()) {
        // The counts start anew with each cull, so the numbers stored afterwards are those of the
        // view culled last and not a sum over views.
        _culler->resetCounts();
        osg::Group::traverse(nv);
        _lastDrawn = _culler->getDrawn();
        _lastHorizonCulled = _culler->getCulled();
        return;
    }
    osg::Group::traverse(nv);
}

} // namespace osgEarth
