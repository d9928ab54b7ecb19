/*
 * Stretches or flattens the terrain in the vertex shader by one factor. The options hold the
 * factor for saving, and a uniform carries it to the shader; setScale updates both, so a change
 * takes effect without reinstalling the function. Installing adds the uniform and function to the
 * engine's surface state set, and uninstalling removes the same two.
 */
#include <osgEarthUtil/VerticalScale>

#include "OptionsWriting.h"

#include <osgEarth/TerrainEngineNode>
#include <osgEarth/VirtualProgram>

namespace osgEarth {
namespace Util {

namespace {

const char* const s_functionName = "oe_vscale_vertex";
const char* const s_scaleName = "oe_vscale_scale";

// Moves the vertex along its up vector by (scale - 1) times its height.
const char* const s_source =
    "uniform float oe_vscale_scale;\n"
    "void oe_vscale_vertex(inout vec4 vertex)\n"
    "{\n"
    "    vertex.xyz += gl_MultiTexCoord1.xyz * (gl_MultiTexCoord1.w * (oe_vscale_scale - 1.0));\n"
    "}\n";

} // namespace

VerticalScaleOptions::VerticalScaleOptions(const ConfigOptions& options) : ConfigOptions(options), _scale(1.0f)
{
    fromConfig(_conf);
}

// An absent key leaves the factor alone, so merging a config without a scale keeps the earlier
// value.
void VerticalScaleOptions::fromConfig(const Config& conf)
{
    // A factor that is no number flattens the terrain, as the panels expect.
    if (!conf.get("scale", _scale) && !conf.value("scale").empty())
        _scale = 0.0f;
}

void VerticalScaleOptions::mergeConfig(const Config& conf)
{
    ConfigOptions::mergeConfig(conf);
    fromConfig(conf);
}

Config VerticalScaleOptions::getConfig() const
{
    Config conf = ConfigOptions::getConfig();
    if (conf.key().empty())
        conf.setKey("vertical_scale");
    OptionsWriting::writeValue(conf, "scale", _scale);
    return conf;
}

VerticalScale::VerticalScale() : VerticalScale(ConfigOptions()) {}

// The uniform starts from the parsed factor, so the options must be initialised before it.
VerticalScale::VerticalScale(const ConfigOptions& options)
    : _options(options), _scale(new osg::Uniform(s_scaleName, _options.scale().get()))
{
    // Marks the uniform as changing at run time, so OSG does not let a new frame's update overlap
    // drawing that still uses it.
    _scale->setDataVariance(osg::Object::DYNAMIC);
}

void VerticalScale::setScale(float value)
{
    _options.scale() = value;
    _scale->set(value);
}

float VerticalScale::getScale() const
{
    return _options.scale().get();
}

void VerticalScale::onInstall(TerrainEngineNode* engine)
{
    if (!engine)
        return;
    osg::StateSet* ss = engine->getSurfaceStateSet();
    ss->addUniform(_scale.get());
    // Runs in model space, where the up vector is usable. A height of 100 with scale 1.5 moves the
    // vertex up by 50; scale 0 moves it down by 100, onto the zero surface.
    VirtualProgram::getOrCreate(ss)->setFunction(s_functionName, s_source, VirtualProgram::LOCATION_VERTEX_MODEL);
}

void VerticalScale::onUninstall(TerrainEngineNode* engine)
{
    if (!engine)
        return;
    osg::StateSet* ss = engine->getSurfaceStateSet();
    ss->removeUniform(_scale.get());
    // Uses get, not getOrCreate, so uninstalling does not create a program just to remove from it.
    if (VirtualProgram* vp = VirtualProgram::get(ss))
        vp->removeFunction(s_functionName);
}

} // namespace Util
} // namespace osgEarth
