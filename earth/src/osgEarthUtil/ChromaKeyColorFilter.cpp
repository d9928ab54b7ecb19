/*
 * Makes a pixel fully transparent when its RGB distance from a key colour is within a limit, in
 * GLSL and likewise on the CPU.
 */
#include <osgEarthUtil/ChromaKeyColorFilter>

#include <algorithm>
#include <cmath>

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
    return "uniform vec3 " + name + "_key;\nuniform float " + name + "_distance;\nvoid " + name +
           "(inout vec4 color)\n{\n    if (distance(color.rgb, " + name + "_key) <= " + name +
           "_distance)\n        color.a = 0.0;\n}\n";
}

void ChromaKeyColorFilter::applyUniforms(const std::string& name, osg::StateSet* stateSet) const
{
    setUniform(stateSet, name, "key", osg::Vec3f(_key));
    setUniform(stateSet, name, "distance", static_cast<float>(_distance));
}

bool ChromaKeyColorFilter::filterColor(osg::Vec4f& color) const
{
    const osg::Vec3f key(uniformValue(_key.x()), uniformValue(_key.y()), uniformValue(_key.z()));
    // The limit is inclusive, so a distance of 0 still removes the exact key. For key (0, 1, 0),
    // colour (0.1, 0.9, 0) lies about 0.141 away and goes at a limit of 0.15. Only alpha changes.
    if ((osg::Vec3f(color.r(), color.g(), color.b()) - key).length() <= uniformValue(_distance))
        color.a() = 0.0f;
    return true;
}

} // namespace Util
} // namespace osgEarth
