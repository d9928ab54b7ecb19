/*
 * Models a tile map description: its extent, tile format and list of resolution levels, and how
 * these become XML or an osgEarth profile. A map is filled either by create, from a profile, or by
 * read, from XML. After create, generateTileSets derives one resolution per level from the stored
 * extent, tile count and tile width, so those must be set first. createProfile goes the other way
 * and recovers the level-0 tile counts from the resolutions. Failures come back as null or false.
 */
#include <osgEarthUtil/TMS>

#include <osgEarth/Registry>
#include <osgEarth/SpatialReference>
#include <osgEarth/StringUtils>
#include <osgEarth/XmlUtils>

#include "DriverUtils.h"

#include <algorithm>
#include <cmath>
#include <iomanip>
#include <ostream>
#include <sstream>

using namespace osgEarth;
using namespace osgEarth::Util::TMS;
using osgEarth::Drivers::DriverUtils;

namespace {

// The SRS text a tile map carries for a reference.
std::string srsText(const SpatialReference* srs)
{
    // Only these two references get a short code. Any other is written as full WKT, because
    // createProfile hands this text back to Profile::create and must get the same reference from
    // it.
    if (srs->isGeographic() && srs->isEquivalentTo(SpatialReference::create("wgs84")))
        return "EPSG:4326";
    if (srs->isSphericalMercator())
        return "EPSG:3857";
    return srs->getWKT();
}

} // namespace

TileMap::TileMap() = default;

std::string TileMap::mimeTypeForExtension(const std::string& extension)
{
    // Lower-cased first, so "PNG" and "png" give the same answer. An unlisted extension yields an
    // empty string.
    const std::string e = toLower(extension);
    if (e == "png")
        return "image/png";
    if (e == "jpg" || e == "jpeg")
        return "image/jpeg";
    if (e == "tif" || e == "tiff")
        return "image/tiff";
    return std::string();
}

// Returns null without a profile or SRS. Otherwise release() hands out the map with no reference
// held, so the caller must store it in a ref_ptr.
TileMap* TileMap::create(const std::string& url, const Profile* profile, const std::string& format, int tileWidth,
                         int tileHeight)
{
    if (!profile || !profile->getSRS())
        return nullptr;
    osg::ref_ptr<TileMap> map = new TileMap;
    map->filename = url;
    const GeoExtent& e = profile->getExtent();
    map->srs = srsText(profile->getSRS());
    map->minX = e.xMin();
    map->minY = e.yMin();
    map->maxX = e.xMax();
    map->maxY = e.yMax();
    map->originX = e.xMin();
    map->originY = e.yMin();
    // The level-0 counts are kept because generateTileSets divides the width by them.
    profile->getNumTiles(0, map->numTilesWide, map->numTilesHigh);
    // The two global names are ones createProfile looks up directly. "local" is not among them, so
    // such a map is rebuilt from its SRS, box and tile sets.
    if (profile->isEquivalentTo(Registry::instance()->getGlobalGeodeticProfile()))
        map->profileType = "global-geodetic";
    else if (profile->isEquivalentTo(Registry::instance()->getSphericalMercatorProfile()))
        map->profileType = "global-mercator";
    else
        map->profileType = "local";
    // Clamped while still signed: -1 cast straight to unsigned would become a huge size, whereas
    // here it becomes 1.
    map->format.width = static_cast<unsigned>(std::max(1, tileWidth));
    map->format.height = static_cast<unsigned>(std::max(1, tileHeight));
    map->format.extension = format;
    return map.release();
}

void TileMap::generateTileSets(unsigned numLevels)
{
    // Cleared first, so a second call replaces the levels instead of appending duplicates.
    tileSets.clear();
    const double width = maxX - minX;
    // A count or width of 0 is taken as 1 to keep the division below defined.
    const unsigned wide = std::max(1u, numTilesWide);
    const unsigned size = std::max(1u, format.width);
    for (unsigned lod = 0; lod < numLevels; ++lod) {
        TileSet set;
        set.href = std::to_string(lod);
        set.order = lod;
        // Each level halves the one before. A width of 360 with 2 tiles of 256 pixels gives 360 /
        // 2 / 256 = 0.703125 at level 0 and 0.3515625 at level 1.
        set.unitsPerPixel = width / wide / size / std::pow(2.0, lod);
        tileSets.push_back(set);
    }
}

