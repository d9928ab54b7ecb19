/*
 * Creates a height field for each tile key from the layer and stores it in the output, returning
 * the outcome of that store.
 */
#include "ElevationTileHandler.h"

#include <osgEarth/TileVisitor>

namespace PackageQt {

ElevationTileHandler::ElevationTileHandler(osgEarth::ElevationLayer* layer, osgEarth::TileSource* output,
                                           const std::string&)
    : _layer(layer), _output(output)
{
}

bool ElevationTileHandler::handleTile(const osgEarth::TileKey& key, const osgEarth::TileVisitor& tv)
{
    // Tiles above the wanted levels are skipped but reported as success, since nothing went wrong.
    if (key.getLOD() < tv.getPackagerMinLevel())
        return true;
    if (!_layer.valid() || !_output)
        return false;
    osgEarth::GeoHeightField hf = _layer->createHeightField(key, nullptr);
    if (!hf.valid())
        return false;
    return _output->storeHeightField(key, hf.getHeightField(), nullptr);
}

} // namespace PackageQt
