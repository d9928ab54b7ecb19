/*
 * Answers height queries for points against a map's elevation layers. getElevation walks the
 * layers from last to first, summing offset layers until another layer supplies the base height.
 * For each layer sampleLayer picks a level of detail, falls back to coarser tiles where data is
 * missing, and gets tiles through heightField, which keeps recent ones in a list. Even a lookup
 * reorders that list and no lock is taken here, so threads must not share one object without their
 * own locking.
 */
#include <osgEarth/ElevationQuery>

#include <osgEarth/ElevationLayer>
#include <osgEarth/Map>

#include <algorithm>
#include <cmath>

namespace osgEarth {

ElevationQuery::ElevationQuery(const Map* map) : _map(map) {}

GeoHeightField ElevationQuery::heightField(ElevationLayer* layer, const TileKey& key)
{
    // The list runs from most to least recently used. A hit is spliced to the front, which moves
    // the node without copying the field, so the tiles dropped from the back are those unused for
    // longest.
    for (auto it = _cache.begin(); it != _cache.end(); ++it) {
        if (it->first.first.get() == layer && it->first.second == key.str()) {
            _cache.splice(_cache.begin(), _cache, it);
            return _cache.front().second;
        }
    }
    // A tile the layer cannot give is remembered too, so that one query does
    // not ask a slow or unreachable source again for every sample under it.
    GeoHeightField hf = layer->createHeightField(key);
    // A limit of 0 turns caching off.
    if (_maxTiles > 0) {
        _cache.push_front({{layer, key.str()}, hf});
        while (_cache.size() > _maxTiles)
            _cache.pop_back();
    }
    return hf;
}

namespace {

// Bilinear height at (x, y) in the field's extent; posts without data are
// left out and the others weighted; false when none of the four has data.
bool sample(const GeoHeightField& geo, double x, double y, float& out)
{
    const osg::HeightField* hf = geo.getHeightField();
    const GeoExtent& e = geo.getExtent();
    const unsigned cols = hf->getNumColumns(), rows = hf->getNumRows();
    if (cols < 2 || rows < 2 || e.width() <= 0 || e.height() <= 0)
        return false;
    // Position in post units, with row 0 at the south edge. With 5 columns over a width of 4
    // starting at 10, x = 11.25 gives u = 1.25, so c0 = 1 and fu = 0.25.
    const double u = std::clamp((x - e.west()) / e.width(), 0.0, 1.0) * (cols - 1);
    const double v = std::clamp((y - e.south()) / e.height(), 0.0, 1.0) * (rows - 1);
    // On the east edge of 5 columns u is 4; limiting c0 to 3 with fu = 1 keeps c0 + 1 inside the
    // grid.
    const unsigned c0 = std::min(static_cast<unsigned>(std::floor(u)), cols - 2);
    const unsigned r0 = std::min(static_cast<unsigned>(std::floor(v)), rows - 2);
    const double fu = u - c0, fv = v - r0;
    const double weights[4] = {(1 - fu) * (1 - fv), fu * (1 - fv), (1 - fu) * fv, fu * fv};
    const float heights[4] = {hf->getHeight(c0, r0), hf->getHeight(c0 + 1, r0), hf->getHeight(c0, r0 + 1),
                              hf->getHeight(c0 + 1, r0 + 1)};
    double sum = 0.0, weight = 0.0;
    int nearest = -1;
    double nearestWeight = -1.0;
    for (int i = 0; i < 4; ++i) {
        if (heights[i] == NO_DATA_VALUE)
            continue;
        sum += heights[i] * weights[i];
        weight += weights[i];
        if (weights[i] > nearestWeight) {
            nearestWeight = weights[i];
            nearest = i;
        }
    }
    if (nearest < 0)
        return false;
    // Dividing by the weight actually used keeps gaps from pulling the height down: with weights
    // 0.75 and 0.25 and the first post empty, the result is the second post's height. If the point
    // lies exactly on an empty post, the remaining weights are all 0 and a post with data is used
    // directly.
    out = weight > 1e-12 ? static_cast<float>(sum / weight) : heights[nearest];
    return true;
}

} // namespace

bool ElevationQuery::sampleLayer(ElevationLayer* layer, const GeoPoint& point, double desiredResolution,
                                 float& out_height, double& out_resolution)
{
    if (!layer->getEnabled() || layer->open().isError() || !layer->getProfile() || !layer->getTileSource())
        return false;
    const Profile* profile = layer->getProfile();
    // From here on the work is in the layer's own reference system, and the resolutions are in its
    // units too.
    GeoPoint p = point.transform(profile->getSRS());
    if (!p.isValid() || !profile->getExtent().contains(p.x(), p.y()))
        return false;

    // The deepest level the layer and its source offer.
    unsigned maxLevel = std::min(layer->getMaxLevel(), layer->getTileSource()->getOptions().maxDataLevel().get());
    const DataExtentList& extents = layer->getDataExtents();
    if (!extents.empty()) {
        unsigned deepest = 0;
        bool allLimited = true;
        for (const DataExtent& de : extents) {
            if (!de.maxLevel().isSet()) {
                allLimited = false;
                break;
            }
            deepest = std::max(deepest, de.maxLevel().get());
        }
        // The data extents lower the limit only if each of them states a maximum level; a single
        // open-ended one may hold deeper tiles.
        if (allLimited)
            maxLevel = std::min(maxLevel, deepest);
    }
    unsigned level = maxLevel;
    if (desiredResolution > 0.0) {
        const int posts = std::max(2, layer->getTileSource()->getPixelsPerTile());
        unsigned lod = 0;
        while (lod < maxLevel) {
            double w = 0, h = 0;
            profile->getTileDimensions(lod, w, h);
            // Stops at the first level whose post spacing is fine enough: a tile 2.56 wide with
            // 257 posts has a spacing of 0.01. Without a desired resolution the deepest level is
            // used.
            if (w / (posts - 1) <= desiredResolution)
                break;
            ++lod;
        }
        level = lod;
    }

    // Each step goes to the coarser tile over the same point, so a missing tile or a gap in the
    // posts yields a less detailed height instead of none.
    for (int lod = static_cast<int>(level); lod >= static_cast<int>(layer->getMinLevel()); --lod) {
        const TileKey key = profile->createTileKey(p.x(), p.y(), static_cast<unsigned>(lod));
        if (!key.valid() || !layer->getTileSource()->hasData(key))
            continue;
        GeoHeightField hf = heightField(layer, key);
        if (!hf.valid())
            continue;
        float h = NO_DATA_VALUE;
        if (sample(hf, p.x(), p.y(), h)) {
            out_height = h;
            // Spacing of the tile really used, which can be coarser than the one asked for.
            out_resolution = hf.getExtent().width() / (hf.getHeightField()->getNumColumns() - 1);
            return true;
        }
    }
    return false;
}

float ElevationQuery::getElevation(const GeoPoint& point, double desiredResolution, double* out_actualResolution)
{
    osg::ref_ptr<const Map> map;
    // The map is held weakly; the lock fails once it is gone, and otherwise keeps it alive during
    // the query.
    if (!_map.lock(map) || !point.isValid())
        return NO_DATA_VALUE;
    ElevationLayerVector layers;
    map->getElevationLayers(layers);
    float offsets = 0.0f;
    double offsetResolution = 0.0;
    for (auto it = layers.rbegin(); it != layers.rend(); ++it) {
        float h = NO_DATA_VALUE;
        double resolution = 0.0;
        if (!sampleLayer(it->get(), point, desiredResolution, h, resolution))
            continue;
        // An offset layer has no height of its own to return. Its value waits for a base layer
        // further down, and if none answers the result is NO_DATA_VALUE.
        if ((*it)->getElevationLayerOptions().offset().get()) {
            offsets += h;
            if (offsetResolution == 0.0)
                offsetResolution = resolution;
            continue;
        }
        // Reports the finer of the base spacing and that of the first offset layer that answered.
        // It is written only on success, so callers must not read it after NO_DATA_VALUE.
        if (out_actualResolution)
            *out_actualResolution = offsetResolution > 0.0 ? std::min(resolution, offsetResolution) : resolution;
        return h + offsets;
    }
    return NO_DATA_VALUE;
}

bool ElevationQuery::getElevations(std::vector<osg::Vec3d>& points, const SpatialReference* srs, bool ignoreZ,
                                   double desiredResolution)
{
    bool all = true;
    for (osg::Vec3d& v : points) {
        const float h = getElevation(GeoPoint(srs, v.x(), v.y(), 0.0), desiredResolution);
        // A point without data keeps its z, and the remaining points are still processed.
        if (h == NO_DATA_VALUE) {
            all = false;
            continue;
        }
        // Unless ignoreZ is set, the old z counts as height above the terrain: 10 over ground at
        // 250 becomes 260.
        v.z() = ignoreZ ? h : v.z() + h;
    }
    return all;
}

} // namespace osgEarth
