#include <osgEarthFeatures/FeatureModelLayer>

#include "OptionsWriting.h"

namespace osgEarth {
namespace Features {

namespace {

// Writes a block option back: removed when cleared, replaced when changed.
void writeBlockOption(Config& conf, const std::string& key, const Config& block)
{
    if (block.empty()) {
        conf.remove(key);
    } else if (conf.child(key) != block) {
        Config b = block;
        b.setKey(key);
        OptionsWriting::writeBlock(conf, b);
    }
}

} // namespace

FeatureModelLayerOptions::FeatureModelLayerOptions(const ConfigOptions& options)
    : VisibleLayerOptions(options), _lighting(true), _maxGranularity(1.0), _clusterCulling(true),
      _backfaceCulling(true), _alphaBlending(true)
{
    setDefaultKey("feature_model");
    fromConfig(_conf);
}

void FeatureModelLayerOptions::fromConfig(const Config& conf)
{
    conf.get("feature_source", _featureSourceLayer);
    conf.get("lighting", _lighting);
    conf.get("max_granularity", _maxGranularity);
    conf.get("cluster_culling", _clusterCulling);
    conf.get("backface_culling", _backfaceCulling);
    conf.get("alpha_blending", _alphaBlending);
    _features = conf.child("features");
    _styles = conf.child("styles");
}

void FeatureModelLayerOptions::mergeConfig(const Config& conf)
{
    VisibleLayerOptions::mergeConfig(conf);
    fromConfig(conf);
}

void FeatureModelLayerOptions::writeConfig(Config& conf) const
{
    VisibleLayerOptions::writeConfig(conf);
    OptionsWriting::writeValue(conf, "feature_source", _featureSourceLayer);
    OptionsWriting::writeValue(conf, "lighting", _lighting);
    OptionsWriting::writeValue(conf, "max_granularity", _maxGranularity);
    OptionsWriting::writeValue(conf, "cluster_culling", _clusterCulling);
    OptionsWriting::writeValue(conf, "backface_culling", _backfaceCulling);
    OptionsWriting::writeValue(conf, "alpha_blending", _alphaBlending);
    writeBlockOption(conf, "features", _features);
    writeBlockOption(conf, "styles", _styles);
}

FeatureModelLayer::FeatureModelLayer(const FeatureModelLayerOptions& options)
    : VisibleLayer(&_optionsConcrete), _optionsConcrete(options)
{
}

} // namespace Features
} // namespace osgEarth
