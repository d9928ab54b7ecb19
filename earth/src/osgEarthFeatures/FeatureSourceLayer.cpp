#include <osgEarthFeatures/FeatureSourceLayer>

#include "OptionsWriting.h"

namespace osgEarth {
namespace Features {

FeatureSourceLayerOptions::FeatureSourceLayerOptions(const ConfigOptions& options)
    : LayerOptions(options), _featureSource(_conf)
{
    setDefaultKey("feature_source");
}

void FeatureSourceLayerOptions::mergeConfig(const Config& conf)
{
    LayerOptions::mergeConfig(conf);
    _featureSource = DriverConfigOptions(_conf);
}

void FeatureSourceLayerOptions::writeConfig(Config& conf) const
{
    OptionsWriting::mergeInPlace(conf, _featureSource.getConfig());
    LayerOptions::writeConfig(conf);
}

FeatureSourceLayer::FeatureSourceLayer(const FeatureSourceLayerOptions& options)
    : Layer(&_optionsConcrete), _optionsConcrete(options)
{
}

} // namespace Features
} // namespace osgEarth
