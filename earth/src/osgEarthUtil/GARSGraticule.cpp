#include <osgEarthUtil/GARSGraticule>

#include "OptionsWriting.h"

namespace osgEarth {
namespace Util {

GARSGraticuleOptions::GARSGraticuleOptions(const ConfigOptions& options) : VisibleLayerOptions(options)
{
    setDefaultKey("gars_graticule");
    fromConfig(_conf);
}

void GARSGraticuleOptions::fromConfig(const Config& conf)
{
    _style = conf.child("style");
}

void GARSGraticuleOptions::mergeConfig(const Config& conf)
{
    VisibleLayerOptions::mergeConfig(conf);
    fromConfig(conf);
}

void GARSGraticuleOptions::writeConfig(Config& conf) const
{
    VisibleLayerOptions::writeConfig(conf);
    OptionsWriting::writeChildBlock(conf, "style", _style);
}

GARSGraticule::GARSGraticule(const GARSGraticuleOptions& options)
    : VisibleLayer(&_optionsConcrete), _optionsConcrete(options)
{
}

} // namespace Util
} // namespace osgEarth
