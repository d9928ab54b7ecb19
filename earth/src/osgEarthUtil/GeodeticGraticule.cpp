#include <osgEarthUtil/GeodeticGraticule>

#include "OptionsWriting.h"

namespace osgEarth {
namespace Util {

GeodeticGraticuleOptions::GeodeticGraticuleOptions(const ConfigOptions& options)
    : VisibleLayerOptions(options), _lineWidth(2.0f), _labelSize(16.0f), _gridLines(10)
{
    setDefaultKey("geodetic_graticule");
    fromConfig(_conf);
}

void GeodeticGraticuleOptions::fromConfig(const Config& conf)
{
    conf.get("line_width", _lineWidth);
    conf.get("color", _color);
    conf.get("label_color", _labelColor);
    conf.get("label_size", _labelSize);
    conf.get("grid_lines", _gridLines);
    conf.get("resolutions", _resolutions);
}

void GeodeticGraticuleOptions::mergeConfig(const Config& conf)
{
    VisibleLayerOptions::mergeConfig(conf);
    fromConfig(conf);
}

void GeodeticGraticuleOptions::writeConfig(Config& conf) const
{
    VisibleLayerOptions::writeConfig(conf);
    OptionsWriting::writeValue(conf, "line_width", _lineWidth);
    OptionsWriting::writeValue(conf, "color", _color);
    OptionsWriting::writeValue(conf, "label_color", _labelColor);
    OptionsWriting::writeValue(conf, "label_size", _labelSize);
    OptionsWriting::writeValue(conf, "grid_lines", _gridLines);
    OptionsWriting::writeValue(conf, "resolutions", _resolutions);
}

GeodeticGraticule::GeodeticGraticule(const GeodeticGraticuleOptions& options)
    : VisibleLayer(&_optionsConcrete), _optionsConcrete(options)
{
}

} // namespace Util
} // namespace osgEarth
