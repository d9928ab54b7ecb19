/*
 * Moves the road surface layer's settings between a Config and typed options: a buffer width, plus
 * the features and styles blocks, which are kept as raw Config. Reading happens on construction
 * and on merge, and writeConfig puts the same keys back.
 */
#include <osgEarthSplat/RoadSurfaceLayer>

#include "OptionsWriting.h"

namespace osgEarth {
namespace Splat {

RoadSurfaceLayerOptions::RoadSurfaceLayerOptions(const ConfigOptions& options) : ImageLayerOptions(options)
{
    setDefaultKey("road_surface");
    // The base constructor has filled _conf by now, so this class can read its own keys from it.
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
    // The base merges its part first, then this class's keys are read from the incoming conf.
    ImageLayerOptions::mergeConfig(conf);
    fromConfig(conf);
}

void RoadSurfaceLayerOptions::writeConfig(Config& conf) const
{
    ImageLayerOptions::writeConfig(conf);
    OptionsWriting::writeValue(conf, "buffer_width", _bufferWidth);
    OptionsWriting::writeChildBlock(conf, "features", _features);
    OptionsWriting::writeChildBlock(conf, "styles", _styles);
}

// The base is given the address of the layer's own copy of the options, so both levels work on one
// object.
RoadSurfaceLayer::RoadSurfaceLayer(const RoadSurfaceLayerOptions& options)
    : ImageLayer(&_optionsConcrete), _optionsConcrete(options)
{
}

} // namespace Splat
} // namespace osgEarth
