/*
 * Adds an offset to red, green and blue and clamps the result, once as generated GLSL and once on
 * the CPU; the two formulas must stay alike.
 */
#include <osgEarthUtil/RGBColorFilter>

#include <algorithm>
#include <cmath>

namespace osgEarth {
namespace Util {

RGBColorFilter::RGBColorFilter(const Config& conf)
{
    conf.get("r", _offset.x());
    conf.get("g", _offset.y());
    conf.get("b", _offset.z());
}

std::string RGBColorFilter::getFunctionSource(const std::string& name) const
{
    return "uniform vec3 " + name + "_offset;\nvoid " + name +
           "(inout vec4 color)\n{\n    color.rgb = clamp(color.rgb + " + name + "_offset, 0.0, 1.0);\n}\n";
}

void RGBColorFilter::applyUniforms(const std::string& name, osg::StateSet* stateSet) const
{
    setUniform(stateSet, name, "offset", osg::Vec3f(_offset));
}

bool RGBColorFilter::filterColor(osg::Vec4f& color) const
{
    // Alpha, at index 3, is left alone. A sum of 1.1 is stored as 1.0.
    for (int k = 0; k < 3; ++k)
        color[k] = std::clamp(color[k] + uniformValue(_offset[k]), 0.0f, 1.0f);
    return true;
}

} // namespace Util
} // namespace osgEarth
