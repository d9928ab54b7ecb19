/*
 * Applies a gamma curve to red, green and blue, in a generated shader function and in a matching
 * computation on the CPU.
 */
#include <osgEarthUtil/GammaColorFilter>

#include <algorithm>
#include <cmath>

namespace osgEarth {
namespace Util {

GammaColorFilter::GammaColorFilter(const Config& conf)
{
    conf.get("rgb", _gamma);
    // A gamma of zero or less has no meaning; it leaves the colour alone.
    if (!(_gamma > 0.0))
        _gamma = 1.0;
}

std::string GammaColorFilter::getFunctionSource(const std::string& name) const
{
    // Negative channels are raised to 0 first, because pow is undefined for them in GLSL.
    return "uniform float " + name + "_gamma;\nvoid " + name +
           "(inout vec4 color)\n{\n    color.rgb = pow(max(color.rgb, vec3(0.0)), vec3(1.0 / " + name +
           "_gamma));\n}\n";
}

void GammaColorFilter::applyUniforms(const std::string& name, osg::StateSet* stateSet) const
{
    setUniform(stateSet, name, "gamma", static_cast<float>(_gamma));
}

bool GammaColorFilter::filterColor(osg::Vec4f& color) const
{
    // With a gamma of 2 the exponent is 0.5, so 0.25 becomes 0.5; alpha stays as it is.
    const float exponent = 1.0f / uniformValue(_gamma);
    for (int k = 0; k < 3; ++k)
        color[k] = std::pow(std::max(color[k], 0.0f), exponent);
    return true;
}

} // namespace Util
} // namespace osgEarth
