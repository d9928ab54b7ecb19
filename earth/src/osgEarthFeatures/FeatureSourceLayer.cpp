/*
 * Wraps a feature source in a map layer, so that other layers can find it by name. The options
 * keep the driver's settings in the same config block as the layer's, and opening the layer
 * creates the driver and opens the source.
 */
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
    // Rebuilt from the merged _conf; otherwise the driver options would still hold the values from
    // before the merge.
    _featureSource = DriverConfigOptions(_conf);
}

void FeatureSourceLayerOptions::writeConfig(Config& conf) const
{
    // Driver settings go in first, so the layer's own values are written after them.
    OptionsWriting::mergeInPlace(conf, _featureSource.getConfig());
    LayerOptions::writeConfig(conf);
}

FeatureSourceLayer::FeatureSourceLayer(const FeatureSourceLayerOptions& options)
    : Layer(&_optionsConcrete), _optionsConcrete(options)
{
}

Status FeatureSourceLayer::openImplementation()
{
    const FeatureSourceOptions sourceOptions(ConfigOptions(_optionsConcrete.featureSource().getConfig()));
    if (sourceOptions.getDriver().empty())
        return Status(Status::ConfigurationError, "The feature source layer \"" + getName() + "\" names no driver");
    osg::ref_ptr<FeatureSource> source = FeatureSourceFactory::create(sourceOptions);
    if (!source.valid())
        return Status(Status::ServiceUnavailable, "No feature source driver \"" + sourceOptions.getDriver() + "\"");
    const Status status = source->open(getReadOptions());
    if (status.isError())
        return status;
    // Stored only after a successful open, so a source that failed is not handed out.
    _source = source;
    return Status::OK();
}

} // namespace Features
} // namespace osgEarth
