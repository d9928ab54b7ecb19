/*
 * Serves map tiles as images or height fields from a single local store, and writes them back to
 * it. initialize comes first: it opens or makes the store, settles the profile and fills the data
 * extents, and until _store is set the four tile methods return null or false. The data extents
 * work both ways: those given beforehand set the bounds of a new store, and afterwards the list
 * describes what the opened store holds.
 */
#include <osgEarthDrivers/mbtiles/MBTilesTileSource>

#include <osgEarth/Registry>
#include <osgEarth/StringUtils>
#include <osgEarthUtil/MBTiles>

#include "DriverUtils.h"
#include "HeightFieldCodec.h"

#include <filesystem>
#include <sstream>

namespace osgEarth {
namespace Drivers {

MBTilesTileSource::MBTilesTileSource(const TileSourceOptions& options) : TileSource(options), _mbOptions(options) {}

MBTilesTileSource::~MBTilesTileSource() = default;

// The profile is settled in order of preference: the "profile" option, then the store's own
// metadata, then spherical mercator. A new store takes the option or spherical mercator and
// records it.
Status MBTilesTileSource::initialize(const osgDB::Options* readOptions)
{
    if (!_mbOptions.filename().isSet() || _mbOptions.filename()->empty())
        return Status(Status::ConfigurationError, "No \"filename\" given");
    const std::string path = DriverUtils::resolve(_mbOptions.filename().get(), readOptions);
    if (DriverUtils::isRemote(path))
        return Status(Status::ConfigurationError, "An MBTiles store must be a local file");

    osg::ref_ptr<const Profile> profile;
    if (_mbOptions.profile().isSet()) {
        profile = Profile::create(_mbOptions.profile().get());
        if (!profile.valid())
            return Status(Status::ConfigurationError, "The \"profile\" option names no usable profile");
    }

    std::error_code ec;
    const bool writing = (getMode() & (MODE_WRITE | MODE_CREATE)) != 0;
    // The error_code form of exists does not throw; a path that cannot be examined counts as
    // missing.
    if (writing && !std::filesystem::exists(path, ec)) {
        if (!(getMode() & MODE_CREATE))
            return Status(Status::ResourceUnavailable, "No MBTiles store at \"" + path + "\"");
        if (!profile.valid())
            profile = Registry::instance()->getSphericalMercatorProfile();
        Util::MBTiles::MetaData meta;
        meta["format"] =
            DriverUtils::extensionForFormat(_mbOptions.format().isSet() ? _mbOptions.format().get() : "png");
        meta["type"] = "baselayer";
        meta["version"] = "1.0";
        if (!getOptions().getName().empty())
            meta["name"] = getOptions().getName();
        // Only these two profiles are recorded by name; for others the entry is left out.
        const std::string named =
            profile->isEquivalentTo(Registry::instance()->getGlobalGeodeticProfile())
                ? "global-geodetic"
                : (profile->isEquivalentTo(Registry::instance()->getSphericalMercatorProfile()) ? "spherical-mercator"
                                                                                                : std::string());
        if (!named.empty())
            meta["profile"] = named;
        // A store made for data over part of the profile (data extents
        // given before it opens) has the data's bounds.
        GeoExtent ll = profile->getLatLongExtent();
        // Has to be read here, because the list is cleared further down.
        const GeoExtent data = DriverUtils::dataBox(getDataExtents(), ll);
        if (data.isValid())
            ll = data;
        std::ostringstream bounds;
        // The default of 6 significant digits would turn 123.456789 into 123.457 and shift the
        // box.
        bounds.precision(12);
        bounds << ll.xMin() << "," << ll.yMin() << "," << ll.xMax() << "," << ll.yMax();
        meta["bounds"] = bounds.str();
        _store = std::make_unique<Util::MBTiles>(path, meta);
    } else {
        _store =
            std::make_unique<Util::MBTiles>(path, writing ? Util::MBTiles::MODE_READ_WRITE : Util::MBTiles::MODE_READ);
    }
    if (!_store->isOpen())
        return Status(Status::ResourceUnavailable, "Cannot open the MBTiles store: " + _store->getLastError());

    if (!profile.valid()) {
        // A profile name, or a profile's options as JSON (the tile store conversions write these).
        const std::string text = _store->getMetaData("profile");
        Config json;
        // The emptiness test guards text[0], and the options are checked before a profile is made
        // from them. Text that fails at any step is tried as a profile name instead.
        if (!text.empty() && text[0] == '{' && json.fromJSON(text) && Profile::check(ProfileOptions(json)).isOK())
            profile = Profile::create(ProfileOptions(json));
        else
            profile = Profile::createNamed(toLower(text));
    }
    if (!profile.valid())
        profile = Registry::instance()->getSphericalMercatorProfile();
    setProfile(profile.get());

    // Where the data is, and at which levels.
    getDataExtents().clear();
    // -1 stands for unknown. Missing or unreadable zoom metadata ends up there too, and the test
    // below then gives the extent no levels.
    int minLevel = -1, maxLevel = -1;
    if (_mbOptions.computeLevels().get()) {
        _store->computeLevels(minLevel, maxLevel);
    } else {
        const std::string minz = _store->getMetaData("minzoom"), maxz = _store->getMetaData("maxzoom");
        minLevel = minz.empty() ? -1 : as<int>(minz, -1);
        maxLevel = maxz.empty() ? -1 : as<int>(maxz, -1);
    }
    GeoExtent extent = profile->getExtent();
    const std::vector<std::string> parts = [&] {
        std::vector<std::string> out;
        std::string cur;
        // The added comma flushes the last number: "-10,40,5,55" gives four parts. Text without
        // commas gives one part, too few to be used as bounds.
        for (char c : _store->getMetaData("bounds") + ",") {
            if (c == ',') {
                out.push_back(trim(cur));
                cur.clear();
            } else {
                cur += c;
            }
        }
        return out;
    }();
    if (parts.size() >= 4) {
        const double w = as<double>(parts[0], -180), s = as<double>(parts[1], -90);
        const double e = as<double>(parts[2], 180), n = as<double>(parts[3], 90);
        // Bounds that are empty or reversed, such as west 170 and east -170, are passed over and
        // the whole profile extent stands. Usable ones are in degrees and are converted to the
        // profile's reference.
        if (e > w && n > s) {
            GeoExtent ll(profile->getSRS()->getGeographicSRS(), w, s, e, n);
            GeoExtent clamped = profile->clampAndTransformExtent(ll);
            if (clamped.isValid())
                extent = clamped;
        }
    }
    if (minLevel >= 0 && maxLevel >= minLevel)
        getDataExtents().push_back(
            DataExtent(extent, static_cast<unsigned>(minLevel), static_cast<unsigned>(maxLevel)));
    else if (!writing)
        getDataExtents().push_back(DataExtent(extent));
    return Status::OK();
}

// Keys from a profile that differs horizontally are refused, because the same level, column and
// row would mean another place there.
osg::Image* MBTilesTileSource::createImage(const TileKey& key, ProgressCallback*)
{
    if (!_store || !key.valid() || !getProfile() || !key.getProfile()->isHorizEquivalentTo(getProfile()))
        return nullptr;
    osg::ref_ptr<osg::Image> image = _store->getImage(key);
    // release() gives up the reference without deleting the image, so the caller gets it with no
    // reference held here and should put it in a ref_ptr.
    return image.release();
}

bool MBTilesTileSource::storeImage(const TileKey& key, osg::Image* image, ProgressCallback*)
{
    // Whether writing is allowed is asked of the store itself, not of the mode flags.
    if (!_store || !image || !key.valid() || _store->isReadOnly())
        return false;
    return _store->putImage(key, image);
}

// Takes the tile's raw bytes and leaves their meaning to HeightFieldCodec, the counterpart of
// storeHeightField.
osg::HeightField* MBTilesTileSource::createHeightField(const TileKey& key, ProgressCallback*)
{
    if (!_store || !key.valid() || !getProfile() || !key.getProfile()->isHorizEquivalentTo(getProfile()))
        return nullptr;
    return HeightFieldCodec::decode(_store->getStrBuffer(key)).release();
}

bool MBTilesTileSource::storeHeightField(const TileKey& key, const osg::HeightField* hf, ProgressCallback*)
{
    if (!_store || !hf || !key.valid() || _store->isReadOnly())
        return false;
    std::string bytes;
    // A failed encoding stops the expression, so nothing is stored for the key.
    return HeightFieldCodec::encode(*hf, bytes) && _store->putStrBuffer(key, bytes, true);
}

namespace {
// The initializer runs with the library's other statics, which makes the driver name known without
// an explicit call.
const bool s_registered = [] {
    TileSourceFactory::registerDriver("mbtiles", [](const TileSourceOptions& o) { return new MBTilesTileSource(o); });
    return true;
}();
} // namespace

} // namespace Drivers
} // namespace osgEarth
