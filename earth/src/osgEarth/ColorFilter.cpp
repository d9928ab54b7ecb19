/*
 * Creates color filters from configuration and gives them shared helpers for applying colors and
 * uniforms. createChain() turns each child Config into a filter through create(), and the static
 * filterColor() runs a color through the finished chain in order. The setUniform() overloads build
 * a uniform name from a filter's name and parameter, replace non-finite numbers with zero and
 * store the result in the state set.
 */
#include <osgEarth/ColorFilter>

#include <osgEarthUtil/BrightnessContrastColorFilter>
#include <osgEarthUtil/CMYKColorFilter>
#include <osgEarthUtil/ChromaKeyColorFilter>
#include <osgEarthUtil/GLSLColorFilter>
#include <osgEarthUtil/GammaColorFilter>
#include <osgEarthUtil/HSLColorFilter>
#include <osgEarthUtil/RGBColorFilter>

#include <cmath>

namespace osgEarth {

// Picks the class by the Config's key and returns a new object that the caller must hold in a
// ref_ptr. An unknown key gives null, which createChain() skips.
ColorFilter* ColorFilter::create(const Config& conf)
{
    const std::string& key = conf.key();
    if (key == "brightness_contrast")
        return new Util::BrightnessContrastColorFilter(conf);
    if (key == "chroma_key")
        return new Util::ChromaKeyColorFilter(conf);
    if (key == "cmyk")
        return new Util::CMYKColorFilter(conf);
    if (key == "gamma")
        return new Util::GammaColorFilter(conf);
    if (key == "hsl")
        return new Util::HSLColorFilter(conf);
    if (key == "rgb")
        return new Util::RGBColorFilter(conf);
    if (key == "glsl")
        return new Util::GLSLColorFilter(conf);
    return nullptr;
}

ColorFilterChain ColorFilter::createChain(const Config& colorFilters)
{
    ColorFilterChain chain;
    for (const Config& child : colorFilters.children()) {
        osg::ref_ptr<ColorFilter> f = create(child);
        if (f.valid())
            chain.push_back(f);
    }
    return chain;
}

void ColorFilter::applyUniforms(const std::string& name, osg::StateSet* stateSet) const
{
    (void)name;
    (void)stateSet;
}

bool ColorFilter::filterColor(osg::Vec4f& color) const
{
    (void)color;
    return false;
}

bool ColorFilter::filterColor(const ColorFilterChain& chain, osg::Vec4f& color)
{
    // The call stands left of && so that later filters still run after one has returned false. An
    // empty chain returns true and leaves the color as it is.
    bool all = true;
    for (const auto& f : chain)
        all = f->filterColor(color) && all;
    return all;
}

namespace {

template <class T>
void setOrAdd(osg::StateSet* stateSet, const std::string& name, osg::Uniform::Type type, const T& value)
{
    if (!stateSet)
        return;
    // The type must match T, because osg::Uniform refuses a value of another type. DYNAMIC tells
    // OSG that the value may change between frames.
    osg::Uniform* u = stateSet->getOrCreateUniform(name, type);
    u->setDataVariance(osg::Object::DYNAMIC);
    u->set(value);
}

float finite(double value)
{
    return std::isfinite(value) ? static_cast<float>(value) : 0.0f;
}

} // namespace

float ColorFilter::uniformValue(double value)
{
    return finite(value);
}

void ColorFilter::setUniform(osg::StateSet* stateSet, const std::string& name, const char* param, float value)
{
    setOrAdd(stateSet, name + "_" + param, osg::Uniform::FLOAT, finite(value));
}

void ColorFilter::setUniform(osg::StateSet* stateSet, const std::string& name, const char* param,
                             const osg::Vec3f& value)
{
    setOrAdd(stateSet, name + "_" + param, osg::Uniform::FLOAT_VEC3,
             osg::Vec3f(finite(value.x()), finite(value.y()), finite(value.z())));
}

void ColorFilter::setUniform(osg::StateSet* stateSet, const std::string& name, const char* param,
                             const osg::Vec4f& value)
{
    setOrAdd(stateSet, name + "_" + param, osg::Uniform::FLOAT_VEC4,
             osg::Vec4f(finite(value.x()), finite(value.y()), finite(value.z()), finite(value.w())));
}

} // namespace osgEarth
