/*
 * Tints terrain by height, using shader functions added to the terrain engine's surface state. The
 * vertex function passes the height to a fragment function generated from a table of colour stops,
 * which mixes the ramp with the terrain colour by an opacity uniform. Opacity can change while
 * installed, since setOpacity updates the uniform; the grayscale choice is fixed in the shader
 * text when onInstall runs.
 */
#include <osgEarthUtil/ContourMap>

#include "OptionsWriting.h"

#include <osgEarth/TerrainEngineNode>
#include <osgEarth/VirtualProgram>

#include <algorithm>
#include <sstream>

namespace osgEarth {
namespace Util {

namespace {

const char* const s_vertexName = "oe_contour_vertex";
const char* const s_fragmentName = "oe_contour_fragment";
const char* const s_opacityName = "oe_contour_opacity";

// The height is read from the w of texture coordinate set 1, which the terrain geometry has to
// supply. The vertex itself is left unchanged.
const char* const s_vertexSource = "varying float oe_contour_height;\n"
                                   "void oe_contour_vertex(inout vec4 vertex)\n"
                                   "{\n"
                                   "    oe_contour_height = gl_MultiTexCoord1.w;\n"
                                   "}\n";

// The fragment function: the ramp as linear pieces between the stops.
std::string fragmentSource(bool grayscale)
{
    const auto stops = ContourMap::colourStops(grayscale);
    auto vec3 = [](const osg::Vec4f& c) {
        std::ostringstream out;
        out << "vec3(" << c.r() << ", " << c.g() << ", " << c.b() << ")";
        return out.str();
    };
    std::ostringstream src;
    src.imbue(std::locale::classic());
    src << "varying float oe_contour_height;\n"
        << "uniform float " << s_opacityName << ";\n"
        << "vec3 oe_contour_ramp(float h)\n{\n"
        << "    if (h <= " << stops.front().first << ") return " << vec3(stops.front().second) << ";\n";
    // Each test relies on the earlier ones having returned, so the stops must rise strictly; equal
    // heights would also make the divisor zero. Between stops 1 and 400, a height of 200 mixes at
    // 199 / 399, about 0.5.
    for (size_t i = 1; i < stops.size(); ++i) {
        src << "    if (h < " << stops[i].first << ") return mix(" << vec3(stops[i - 1].second) << ", "
            << vec3(stops[i].second) << ", (h - " << stops[i - 1].first << ") / "
            << (stops[i].first - stops[i - 1].first) << ");\n";
    }
    src << "    return " << vec3(stops.back().second) << ";\n}\n"
        << "void oe_contour_fragment(inout vec4 color)\n{\n"
        << "    color.rgb = mix(color.rgb, oe_contour_ramp(oe_contour_height), clamp(" << s_opacityName
        << ", 0.0, 1.0));\n"
        << "}\n";
    return src.str();
}

} // namespace

ContourMapOptions::ContourMapOptions(const ConfigOptions& options)
    : ConfigOptions(options), _opacity(1.0f), _grayscale(false)
{
    fromConfig(_conf);
}

void ContourMapOptions::fromConfig(const Config& conf)
{
    // An opacity that is no number shows no contours, as the panels expect.
    if (!conf.get("opacity", _opacity) && !conf.value("opacity").empty())
        _opacity = 0.0f;
    conf.get("grayscale", _grayscale);
}

void ContourMapOptions::mergeConfig(const Config& conf)
{
    // Only the incoming values are read afterwards, so keys absent from conf keep their current
    // setting.
    ConfigOptions::mergeConfig(conf);
    fromConfig(conf);
}

Config ContourMapOptions::getConfig() const
{
    Config conf = ConfigOptions::getConfig();
    if (conf.key().empty())
        conf.setKey("contour_map");
    OptionsWriting::writeValue(conf, "opacity", _opacity);
    OptionsWriting::writeValue(conf, "grayscale", _grayscale);
    return conf;
}

ContourMap::ContourMap() : ContourMap(ConfigOptions()) {}

// The uniform is built from _options, which therefore has to be declared before _opacity in the
// class.
ContourMap::ContourMap(const ConfigOptions& options)
    : _options(options), _opacity(new osg::Uniform(s_opacityName, std::clamp(_options.opacity().get(), 0.0f, 1.0f)))
{
    // Marks the uniform as changing at run time, so OSG does not let an update overlap with
    // drawing that still uses it.
    _opacity->setDataVariance(osg::Object::DYNAMIC);
}

void ContourMap::setOpacity(float value)
{
    // The option keeps the raw value and the uniform a clamped one: after setting 1.5, getOpacity
    // returns 1.5 while the shader gets 1.
    _options.opacity() = value;
    _opacity->set(std::clamp(value, 0.0f, 1.0f));
}

float ContourMap::getOpacity() const
{
    return _options.opacity().get();
}

std::vector<std::pair<float, osg::Vec4f>> ContourMap::colourStops(bool grayscale)
{
    if (grayscale)
        return {{0.0f, osg::Vec4f(0, 0, 0, 1)}, {4000.0f, osg::Vec4f(1, 1, 1, 1)}};
    // Heights must stay in rising order. The close pair at 0 and 1 makes the change from blue to
    // green almost a hard edge.
    return {
        {-1000.0f, osg::Vec4f(0.0f, 0.0f, 0.5f, 1)}, {0.0f, osg::Vec4f(0.3f, 0.6f, 1.0f, 1)},
        {1.0f, osg::Vec4f(0.0f, 0.5f, 0.0f, 1)},     {400.0f, osg::Vec4f(0.5f, 0.8f, 0.2f, 1)},
        {1000.0f, osg::Vec4f(0.9f, 0.8f, 0.3f, 1)},  {2000.0f, osg::Vec4f(0.6f, 0.4f, 0.2f, 1)},
        {3500.0f, osg::Vec4f(0.6f, 0.6f, 0.6f, 1)},  {5000.0f, osg::Vec4f(1.0f, 1.0f, 1.0f, 1)},
    };
}

void ContourMap::onInstall(TerrainEngineNode* engine)
{
    if (!engine)
        return;
    osg::StateSet* ss = engine->getSurfaceStateSet();
    // The same uniform object is shared with the state set, which is how a later setOpacity
    // reaches the shader.
    ss->addUniform(_opacity.get());
    VirtualProgram* vp = VirtualProgram::getOrCreate(ss);
    vp->setFunction(s_vertexName, s_vertexSource, VirtualProgram::LOCATION_VERTEX_MODEL);
    // After the image layers (order 0), before draped overlays (0.9).
    vp->setFunction(s_fragmentName, fragmentSource(getGrayscale()), VirtualProgram::LOCATION_FRAGMENT_COLORING, 0.2f);
}

void ContourMap::onUninstall(TerrainEngineNode* engine)
{
    if (!engine)
        return;
    osg::StateSet* ss = engine->getSurfaceStateSet();
    ss->removeUniform(_opacity.get());
    // Uses get, not getOrCreate, so removal never creates a program just to take functions out of
    // it.
    if (VirtualProgram* vp = VirtualProgram::get(ss)) {
        vp->removeFunction(s_vertexName);
        vp->removeFunction(s_fragmentName);
    }
}

} // namespace Util
} // namespace osgEarth
