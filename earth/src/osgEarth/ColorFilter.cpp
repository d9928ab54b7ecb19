#include <osgEarth/ColorFilter>

#include <osgEarthUtil/BrightnessContrastColorFilter>
#include <osgEarthUtil/CMYKColorFilter>
#include <osgEarthUtil/ChromaKeyColorFilter>
#include <osgEarthUtil/GLSLColorFilter>
#include <osgEarthUtil/GammaColorFilter>
#include <osgEarthUtil/HSLColorFilter>
#include <osgEarthUtil/RGBColorFilter>

#include <cmath>
#include <iomanip>
#include <sstream>

namespace osgEarth {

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

std::string ColorFilter::glslFloat(double value)
{
    if (!std::isfinite(value))
        value = 0.0;
    std::ostringstream out;
    out << std::setprecision(9) << std::showpoint << value;
    return out.str();
}

} // namespace osgEarth
