/*
 * Cuts a feature source into a pyramid of GeoJSON tile files plus a tfs.xml that describes them.
 * package() first settles the reference system, extent and tiling, writes the layer document, and
 * loads the selected features into memory. It then goes down level by level: each tile writes up
 * to a set number of features and passes the rest to the next level, until the last level takes
 * all that remain. Features are placed either by their centre, in one tile per level, or by
 * cropping, in each tile they touch.
 */
#include <osgEarthUtil/TFSPackager>

#include <osgEarth/JsonUtils>
#include <osgEarthFeatures/Feature>
#include <osgEarthFeatures/FeatureCursor>
#include <osgEarthFeatures/GeometryUtils>
#include <osgEarthUtil/TFS>

#include "DriverUtils.h"
#include "FeatureTileReader.h"
#include "OgrGeometry.h"

#include <cmath>
#include <cstdio>
#include <map>
#include <sstream>
#include <vector>

using namespace osgEarth;
using namespace osgEarth::Features;
using namespace osgEarth::Util;

namespace {

// JSON has no notation for infinity or NaN, so these become null. The longest output of this
// format is 24 characters, which fits the buffer.
void appendNumber(std::string& out, double value)
{
    if (!std::isfinite(value)) {
        out += "null";
        return;
    }
    char buffer[32];
    std::snprintf(buffer, sizeof(buffer), "%.17g", value);
    out += buffer;
}

// The geometry of a feature cut to a tile's extent; null when nothing is left.
osg::ref_ptr<Symbology::Geometry> cropToTile(const Symbology::Geometry* geometry, const GeoExtent& tile)
{
    osg::ref_ptr<Symbology::Polygon> box = new Symbology::Polygon;
    box->push_back(osg::Vec3d(tile.xMin(), tile.yMin(), 0));
    box->push_back(osg::Vec3d(tile.xMax(), tile.yMin(), 0));
    box->push_back(osg::Vec3d(tile.xMax(), tile.yMax(), 0));
    box->push_back(osg::Vec3d(tile.xMin(), tile.yMax(), 0));
    Features::detail::OgrGeometryPtr a = Features::detail::toOgr(geometry);
    Features::detail::OgrGeometryPtr b = Features::detail::toOgr(box.get());
    if (!a || !b)
        return nullptr;
    Features::detail::OgrGeometryPtr cut(OGR_G_Intersection(a.get(), b.get()));
    if (!cut || OGR_G_IsEmpty(cut.get()))
        return nullptr;
    return Features::detail::fromOgr(cut.get());
}

// One feature as a GeoJSON Feature object.
bool appendFeature(std::string& out, const Feature& feature, const Symbology::Geometry* geometry)
{
    // Checked before anything is appended, so a geometry that can't be converted leaves out
    // untouched.
    const std::string geojson = GeometryUtils::geometryToGeoJSON(geometry);
    if (geojson.empty())
        return false;
    out += "{\"type\":\"Feature\",\"id\":";
    out += std::to_string(feature.getFID());
    out += ",\"geometry\":";
    out += geojson;
    out += ",\"properties\":{";
    bool first = true;
    for (const auto& attr : feature.getAttrs()) {
        if (!first)
            out += ',';
        first = false;
        appendJsonString(out, attr.first);
        out += ':';
        const AttributeValue& v = attr.second;
        if (!v.isSet()) {
            out += "null";
            continue;
        }
        switch (v.first) {
        case ATTRTYPE_INT:
            out += std::to_string(v.getInt());
            break;
        case ATTRTYPE_DOUBLE:
            appendNumber(out, v.getDouble());
            break;
        case ATTRTYPE_BOOL:
            out += v.getBool() ? "true" : "false";
            break;
        default:
            appendJsonString(out, v.getString());
        }
    }
    out += "}}";
    return true;
}

// The place of one feature in one tile on the way down the levels.
struct Entry
{
    // Index into both list and extents in package(), which must stay parallel.
    size_t feature;
    TileKey key;
};

} // namespace

