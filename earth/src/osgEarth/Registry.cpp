/*
 * Holds state shared across the process: the default font, the URI read callback, the blacklist of
 * file names and the bound of GDAL's raster cache. Callers reach the object through instance(),
 * and the font, callback and blacklist methods take _mutex for each access. The profile getters
 * store nothing and pass the request on to Profile::createNamed. The raster cache bound lives in
 * an atomic outside the object.
 */
#include <osgEarth/Registry>

#include <osg/CopyOp>

#include <algorithm>

#include <cpl_conv.h>
#include <gdal.h>

#include <atomic>

using namespace osgEarth;

Registry* Registry::instance()
{
    static osg::ref_ptr<Registry> s_registry = new Registry();
    return s_registry.get();
}

Registry::Registry() : _objectIndex(new ObjectIndex()), _defaultOptions(new osgDB::Options()) {}

const Profile* Registry::getGlobalGeodeticProfile() const
{
    return Profile::createNamed(Profile::GLOBAL_GEODETIC);
}

const Profile* Registry::getSphericalMercatorProfile() const
{
    return Profile::createNamed(Profile::SPHERICAL_MERCATOR);
}

const Profile* Registry::getNamedProfile(const std::string& name) const
{
    return Profile::createNamed(name);
}

osgText::Font* Registry::getDefaultFont()
{
    std::lock_guard<std::mutex> lock(_mutex);
    // Check and fetch share one lock, so two threads cannot both fill the font. Setting a null
    // font makes the next call fetch it again.
    if (!_defaultFont.valid())
        _defaultFont = osgText::Font::getDefaultFont();
    return _defaultFont.get();
}

void Registry::setDefaultFont(osgText::Font* font)
{
    std::lock_guard<std::mutex> lock(_mutex);
    _defaultFont = font;
}

URIReadCallback* Registry::getURIReadCallback() const
{
    std::lock_guard<std::mutex> lock(_mutex);
    return _uriReadCallback.get();
}

void Registry::setURIReadCallback(URIReadCallback* callback)
{
    std::lock_guard<std::mutex> lock(_mutex);
    _uriReadCallback = callback;
}

bool Registry::isBlacklisted(const std::string& filename) const
{
    std::lock_guard<std::mutex> lock(_mutex);
    return _blacklist.count(filename) > 0;
}

void Registry::blacklist(const std::string& filename)
{
    std::lock_guard<std::mutex> lock(_mutex);
    _blacklist.insert(filename);
}

void Registry::clearBlacklist()
{
    std::lock_guard<std::mutex> lock(_mutex);
    _blacklist.clear();
}

unsigned Registry::getNumBlacklistedFilenames() const
{
    std::lock_guard<std::mutex> lock(_mutex);
    return static_cast<unsigned>(_blacklist.size());
}

std::set<std::string> Registry::getBlacklistedFilenames() const
{
    std::lock_guard<std::mutex> lock(_mutex);
    // Returns a copy made under the lock, so callers can iterate while others change the
    // blacklist.
    return _blacklist;
}

// The result is a new object without an owner, so the caller should put it in a ref_ptr.
osgDB::Options* Registry::cloneOrCreateOptions(const osgDB::Options* input)
{
    return input ? static_cast<osgDB::Options*>(input->clone(osg::CopyOp::SHALLOW_COPY)) : new osgDB::Options();
}

namespace {
// The bound the host set, in megabytes; 0 while it set none.
std::atomic<unsigned> s_rasterCacheMB{0};
} // namespace

void Registry::setRasterCacheSizeMB(unsigned megabytes)
{
    // Zero is raised to 1, because a stored 0 means that no bound was set. An argument of 64 gives
    // 64 << 20 = 67108864 bytes.
    s_rasterCacheMB = std::max(1u, megabytes);
    GDALSetCacheMax64(static_cast<GIntBig>(s_rasterCacheMB.load()) << 20);
}

unsigned Registry::getRasterCacheSizeMB()
{
    return static_cast<unsigned>(GDALGetCacheMax64() >> 20);
}

// The host's bound wins, then a configured GDAL_CACHEMAX, which is left alone, then the default.
void Registry::applyRasterCacheSize()
{
    if (s_rasterCacheMB > 0)
        GDALSetCacheMax64(static_cast<GIntBig>(s_rasterCacheMB.load()) << 20);
    else if (!CPLGetConfigOption("GDAL_CACHEMAX", nullptr))
        GDALSetCacheMax64(static_cast<GIntBig>(DEFAULT_RASTER_CACHE_MB) << 20);
}
