/*
 * Holds the settings a profile is made from and converts them to and from a Config. They describe
 * either a named profile, kept as the Config's own value, or a reference system with optional
 * bounds and tile counts.
 */
#include <osgEarth/ProfileOptions>

#include <osgEarth/StringUtils>

using namespace osgEarth;

ProfileOptions::ProfileOptions(const ConfigOptions& options) : ConfigOptions(options)
{
    fromConfig(_conf);
}

ProfileOptions::ProfileOptions(const std::string& namedProfile)
{
    _namedProfile = namedProfile;
}

bool ProfileOptions::defined() const
{
    return (_namedProfile.isSet() && !_namedProfile->empty()) || (_srsInitString.isSet() && !_srsInitString->empty());
}

void ProfileOptions::mergeConfig(const Config& conf)
{
    ConfigOptions::mergeConfig(conf);
    fromConfig(conf);
}

void ProfileOptions::fromConfig(const Config& conf)
{
    if (!trim(conf.value()).empty())
        _namedProfile = trim(conf.value());
    conf.get("srs", _srsInitString);
    // vsrs is a second spelling, looked up only when vdatum is not found; getConfig() writes
    // vdatum.
    if (!conf.get("vdatum", _vsrsInitString))
        conf.get("vsrs", _vsrsInitString);
    double xmin, ymin, xmax, ymax;
    // Bounds need all four sides; if one is missing the chain stops and the uninitialized doubles
    // are not used.
    if (conf.get("xmin", xmin) && conf.get("ymin", ymin) && conf.get("xmax", xmax) && conf.get("ymax", ymax))
        _bounds = Bounds(xmin, ymin, xmax, ymax);
    conf.get("num_tiles_wide_at_lod_0", _numTilesWideAtLod0);
    conf.get("num_tiles_high_at_lod_0", _numTilesHighAtLod0);
}

Config ProfileOptions::getConfig() const
{
    Config conf = ConfigOptions::getConfig();
    conf.setKey("profile");
    // A name stands for the whole profile, so the other settings are not written with it.
    if (_namedProfile.isSet()) {
        conf.setValue(_namedProfile.get());
        return conf;
    }
    conf.set("srs", _srsInitString);
    conf.set("vdatum", _vsrsInitString);
    if (_bounds.isSet()) {
        conf.set("xmin", _bounds->xMin());
        conf.set("ymin", _bounds->yMin());
        conf.set("xmax", _bounds->xMax());
        conf.set("ymax", _bounds->yMax());
    }
    conf.set("num_tiles_wide_at_lod_0", _numTilesWideAtLod0);
    conf.set("num_tiles_high_at_lod_0", _numTilesHighAtLod0);
    return conf;
}
