/*
 * Holds the configuration side of a fractal elevation layer: its defaults, and how its options are
 * read, merged and written. One key table serves both reading and writing, while the land cover
 * mappings travel beside it as a raw configuration block.
 */
#include <osgEarthUtil/FractalElevationLayer>

#include "OptionsWriting.h"

namespace osgEarth {
namespace Util {

FractalElevationLayerOptions::FractalElevationLayerOptions(const ConfigOptions& options)
    : ElevationLayerOptions(options), _baseLOD(11u), _amplitude(5.0f), _frequency(64.0f), _persistence(0.5f),
      _lacunarity(2.0f)
{
    setDefaultKey("fractal_elevation");
    // Has to happen in this constructor, because the base constructor runs before these fields
    // exist.
    fromConfig(_conf);
}

const OptionsKeyTable<FractalElevationLayerOptions>& FractalElevationLayerOptions::keys()
{
    // Built at the first call and shared by all instances; an option added here is both read and
    // written.
    static const OptionsKeyTable<FractalElevationLayerOptions> table =
        OptionsKeyTable<FractalElevationLayerOptions>()
            .value("base_lod", &FractalElevationLayerOptions::_baseLOD)
            .value("amplitude", &FractalElevationLayerOptions::_amplitude)
            .value("frequency", &FractalElevationLayerOptions::_frequency)
            .value("persistence", &FractalElevationLayerOptions::_persistence)
            .value("lacunarity", &FractalElevationLayerOptions::_lacunarity)
            .value("noise_image", &FractalElevationLayerOptions::_noiseImage);
    return table;
}

void FractalElevationLayerOptions::fromConfig(const Config& conf)
{
    keys().read(conf, *this);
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
    keys().write(conf, *this);
    // The mappings are not in the key table, so they need their own write to match the read in
    // fromConfig.
    OptionsWriting::writeChildBlock(conf, "land_cover_mappings", _landCoverMappings);
}

FractalElevationLayer::FractalElevationLayer(const FractalElevationLayerOptions& options)
    : ElevationLayer(&_optionsConcrete), _optionsConcrete(options)
{
}

} // namespace Util
} // namespace osgEarth
