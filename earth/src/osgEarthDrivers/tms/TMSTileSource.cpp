/*
 * Serves map tiles kept as separate files under one base folder or web address, described by an
 * XML tile map. initialize finds the map and either reads it or, in create mode, writes a new one;
 * both ways settle the profile, the file extension and the data extents. The tile methods then
 * rely on _base, _extension and _flipY, which getTileLocation turns into a path, so reading and
 * storing a key reach the same file. Remote stores can be read but not written.
 */
#include <osgEarthDrivers/tms/TMSTileSource>

#include <osgEarth/Progress>
#include <osgEarth/Registry>
#include <osgEarth/StringUtils>
#include <osgEarthUtil/TMS>

#include "DriverUtils.h"
#include "HeightFieldCodec.h"

#include <osgDB/Options>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <iomanip>
#include <sstream>

namespace osgEarth {
namespace Drivers {

TMSTileSource::TMSTileSource(const TileSourceOptions& options) : TileSource(options), _tmsOptions(options) {}

namespace {

std::string joinPath(const std::string& base, const std::string& rest)
{
    if (base.empty())
        return rest;
    return base.back() == '/' ? base + rest : base + "/" + rest;
}

} // namespace

// The url may name the XML file or its folder. "data/world/tms.xml" gives the base "data/world",
// and "data/world/" gives the same base with "tms.xml" added for the map.
Status TMSTileSource::initialize(const osgDB::Options* readOptions)
{
    _readOptions = readOptions;
    const TMSOptions& opt = _tmsOptions;
    if (!opt.url().isSet() || opt.url()->empty())
        return Status(Status::ConfigurationError, "No \"url\" given");
    const std::string location = DriverUtils::resolve(opt.url().get(), readOptions);
    const bool remote = DriverUtils::isRemote(location);
    std::string xmlPath;
    if (endsWith(location, ".xml", false)) {
        xmlPath = location;
        const std::string::size_type slash = location.find_last_of('/');
        _base = slash == std::string::npos ? std::string(".") : location.substr(0, slash);
    } else {
        _base = location;
        // Stopping at one character keeps a base of "/" from becoming empty.
        while (_base.size() > 1 && _base.back() == '/')
            _base.pop_back();
        xmlPath = joinPath(_base, "tms.xml");
    }
    _flipY = !ciEquals(opt.tmsType().get(), "google");

    std::error_code ec;
    const bool writing = (getMode() & (MODE_WRITE | MODE_CREATE)) != 0;
    // Only a missing local map is created. When one exists, a writing source reads it like any
    // other, so new tiles follow the extension the store already has.
    if (writing && !remote && !std::filesystem::exists(xmlPath, ec)) {
        if (!(getMode() & MODE_CREATE))
            return Status(Status::ResourceUnavailable, "No tile map at \"" + xmlPath + "\"");
        osg::ref_ptr<const Profile> profile = opt.profile().isSet() ? Profile::create(opt.profile().get())
                                                                    : Registry::instance()->getGlobalGeodeticProfile();
        if (!profile.valid())
            return Status(Status::ConfigurationError, "The \"profile\" option names no usable profile");
        _extension = DriverUtils::extensionForFormat(opt.format().isSet() ? opt.format().get() : "png");
        return writeTileMap(xmlPath, profile.get());
    }
    if (writing && remote)
        return Status(Status::ConfigurationError, "A TMS store on a web server cannot be written");

    std::string text;
    Status read = DriverUtils::readBytes(xmlPath, readOptions, nullptr, text);
    if (read.isError())
        return Status(Status::ResourceUnavailable, "No tile map: " + read.message());
    return readTileMap(text);
}

// Checks everything that can fail before setProfile is called, so an unusable map leaves the
// profile and the data extents as they were.
Status TMSTileSource::readTileMap(const std::string& text)
{
    std::istringstream in(text);
    osg::ref_ptr<Util::TMS::TileMap> map = Util::TMS::TileMapReaderWriter::read(in);
    if (!map.valid())
        return Status(Status::ConfigurationError, "The tile map is not well-formed XML or has no TileMap element");

    // The extension names the tile files and tells the image codec what to expect. The map's
    // extension is preferred, then its MIME type, then "png".
    _extension = DriverUtils::extensionForFormat(map->format.extension);
    if (_extension.empty())
        _extension = DriverUtils::extensionForFormat(map->format.mimeType);
    if (_extension.empty())
        _extension = "png";

    // The sets may come in any order: orders 3, 0, 5 give levels 0 to 5. With no sets both stay -1
    // and the extent below carries no levels.
    int minLevel = -1, maxLevel = -1;
    for (const Util::TMS::TileSet& set : map->tileSets) {
        const int order = static_cast<int>(set.order);
        if (minLevel < 0 || order < minLevel)
            minLevel = order;
        maxLevel = std::max(maxLevel, order);
    }

    osg::ref_ptr<const Profile> profile;
    // The option overrides the profile the map describes. It is checked first so that the caller
    // gets the specific reason for a refusal.
    if (_tmsOptions.profile().isSet()) {
        const Status counts = Profile::check(_tmsOptions.profile().get());
        if (counts.isError())
            return counts;
        profile = Profile::create(_tmsOptions.profile().get());
        if (!profile.valid())
            return Status(Status::ConfigurationError, "The \"profile\" option names no usable profile");
    } else {
        Status why;
        profile = map->createProfile(&why);
        if (!profile.valid())
            return why;
    }
    setProfile(profile.get());

    // A box beyond any reference's coordinates is no box.
    const bool hasBox =
        map->maxX > map->minX && map->maxY > map->minY &&
        std::max({std::abs(map->minX), std::abs(map->minY), std::abs(map->maxX), std::abs(map->maxY)}) <= 1e12;
    getDataExtents().clear();
    GeoExtent extent =
        hasBox ? GeoExtent(profile->getSRS(), map->minX, map->minY, map->maxX, map->maxY) : profile->getExtent();
    if (minLevel >= 0)
        getDataExtents().push_back(
            DataExtent(extent, static_cast<unsigned>(minLevel), static_cast<unsigned>(maxLevel)));
    else
        getDataExtents().push_back(DataExtent(extent));
    return Status::OK();
}

// Writes the map once, before there are tiles. Storing tiles later does not touch it, so its
// levels are laid out in full here. _extension has to be set beforehand.
Status TMSTileSource::writeTileMap(const std::string& path, const Profile* profile)
{
    const int size = getPixelsPerTile();
    // Caps the depth at level 23, even if the options allow more.
    const unsigned maxLevel = std::min(getOptions().maxDataLevel().get(), 23u);
    osg::ref_ptr<Util::TMS::TileMap> map = Util::TMS::TileMap::create(path, profile, _extension, size, size);
    if (!map.valid())
        return Status(Status::ConfigurationError, "No profile for the tile map");
    map->title = getOptions().getName();
    map->format.mimeType = Util::TMS::TileMap::mimeTypeForExtension(_extension);
    if (map->format.mimeType.empty())
        map->format.mimeType = "image/" + _extension;
    // The method takes a number of levels, and level 0 counts as one: a maxLevel of 23 needs 24
    // sets.
    map->generateTileSets(maxLevel + 1);
    // A store made for data over part of the profile (data extents given
    // before it opens) has the data's box; a local profile is its box.
    const bool global = map->profileType != "local";
    const GeoExtent box = DriverUtils::dataBox(getDataExtents(), profile->getExtent());
    if (global && box.isValid()) {
        map->minX = box.xMin();
        map->minY = box.yMin();
        map->maxX = box.xMax();
        map->maxY = box.yMax();
    }
    if (!Util::TMS::TileMapReaderWriter::write(map.get(), path))
        return Status(Status::ResourceUnavailable, "Cannot write the tile map \"" + path + "\"");
    // Reached only when the map is on disk, so a failed write sets no profile.
    setProfile(profile);
    // Extents given by the caller are kept, unlike in readTileMap, which replaces the list.
    if (getDataExtents().empty())
        getDataExtents().push_back(DataExtent(profile->getExtent(), 0u, maxLevel));
    return Status::OK();
}

std::string TMSTileSource::getTileLocation(const TileKey& key) const
{
    unsigned wide = 0, high = 0;
    key.getProfile()->getNumTiles(key.getLOD(), wide, high);
    // Keys count rows from the top and TMS counts them from the bottom. With 4 rows at level 2,
    // column 1, row 0 becomes "2/1/3.png" under the base; with the "google" type it stays
    // "2/1/0.png".
    const unsigned y = _flipY ? high - 1 - key.getTileY() : key.getTileY();
    return joinPath(_base, std::to_string(key.getLOD()) + "/" + std::to_string(key.getTileX()) + "/" +
                               std::to_string(y) + "." + _extension);
}

osg::Image* TMSTileSource::createImage(const TileKey& key, ProgressCallback* progress)
{
    if (!key.valid() || !getProfile() || !key.getProfile()->isHorizEquivalentTo(getProfile()))
        return nullptr;
    std::string bytes;
    // Uses the read options kept by initialize. A tile that cannot be read gives null, with no
    // error status set on the source.
    if (DriverUtils::readBytes(getTileLocation(key), _readOptions.get(), progress, bytes).isError())
        return nullptr;
    osg::ref_ptr<osg::Image> image = DriverUtils::decodeImage(bytes, _extension);
    return image.release();
}

bool TMSTileSource::storeImage(const TileKey& key, osg::Image* image, ProgressCallback*)
{
    // There is no store object to ask, so the right to write comes from the mode flags, a
    // successful opening and a local base.
    if (!image || !key.valid() || !(getMode() & (MODE_WRITE | MODE_CREATE)) || !isOK() || DriverUtils::isRemote(_base))
        return false;
    std::string bytes;
    // Encoding into memory first means that an image the format cannot hold leaves no file behind.
    if (!DriverUtils::encodeImage(*image, _extension, bytes))
        return false;
    return DriverUtils::writeFile(getTileLocation(key), bytes);
}

osg::HeightField* TMSTileSource::createHeightField(const TileKey& key, ProgressCallback* progress)
{
    if (!key.valid() || !getProfile() || !key.getProfile()->isHorizEquivalentTo(getProfile()))
        return nullptr;
    std::string bytes;
    if (DriverUtils::readBytes(getTileLocation(key), _readOptions.get(), progress, bytes).isError())
        return nullptr;
    // _extension only helps to find the file here; unlike for images, it is not passed to the
    // decoder.
    return HeightFieldCodec::decode(bytes).release();
}

bool TMSTileSource::storeHeightField(const TileKey& key, const osg::HeightField* hf, ProgressCallback*)
{
    if (!hf || !key.valid() || !(getMode() & (MODE_WRITE | MODE_CREATE)) || !isOK() || DriverUtils::isRemote(_base))
        return false;
    std::string bytes;
    if (!HeightFieldCodec::encode(*hf, bytes))
        return false;
    return DriverUtils::writeFile(getTileLocation(key), bytes);
}

namespace {
// Initialized along with the other statics, so that "tms" can be looked up in the factory by name.
const bool s_registered = [] {
    TileSourceFactory::registerDriver("tms", [](const TileSourceOptions& o) { return new TMSTileSource(o); });
    return true;
}();
} // namespace

} // namespace Drivers
} // namespace osgEarth
