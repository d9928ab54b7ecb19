#include <osgEarth/LandCoverLayer>

#include "OptionsWriting.h"

namespace osgEarth {

LandCoverLayerOptions::LandCoverLayerOptions(const ConfigOptions& options)
    : ImageLayerOptions(options), _warp(0.0f), _noiseLOD(12u)
{
    setDefaultKey("land_cover");
    fromConfig(_conf);
}

void LandCoverLayerOptions::fromConfig(const Config& conf)
{
    conf.get("warp", _warp);
    conf.get("noise_lod", _noiseLOD);
    _coverages = conf.child("coverages");
}

void LandCoverLayerOptions::mergeConfig(const Config& conf)
{
    ImageLayerOptions::mergeConfig(conf);
    fromConfig(conf);
}

void LandCoverLayerOptions::writeConfig(Config& conf) const
{
    ImageLayerOptions::writeConfig(conf);
    OptionsWriting::writeValue(conf, "warp", _warp);
    OptionsWriting::writeValue(conf, "noise_lod", _noiseLOD);
    OptionsWriting::writeChildBlock(conf, "coverages", _coverages);
}

LandCoverLayer::LandCoverLayer(const LandCoverLayerOptions& options)
    : ImageLayer(&_optionsConcrete), _optionsConcrete(options)
{
}

} // namespace osgEarth
