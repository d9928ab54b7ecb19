/*
 * Gives tile sources their options, a one-time open, a test whether a key can have data, and
 * creation by driver name. A source opens once under a lock and keeps the resulting status. The
 * data test weighs the level limit, the blacklist and the declared data extents. The create and
 * store methods here do nothing, leaving the work to derived drivers, whose makers the factory
 * finds in a shared registry.
 */
#include <osgEarth/TileSource>

#include <osgEarth/Notify>
#include <osgEarth/Profile>

#include "DriverRegistry.h"

namespace osgEarth {

// --- TileSourceOptions ---------------------------------------------------------

TileSourceOptions::TileSourceOptions(const ConfigOptions& options)
    : DriverConfigOptions(options), _tileSize(256), _noDataValue(-32768.0f), _minValidValue(-32000.0f),
      _maxValidValue(32000.0f), _maxDataLevel(99u), _l2CacheSize(16), _bilinearReprojection(true), _coverage(false)
{
    fromConfig(_conf);
}

const OptionsKeyTable<TileSourceOptions>& TileSourceOptions::keys()
{
    static const OptionsKeyTable<TileSourceOptions> table =
        OptionsKeyTable<TileSourceOptions>()
            .value("tile_size", &TileSourceOptions::_tileSize)
            .value("nodata_value", &TileSourceOptions::_noDataValue)
            .value("min_valid_value", &TileSourceOptions::_minValidValue)
            .value("max_valid_value", &TileSourceOptions::_maxValidValue)
            .value("max_data_level", &TileSourceOptions::_maxDataLevel)
            .value("blacklist_filename", &TileSourceOptions::_blacklistFilename)
            .value("l2_cache_size", &TileSourceOptions::_l2CacheSize)
            .value("bilinear_reprojection", &TileSourceOptions::_bilinearReprojection)
            .value("coverage", &TileSourceOptions::_coverage)
            .value("osg_option_string", &TileSourceOptions::_osgOptionString)
            .object("profile", &TileSourceOptions::_profile);
    return table;
}

void TileSourceOptions::fromConfig(const Config& conf)
{
    keys().read(conf, *this);
}

void TileSourceOptions::mergeConfig(const Config& conf)
{
    // The base merges first, then the fields in the key table are read from the incoming Config.
    DriverConfigOptions::mergeConfig(conf);
    fromConfig(conf);
}

Config TileSourceOptions::getConfig() const
{
    Config conf = DriverConfigOptions::getConfig();
    keys().write(conf, *this);
    return conf;
}

// --- TileBlacklist -------------------------------------------------------------

void TileBlacklist::add(const TileKey& key)
{
    // Every access takes the mutex, const ones included, so keys may be tested while another
    // thread adds or removes some.
    std::lock_guard<std::mutex> lock(_mutex);
    _keys.insert(key);
}

void TileBlacklist::remove(const TileKey& key)
{
    std::lock_guard<std::mutex> lock(_mutex);
    _keys.erase(key);
}

bool TileBlacklist::contains(const TileKey& key) const
{
    std::lock_guard<std::mutex> lock(_mutex);
    return _keys.count(key) > 0;
}

void TileBlacklist::clear()
{
    std::lock_guard<std::mutex> lock(_mutex);
    _keys.clear();
}

unsigned TileBlacklist::size() const
{
    std::lock_guard<std::mutex> lock(_mutex);
    return static_cast<unsigned>(_keys.size());
}

// --- TileSource ----------------------------------------------------------------

TileSource::TileSource(const TileSourceOptions& options) : _options(options), _blacklist(new TileBlacklist()) {}

TileSource::~TileSource() = default;

// Only the first call initializes; later calls return the stored status and ignore their
// arguments. The lock is held during initialize, so other callers wait for the outcome, and
// initialize must not call open on the same source because the mutex is not recursive.
const Status& TileSource::open(int openMode, const osgDB::Options* readOptions)
{
    std::lock_guard<std::mutex> lock(_openMutex);
    if (_opened)
        return _status;
    // Set before initialize, so that a failed open is not tried again.
    _opened = true;
    _mode = openMode;
    _status = initialize(readOptions);
    // Success without a profile is turned into an error.
    if (_status.isOK() && !_profile.valid())
        _status = Status(Status::ConfigurationError, "Tile source \"" + _options.getDriver() + "\" has no profile");
    if (_status.isError())
        OE_WARN << "Tile source \"" << _options.getDriver() << "\": " << _status.toString() << std::endl;
    return _status;
}

int TileSource::getPixelsPerTile() const
{
    return _options.tileSize().get();
}

bool TileSource::hasData(const TileKey& key) const
{
    if (!key.valid())
        return false;
    // Levels are the source profile's: a key of another profile (a source
    // that warps into any) counts at the level of the same tile size.
    unsigned lod = key.getLOD();
    if (_profile.valid() && key.getProfile() && !key.getProfile()->isHorizEquivalentTo(_profile.get()))
        lod = _profile->getEquivalentLOD(key.getProfile(), lod);
    if (lod > _options.maxDataLevel().get())
        return false;
    // The blacklist is asked with the key itself, not with the converted level.
    if (_blacklist->contains(key))
        return false;
    // No declared extents means data everywhere up to the maximum level.
    if (_dataExtents.empty())
        return true;
    // One matching extent is enough. With levels 0 to 8 and 5 to 12 declared over different areas,
    // a key at level 10 is tested against the second area only.
    for (const DataExtent& de : _dataExtents) {
        if (de.maxLevel().isSet() && lod > de.maxLevel().get())
            continue;
        if (de.minLevel().isSet() && lod < de.minLevel().get())
            continue;
        // An entry without a valid area limits levels only, and so covers every place.
        if (!de.isValid() || de.intersects(key.getExtent()))
            return true;
    }
    return false;
}

osg::Image* TileSource::createImage(const TileKey&, ProgressCallback*)
{
    return nullptr;
}

osg::HeightField* TileSource::createHeightField(const TileKey&, ProgressCallback*)
{
    return nullptr;
}

// The wanted size is ignored unless a driver overrides this, so callers may get a grid of another
// size.
osg::HeightField* TileSource::createHeightFieldOfSize(const TileKey& key, unsigned, ProgressCallback* progress)
{
    return createHeightField(key, progress);
}

bool TileSource::storeImage(const TileKey&, osg::Image*, ProgressCallback*)
{
    // False tells the caller that nothing was stored.
    return false;
}

bool TileSource::storeHeightField(const TileKey&, const osg::HeightField*, ProgressCallback*)
{
    return false;
}

// --- TileSourceFactory -----------------------------------------------------------

namespace {

typedef DriverRegistry<TileSourceFactory::Maker> Drivers;

} // namespace

TileSource* TileSourceFactory::create(const TileSourceOptions& options)
{
    // A driver that is not registered gives null.
    Maker maker = Drivers::instance().find(options.getDriver());
    return maker ? maker(options) : nullptr;
}

void TileSourceFactory::registerDriver(const std::string& driver, const Maker& maker)
{
    Drivers::instance().add(driver, maker);
}

void TileSourceFactory::unregisterDriver(const std::string& driver)
{
    Drivers::instance().remove(driver);
}

bool TileSourceFactory::isRegistered(const std::string& driver)
{
    return Drivers::instance().contains(driver);
}

} // namespace osgEarth
