#include <osgEarthUtil/BrightnessContrastColorFilter>

namespace osgEarth {
namespace Util {

BrightnessContrastColorFilter::BrightnessContrastColorFilter(const Config& conf)
{
    conf.get("b", _b);
    conf.get("c", _c);
}

std::string BrightnessContrastColorFilter::getFunctionSource(const std::string& name) const
{
    return "uniform float " + name + "_b;\nuniform float " + name + "_c;\nvoid " + name +
           "(inout vec4 color)\n{\n    color.rgb = clamp(((color.rgb - 0.5) * " + name + "_c + 0.5) * " + name +
           "_b, 0.0, 1.0);\n}\n";
}

void BrightnessContrastColorFilter::applyUniforms(const std::string& name, osg::StateSet* stateSet) const
{
    setUniform(stateSet, name, "b", static_cast<float>(_b));
    setUniform(stateSet, name, "c", static_cast<float>(_c));
}

} // namespace Util
} // namespace osgEarth
