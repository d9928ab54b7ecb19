/*
 * Adds warp, noise LOD and a coverages block to the image layer options, with one key table
 * driving both reading and writing.
 */
#include <osgEarth/LandCoverLayer>

#include "OptionsWriting.h"

namespace osgEarth {

// Defaults are set before fromConfig, which reads this class's keys here because a base
// constructor cannot dispatch to a derived override.
LandCoverLayerOptions::LandCoverLayerOptions(const ConfigOptions& options)
    : ImageLayerOptions(options), _warp(0.0f), _noiseLOD(12u)
{
    setDefaultKey("land_cover");
    fromConfig(_conf);
}

const OptionsKeyTable<LandCoverLayerOptions>& LandCoverLayerOptions::keys()
{
    static const OptionsKeyTable<LandCoverLayerOptions> table =
        OptionsKeyTable<LandCoverLayerOptions>()
            .value("warp", &LandCoverLayerOptions::_warp)
            .value("noise_lod", &LandCoverLayerOptions::_noiseLOD);
    return table;
}

void LandCoverLayerOptions::fromConfig(const Config& conf)
{
    keys().read(conf, *this);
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
    keys().write(conf, *this);
    OptionsWriting::writeChildBlock(conf, "coverages", _coverages);
}

// The base receives the address of _optionsConcrete before that member is constructed, so base
// constructors may store the pointer but must not read through it.
LandCoverLayer::LandCoverLayer(const LandCoverLayerOptions& options)
    : ImageLayer(&_optionsConcrete), _optionsConcrete(options)
{
}

} // namespace osgEarth
