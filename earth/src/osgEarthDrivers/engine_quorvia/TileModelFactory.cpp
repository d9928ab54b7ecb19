#include "TileModelFactory.h"

#include <osgEarth/ColorFilter>
#include <osgEarth/GeoCommon>
#include <osgEarth/Notify>
#include <osgEarth/Progress>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

namespace osgEarth {
namespace Drivers {
namespace Quorvia {

namespace {

// How many levels up a tile looks for data that its own level lacks.
const unsigned s_maxFallback = 6;

// The deepest (or the shallowest) level, in the source's own profile, at
// which its data extents hold tiles; unset when an extent names no such
// level (or none exists).
optional<unsigned> dataLevel(const TileSource* source, bool deepest)
{
    optional<unsigned> out;
    if (!source || source->getDataExtents().empty())
        return out;
    unsigned level = deepest ? 0u : ~0u;
    for (const DataExtent& de : source->getDataExtents()) {
        const optional<unsigned>& l = deepest ? de.maxLevel() : de.minLevel();
        if (!l.isSet())
            return out;
        level = deepest ? std::max(level, l.get()) : std::min(level, l.get());
    }
    out = level;
    return out;
}

optional<unsigned> deepestDataLevel(const TileSource* source)
{
    return dataLevel(source, true);
}

optional<unsigned> shallowestDataLevel(const TileSource* source)
{
    return dataLevel(source, false);
}

// Whether a key of the layer's own profile is coarser than every tile its
// source holds (a store of one level, as a raster converted without
// overviews is): such a tile is made from the finer ones.
bool coarserThanData(const TileKey& key, const TerrainLayer* layer)
{
    const optional<unsigned> shallowest = shallowestDataLevel(layer->getTileSource());
    return shallowest.isSet() && key.getLOD() < shallowest.get() && layer->getProfile() &&
           !layer->getTileSource()->servesAnyProfile();
}

// The key itself, or its ancestor at the layer's deepest level: the
// layer's "max_level", or the level at which its source's tiles match the
// resolution of its data (deeper tiles would only magnify it), or the
// deepest level its data extents hold.
TileKey clampToLayer(const TileKey& key, const TerrainLayer* layer)
{
    unsigned maxLevel = layer->getMaxLevel();
    const TileSource* source = layer->getTileSource();
    // A store that ends at a level (an exported tile folder) shows its
    // deepest tiles magnified below it.
    const optional<unsigned> dataLevel = deepestDataLevel(source);
    if (source && source->getProfile() && (source->getResolutionLevel().isSet() || dataLevel.isSet())) {
        const Profile* own = source->getProfile();
        unsigned deepest = dataLevel.isSet() ? dataLevel.get() : source->getResolutionLevel().get();
        if (source->getResolutionLevel().isSet())
            deepest = std::min(deepest, source->getResolutionLevel().get());
        // Tiles of another profile match the source's levels only roughly
        // (a Mercator tile's pixels shrink towards the poles): one more level.
        if (!key.getProfile()->isHorizEquivalentTo(own))
            ++deepest;
        unsigned level = key.getLOD();
        while (level > 0 && own->getEquivalentLOD(key.getProfile(), level) > deepest)
            --level;
        maxLevel = std::min(maxLevel, level);
    }
    if (key.getLOD() > maxLevel)
        return key.createAncestorKey(maxLevel);
    return key;
}

template <class Result, class Read>
Result readWithFallback(const TileKey& key, const TerrainLayer* layer, ProgressCallback* progress, Read read)
{
    TileKey k = clampToLayer(key, layer);
    for (unsigned tries = 0; k.valid() && tries <= s_maxFallback; ++tries) {
        if (progress && progress->isCanceled())
            break;
        Result r = read(k);
        if (r.valid())
            return r;
        if (k.getLOD() == 0 || k.getLOD() <= layer->getMinLevel())
            break;
        k = k.createParentKey();
    }
    return Result();
}

// Layers of another profile than the map's: their tiles at the nearest
// level are read and resampled onto the map tile.
struct SourceTiles
{
    std::vector<GeoImage> images;
    std::vector<GeoHeightField> heights;
};

bool sameProfile(const TileKey& key, const TerrainLayer* layer)
{
    return !layer->getProfile() || key.getProfile()->isHorizEquivalentTo(layer->getProfile());
}

// Whether the layer gives tiles for the key directly: of its own profile,
// or from a source that warps its data into any key (a GDAL raster reaches
// a Mercator tile in one resampling, at the tile's own resolution).
bool servesKey(const TileKey& key, const TerrainLayer* layer)
{
    return sameProfile(key, layer) || (layer->getTileSource() && layer->getTileSource()->servesAnyProfile());
}

int tileSizeOf(const TerrainLayer* layer)
{
    const TileSource* source = layer->getTileSource();
    return source && source->getPixelsPerTile() > 0 ? source->getPixelsPerTile() : 256;
}

// The layer's level whose pixels are no coarser than the map tile's (size
// pixels over its extent, measured in the layer's SRS, both ways).
unsigned sourceLevel(const TileKey& key, const TerrainLayer* layer, unsigned size)
{
    const Profile* lp = layer->getProfile();
    const optional<unsigned> dataLevel = deepestDataLevel(layer->getTileSource());
    const unsigned deepest = dataLevel.isSet() ? std::min(layer->getMaxLevel(), dataLevel.get()) : layer->getMaxLevel();
    const unsigned equivalent = std::min(lp->getEquivalentLOD(key.getProfile(), key.getLOD()), deepest);
    const GeoExtent e = key.getExtent().transform(lp->getSRS());
    if (!e.isValid() || !(e.width() > 0.0) || !(e.height() > 0.0))
        return equivalent;
    const double wantX = e.width() / size, wantY = e.height() / size;
    const double ppt = tileSizeOf(layer);
    // Levels coarser than the source's first hold nothing: its first level
    // is read instead (and shrunk onto the map tile).
    const optional<unsigned> shallowest = shallowestDataLevel(layer->getTileSource());
    const unsigned first = shallowest.isSet() ? std::min(shallowest.get(), deepest) : 0u;
    for (unsigned lod = first; lod < deepest; ++lod) {
        double w = 0.0, h = 0.0;
        lp->getTileDimensions(lod, w, h);
        if (w / ppt <= wantX * 1.001 && h / ppt <= wantY * 1.001)
            return lod;
    }
    return deepest;
}

// A tile that needs very many source tiles is not worth resampling (a
// coarse tile of a region held at one fine level needs a few dozen).
const size_t s_maxSourceTiles = 64;

// The parts of an extent of the layer's profile (a key's extent clamped to
// it) where its source says it has data: the extent cut by each data extent
// (none: the whole of it).
std::vector<GeoExtent> partsWithData(const GeoExtent& whole, const TerrainLayer* layer)
{
    const Profile* lp = layer->getProfile();
    if (!whole.isValid())
        return {};
    const TileSource* source = layer->getTileSource();
    if (!source || source->getDataExtents().empty())
        return {whole};
    std::vector<GeoExtent> parts;
    for (const DataExtent& de : source->getDataExtents()) {
        if (!de.isValid())
            return {whole};
        const GeoExtent inProfile =
            de.getSRS()->isHorizEquivalentTo(lp->getSRS()) ? GeoExtent(de) : lp->clampAndTransformExtent(de);
        const GeoExtent part = inProfile.isValid() ? whole.intersectionSameSRS(inProfile) : GeoExtent::INVALID;
        if (part.isValid() && part.width() > 0.0 && part.height() > 0.0)
            parts.push_back(part);
    }
    return parts;
}

// Whether the source says where it has data and none of it lies on the
// key: the tile then takes nothing from the layer, neither its own read nor
// an ancestor's (whose image would be clear over the tile).
// A key the layer's profile does not reach at all (a polar tile of the
// globe over a Mercator profile) is left to the source, which may serve any
// key.
bool missesData(const TileKey& key, const TerrainLayer* layer)
{
    const TileSource* source = layer->getTileSource();
    if (!layer->getProfile() || !source || source->getDataExtents().empty())
        return false;
    const GeoExtent whole = layer->getProfile()->clampAndTransformExtent(key.getExtent());
    return whole.isValid() && partsWithData(whole, layer).empty();
}

// At least as many tiles of a level as an extent of the profile's
// reference overlaps (the tiles it touches at either end counted too).
double tilesOver(const Profile* profile, const GeoExtent& extent, unsigned lod)
{
    double w = 0.0, h = 0.0;
    profile->getTileDimensions(lod, w, h);
    if (!(w > 0.0) || !(h > 0.0))
        return 0.0;
    return (std::floor(extent.width() / w) + 2.0) * (std::floor(extent.height() / h) + 2.0);
}

// The layer's tiles at a level under a map tile where its source has data;
// none when there would be more than s_maxSourceTiles. They are counted
// before they are listed: a coarse tile over a store of one deep level lies
// over billions of its tiles.
std::vector<TileKey> sourceKeys(const TileKey& key, const TerrainLayer* layer, unsigned lod)
{
    const Profile* lp = layer->getProfile();
    const std::vector<GeoExtent> parts = partsWithData(lp->clampAndTransformExtent(key.getExtent()), layer);
    double count = 0.0;
    for (const GeoExtent& part : parts)
        count += tilesOver(lp, part, lod);
    // The count includes a border of touched tiles: listing stops at a
    // generous bound and the exact list is checked again below.
    if (count > 16.0 * s_maxSourceTiles + 64.0)
        return {};
    std::vector<TileKey> keys;
    for (const GeoExtent& part : parts)
        lp->getIntersectingTiles(part, lod, keys);
    if (keys.size() > s_maxSourceTiles)
        keys.clear();
    return keys;
}

std::vector<TileKey> sourceKeys(const TileKey& key, const TerrainLayer* layer)
{
    const Profile* lp = layer->getProfile();
    return sourceKeys(key, layer, std::min(lp->getEquivalentLOD(key.getProfile(), key.getLOD()), layer->getMaxLevel()));
}

// Bilinear colour of an image at (x, y) of its extent (pixel centres at
// half-pixel steps; the border pixels stretch to the edges).
osg::Vec4 bilinear(const osg::Image* im, const GeoExtent& e, double x, double y)
{
    const double fs = std::clamp((x - e.west()) / e.width() * im->s() - 0.5, 0.0, im->s() - 1.0);
    const double ft = std::clamp((y - e.south()) / e.height() * im->t() - 0.5, 0.0, im->t() - 1.0);
    const int s0 = std::min(int(fs), im->s() - 1), t0 = std::min(int(ft), im->t() - 1);
    const int s1 = std::min(s0 + 1, im->s() - 1), t1 = std::min(t0 + 1, im->t() - 1);
    const float ds = float(fs - s0), dt = float(ft - t0);
    return (im->getColor(s0, t0) * (1 - ds) + im->getColor(s1, t0) * ds) * (1 - dt) +
           (im->getColor(s0, t1) * (1 - ds) + im->getColor(s1, t1) * ds) * dt;
}

// The map coordinates of a grid over the key's extent, in the layer's SRS.
std::vector<osg::Vec3d> gridIn(const TileKey& key, const SpatialReference* srs, unsigned cols, unsigned rows,
                               bool centres)
{
    const GeoExtent& e = key.getExtent();
    std::vector<osg::Vec3d> points;
    points.reserve(cols * rows);
    for (unsigned r = 0; r < rows; ++r) {
        for (unsigned c = 0; c < cols; ++c) {
            const double u = centres ? (c + 0.5) / cols : double(c) / (cols - 1);
            const double v = centres ? (r + 0.5) / rows : double(r) / (rows - 1);
            points.emplace_back(e.west() + u * e.width(), e.south() + v * e.height(), 0.0);
        }
    }
    e.getSRS()->transform(points, srs);
    return points;
}

// A map tile from the layer's tiles of another profile: read at a level
// as fine as the map tile and resampled once, bilinearly, at the layer's
// tile size.
GeoImage reprojectImage(const TileKey& key, ImageLayer* layer, ProgressCallback* progress)
{
    const unsigned size = static_cast<unsigned>(tileSizeOf(layer));
    std::vector<GeoImage> sources;
    for (const TileKey& k : sourceKeys(key, layer, sourceLevel(key, layer, size))) {
        GeoImage gi = layer->createImage(k, progress);
        if (gi.valid())
            sources.push_back(gi);
    }
    if (sources.empty())
        return GeoImage();
    const std::vector<osg::Vec3d> points = gridIn(key, layer->getProfile()->getSRS(), size, size, true);
    osg::ref_ptr<osg::Image> out = new osg::Image();
    out->allocateImage(size, size, 1, GL_RGBA, GL_UNSIGNED_BYTE);
    std::memset(out->data(), 0, out->getTotalSizeInBytes());
    for (unsigned i = 0; i < points.size(); ++i) {
        const osg::Vec3d& p = points[i];
        for (const GeoImage& src : sources) {
            const GeoExtent& se = src.getExtent();
            if (!se.contains(p.x(), p.y()))
                continue;
            const osg::Vec4 c = bilinear(src.getImage(), se, p.x(), p.y());
            unsigned char* px = out->data(i % size, i / size);
            for (int k = 0; k < 4; ++k)
                px[k] = static_cast<unsigned char>(std::lround(std::clamp(c[k], 0.0f, 1.0f) * 255.0f));
            break;
        }
    }
    return GeoImage(out.get(), key.getExtent());
}

GeoHeightField reprojectHeightField(const TileKey& key, ElevationLayer* layer, ProgressCallback* progress)
{
    std::vector<TileModel::Elevation> sources;
    for (const TileKey& k : sourceKeys(key, layer)) {
        GeoHeightField ghf = layer->createHeightField(k, progress);
        if (ghf.valid())
            sources.push_back({ghf.getHeightField(), ghf.getExtent()});
    }
    if (sources.empty())
        return GeoHeightField();
    const unsigned size = 17;
    const std::vector<osg::Vec3d> points = gridIn(key, layer->getProfile()->getSRS(), size, size, false);
    osg::ref_ptr<osg::HeightField> hf = new osg::HeightField();
    hf->allocate(size, size);
    for (unsigned i = 0; i < points.size(); ++i) {
        float h = 0.0f;
        for (const auto& e : sources) {
            if (e.extent.contains(points[i].x(), points[i].y()) &&
                TileModel::sample(e, points[i].x(), points[i].y(), h))
                break;
        }
        hf->setHeight(i % size, i / size, h);
    }
    return GeoHeightField(hf.get(), key.getExtent());
}

std::atomic<bool> s_trimImages{true};
std::atomic<bool> s_warnedGlslFilter{false};

// The columns and rows of an RGBA image (8 bits a channel) that hold
// pixels other than fully clear (all zero); maxX is -1 where there are none.
void contentBounds(const osg::Image* image, int& minX, int& minY, int& maxX, int& maxY)
{
    const int w = image->s(), h = image->t();
    minX = w, minY = h, maxX = -1, maxY = -1;
    // A pixel is clear when its four bytes, read as one word, are zero; each
    // row is searched from both ends, and only up to what is already known.
    std::vector<std::uint32_t> px(static_cast<size_t>(w));
    for (int y = 0; y < h; ++y) {
        std::memcpy(px.data(), image->data(0, y), px.size() * sizeof(std::uint32_t));
        int first = 0;
        while (first < w && px[static_cast<size_t>(first)] == 0u)
            ++first;
        if (first == w)
            continue;
        int last = w - 1;
        while (last > maxX && px[static_cast<size_t>(last)] == 0u)
            --last;
        minX = std::min(minX, first);
        maxX = std::max(maxX, last);
        minY = std::min(minY, y);
        maxY = y;
    }
}

// The part of an RGBA image that holds anything but fully clear (all zero)
// pixels, with at least one clear pixel kept round it where there is one: sampled
// bilinearly and clamped to its edge, it gives the same texels everywhere
// as the whole image does. An image of clear pixels only becomes one clear
// pixel. Other images, or ones that would not shrink, come back as they are.
osg::ref_ptr<osg::Image> trimToContent(osg::Image* image, int& x0, int& y0)
{
    x0 = y0 = 0;
    if (!image || image->getPixelFormat() != GL_RGBA || image->getDataType() != GL_UNSIGNED_BYTE || image->r() != 1 ||
        image->s() < 2 || image->t() < 2 || !image->data())
        return image;
    const int w = image->s(), h = image->t();
    int minX, minY, maxX, maxY;
    contentBounds(image, minX, minY, maxX, maxY);
    int cw, ch;
    if (maxX < 0) {
        cw = ch = 1;
    } else {
        x0 = std::max(0, minX - 1);
        y0 = std::max(0, minY - 1);
        cw = std::min(w - 1, maxX + 1) - x0 + 1;
        ch = std::min(h - 1, maxY + 1) - y0 + 1;
        // Sides of a power of two where the whole image has them (the
        // renderer then samples every tile's textures alike), grown over
        // more clear pixels.
        const auto grow = [](int side, int full, int& start) {
            if ((full & (full - 1)) != 0)
                return side;
            int p = 1;
            while (p < side)
                p *= 2;
            start = std::min(start, full - p);
            return p;
        };
        cw = grow(cw, w, x0);
        ch = grow(ch, h, y0);
        // Not worth a copy unless it saves a quarter of the pixels.
        if (4 * cw * ch > 3 * w * h)
            return image;
    }
    osg::ref_ptr<osg::Image> out = new osg::Image();
    out->allocateImage(cw, ch, 1, GL_RGBA, GL_UNSIGNED_BYTE);
    if (maxX < 0) {
        std::memset(out->data(), 0, out->getTotalSizeInBytes());
        return out;
    }
    for (int y = 0; y < ch; ++y)
        std::memcpy(out->data(0, y), image->data(x0, y0 + y), 4 * static_cast<size_t>(cw));
    return out;
}

} // namespace

void TileModelFactory::setTrimsImages(bool value)
{
    s_trimImages = value;
}

bool TileModelFactory::getTrimsImages()
{
    return s_trimImages;
}

bool TileModel::sample(const Elevation& e, double x, double y, float& out_height)
{
    const osg::HeightField* hf = e.heightField.get();
    if (!hf || hf->getNumColumns() < 2 || hf->getNumRows() < 2 || e.extent.width() <= 0.0 || e.extent.height() <= 0.0)
        return false;
    const double u = std::clamp((x - e.extent.west()) / e.extent.width(), 0.0, 1.0);
    const double v = std::clamp((y - e.extent.south()) / e.extent.height(), 0.0, 1.0);
    const double fc = u * (hf->getNumColumns() - 1);
    const double fr = v * (hf->getNumRows() - 1);
    const unsigned c0 = std::min(static_cast<unsigned>(fc), hf->getNumColumns() - 2);
    const unsigned r0 = std::min(static_cast<unsigned>(fr), hf->getNumRows() - 2);
    const double dc = fc - c0, dr = fr - r0;
    const float h00 = hf->getHeight(c0, r0), h10 = hf->getHeight(c0 + 1, r0);
    const float h01 = hf->getHeight(c0, r0 + 1), h11 = hf->getHeight(c0 + 1, r0 + 1);
    if (h00 == NO_DATA_VALUE || h10 == NO_DATA_VALUE || h01 == NO_DATA_VALUE || h11 == NO_DATA_VALUE)
        return false;
    out_height = static_cast<float>((h00 * (1 - dc) + h10 * dc) * (1 - dr) + (h01 * (1 - dc) + h11 * dc) * dr);
    return true;
}

float TileModel::heightAt(double x, double y) const
{
    // Later layers win; a no-data post leaves the point to the layers below.
    float result = 0.0f;
    for (const Elevation& e : elevations) {
        float h;
        if (sample(e, x, y, h))
            result = h;
    }
    return result;
}

TileModelFactory::TileModelFactory(const ImageLayerVector& imageLayers, const ElevationLayerVector& elevationLayers,
                                   unsigned gridSize, unsigned units)
    : _imageLayers(imageLayers), _elevationLayers(elevationLayers), _gridSize(std::max(2u, gridSize)),
      _units(std::max(1u, units))
{
    for (size_t i = 0; i < _imageLayers.size(); ++i)
        _footprints.push_back(std::make_unique<Footprint>());
}

bool TileModelFactory::farFromData(const TileKey& key, unsigned index) const
{
    const ImageLayer* layer = _imageLayers[index].get();
    const TileSource* source = layer->getTileSource();
    const Profile* profile = key.getProfile();
    if (!profile || !layer->getProfile() || !source || source->getDataExtents().empty())
        return false;
    Footprint& f = *_footprints[index];
    std::call_once(f.once, [&] {
        f.srs = profile->getSRS();
        // Keys beyond the layer profile's reach are left to its source.
        f.reach = profile->clampAndTransformExtent(layer->getProfile()->getExtent());
        if (!f.reach.isValid())
            return;
        for (const DataExtent& de : source->getDataExtents()) {
            const GeoExtent e = de.isValid() ? profile->clampAndTransformExtent(de) : GeoExtent::INVALID;
            // An extent beyond the profile's reach is left to the slower test.
            if (!e.isValid())
                return;
            f.extents.push_back(e);
        }
        f.usable = true;
    });
    const GeoExtent& ke = key.getExtent();
    if (!f.usable || !ke.isValid() || (f.srs.get() != ke.getSRS() && !f.srs->isHorizEquivalentTo(ke.getSRS())) ||
        !f.reach.contains(ke))
        return false;
    // A tile's width and height of room: the exact test (the tile in the
    // layer's reference) decides near the data.
    const GeoExtent near(ke.getSRS(), ke.west() - ke.width(), ke.south() - ke.height(), ke.east() + ke.width(),
                         ke.north() + ke.height());
    if (!near.isValid())
        return false;
    for (const GeoExtent& e : f.extents) {
        if (near.intersects(e, false))
            return false;
    }
    return true;
}

osg::ref_ptr<TileModel> TileModelFactory::createTileModel(const TileKey& key, ProgressCallback* progress) const
{
    osg::ref_ptr<TileModel> model = new TileModel();
    model->key = key;

    for (unsigned slot = 0; slot < getNumUnits(); ++slot) {
        TileModel::ColorLayer cl;
        if (createColorLayer(key, slot, progress, cl))
            model->colorLayers.push_back(cl);
    }

    for (const auto& layer : _elevationLayers) {
        if (!layer->getEnabled())
            continue;
        ElevationLayer* el = layer.get();
        GeoHeightField hf = sameProfile(key, el)
                                ? readWithFallback<GeoHeightField>(
                                      key, el, progress,
                                      [&](const TileKey& k) {
                                          // The grid's posts (an ancestor's tile holds
                                          // them at twice the density a level up).
                                          unsigned posts = _gridSize;
                                          for (unsigned l = k.getLOD();
                                               l < key.getLOD() && posts < static_cast<unsigned>(tileSizeOf(el)); ++l)
                                              posts = (posts - 1) * 2 + 1;
                                          return el->createHeightField(k, progress, posts);
                                      })
                                : reprojectHeightField(key, el, progress);
        if (hf.valid())
            model->elevations.push_back({hf.getHeightField(), hf.getExtent()});
    }
    return model;
}

unsigned TileModelFactory::getNumUnits() const
{
    return static_cast<unsigned>(std::min<size_t>(_imageLayers.size(), _units));
}

bool TileModelFactory::readLayer(const TileKey& key, unsigned index, ProgressCallback* progress,
                                 osg::ref_ptr<osg::Image>& out, osg::Vec4d& texMatrix) const
{
    ImageLayer* layer = _imageLayers[index].get();
    if (!layer->getEnabled() || farFromData(key, index) || missesData(key, layer))
        return false;
    GeoImage image = servesKey(key, layer) && !coarserThanData(key, layer)
                         ? readWithFallback<GeoImage>(key, layer, progress,
                                                      [&](const TileKey& k) { return layer->createImage(k, progress); })
                         : reprojectImage(key, layer, progress);
    if (!image.valid())
        return false;
    const GeoExtent& ke = key.getExtent();
    const GeoExtent& ie = image.getExtent();
    // Scale and offset of the tile in the whole image (texture coordinates
    // run from its first column and row).
    texMatrix.set(1.0, 1.0, 0.0, 0.0);
    if (ie.isValid() && ie.width() > 0.0 && ie.height() > 0.0)
        texMatrix.set(ke.width() / ie.width(), ke.height() / ie.height(), (ke.west() - ie.west()) / ie.width(),
                      (ke.south() - ie.south()) / ie.height());
    out = const_cast<osg::Image*>(image.getImage());
    return true;
}

bool TileModelFactory::composeLayers(const TileKey& key, ProgressCallback* progress, TileModel::ColorLayer& out) const
{
    struct Part
    {
        osg::ref_ptr<osg::Image> image; // RGBA, 8 bits a channel
        osg::Vec4d texMatrix;
        float opacity;
        ColorFilterChain filters; // applied to each sample, as the compositor does
    };
    std::vector<Part> parts;
    int size = 1;
    for (size_t index = _units - 1; index < _imageLayers.size(); ++index) {
        const ImageLayer* layer = _imageLayers[index].get();
        const float opacity = std::clamp(layer->getOpacity(), 0.0f, 1.0f);
        if (!layer->getEnabled() || !layer->getVisible() || !(opacity > 0.0f))
            continue;
        if (progress && progress->isCanceled())
            return false;
        Part part;
        if (!readLayer(key, static_cast<unsigned>(index), progress, part.image, part.texMatrix))
            continue;
        osg::Image* im = part.image.get();
        if (!im || !im->data() || im->s() < 1 || im->t() < 1 || im->r() != 1)
            continue;
        if (im->getPixelFormat() != GL_RGBA || im->getDataType() != GL_UNSIGNED_BYTE) {
            osg::ref_ptr<osg::Image> rgba = new osg::Image();
            rgba->allocateImage(im->s(), im->t(), 1, GL_RGBA, GL_UNSIGNED_BYTE);
            for (int y = 0; y < im->t(); ++y) {
                for (int x = 0; x < im->s(); ++x) {
                    const osg::Vec4 c = im->getColor(x, y);
                    unsigned char* px = rgba->data(x, y);
                    for (int k = 0; k < 4; ++k)
                        px[k] = static_cast<unsigned char>(std::lround(std::clamp(c[k], 0.0f, 1.0f) * 255.0f));
                }
            }
            part.image = rgba;
        }
        part.opacity = opacity;
        part.filters = ColorFilter::createChain(layer->options().colorFilters());
        for (const auto& f : part.filters) {
            if (f->getKey() == "glsl" && !s_warnedGlslFilter.exchange(true))
                OE_WARN << "The GLSL colour filter of image layer \"" << layer->getName()
                        << "\" is not applied: it lies beyond the terrain's texture units, where layers are composed "
                           "on the CPU"
                        << std::endl;
        }
        size = std::max(size, tileSizeOf(layer));
        parts.push_back(std::move(part));
    }
    if (parts.empty())
        return false;
    size = std::clamp(size, 1, 1024);

    // Layered as the compositor layers units: each one over what lies
    // below it by its alpha times its opacity. The sum is kept with its
    // colour weighted by coverage; the image holds the colour and the
    // coverage, which the compositor lays over the units below alike.
    std::vector<float> acc(4 * static_cast<size_t>(size) * size, 0.0f);
    for (const Part& part : parts) {
        const osg::Image* im = part.image.get();
        const int w = im->s(), h = im->t();
        const osg::Vec4d& m = part.texMatrix;
        // Only the output pixels whose samples reach a pixel that is not
        // fully clear.
        int minX, minY, maxX, maxY;
        contentBounds(im, minX, minY, maxX, maxY);
        if (maxX < 0 || !(m.x() > 0.0) || !(m.y() > 0.0))
            continue;
        // Image pixel p is reached from tile coordinates whose sample lies
        // within a pixel of it.
        // Pixels on the image's edge reach on past it (clamped to the edge).
        const auto range = [size](int lo, int hi, int full, double scale, double offset, int& first, int& last) {
            const double u0 = ((lo - 0.5) / full - offset) / scale, u1 = ((hi + 1.5) / full - offset) / scale;
            first = lo == 0 ? 0 : std::max(0, static_cast<int>(std::floor(u0 * size - 0.5)) - 1);
            last = hi == full - 1 ? size - 1 : std::min(size - 1, static_cast<int>(std::ceil(u1 * size - 0.5)) + 1);
        };
        int i0, i1, j0, j1;
        range(minX, maxX, w, m.x(), m.z(), i0, i1);
        range(minY, maxY, h, m.y(), m.w(), j0, j1);
        // The columns each output column samples (the same on every row).
        struct Column
        {
            int s0, s1;
            float ds;
        };
        std::vector<Column> columns(static_cast<size_t>(i1 - i0 + 1));
        for (int i = i0; i <= i1; ++i) {
            const double s = ((i + 0.5) / size * m.x() + m.z()) * w - 0.5;
            const double fs = std::clamp(s, 0.0, w - 1.0);
            const int s0 = std::min(static_cast<int>(fs), w - 1);
            columns[static_cast<size_t>(i - i0)] = {4 * s0, 4 * std::min(s0 + 1, w - 1), static_cast<float>(fs - s0)};
        }
        for (int j = j0; j <= j1; ++j) {
            const double t = ((j + 0.5) / size * m.y() + m.w()) * h - 0.5;
            const double ft = std::clamp(t, 0.0, h - 1.0);
            const int t0 = std::min(static_cast<int>(ft), h - 1), t1 = std::min(t0 + 1, h - 1);
            const float dt = static_cast<float>(ft - t0);
            const unsigned char* row0 = im->data(0, t0);
            const unsigned char* row1 = im->data(0, t1);
            for (int i = i0; i <= i1; ++i) {
                const Column& col = columns[static_cast<size_t>(i - i0)];
                const float ds = col.ds;
                const unsigned char* p00 = row0 + col.s0;
                const unsigned char* p10 = row0 + col.s1;
                const unsigned char* p01 = row1 + col.s0;
                const unsigned char* p11 = row1 + col.s1;
                osg::Vec4f c;
                for (int k = 0; k < 4; ++k)
                    c[k] = ((p00[k] * (1 - ds) + p10[k] * ds) * (1 - dt) + (p01[k] * (1 - ds) + p11[k] * ds) * dt) /
                           255.0f;
                if (!part.filters.empty())
                    ColorFilter::filterColor(part.filters, c);
                const float a = std::clamp(c[3] * part.opacity, 0.0f, 1.0f);
                if (a <= 0.0f)
                    continue;
                float* px = &acc[4 * (static_cast<size_t>(j) * size + i)];
                for (int k = 0; k < 3; ++k)
                    px[k] = px[k] * (1.0f - a) + c[k] * a;
                px[3] = px[3] + a * (1.0f - px[3]);
            }
        }
    }
    osg::ref_ptr<osg::Image> image = new osg::Image();
    image->allocateImage(size, size, 1, GL_RGBA, GL_UNSIGNED_BYTE);
    unsigned char* data = image->data();
    bool any = false;
    for (size_t p = 0; p < static_cast<size_t>(size) * size; ++p) {
        const float* px = &acc[4 * p];
        const float a = px[3];
        for (int k = 0; k < 3; ++k)
            data[4 * p + k] =
                a > 0.0f ? static_cast<unsigned char>(std::lround(std::clamp(px[k] / a, 0.0f, 1.0f) * 255.0f)) : 0;
        data[4 * p + 3] = static_cast<unsigned char>(std::lround(std::clamp(a, 0.0f, 1.0f) * 255.0f));
        any |= (data[4 * p] | data[4 * p + 1] | data[4 * p + 2] | data[4 * p + 3]) != 0;
    }
    if (!any)
        return false;
    out = TileModel::ColorLayer();
    out.slot = _units - 1;
    int x0 = 0, y0 = 0;
    osg::ref_ptr<osg::Image> kept = s_trimImages ? trimToContent(image.get(), x0, y0) : image;
    double sx = 1.0, sy = 1.0, ox = 0.0, oy = 0.0;
    if (kept.get() != image.get()) {
        sx = double(size) / kept->s();
        sy = double(size) / kept->t();
        ox = -double(x0) / kept->s();
        oy = -double(y0) / kept->t();
    }
    out.image = kept;
    out.texMatrix.set(static_cast<float>(sx), static_cast<float>(sy), static_cast<float>(ox), static_cast<float>(oy));
    return true;
}

bool TileModelFactory::createColorLayer(const TileKey& key, unsigned slot, ProgressCallback* progress,
                                        TileModel::ColorLayer& out) const
{
    if (slot >= getNumUnits())
        return false;
    if (slot + 1 == _units && composesLastUnit())
        return composeLayers(key, progress, out);
    osg::ref_ptr<osg::Image> full;
    osg::Vec4d m;
    if (!readLayer(key, slot, progress, full, m))
        return false;
    out = TileModel::ColorLayer();
    out.slot = slot;
    double sx = m.x(), sy = m.y(), ox = m.z(), oy = m.w();
    int x0 = 0, y0 = 0;
    osg::ref_ptr<osg::Image> kept = s_trimImages ? trimToContent(full.get(), x0, y0) : full;
    if (kept.get() != full.get()) {
        // The same texel under every tile coordinate: whole-image texel
        // coordinates less the part's corner, over the part's size.
        const double w = full->s(), h = full->t();
        sx = sx * w / kept->s();
        sy = sy * h / kept->t();
        ox = (ox * w - x0) / kept->s();
        oy = (oy * h - y0) / kept->t();
    }
    out.image = kept;
    out.texMatrix.set(static_cast<float>(sx), static_cast<float>(sy), static_cast<float>(ox), static_cast<float>(oy));
    return true;
}

} // namespace Quorvia
} // namespace Drivers
} // namespace osgEarth
