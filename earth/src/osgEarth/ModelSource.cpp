/*
 * Reads a model source's options from a Config, at construction and again on a merge, where the
 * base class merges first and the fields are then read from the incoming Config alone.
 */
#include <osgEarth/ModelSource>

namespace osgEarth {

ModelSourceOptions::ModelSourceOptions(const ConfigOptions& options) : DriverConfigOptions(options)
{
    fromConfig(_conf);
}

void ModelSourceOptions::fromConfig(const Config& conf)
{
    conf.get("min_range", _minRange);
    conf.get("max_range", _maxRange);
    conf.get("render_order", _renderOrder);
    conf.get("render_bin", _renderBin);
    conf.get("depth_test_enabled", _depthTestEnabled);
}

void ModelSourceOptions::mergeConfig(const Config& conf)
{
    DriverConfigOptions::mergeConfig(conf);
    fromConfig(conf);
}

ModelSource::ModelSource(const ModelSourceOptions& options) : _options(options) {}

} // namespace osgEarth