// Tries the well-known profile names first and falls back to the SRS with its bounding box. The
// status has meaning only when null is returned.
const Profile* TileMap::createProfile(Status* why) const
{
    // Set up front so that the plain null returns below need no message of their own; the tile
    // count check replaces it with a more exact one.
    if (why)
        *why = Status(Status::ConfigurationError, "The tile map names no usable profile (SRS \"" + srs + "\")");
    const std::string type = toLower(profileType);
    if (type == "global-geodetic" || type == "geodetic")
        return Registry::instance()->getGlobalGeodeticProfile();
    if (type == "global-mercator" || type == "mercator" || type == "spherical-mercator")
        return Registry::instance()->getSphericalMercatorProfile();
    // A box beyond any reference's coordinates is no box.
    const bool hasBox = maxX > minX && maxY > minY &&
                        std::max({std::abs(minX), std::abs(minY), std::abs(maxX), std::abs(maxY)}) <= 1e12;
    // A map read without a bounding box has all four edges at 0, fails the test for a positive
    // width and ends here.
    if (srs.empty() || !hasBox)
        return nullptr;
    // Level-0 tile counts from the coarsest tile set's resolution.
    double upp0 = 0.0;
    int minOrder = -1;
    // The sets may be listed in any order, so the lowest order is searched for. Its resolution is
    // scaled back to level 0: order 2 with 0.17578125 gives 0.17578125 * 4 = 0.703125.
    for (const TileSet& set : tileSets)
        if (minOrder < 0 || static_cast<int>(set.order) < minOrder) {
            minOrder = static_cast<int>(set.order);
            upp0 = set.unitsPerPixel * std::pow(2.0, set.order);
        }
    double wide = 0, high = 0;
    // Rounding absorbs resolutions that were printed with few digits. For a 360 by 180 box at
    // 0.703125 and 256 pixels, one tile spans 180 units, which gives 2 by 1 tiles. Without a
    // usable resolution both counts stay 0.
    if (upp0 > 0 && format.width > 0) {
        wide = std::max(1.0, std::round((maxX - minX) / (upp0 * format.width)));
        high = std::max(1.0, std::round((maxY - minY) / (upp0 * format.width)));
    }
    // Counted as numbers first: a tiny units-per-pixel asks for more tiles
    // than any profile takes.
    const Status counts = Profile::checkTileCounts(wide, high);
    if (counts.isError()) {
        if (why)
            *why = Status(Status::ConfigurationError, "The tile map's units-per-pixel: " + counts.message());
        return nullptr;
    }
    // The casts come after the check because converting a double beyond the range of unsigned is
    // undefined.
    return Profile::create(srs, minX, minY, maxX, maxY, "", static_cast<unsigned>(wide), static_cast<unsigned>(high));
}

