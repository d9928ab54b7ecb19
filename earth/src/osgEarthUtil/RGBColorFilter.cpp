#include <osgEarthUtil/RGBColorFilter>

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
    return "void " + name + "(inout vec4 color)\n{\n    color.rgb = clamp(color.rgb + vec3(" + glslFloat(_offset.x()) +
           ", " + glslFloat(_offset.y()) + ", " + glslFloat(_offset.z()) + "), 0.0, 1.0);\n}\n";
}

} // namespace Util
} // namespace osgEarth
