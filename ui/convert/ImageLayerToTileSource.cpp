#include "ImageLayerToTileSource.h"

ImageLayerToTileSource::ImageLayerToTileSource(osgEarth::ImageLayer* layer, osgEarth::TileSource* target)
    : _layer(layer), _source(target)
{
}

bool ImageLayerToTileSource::handleTile(const osgEarth::TileKey& key, const osgEarth::TileVisitor&)
{
    osgEarth::GeoImage image = _layer->createImage(key, nullptr);
    if (!image.valid())
        return false;
    return _source->storeImage(key, image.getImage(), nullptr);
}
