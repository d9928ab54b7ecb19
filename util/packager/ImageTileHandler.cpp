#include "ImageTileHandler.h"

#include <osgEarth/TileVisitor>
#include <osgEarthUtil/TMSPackager>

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
    // A JPEG store takes no alpha.
    osg::ref_ptr<const osg::Image> tile = osgEarth::Util::TMSPackager::imageForExtension(
        image.getImage(), _output->getOptions().getConfig().value("format"));
    return _output->storeImage(key, const_cast<osg::Image*>(tile.get()), nullptr);
}

} // namespace PackageQt
