/*
 * Scales colours about mid-grey by one factor and then multiplies them by another, as generated
 * GLSL and as the same formula on the CPU.
 */
#include <osgEarthUtil/BrightnessContrastColorFilter>

#include <algorithm>
#include <cmath>

namespace osgEarth {
namespace Util {

BrightnessContrastColorFilter::BrightnessContrastColorFilter(const Config& conf)
{
    conf.get("b", _b);
    conf.get("c", _c);
}

std::string BrightnessContrastColorFilter::getFunctionSource(const std::string& name) const
{
    // The name prefix keeps several filters apart in one shader; the suffixes must match those in
    // applyUniforms.
    return "uniform float " + name + "_b;\nuniform float " + name + "_c;\nvoid " + name +
           "(inout vec4 color)\n{\n    color.rgb = clamp(((color.rgb - 0.5) * " + name + "_c + 0.5) * " + name +
           "_b, 0.0, 1.0);\n}\n";
}

void BrightnessContrastColorFilter::applyUniforms(const std::string& name, osg::StateSet* stateSet) const
{
    setUniform(stateSet, name, "b", static_cast<float>(_b));
    setUniform(stateSet, name, "c", static_cast<float>(_c));
}

bool BrightnessContrastColorFilter::filterColor(osg::Vec4f& color) const
{
    const float b = uniformValue(_b), c = uniformValue(_c);
    // Alpha is untouched. With c = 2 and b = 1.5, 0.6 gives 1.05, clamped to 1.
    for (int k = 0; k < 3; ++k)
        color[k] = std::clamp(((color[k] - 0.5f) * c + 0.5f) * b, 0.0f, 1.0f);
    return true;
}

} // namespace Util
} // namespace osgEarth
