#include <osgEarthUtil/LODBlending>

#include <osgEarth/Terrain>
#include <osgEarth/TerrainEngineNode>
#include <osgEarth/VirtualProgram>

#include <osg/MatrixTransform>
#include <osg/PagedLOD>

namespace osgEarth {
namespace Util {

namespace {

const char* const s_functionName = "oe_lodblend_vertex";
const char* const s_birthName = "oe_lodblend_birth";

// The blend of a tile runs from its birth (the frame time it was first
// drawn) plus the delay over the duration; osg_FrameTime is the viewer's.
const char* const s_source =
    "uniform float osg_FrameTime;\n"
    "uniform float oe_lodblend_birth;\n"
    "uniform float oe_lodblend_delay;\n"
    "uniform float oe_lodblend_duration;\n"
    "uniform float oe_lodblend_vscale;\n"
    "uniform float oe_lodblend_elevation;\n"
    "void oe_lodblend_vertex(inout vec4 vertex)\n"
    "{\n"
    "    float age = osg_FrameTime - oe_lodblend_birth - oe_lodblend_delay;\n"
    "    float t = oe_lodblend_duration > 0.0 ? clamp(age / oe_lodblend_duration, 0.0, 1.0) : (age >= 0.0 ? 1.0 : "
    "0.0);\n"
    "    float h = gl_MultiTexCoord1.w;\n"
    "    float blended = mix(h, mix(gl_MultiTexCoord3.x, h, t), oe_lodblend_elevation);\n"
    "    vertex.xyz += gl_MultiTexCoord1.xyz * (blended * oe_lodblend_vscale - h);\n"
    "}\n";

// Notes the frame time at which a tile's surface is first drawn.
class BirthCallback : public osg::NodeCallback
{
public:
    explicit BirthCallback(osg::Uniform* birth) : _birth(birth) {}

