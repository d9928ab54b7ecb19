/*
 * Holds the depth offset settings and carries them to and from a Config. One key table pairs each
 * option name with its member, and construction, merging and writing all go through it, so both
 * directions use the same names.
 */
#include <osgEarth/DepthOffset>

namespace osgEarth {

DepthOffsetOptions::DepthOffsetOptions(const Config& conf)
    : _enabled(true), _minBias(100.0f), _maxBias(10000.0f), _minRange(1000.0f), _maxRange(10000000.0f), _auto(true)
{
    // Runs after the member initialisers, so what is read from conf lands on top of those values.
    mergeConfig(conf);
}

const OptionsKeyTable<DepthOffsetOptions>& DepthOffsetOptions::keys()
{
    using Self = DepthOffsetOptions;
    // Built on the first call and then shared. An option added to the class needs an entry here to
    // be read and written, and a term in operator==.
    static const OptionsKeyTable<Self> table = OptionsKeyTable<Self>(OptionsKeyTable<Self>::WRITE_REPLACING)
                                                   .value("enabled", &Self::_enabled)
                                                   .value("min_bias", &Self::_minBias)
                                                   .value("max_bias", &Self::_maxBias)
                                                   .value("min_range", &Self::_minRange)
                                                   .value("max_range", &Self::_maxRange)
                                                   .value("auto", &Self::_auto);
    return table;
}

Config DepthOffsetOptions::getConfig() const
{
    Config conf("depth_offset");
    keys().write(conf, *this);
    return conf;
}

void DepthOffsetOptions::mergeConfig(const Config& conf)
{
    keys().read(conf, *this);
}

bool DepthOffsetOptions::operator==(const DepthOffsetOptions& rhs) const
{
    return _enabled == rhs._enabled && _minBias == rhs._minBias && _maxBias == rhs._maxBias &&
           _minRange == rhs._minRange && _maxRange == rhs._maxRange && _auto == rhs._auto;
}

} // namespace osgEarth