// Returns false on a bad source, reference system or extent, on failure to write tfs.xml, or when
// cancelled. Cancelling part way leaves the files written so far in place.
bool TFSPackager::package(FeatureSource* features, const std::string& destination, const std::string& layerName,
                          const std::string& description)
{
    _tilesWritten = 0;
    if (!features || !features->isOpen() || features->getStatus().isError() || !features->getFeatureProfile())
        return false;
    const FeatureProfile* fp = features->getFeatureProfile();
    osg::ref_ptr<const SpatialReference> srs = _destSRS.empty() ? fp->getSRS() : SpatialReference::create(_destSRS);
    if (!srs.valid())
        return false;
    GeoExtent extent = _lod0Extent.isValid() ? _lod0Extent : fp->getExtent();
    if (!extent.isValid())
        return false;
    // Tile keys, feature coordinates and the layer document share one reference system, so the
    // extent is converted before the tiling is derived from it.
    if (extent.getSRS() && !extent.getSRS()->isEquivalentTo(srs.get()))
        extent = extent.transform(srs.get());
    if (!extent.isValid())
        return false;
    // The same tiling the "tfs" driver derives from the layer document.
    osg::ref_ptr<const Profile> profile = Drivers::FeatureTileReader::profileFor(srs.get(), extent);
    if (!profile.valid())
        return false;

    std::string folder = destination;
    if (folder.empty())
        folder = ".";
    if (folder.back() != '/')
        folder += '/';

    TFSLayer layer;
    layer.setTitle(layerName);
    layer.setAbstract(description);
    layer.setFirstLevel(_firstLevel);
    // A maximum below the first level is raised to it, matching lastLevel below, so the document
    // names the levels the loop visits.
    layer.setMaxLevel(std::max(_firstLevel, _maxLevel));
    layer.setExtent(extent);
    layer.setSRS(srs.get());
    if (!TFSReaderWriter::write(layer, folder + "tfs.xml"))
        return false;

    // The selected features, in the query's order, in the tiles' reference.
    std::vector<osg::ref_ptr<Feature>> list;
    std::vector<GeoExtent> extents;
    osg::ref_ptr<FeatureCursor> cursor = features->createFeatureCursor(_query, _progress.get());
    while (cursor.valid() && cursor->hasMore()) {
        osg::ref_ptr<Feature> f = cursor->nextFeature();
        if (!f.valid() || !f->getGeometry())
            continue;
        // Features that can't be brought into the tiles' reference are dropped, as their
        // coordinates would land in the wrong tiles.
        if (f->getSRS() && !f->getSRS()->isEquivalentTo(srs.get()) && !f->transform(srs.get()))
            continue;
        const GeoExtent e = f->getExtent();
        // A feature without a valid extent is still kept if it has a vertex; place() then uses the
        // first one as its position.
        if (!e.isValid() && !(f->getGeometry()->size() > 0))
            continue;
        list.push_back(f);
        extents.push_back(e);
    }
    // A cancelled query may have ended the cursor early, so its partial list must not be packaged.
    if (_progress.valid() && _progress->isCanceled())
        return false;

    const bool crop = _method == METHOD_CROP;
    const unsigned lastLevel = std::max(_firstLevel, _maxLevel);
    // A limit of 0 would keep nothing above the last level and push every feature down to it.
    const unsigned limit = std::max(1u, _maxFeatures);

    // The tiles of a feature at a level (below the given parent, when valid).
    auto place = [&](size_t i, unsigned level, const TileKey& parent, std::vector<Entry>& out) {
        const Feature& f = *list[i];
        const GeoExtent& e = extents[i];
        double cx = 0, cy = 0;
        if (!crop) {
            if (e.isValid()) {
                e.getCentroid(cx, cy);
            } else {
                const osg::Vec3d& p = f.getGeometry()->front();
                cx = p.x();
                cy = p.y();
            }
            // A feature whose centre lies outside the extent gets no tile at all, even if part of
            // it reaches inside.
            if (!extent.contains(cx, cy))
                return;
            TileKey key = profile->createTileKey(cx, cy, level);
            if (key.valid())
                out.push_back(Entry{i, key});
            return;
        }
        std::vector<TileKey> keys;
        GeoExtent area = e.isValid() ? e
                                     : GeoExtent(srs.get(), f.getGeometry()->front().x(), f.getGeometry()->front().y(),
                                                 f.getGeometry()->front().x(), f.getGeometry()->front().y());
        // Only the children of the tile that passed the feature on are tried. Its neighbours
        // handle their own parts, so searching the whole level here would place the feature in
        // tiles under a parent that has already written it.
        if (parent.valid()) {
            for (unsigned q = 0; q < 4; ++q) {
                const TileKey child = parent.createChildKey(q);
                // The second test catches an area of a single point, which has no width to overlap
                // with.
                if (child.getExtent().intersects(area, false) || child.getExtent().contains(area.xMin(), area.yMin()))
                    keys.push_back(child);
            }
        } else {
            profile->getIntersectingTiles(area, level, keys);
            // A point may match no tile by overlap, so it is looked up by position instead.
            if (keys.empty()) {
                const TileKey k = profile->createTileKey(area.xMin(), area.yMin(), level);
                if (k.valid())
                    keys.push_back(k);
            }
        }
        for (const TileKey& k : keys)
            if (k.getExtent().intersects(extent, false))
                out.push_back(Entry{i, k});
    };

    std::vector<Entry> pending;
    for (size_t i = 0; i < list.size(); ++i)
        place(i, _firstLevel, TileKey(), pending);

    for (unsigned level = _firstLevel; level <= lastLevel && !pending.empty(); ++level) {
        // The features of each tile, in the query's order.
        std::map<TileKey, std::vector<size_t>> tiles;
        for (const Entry& e : pending)
            tiles[e.key].push_back(e.feature);
        // The entries are already grouped in tiles, so pending can be emptied and refilled with
        // what goes to the next level.
        pending.clear();
        for (const auto& tile : tiles) {
            if (_progress.valid() && _progress->isCanceled())
                return false;
            const TileKey& key = tile.first;
            const std::vector<size_t>& members = tile.second;
            // With a limit of 300, a tile of 1000 features handles the first 300 and passes 700
            // down. On the last level it handles all 1000, as there is nowhere further to send
            // them.
            const size_t keep = level == lastLevel ? members.size() : std::min<size_t>(limit, members.size());
            std::string json = "{\"type\":\"FeatureCollection\",\"features\":[";
            bool any = false;
            for (size_t m = 0; m < keep; ++m) {
                const Feature& f = *list[members[m]];
                // Cropping makes a new geometry per tile; placing by centre uses the feature's
                // own, uncut, even where it reaches past the tile.
                osg::ref_ptr<Symbology::Geometry> geometry =
                    crop ? cropToTile(f.getGeometry(), key.getExtent())
                         : osg::ref_ptr<Symbology::Geometry>(const_cast<Symbology::Geometry*>(f.getGeometry()));
                if (!geometry.valid())
                    continue;
                std::string one;
                if (!appendFeature(one, f, geometry.get()))
                    continue;
                if (any)
                    json += ',';
                json += one;
                any = true;
            }
            json += "]}";
            // A tile with nothing left to write gets no file.
            if (any) {
                unsigned wide = 0, high = 0;
                profile->getNumTiles(key.getLOD(), wide, high);
                // Rows in the file names count from the opposite edge to those of the tile key:
                // with 4 rows, key row 0 is stored as 3 and row 3 as 0.
                const std::string path = folder + std::to_string(key.getLOD()) + "/" + std::to_string(key.getTileX()) +
                                         "/" + std::to_string(high - 1 - key.getTileY()) + ".json";
                if (Drivers::DriverUtils::writeFile(path, json))
                    ++_tilesWritten;
            }
            // The surplus starts where keep ended, so the query's order decides which features
            // appear at the coarser levels.
            for (size_t m = keep; m < members.size(); ++m)
                place(members[m], level + 1, key, pending);
        }
    }
    return true;
}
