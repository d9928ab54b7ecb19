#include <osgEarthUtil/GammaColorFilter>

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
    return "void " + name + "(inout vec4 color)\n{\n    color.rgb = pow(max(color.rgb, vec3(0.0)), vec3(" +
           glslFloat(1.0 / _gamma) + "));\n}\n";
}

} // namespace Util
} // namespace osgEarth
