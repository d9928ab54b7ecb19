/*
 * Holds the options of a mask layer, moving the minimum level and profile through one key table
 * and the features block by hand.
 */
#include <osgEarth/MaskLayer>

#include "OptionsWriting.h"

namespace osgEarth {

MaskLayerOptions::MaskLayerOptions(const ConfigOptions& options) : LayerOptions(options), _minLevel(0u)
{
    setDefaultKey("mask");
    fromConfig(_conf);
}

const OptionsKeyTable<MaskLayerOptions>& MaskLayerOptions::keys()
{
    // Built on the first call and shared by all instances; reading and writing both go through it,
    // so a key added here takes part in both.
    static const OptionsKeyTable<MaskLayerOptions> table = OptionsKeyTable<MaskLayerOptions>()
                                                               .value("min_level", &MaskLayerOptions::_minLevel)
                                                               .object("profile", &MaskLayerOptions::_profile);
    return table;
}

void MaskLayerOptions::fromConfig(const Config& conf)
{
    keys().read(conf, *this);
    _features = conf.child("features");
}

void MaskLayerOptions::mergeConfig(const Config& conf)
{
    LayerOptions::mergeConfig(conf);
    fromConfig(conf);
}

void MaskLayerOptions::writeConfig(Config& conf) const
{
    LayerOptions::writeConfig(conf);
    keys().write(conf, *this);
    OptionsWriting::writeChildBlock(conf, "features", _features);
}

// The base gets the address of _optionsConcrete before that member is constructed, so its
// constructor must not read through it.
MaskLayer::MaskLayer(const MaskLayerOptions& options) : Layer(&_optionsConcrete), _optionsConcrete(options) {}

} // namespace osgEarth
