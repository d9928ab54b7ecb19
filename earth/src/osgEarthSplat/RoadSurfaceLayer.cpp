#include <osgEarthSplat/RoadSurfaceLayer>

#include "OptionsWriting.h"

namespace osgEarth {
namespace Splat {

RoadSurfaceLayerOptions::RoadSurfaceLayerOptions(const ConfigOptions& options) : ImageLayerOptions(options)
{
    setDefaultKey("road_surface");
    fromConfig(_conf);
}

void RoadSurfaceLayerOptions::fromConfig(const Config& conf)
{
    conf.get("buffer_width", _bufferWidth);
    _features = conf.child("features");
    _styles = conf.child("styles");
}

void RoadSurfaceLayerOptions::mergeConfig(const Config& conf)
{
    ImageLayerOptions::mergeConfig(conf);
    fromConfig(conf);
}

void RoadSurfaceLayerOptions::writeConfig(Config& conf) const
{
    ImageLayerOptions::writeConfig(conf);
    OptionsWriting::writeValue(conf, "buffer_width", _bufferWidth);
    if (_features.empty()) {
        conf.remove("features");
    } else if (conf.child("features") != _features) {
        Config block = _features;
        block.setKey("features");
        OptionsWriting::writeBlock(conf, block);
    }
    if (_styles.empty()) {
        conf.remove("styles");
    } else if (conf.child("styles") != _styles) {
        Config block = _styles;
        block.setKey("styles");
        OptionsWriting::writeBlock(conf, block);
    }
}

RoadSurfaceLayer::RoadSurfaceLayer(const RoadSurfaceLayerOptions& options)
    : ImageLayer(&_optionsConcrete), _optionsConcrete(options)
{
}

} // namespace Splat
} // namespace osgEarth
