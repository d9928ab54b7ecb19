#include "TileModelFactory.h"

#include <osgEarth/GeoCommon>
#include <osgEarth/Progress>

#include <algorithm>
#include <cmath>

namespace osgEarth {
namespace Drivers {
namespace Quorvia {

namespace {

// How many levels up a tile looks for data that its own level lacks.
const unsigned s_maxFallback = 6;

// The key itself, or its ancestor at the layer's deepest level.
TileKey clampToLayer(const TileKey& key, const TerrainLayer* layer)
{
    const unsigned maxLevel = layer->getMaxLevel();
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

} // namespace

float TileModel::heightAt(double x, double y) const
{
    float result = 0.0f;
    for (const Elevation& e : elevations) {
        const osg::HeightField* hf = e.heightField.get();
        if (!hf || hf->getNumColumns() < 2 || hf->getNumRows() < 2 || e.extent.width() <= 0.0 ||
            e.extent.height() <= 0.0)
            continue;
        const double u = std::clamp((x - e.extent.west()) / e.extent.width(), 0.0, 1.0);
        const double v = std::clamp((y - e.extent.south()) / e.extent.height(), 0.0, 1.0);
        const double fc = u * (hf->getNumColumns() - 1);
        const double fr = v * (hf->getNumRows() - 1);
        const unsigned c0 = std::min(static_cast<unsigned>(fc), hf->getNumColumns() - 2);
        const unsigned r0 = std::min(static_cast<unsigned>(fr), hf->getNumRows() - 2);
        const double dc = fc - c0, dr = fr - r0;
        const float h00 = hf->getHeight(c0, r0), h10 = hf->getHeight(c0 + 1, r0);
        const float h01 = hf->getHeight(c0, r0 + 1), h11 = hf->getHeight(c0 + 1, r0 + 1);
        // No-data posts leave the point to the layers below.
        if (h00 == NO_DATA_VALUE || h10 == NO_DATA_VALUE || h01 == NO_DATA_VALUE || h11 == NO_DATA_VALUE)
            continue;
        result = static_cast<float>((h00 * (1 - dc) + h10 * dc) * (1 - dr) + (h01 * (1 - dc) + h11 * dc) * dr);
    }
    return result;
}

TileModelFactory::TileModelFactory(const ImageLayerVector& imageLayers, const ElevationLayerVector& elevationLayers)
    : _imageLayers(imageLayers), _elevationLayers(elevationLayers)
{
}

osg::ref_ptr<TileModel> TileModelFactory::createTileModel(const TileKey& key, ProgressCallback* progress) const
{
    osg::ref_ptr<TileModel> model = new TileModel();
    model->key = key;
    const GeoExtent& ke = key.getExtent();

    for (unsigned slot = 0; slot < _imageLayers.size(); ++slot) {
        ImageLayer* layer = _imageLayers[slot].get();
        if (!layer->getEnabled())
            continue;
        GeoImage image = readWithFallback<GeoImage>(key, layer, progress,
                                                    [&](const TileKey& k) { return layer->createImage(k, progress); });
        if (!image.valid())
            continue;
        const GeoExtent& ie = image.getExtent();
        TileModel::ColorLayer cl;
        cl.slot = slot;
        cl.image = image.getImage();
        if (ie.isValid() && ie.width() > 0.0 && ie.height() > 0.0) {
            cl.texMatrix.set(static_cast<float>(ke.width() / ie.width()), static_cast<float>(ke.height() / ie.height()),
                             static_cast<float>((ke.west() - ie.west()) / ie.width()),
                             static_cast<float>((ke.south() - ie.south()) / ie.height()));
        }
        model->colorLayers.push_back(cl);
    }

    for (const auto& layer : _elevationLayers) {
        if (!layer->getEnabled())
            continue;
        ElevationLayer* el = layer.get();
        GeoHeightField hf = readWithFallback<GeoHeightField>(
            key, el, progress, [&](const TileKey& k) { return el->createHeightField(k, progress); });
        if (hf.valid())
            model->elevations.push_back({hf.getHeightField(), hf.getExtent()});
    }
    return model;
}

} // namespace Quorvia
} // namespace Drivers
} // namespace osgEarth