    void operator()(osg::Node* node, osg::NodeVisitor* nv) override
    {
        if (!_born && nv->getFrameStamp()) {
            _birth->set(static_cast<float>(nv->getFrameStamp()->getReferenceTime()));
            _born = true;
        }
        traverse(node, nv);
    }

private:
    osg::ref_ptr<osg::Uniform> _birth;
    bool _born = false;
};

// The image layers' slots and the first texture unit of the parent's
// textures a new tile carries (the masks use unit 9).
const unsigned s_slots = 8;
const unsigned s_parentUnit = 10;

std::string slotUniform(unsigned slot, const char* suffix)
{
    return "oe_layer" + std::to_string(slot) + "_" + suffix;
}

// The surface of the tile a tile's graph (its paged node) was split from:
// paged node, the group of the four children, the parent's paged node.
osg::Node* parentSurface(osg::Node* graph)
{
    osg::Group* children = graph && graph->getNumParents() > 0 ? graph->getParent(0) : nullptr;
    osg::Group* parent = children && children->getNumParents() > 0 ? children->getParent(0) : nullptr;
    if (!dynamic_cast<osg::PagedLOD*>(parent) || parent->getNumChildren() == 0)
        return nullptr;
    return dynamic_cast<osg::MatrixTransform*>(parent->getChild(0));
}

// Gives the surface the parent's image textures, addressed in the quarter of
// the parent the tile covers, for the imagery to fade from.
void carryParentImages(const TileKey& key, osg::Node* surface, osg::Node* parent)
{
    const osg::StateSet* from = parent ? parent->getStateSet() : nullptr;
    if (!from)
        return;
    unsigned tx = 0, ty = 0;
    key.getTileXY(tx, ty);
    // Texture coordinates run west to east and south to north; tile rows
    // count from the north.
    const osg::Vec2f offset((tx & 1u) ? 0.5f : 0.0f, (ty & 1u) ? 0.0f : 0.5f);
    osg::StateSet* to = surface->getOrCreateStateSet();
    for (unsigned slot = 0; slot < s_slots; ++slot) {
        osg::StateAttribute* texture =
            const_cast<osg::StateAttribute*>(from->getTextureAttribute(slot, osg::StateAttribute::TEXTURE));
        if (!texture)
            continue;
        osg::Vec4f m(1, 1, 0, 0);
        if (const osg::Uniform* u = from->getUniform(slotUniform(slot, "texmat")))
            u->get(m);
        to->setTextureAttribute(s_parentUnit + slot, texture, osg::StateAttribute::ON);
        to->addUniform(new osg::Uniform(slotUniform(slot, "parent_tex").c_str(), int(s_parentUnit + slot)));
        to->addUniform(new osg::Uniform(
            slotUniform(slot, "parent_mat").c_str(),
            osg::Vec4f(0.5f * m.x(), 0.5f * m.y(), m.x() * offset.x() + m.z(), m.y() * offset.y() + m.w())));
        to->addUniform(new osg::Uniform(slotUniform(slot, "parent_has").c_str(), 1.0f));
    }
}

// Gives every tile that enters the scene its birth time, and its parent's
// images.
class TileBirths : public TerrainCallback
{
public:
    void onTileAdded(const TileKey& key, osg::Node* graph, TerrainCallbackContext&) override
    {
        osg::Group* tile = graph ? graph->asGroup() : nullptr;
        osg::Node* surface = tile && tile->getNumChildren() > 0 ? tile->getChild(0) : nullptr;
        if (!surface || !dynamic_cast<osg::MatrixTransform*>(surface))
            return;
        // Not yet drawn: as the parent, until the first cull notes the time.
        osg::ref_ptr<osg::Uniform> birth = new osg::Uniform(s_birthName, 1.0e9f);
        birth->setDataVariance(osg::Object::DYNAMIC);
        surface->getOrCreateStateSet()->addUniform(birth.get());
        surface->addCullCallback(new BirthCallback(birth.get()));
        carryParentImages(key, surface, parentSurface(graph));
    }
};

} // namespace

LODBlendingOptions::LODBlendingOptions(const ConfigOptions& options)
    : ConfigOptions(options), _delay(0.0f), _duration(0.25f), _verticalScale(1.0f), _blendImagery(true),
      _blendElevation(true)
{
    fromConfig(_conf);
}

const OptionsKeyTable<LODBlendingOptions>& LODBlendingOptions::keys()
{
    static const OptionsKeyTable<LODBlendingOptions> table =
        OptionsKeyTable<LODBlendingOptions>()
            .value("delay", &LODBlendingOptions::_delay)
            .value("duration", &LODBlendingOptions::_duration)
            .value("vertical_scale", &LODBlendingOptions::_verticalScale)
            .value("blend_imagery", &LODBlendingOptions::_blendImagery)
            .value("blend_elevation", &LODBlendingOptions::_blendElevation);
    return table;
}

void LODBlendingOptions::fromConfig(const Config& conf)
{
    keys().read(conf, *this);
}

void LODBlendingOptions::mergeConfig(const Config& conf)
{
    ConfigOptions::mergeConfig(conf);
    fromConfig(conf);
}

Config LODBlendingOptions::getConfig() const
{
    Config conf = ConfigOptions::getConfig();
    if (conf.key().empty())
        conf.setKey("lod_blending");
    keys().write(conf, *this);
    return conf;
}

LODBlending::LODBlending() : LODBlending(LODBlendingOptions()) {}

LODBlending::LODBlending(const LODBlendingOptions& options) : _options(options), _tileCallback(new TileBirths())
{
    // Tiles drawn before the effect came count as blended long ago.
    _uniforms.push_back(new osg::Uniform(s_birthName, -1.0e9f));
    _uniforms.push_back(new osg::Uniform("oe_lodblend_delay", std::max(0.0f, _options.delay().get())));
    _uniforms.push_back(new osg::Uniform("oe_lodblend_duration", std::max(0.0f, _options.duration().get())));
    _uniforms.push_back(new osg::Uniform("oe_lodblend_vscale", _options.verticalScale().get()));
    _uniforms.push_back(new osg::Uniform("oe_lodblend_elevation", _options.blendElevation().get() ? 1.0f : 0.0f));
    _uniforms.push_back(new osg::Uniform("oe_lodblend_imagery", _options.blendImagery().get() ? 1.0f : 0.0f));
}

LODBlending::~LODBlending() = default;

void LODBlending::onInstall(TerrainEngineNode* engine)
{
    if (!engine)
        return;
    osg::StateSet* ss = engine->getSurfaceStateSet();
    for (const auto& u : _uniforms)
        ss->addUniform(u.get());
    VirtualProgram::getOrCreate(ss)->setFunction(s_functionName, s_source, VirtualProgram::LOCATION_VERTEX_MODEL);
    if (engine->getTerrain())
        engine->getTerrain()->addTerrainCallback(_tileCallback.get());
}

void LODBlending::onUninstall(TerrainEngineNode* engine)
{
    if (!engine)
        return;
    osg::StateSet* ss = engine->getSurfaceStateSet();
    for (const auto& u : _uniforms)
        ss->removeUniform(u.get());
    if (VirtualProgram* vp = VirtualProgram::get(ss))
        vp->removeFunction(s_functionName);
    if (engine->getTerrain())
        engine->getTerrain()->removeTerrainCallback(_tileCallback.get());
}

} // namespace Util
} // namespace osgEarth
