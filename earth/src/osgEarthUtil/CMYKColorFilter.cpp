#include <osgEarthUtil/CMYKColorFilter>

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
    return "void " + name +
           "(inout vec4 color)\n{\n"
           "    float k = 1.0 - max(color.r, max(color.g, color.b));\n"
           "    vec3 cmy = k < 0.9999 ? (1.0 - color.rgb - k) / (1.0 - k) : vec3(0.0);\n"
           "    cmy = clamp(cmy + vec3(" +
           glslFloat(_offset.x()) + ", " + glslFloat(_offset.y()) + ", " + glslFloat(_offset.z()) +
           "), 0.0, 1.0);\n"
           "    k = clamp(k + " +
           glslFloat(_offset.w()) +
           ", 0.0, 1.0);\n"
           "    color.rgb = (1.0 - cmy) * (1.0 - k);\n}\n";
}

} // namespace Util
} // namespace osgEarth
