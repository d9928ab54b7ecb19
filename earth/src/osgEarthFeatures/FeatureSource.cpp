/*
 * Holds the common part of feature sources: reading and writing their options, opening them once,
 * limiting queries to a tile, filtering, and creating them by driver name. A source comes from the
 * factory, and open then builds its filter chain and calls initialize, which has to leave a
 * profile behind. Tile queries and filtering rely on that profile, so open comes before them. The
 * base versions of lookup and editing report that they found or changed nothing.
 */
#include <osgEarthFeatures/FeatureSource>

#include <osgEarth/Notify>

#include <osgDB/Options>

#include "DriverRegistry.h"

namespace osgEarth {
namespace Features {

// --- FeatureSourceOptions -----------------------------------------------------------

FeatureSourceOptions::FeatureSourceOptions(const ConfigOptions& options)
    : DriverConfigOptions(options), _openWrite(false), _geoInterp(GEOINTERP_GREAT_CIRCLE)
{
    fromConfig(_conf);
}

const OptionsKeyTable<FeatureSourceOptions>& FeatureSourceOptions::keys()
{
    static const OptionsKeyTable<FeatureSourceOptions> table =
        OptionsKeyTable<FeatureSourceOptions>()
            .value("open_write", &FeatureSourceOptions::_openWrite)
            .object("profile", &FeatureSourceOptions::_profile)
            .choice("geo_interpolation", &FeatureSourceOptions::_geoInterp,
                    {{"great_circle", GEOINTERP_GREAT_CIRCLE}, {"rhumb_line", GEOINTERP_RHUMB_LINE}})
            .value("fid_attribute", &FeatureSourceOptions::_fidAttribute);
    return table;
}

void FeatureSourceOptions::fromConfig(const Config& conf)
{
    keys().read(conf, *this);
    // Guarded so that merging a config without a "filters" block keeps the filters already set.
    if (conf.hasChild("filters"))
        _filters = conf.child("filters");
}

void FeatureSourceOptions::mergeConfig(const Config& conf)
{
    DriverConfigOptions::mergeConfig(conf);
    fromConfig(conf);
}

Config FeatureSourceOptions::getConfig() const
{
    Config conf = DriverConfigOptions::getConfig();
    keys().write(conf, *this);
    if (!_filters.empty()) {
        // An existing block is overwritten in place, which keeps its position and avoids a second
        // "filters" child.
        if (Config* c = conf.mutable_child("filters"))
            *c = _filters;
        else
            conf.add(_filters);
    }
    return conf;
}

// --- FeatureSource ---------------------------------------------------------------------

FeatureSource::FeatureSource(const ConfigOptions& options) : _options(options) {}

FeatureSource::~FeatureSource() = default;

// The first call does the work, and later calls return the stored status, even when their read
// options differ. The lock makes concurrent callers wait for that first result.
const Status& FeatureSource::open(const osgDB::Options* readOptions)
{
    std::lock_guard<std::mutex> lock(_openMutex);
    if (_opened)
        return _status;
    // Set before initialize runs, so a failed open is remembered and not tried again.
    _opened = true;
    _readOptions = readOptions;
    _filters = FeatureFilterChain::create(_options.filters(), readOptions);
    _status = initialize(readOptions);
    // A driver that reports success without setting a profile is turned into a configuration
    // error.
    if (_status.isOK() && !_profile.valid())
        _status = Status(Status::ConfigurationError, "Feature source \"" + _options.getDriver() + "\" has no profile");
    if (_status.isError())
        OE_WARN << "Feature source \"" << _options.getDriver() << "\": " << _status.toString() << std::endl;
    return _status;
}

// Narrows the query to a tile and passes it to the overload without a key. Null means the key or
// the profile cannot be used; an extent that does not transform gives an empty cursor instead, so
// callers need to handle both.
FeatureCursor* FeatureSource::createFeatureCursor(const TileKey& key, const Symbology::Query& query,
                                                  ProgressCallback* progress)
{
    if (!key.valid() || !_profile.valid() || !_profile->getSRS())
        return nullptr;
    Symbology::Query q = query;
    const GeoExtent e = key.getExtent().transform(_profile->getSRS());
    if (!e.isValid())
        return new FeatureListCursor(FeatureList());
    // The tile's extent replaces any bounds in the caller's query; the two are not intersected. It
    // is first brought into the profile's spatial reference.
    q.bounds() = e.bounds();
    return createFeatureCursor(q, progress);
}

Feature* FeatureSource::getFeature(FeatureID)
{
    return nullptr;
}

const FeatureSchema& FeatureSource::getSchema() const
{
    // The function returns a reference, so the fallback must outlive the call; hence the static.
    static const FeatureSchema s_empty;
    return _profile.valid() ? _profile->getSchema() : s_empty;
}

bool FeatureSource::insertFeature(Feature*)
{
    return false;
}

bool FeatureSource::deleteFeature(FeatureID)
{
    return false;
}

// Changes the list in place. The filters receive the profile and the query that produced the
// features, and without filters the list is left untouched.
void FeatureSource::applyFilters(FeatureList& features, const Symbology::Query& query) const
{
    if (!_filters.valid() || _filters->empty())
        return;
    FilterContext context(_profile.get(), query);
    context.setDBOptions(_readOptions.get());
    _filters->push(features, context);
}

// --- FeatureSourceFactory ----------------------------------------------------------------

namespace {

typedef DriverRegistry<FeatureSourceFactory::Maker> Drivers;

} // namespace

// An unregistered driver name gives null. The result is a bare pointer that the caller should put
// in a ref_ptr.
FeatureSource* FeatureSourceFactory::create(const FeatureSourceOptions& options)
{
    Maker maker = Drivers::instance().find(options.getDriver());
    return maker ? maker(options) : nullptr;
}

void FeatureSourceFactory::registerDriver(const std::string& driver, const Maker& maker)
{
    Drivers::instance().add(driver, maker);
}

bool FeatureSourceFactory::isRegistered(const std::string& driver)
{
    return Drivers::instance().contains(driver);
}

} // namespace Features
} // namespace osgEarth
