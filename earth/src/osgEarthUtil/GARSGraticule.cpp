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
    if (_style.empty()) {
        conf.remove("style");
    } else if (conf.child("style") != _style) {
        Config block = _style;
        block.setKey("style");
        OptionsWriting::writeBlock(conf, block);
    }
}

GARSGraticule::GARSGraticule(const GARSGraticuleOptions& options)
    : VisibleLayer(&_optionsConcrete), _optionsConcrete(options)
{
}

} // namespace Util
} // namespace osgEarth
