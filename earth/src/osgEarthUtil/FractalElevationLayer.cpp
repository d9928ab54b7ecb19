#include <osgEarthUtil/FractalElevationLayer>

#include "OptionsWriting.h"

namespace osgEarth {
namespace Util {

FractalElevationLayerOptions::FractalElevationLayerOptions(const ConfigOptions& options)
    : ElevationLayerOptions(options), _baseLOD(11u), _amplitude(5.0f), _frequency(64.0f), _persistence(0.5f),
      _lacunarity(2.0f)
{
    setDefaultKey("fractal_elevation");
    fromConfig(_conf);
}

void FractalElevationLayerOptions::fromConfig(const Config& conf)
{
    conf.get("base_lod", _baseLOD);
    conf.get("amplitude", _amplitude);
    conf.get("frequency", _frequency);
    conf.get("persistence", _persistence);
    conf.get("lacunarity", _lacunarity);
    conf.get("noise_image", _noiseImage);
    _landCoverMappings = conf.child("land_cover_mappings");
}

void FractalElevationLayerOptions::mergeConfig(const Config& conf)
{
    ElevationLayerOptions::mergeConfig(conf);
    fromConfig(conf);
}

void FractalElevationLayerOptions::writeConfig(Config& conf) const
{
    ElevationLayerOptions::writeConfig(conf);
    OptionsWriting::writeValue(conf, "base_lod", _baseLOD);
    OptionsWriting::writeValue(conf, "amplitude", _amplitude);
    OptionsWriting::writeValue(conf, "frequency", _frequency);
    OptionsWriting::writeValue(conf, "persistence", _persistence);
    OptionsWriting::writeValue(conf, "lacunarity", _lacunarity);
    OptionsWriting::writeValue(conf, "noise_image", _noiseImage);
    OptionsWriting::writeChildBlock(conf, "land_cover_mappings", _landCoverMappings);
}

FractalElevationLayer::FractalElevationLayer(const FractalElevationLayerOptions& options)
    : ElevationLayer(&_optionsConcrete), _optionsConcrete(options)
{
}

} // namespace Util
} // namespace osgEarth
