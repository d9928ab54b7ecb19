/*
 * Reads, merges and writes the settings that say how a cache is used and how old its entries may
 * be. Each setting remembers whether it was set, and merging and writing pass on only those that
 * were, so an unset one never overrides another policy's value.
 */
#include <osgEarth/CachePolicy>

namespace osgEarth {

const CachePolicy CachePolicy::DEFAULT;
const CachePolicy CachePolicy::NO_CACHE(CachePolicy::USAGE_NO_CACHE);
const CachePolicy CachePolicy::CACHE_ONLY(CachePolicy::USAGE_CACHE_ONLY);

namespace {

struct UsageName
{
    CachePolicy::Usage usage;
    const char* name;
};
// Serves both directions, parsing and writing. Names must be lower case, because the constructor
// lowers its input before comparing.
const UsageName s_usages[] = {{CachePolicy::USAGE_READ_WRITE, "read_write"},
                              {CachePolicy::USAGE_READ_ONLY, "read_only"},
                              {CachePolicy::USAGE_CACHE_ONLY, "cache_only"},
                              {CachePolicy::USAGE_NO_CACHE, "no_cache"}};

} // namespace

CachePolicy::CachePolicy(const Config& conf)
{
    const std::string usage = toLower(conf.value("usage"));
    // An unknown or missing name matches nothing and leaves the usage unset.
    for (const UsageName& u : s_usages) {
        if (usage == u.name)
            _usage = u.usage;
    }
    conf.get("max_age", _maxAge);
    conf.get("min_time", _minTime);
}

void CachePolicy::mergeAndOverride(const CachePolicy& rhs)
{
    // Set values of rhs win; where rhs has none, this policy keeps its own.
    if (rhs._usage.isSet())
        _usage = rhs._usage.get();
    if (rhs._maxAge.isSet())
        _maxAge = rhs._maxAge.get();
    if (rhs._minTime.isSet())
        _minTime = rhs._minTime.get();
}

std::string CachePolicy::usageString() const
{
    for (const UsageName& u : s_usages) {
        if (_usage.get() == u.usage)
            return u.name;
    }
    return "read_write";
}

bool CachePolicy::operator==(const CachePolicy& rhs) const
{
    return _usage == rhs._usage && _maxAge == rhs._maxAge && _minTime == rhs._minTime;
}

Config CachePolicy::getConfig() const
{
    Config conf("cache_policy");
    if (_usage.isSet())
        conf.add("usage", usageString());
    if (_maxAge.isSet())
        conf.add("max_age", _maxAge.get());
    if (_minTime.isSet())
        conf.add("min_time", _minTime.get());
    return conf;
}

} // namespace osgEarth
