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
    return "void " + name + "(inout vec4 color)\n{\n    color.rgb = clamp(((color.rgb - 0.5) * " + glslFloat(_c) +
           " + 0.5) * " + glslFloat(_b) + ", 0.0, 1.0);\n}\n";
}

} // namespace Util
} // namespace osgEarth
