#include "ImageTileHandler.h"

#include <osgEarth/TileVisitor>

namespace PackageQt {

ImageTileHandler::ImageTileHandler(osgEarth::ImageLayer* layer, osgEarth::TileSource* output, const std::string&)
    : _layer(layer), _output(output)
{
}

bool ImageTileHandler::handleTile(const osgEarth::TileKey& key, const osgEarth::TileVisitor& tv)
{
    if (key.getLOD() < tv.getPackagerMinLevel())
        return true;
    if (!_layer.valid() || !_output)
        return false;
    osgEarth::GeoImage image = _layer->createImage(key, nullptr);
    if (!image.valid())
        return false;
    return _output->storeImage(key, image.getImage(), nullptr);
}

} // namespace PackageQt
