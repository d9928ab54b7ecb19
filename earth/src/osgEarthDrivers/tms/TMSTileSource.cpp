#include <osgEarthDrivers/tms/TMSTileSource>

#include <osgEarth/Progress>
#include <osgEarth/Registry>
#include <osgEarth/StringUtils>
#include <osgEarth/XmlUtils>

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

std::string mimeOf(const std::string& ext)
{
    if (ext == "jpg")
        return "image/jpeg";
    if (ext == "tif")
        return "image/tiff";
    return "image/" + ext;
}

// The SRS text a tile map carries for a reference.
std::string srsText(const SpatialReference* srs)
{
    if (srs->isGeographic() && srs->isEquivalentTo(SpatialReference::create("wgs84")))
        return "EPSG:4326";
    if (srs->isSphericalMercator())
        return "EPSG:3857";
    return srs->getWKT();
}

} // namespace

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
        while (_base.size() > 1 && _base.back() == '/')
            _base.pop_back();
        xmlPath = joinPath(_base, "tms.xml");
    }
    _flipY = !ciEquals(opt.tmsType().get(), "google");

    std::error_code ec;
    const bool writing = (getMode() & (MODE_WRITE | MODE_CREATE)) != 0;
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

Status TMSTileSource::readTileMap(const std::string& text)
{
    std::istringstream in(text);
    osg::ref_ptr<XmlDocument> doc = XmlDocument::load(in, URIContext(), true);
    if (!doc.valid())
        return Status(Status::ConfigurationError, "The tile map is not well-formed XML");
    const Config map = doc->getConfig().child("tilemap");
    if (map.empty())
        return Status(Status::ConfigurationError, "The tile map has no TileMap element");

    const Config bbox = map.child("boundingbox");
    const Config format = map.child("tileformat");
    const Config sets = map.child("tilesets");
    const std::string srs = map.value("srs");
    const std::string profileName = toLower(sets.value("profile"));
    _extension = DriverUtils::extensionForFormat(format.value("extension"));
    if (_extension.empty())
        _extension = DriverUtils::extensionForFormat(format.value("mime-type"));
    if (_extension.empty())
        _extension = "png";
    const int tileWidth = format.value("width", 256);

    const double xmin = bbox.value("minx", 0.0), ymin = bbox.value("miny", 0.0);
    const double xmax = bbox.value("maxx", 0.0), ymax = bbox.value("maxy", 0.0);
    // A box beyond any reference's coordinates is no box.
    const bool hasBox = xmax > xmin && ymax > ymin &&
                        std::max({std::abs(xmin), std::abs(ymin), std::abs(xmax), std::abs(ymax)}) <= 1e12;

    int minLevel = -1, maxLevel = -1;
    double upp0 = 0.0;
    for (const Config& set : sets.children("tileset")) {
        const int order = set.value("order", set.value("href", -1));
        if (order < 0)
            continue;
        if (minLevel < 0 || order < minLevel) {
            minLevel = order;
            upp0 = set.value("units-per-pixel", 0.0) * std::pow(2.0, order);
        }
        maxLevel = std::max(maxLevel, order);
    }

    osg::ref_ptr<const Profile> profile;
    if (_tmsOptions.profile().isSet()) {
        const Status counts = Profile::check(_tmsOptions.profile().get());
        if (counts.isError())
            return counts;
        profile = Profile::create(_tmsOptions.profile().get());
    } else if (profileName == "global-geodetic" || profileName == "geodetic")
        profile = Registry::instance()->getGlobalGeodeticProfile();
    else if (profileName == "global-mercator" || profileName == "mercator" || profileName == "spherical-mercator")
        profile = Registry::instance()->getSphericalMercatorProfile();
    else if (!srs.empty() && hasBox) {
        double wide = 0, high = 0;
        if (upp0 > 0 && tileWidth > 0) {
            wide = std::max(1.0, std::round((xmax - xmin) / (upp0 * tileWidth)));
            high = std::max(1.0, std::round((ymax - ymin) / (upp0 * tileWidth)));
        }
        // Counted as numbers first: a tiny units-per-pixel asks for more
        // tiles than any profile takes.
        const Status counts = Profile::checkTileCounts(wide, high);
        if (counts.isError())
            return Status(Status::ConfigurationError, "The tile map's units-per-pixel: " + counts.message());
        profile =
            Profile::create(srs, xmin, ymin, xmax, ymax, "", static_cast<unsigned>(wide), static_cast<unsigned>(high));
    }
    if (!profile.valid())
        return Status(Status::ConfigurationError, "The tile map names no usable profile (SRS \"" + srs + "\")");
    setProfile(profile.get());

    getDataExtents().clear();
    GeoExtent extent = hasBox ? GeoExtent(profile->getSRS(), xmin, ymin, xmax, ymax) : profile->getExtent();
    if (minLevel >= 0)
        getDataExtents().push_back(
            DataExtent(extent, static_cast<unsigned>(minLevel), static_cast<unsigned>(maxLevel)));
    else
        getDataExtents().push_back(DataExtent(extent));
    return Status::OK();
}

