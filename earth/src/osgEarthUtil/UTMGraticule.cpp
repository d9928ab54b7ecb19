#include <osgEarthUtil/UTMGraticule>

#include "OptionsWriting.h"

namespace osgEarth {
namespace Util {

UTMGraticuleOptions::UTMGraticuleOptions(const ConfigOptions& options) : VisibleLayerOptions(options), _textScale(1.0f)
{
    setDefaultKey("utm_graticule");
    fromConfig(_conf);
}

void UTMGraticuleOptions::fromConfig(const Config& conf)
{
    conf.get("text_scale", _textScale);
    _gzdStyle = conf.child("gzd_style");
}

void UTMGraticuleOptions::mergeConfig(const Config& conf)
{
    VisibleLayerOptions::mergeConfig(conf);
    fromConfig(conf);
}

void UTMGraticuleOptions::writeConfig(Config& conf) const
{
    VisibleLayerOptions::writeConfig(conf);
    OptionsWriting::writeValue(conf, "text_scale", _textScale);
    OptionsWriting::writeChildBlock(conf, "gzd_style", _gzdStyle);
}

UTMGraticule::UTMGraticule(const UTMGraticuleOptions& options)
    : VisibleLayer(&_optionsConcrete), _optionsConcrete(options)
{
}

} // namespace Util
} // namespace osgEarth