// Returns null when the text does not parse or holds no tile map element. Missing values take
// defaults, so a sparse file still yields a map.
TileMap* TileMapReaderWriter::read(std::istream& in)
{
    osg::ref_ptr<XmlDocument> doc = XmlDocument::load(in, URIContext(), true);
    if (!doc.valid())
        return nullptr;
    const Config conf = doc->getConfig().child("tilemap");
    if (conf.empty())
        return nullptr;
    osg::ref_ptr<TileMap> map = new TileMap;
    map->title = conf.value("title");
    map->abstractText = conf.value("abstract");
    map->version = conf.value("version");
    map->tileMapService = conf.value("tilemapservice");
    map->srs = conf.value("srs");
    const Config bbox = conf.child("boundingbox");
    map->minX = bbox.value("minx", 0.0);
    map->minY = bbox.value("miny", 0.0);
    map->maxX = bbox.value("maxx", 0.0);
    map->maxY = bbox.value("maxy", 0.0);
    const Config origin = conf.child("origin");
    // Without an origin element the lower-left corner of the box serves as origin, which is why
    // the box is read first.
    map->originX = origin.value("x", map->minX);
    map->originY = origin.value("y", map->minY);
    const Config format = conf.child("tileformat");
    // Read as int and clamped before the cast, so a zero or negative size in the file becomes 1.
    map->format.width = static_cast<unsigned>(std::max(1, format.value("width", 256)));
    map->format.height = static_cast<unsigned>(std::max(1, format.value("height", 256)));
    map->format.mimeType = format.value("mime-type");
    map->format.extension = format.value("extension");
    const Config sets = conf.child("tilesets");
    map->profileType = sets.value("profile");
    for (const Config& s : sets.children("tileset")) {
        // A set without an order takes the number in its href, so href "3" alone means level 3.
        // With neither the value is -1 and the set is skipped.
        const int order = s.value("order", s.value("href", -1));
        if (order < 0)
            continue;
        TileSet set;
        set.href = s.value("href");
        set.order = static_cast<unsigned>(order);
        // A missing resolution is stored as 0, from which createProfile derives no tile counts.
        set.unitsPerPixel = s.value("units-per-pixel", 0.0);
        map->tileSets.push_back(set);
    }
    return map.release();
}

TileMap* TileMapReaderWriter::read(const std::string& location, const osgDB::Options* options)
{
    std::string text;
    if (DriverUtils::readBytes(location, options, nullptr, text).isError())
        return nullptr;
    std::istringstream in(text);
    TileMap* map = read(in);
    // The stream overload cannot know where its text came from, so the location is recorded here,
    // and only if parsing succeeded.
    if (map)
        map->filename = location;
    return map;
}

void TileMapReaderWriter::write(const TileMap* map, std::ostream& out)
{
    if (!map)
        return;
    // Seventeen significant digits let a double survive being written and read back. The setting
    // stays on the caller's stream afterwards.
    out << std::setprecision(17);
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    out << "<TileMap version=\"" << XmlDocument::escape(map->version, true) << "\" tilemapservice=\""
        << XmlDocument::escape(map->tileMapService, true) << "\">\n";
    out << "  <Title>" << XmlDocument::escape(map->title, false) << "</Title>\n";
    out << "  <Abstract>" << XmlDocument::escape(map->abstractText, false) << "</Abstract>\n";
    out << "  <SRS>" << XmlDocument::escape(map->srs, false) << "</SRS>\n";
    out << "  <BoundingBox minx=\"" << map->minX << "\" miny=\"" << map->minY << "\" maxx=\"" << map->maxX
        << "\" maxy=\"" << map->maxY << "\"/>\n";
    out << "  <Origin x=\"" << map->originX << "\" y=\"" << map->originY << "\"/>\n";
    out << "  <TileFormat width=\"" << map->format.width << "\" height=\"" << map->format.height << "\" mime-type=\""
        << XmlDocument::escape(map->format.mimeType, true) << "\" extension=\""
        << XmlDocument::escape(map->format.extension, true) << "\"/>\n";
    out << "  <TileSets profile=\"" << XmlDocument::escape(map->profileType, true) << "\">\n";
    for (const TileSet& set : map->tileSets)
        out << "    <TileSet href=\"" << XmlDocument::escape(set.href, true) << "\" units-per-pixel=\""
            << set.unitsPerPixel << "\" order=\"" << set.order << "\"/>\n";
    out << "  </TileSets>\n</TileMap>\n";
}

bool TileMapReaderWriter::write(const TileMap* map, const std::string& path)
{
    if (!map)
        return false;
    // The whole text is built in memory first, so a null map returns before the file is touched.
    std::ostringstream out;
    write(map, out);
    return DriverUtils::writeFile(path, out.str());
}
