/*
 * Copies height fields tile by tile from a layer to a tile source.
 */
#include "ElevationLayerToTileSource.h"

ElevationLayerToTileSource::ElevationLayerToTileSource(osgEarth::ElevationLayer* layer, osgEarth::TileSource* target)
    : _layer(layer), _source(target)
{
}

bool ElevationLayerToTileSource::handleTile(const osgEarth::TileKey& key, const osgEarth::TileVisitor&)
{
    osgEarth::GeoHeightField hf = _layer->createHeightField(key, nullptr);
    // A tile without a height field counts neither as written nor as failed.
    if (!hf.valid())
        return false;
    const bool stored = _source->storeHeightField(key, hf.getHeightField(), nullptr);
    ++(stored ? _writes : _failedWrites);
    return stored;
}
