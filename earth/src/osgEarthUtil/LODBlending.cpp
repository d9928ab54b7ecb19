#include <osgEarthUtil/LODBlending>

#include "OptionsWriting.h"

#include <osgEarth/Terrain>
#include <osgEarth/TerrainEngineNode>
#include <osgEarth/VirtualProgram>

#include <osg/MatrixTransform>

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

// Gives every tile that enters the scene its birth time.
class TileBirths : public TerrainCallback
{
public:
    void onTileAdded(const TileKey&, osg::Node* graph, TerrainCallbackContext&) override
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
    }
};

} // namespace

LODBlendingOptions::LODBlendingOptions(const ConfigOptions& options)
    : ConfigOptions(options), _delay(0.0f), _duration(0.25f), _verticalScale(1.0f), _blendImagery(true),
      _blendElevation(true)
{
    fromConfig(_conf);
}

void LODBlendingOptions::fromConfig(const Config& conf)
{
    conf.get("delay", _delay);
    conf.get("duration", _duration);
    conf.get("vertical_scale", _verticalScale);
    conf.get("blend_imagery", _blendImagery);
    conf.get("blend_elevation", _blendElevation);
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
    OptionsWriting::writeValue(conf, "delay", _delay);
    OptionsWriting::writeValue(conf, "duration", _duration);
    OptionsWriting::writeValue(conf, "vertical_scale", _verticalScale);
    OptionsWriting::writeValue(conf, "blend_imagery", _blendImagery);
    OptionsWriting::writeValue(conf, "blend_elevation", _blendElevation);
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
