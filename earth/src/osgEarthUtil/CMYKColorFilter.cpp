/*
 * Shifts colours in CMYK space: RGB is split into ink amounts, an offset is added to each, and the
 * result is turned back into RGB, by the same steps in GLSL and on the CPU.
 */
#include <osgEarthUtil/CMYKColorFilter>

#include <algorithm>
#include <cmath>

namespace osgEarth {
namespace Util {

CMYKColorFilter::CMYKColorFilter(const Config& conf)
{
    conf.get("c", _offset.x());
    conf.get("m", _offset.y());
    conf.get("y", _offset.z());
    conf.get("k", _offset.w());
}

std::string CMYKColorFilter::getFunctionSource(const std::string& name) const
{
    return "uniform vec4 " + name + "_offset;\nvoid " + name +
           "(inout vec4 color)\n{\n"
           "    float k = 1.0 - max(color.r, max(color.g, color.b));\n"
           "    vec3 cmy = k < 0.9999 ? (1.0 - color.rgb - k) / (1.0 - k) : vec3(0.0);\n"
           "    cmy = clamp(cmy + " +
           name +
           "_offset.xyz, 0.0, 1.0);\n"
           "    k = clamp(k + " +
           name +
           "_offset.w, 0.0, 1.0);\n"
           "    color.rgb = (1.0 - cmy) * (1.0 - k);\n}\n";
}

void CMYKColorFilter::applyUniforms(const std::string& name, osg::StateSet* stateSet) const
{
    setUniform(stateSet, name, "offset", osg::Vec4f(_offset));
}

bool CMYKColorFilter::filterColor(osg::Vec4f& color) const
{
    // With (0.5, 0.25, 0), k is 0.5 and the inks are 0, 0.5 and 1. A k offset of 0.1 then gives
    // (0.4, 0.2, 0).
    float k = 1.0f - std::max(color.r(), std::max(color.g(), color.b()));
    float cmy[3];
    for (int i = 0; i < 3; ++i) {
        // Near black the divisor approaches zero, so the inks are taken as none.
        cmy[i] = k < 0.9999f ? (1.0f - color[i] - k) / (1.0f - k) : 0.0f;
        cmy[i] = std::clamp(cmy[i] + uniformValue(_offset[i]), 0.0f, 1.0f);
    }
    k = std::clamp(k + uniformValue(_offset.w()), 0.0f, 1.0f);
    for (int i = 0; i < 3; ++i)
        color[i] = (1.0f - cmy[i]) * (1.0f - k);
    return true;
}

} // namespace Util
} // namespace osgEarth
