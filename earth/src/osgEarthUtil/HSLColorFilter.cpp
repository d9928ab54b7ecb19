/*
 * Shifts a colour's hue, saturation and lightness by fixed offsets, once as generated shader code
 * and once on the CPU. Both paths convert to HSL, wrap the hue, clamp the other two and convert
 * back, so a change to one must be made in the other.
 */
#include <osgEarthUtil/HSLColorFilter>

#include <algorithm>
#include <cmath>

#include "ColorFilters.h"

namespace osgEarth {
namespace Util {

HSLColorFilter::HSLColorFilter(const Config& conf)
{
    conf.get("h", _offset.x());
    conf.get("s", _offset.y());
    conf.get("l", _offset.z());
}

std::string HSLColorFilter::getFunctionSource(const std::string& name) const
{
    std::string helpers = ColorFilterGlsl::hslFunctions();
    // Putting the filter's name into the helpers gives them the prefix the body below calls them
    // by.
    for (size_t p = helpers.find("NAME"); p != std::string::npos; p = helpers.find("NAME", p))
        helpers.replace(p, 4, name);
    return "uniform vec3 " + name + "_offset;\n" + helpers + "void " + name +
           "(inout vec4 color)\n{\n    vec3 hsl = " + name + "_rgb2hsl(color.rgb);\n    hsl.x = fract(hsl.x + " + name +
           "_offset.x);\n    hsl.yz = clamp(hsl.yz + " + name + "_offset.yz, 0.0, 1.0);\n    color.rgb = " + name +
           "_hsl2rgb(hsl);\n}\n";
}

void HSLColorFilter::applyUniforms(const std::string& name, osg::StateSet* stateSet) const
{
    setUniform(stateSet, name, "offset", osg::Vec3f(_offset));
}

bool HSLColorFilter::filterColor(osg::Vec4f& color) const
{
    osg::Vec3f hsl = ColorFilterGlsl::rgbToHsl(osg::Vec3f(color.r(), color.g(), color.b()));
    const float h = hsl.x() + uniformValue(_offset.x());
    // Hue is a circle: 0.9 + 0.3 = 1.2 becomes 0.2, and 0.1 - 0.3 = -0.2 becomes 0.8.
    hsl.x() = h - std::floor(h);
    hsl.y() = std::clamp(hsl.y() + uniformValue(_offset.y()), 0.0f, 1.0f);
    hsl.z() = std::clamp(hsl.z() + uniformValue(_offset.z()), 0.0f, 1.0f);
    const osg::Vec3f rgb = ColorFilterGlsl::hslToRgb(hsl);
    // Alpha passes through unchanged.
    color.set(rgb.x(), rgb.y(), rgb.z(), color.a());
    return true;
}

} // namespace Util
} // namespace osgEarth
