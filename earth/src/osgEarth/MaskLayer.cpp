#include <osgEarth/MaskLayer>

#include "OptionsWriting.h"

namespace osgEarth {

MaskLayerOptions::MaskLayerOptions(const ConfigOptions& options) : LayerOptions(options), _minLevel(0u)
{
    setDefaultKey("mask");
    fromConfig(_conf);
}

void MaskLayerOptions::fromConfig(const Config& conf)
{
    conf.get("min_level", _minLevel);
    if (conf.hasChild("profile"))
        _profile = ProfileOptions(conf.child("profile"));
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
    OptionsWriting::writeValue(conf, "min_level", _minLevel);
    OptionsWriting::writeObject(conf, "profile", _profile);
    OptionsWriting::writeChildBlock(conf, "features", _features);
}

MaskLayer::MaskLayer(const MaskLayerOptions& options) : Layer(&_optionsConcrete), _optionsConcrete(options) {}

} // namespace osgEarth
