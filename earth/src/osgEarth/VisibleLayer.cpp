#include <osgEarth/VisibleLayer>

#include "OptionsWriting.h"

#include <algorithm>

namespace osgEarth {

VisibleLayerOptions::VisibleLayerOptions(const ConfigOptions& options)
    : LayerOptions(options), _visible(true), _opacity(1.0f)
{
    fromConfig(_conf);
}

void VisibleLayerOptions::fromConfig(const Config& conf)
{
    conf.get("visible", _visible);
    conf.get("opacity", _opacity);
}

void VisibleLayerOptions::mergeConfig(const Config& conf)
{
    LayerOptions::mergeConfig(conf);
    fromConfig(conf);
}

void VisibleLayerOptions::writeConfig(Config& conf) const
{
    LayerOptions::writeConfig(conf);
    OptionsWriting::writeValue(conf, "visible", _visible);
    OptionsWriting::writeValue(conf, "opacity", _opacity);
}

void VisibleLayer::setOpacity(float value)
{
    _visibleOptions->opacity() = std::clamp(value, 0.0f, 1.0f);
}

} // namespace osgEarth
