/*
 * Adds visibility and opacity to the layer options and carries both to and from a Config. One key
 * table drives reading and writing alike, so an option listed there takes part in both.
 */
#include <osgEarth/VisibleLayer>

#include <algorithm>

namespace osgEarth {

VisibleLayerOptions::VisibleLayerOptions(const ConfigOptions& options)
    : LayerOptions(options), _visible(true), _opacity(1.0f)
{
    fromConfig(_conf);
}

const OptionsKeyTable<VisibleLayerOptions>& VisibleLayerOptions::keys()
{
    static const OptionsKeyTable<VisibleLayerOptions> table = OptionsKeyTable<VisibleLayerOptions>()
                                                                  .value("visible", &VisibleLayerOptions::_visible)
                                                                  .value("opacity", &VisibleLayerOptions::_opacity);
    return table;
}

void VisibleLayerOptions::fromConfig(const Config& conf)
{
    keys().read(conf, *this);
}

void VisibleLayerOptions::mergeConfig(const Config& conf)
{
    LayerOptions::mergeConfig(conf);
    fromConfig(conf);
}

void VisibleLayerOptions::writeConfig(Config& conf) const
{
    LayerOptions::writeConfig(conf);
    keys().write(conf, *this);
}

void VisibleLayer::setOpacity(float value)
{
    // Values out of range are pulled to the nearest end: 1.7 is stored as 1 and -0.2 as 0.
    _visibleOptions->opacity() = std::clamp(value, 0.0f, 1.0f);
}

} // namespace osgEarth
