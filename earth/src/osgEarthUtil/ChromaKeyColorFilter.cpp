#include <osgEarthUtil/ChromaKeyColorFilter>

namespace osgEarth {
namespace Util {

ChromaKeyColorFilter::ChromaKeyColorFilter(const Config& conf)
{
    conf.get("r", _key.x());
    conf.get("g", _key.y());
    conf.get("b", _key.z());
    conf.get("distance", _distance);
}

std::string ChromaKeyColorFilter::getFunctionSource(const std::string& name) const
{
    return "void " + name + "(inout vec4 color)\n{\n    if (distance(color.rgb, vec3(" + glslFloat(_key.x()) + ", " +
           glslFloat(_key.y()) + ", " + glslFloat(_key.z()) + ")) <= " + glslFloat(_distance) +
           ")\n        color.a = 0.0;\n}\n";
}

} // namespace Util
} // namespace osgEarth
