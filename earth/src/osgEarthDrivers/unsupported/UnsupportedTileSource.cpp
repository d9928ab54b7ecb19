/*
 * Accepts a fixed list of driver names at load time and refuses them at initialize(). Each name
 * gets a factory that builds the same source class, so a map naming one of them gets a
 * ServiceUnavailable status quoting the driver from its options.
 */
#include <osgEarthDrivers/unsupported/UnsupportedTileSource>

namespace osgEarth {
namespace Drivers {

UnsupportedTileSource::UnsupportedTileSource(const TileSourceOptions& options) : TileSource(options) {}

const std::vector<std::string>& UnsupportedTileSource::driverNames()
{
    static const std::vector<std::string> names = {"tilecache", "vpb",         "tileindex", "quadkey",   "refresh",
                                                   "google",    "tdt",         "bgc",       "wcs",       "bing",
                                                   "yahoo",     "tileservice", "agglite",   "agglitezr", "osg",
                                                   "noise",     "landuse",     "skyview",   "heatmap"};
    return names;
}

Status UnsupportedTileSource::initialize(const osgDB::Options*)
{
    return Status(Status::ServiceUnavailable, "The driver \"" + getOptions().getDriver() +
                                                  "\" is accepted in map documents but is not served by this build");
}

namespace {
// Runs during static initialization. driverNames() holds its list in a function-local static, so
// the list is built on first call, before this loop reads it.
const bool s_registered = [] {
    for (const std::string& name : UnsupportedTileSource::driverNames())
        TileSourceFactory::registerDriver(name,
                                          [](const TileSourceOptions& o) { return new UnsupportedTileSource(o); });
    return true;
}();
} // namespace

} // namespace Drivers
} // namespace osgEarth