Status TMSTileSource::writeTileMap(const std::string& path, const Profile* profile)
{
    const GeoExtent& e = profile->getExtent();
    unsigned wide = 1, high = 1;
    profile->getNumTiles(0, wide, high);
    const int size = getPixelsPerTile();
    const unsigned maxLevel = std::min(getOptions().maxDataLevel().get(), 23u);
    std::string name = profile->toProfileOptions().namedProfile().get();
    if (profile->isEquivalentTo(Registry::instance()->getGlobalGeodeticProfile()))
        name = "global-geodetic";
    else if (profile->isEquivalentTo(Registry::instance()->getSphericalMercatorProfile()))
        name = "global-mercator";
    else
        name = "local";

    std::ostringstream out;
    out << std::setprecision(17);
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    out << "<TileMap version=\"1.0.0\" tilemapservice=\"http://tms.osgeo.org/1.0.0\">\n";
    out << "  <Title>" << getOptions().getName() << "</Title>\n";
    out << "  <Abstract></Abstract>\n";
    std::string srs = srsText(profile->getSRS());
    std::string escaped;
    for (char c : srs) {
        if (c == '&')
            escaped += "&amp;";
        else if (c == '<')
            escaped += "&lt;";
        else if (c == '>')
            escaped += "&gt;";
        else
            escaped += c;
    }
    out << "  <SRS>" << escaped << "</SRS>\n";
    out << "  <BoundingBox minx=\"" << e.xMin() << "\" miny=\"" << e.yMin() << "\" maxx=\"" << e.xMax() << "\" maxy=\""
        << e.yMax() << "\"/>\n";
    out << "  <Origin x=\"" << e.xMin() << "\" y=\"" << e.yMin() << "\"/>\n";
    out << "  <TileFormat width=\"" << size << "\" height=\"" << size << "\" mime-type=\"" << mimeOf(_extension)
        << "\" extension=\"" << _extension << "\"/>\n";
    out << "  <TileSets profile=\"" << name << "\">\n";
    for (unsigned lod = 0; lod <= maxLevel; ++lod) {
        const double upp = e.width() / wide / size / std::pow(2.0, lod);
        out << "    <TileSet href=\"" << lod << "\" units-per-pixel=\"" << upp << "\" order=\"" << lod << "\"/>\n";
    }
    out << "  </TileSets>\n</TileMap>\n";
    if (!DriverUtils::writeFile(path, out.str()))
        return Status(Status::ResourceUnavailable, "Cannot write the tile map \"" + path + "\"");
    setProfile(profile);
    getDataExtents().clear();
    getDataExtents().push_back(DataExtent(e, 0u, maxLevel));
    return Status::OK();
}

std::string TMSTileSource::getTileLocation(const TileKey& key) const
{
    unsigned wide = 0, high = 0;
    key.getProfile()->getNumTiles(key.getLOD(), wide, high);
    const unsigned y = _flipY ? high - 1 - key.getTileY() : key.getTileY();
    return joinPath(_base, std::to_string(key.getLOD()) + "/" + std::to_string(key.getTileX()) + "/" +
                               std::to_string(y) + "." + _extension);
}

osg::Image* TMSTileSource::createImage(const TileKey& key, ProgressCallback* progress)
{
    if (!key.valid() || !getProfile() || !key.getProfile()->isHorizEquivalentTo(getProfile()))
        return nullptr;
    std::string bytes;
    if (DriverUtils::readBytes(getTileLocation(key), _readOptions.get(), progress, bytes).isError())
        return nullptr;
    osg::ref_ptr<osg::Image> image = DriverUtils::decodeImage(bytes, _extension);
    return image.release();
}

bool TMSTileSource::storeImage(const TileKey& key, osg::Image* image, ProgressCallback*)
{
    if (!image || !key.valid() || !(getMode() & (MODE_WRITE | MODE_CREATE)) || !isOK() || DriverUtils::isRemote(_base))
        return false;
    std::string bytes;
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
const bool s_registered = [] {
    TileSourceFactory::registerDriver("tms", [](const TileSourceOptions& o) { return new TMSTileSource(o); });
    return true;
}();
} // namespace

} // namespace Drivers
} // namespace osgEarth
