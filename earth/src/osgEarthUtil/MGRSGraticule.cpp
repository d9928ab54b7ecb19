#include <osgEarthUtil/MGRSGraticule>

#include "OptionsWriting.h"

namespace osgEarth {
namespace Util {

MGRSGraticuleOptions::MGRSGraticuleOptions(const ConfigOptions& options) : VisibleLayerOptions(options)
{
    setDefaultKey("mgrs_graticule");
    fromConfig(_conf);
}

void MGRSGraticuleOptions::fromConfig(const Config& conf)
{
    conf.get("sqid_data", _sqidData);
    _styles = conf.child("styles");
}

void MGRSGraticuleOptions::mergeConfig(const Config& conf)
{
    VisibleLayerOptions::mergeConfig(conf);
    fromConfig(conf);
}

void MGRSGraticuleOptions::writeConfig(Config& conf) const
{
    VisibleLayerOptions::writeConfig(conf);
    OptionsWriting::writeValue(conf, "sqid_data", _sqidData);
    OptionsWriting::writeChildBlock(conf, "styles", _styles);
}

MGRSGraticule::MGRSGraticule(const MGRSGraticuleOptions& options)
    : VisibleLayer(&_optionsConcrete), _optionsConcrete(options)
{
}

} // namespace Util
} // namespace osgEarth
