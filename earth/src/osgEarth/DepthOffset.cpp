#include <osgEarth/DepthOffset>

namespace osgEarth {

DepthOffsetOptions::DepthOffsetOptions(const Config& conf)
    : _enabled(true), _minBias(100.0f), _maxBias(10000.0f), _minRange(1000.0f), _maxRange(10000000.0f), _auto(true)
{
    mergeConfig(conf);
}

Config DepthOffsetOptions::getConfig() const
{
    Config conf("depth_offset");
    conf.set("enabled", _enabled);
    conf.set("min_bias", _minBias);
    conf.set("max_bias", _maxBias);
    conf.set("min_range", _minRange);
    conf.set("max_range", _maxRange);
    conf.set("auto", _auto);
    return conf;
}

void DepthOffsetOptions::mergeConfig(const Config& conf)
{
    conf.get("enabled", _enabled);
    conf.get("min_bias", _minBias);
    conf.get("max_bias", _maxBias);
    conf.get("min_range", _minRange);
    conf.get("max_range", _maxRange);
    conf.get("auto", _auto);
}

bool DepthOffsetOptions::operator==(const DepthOffsetOptions& rhs) const
{
    return _enabled == rhs._enabled && _minBias == rhs._minBias && _maxBias == rhs._maxBias &&
           _minRange == rhs._minRange && _maxRange == rhs._maxRange && _auto == rhs._auto;
}

} // namespace osgEarth
