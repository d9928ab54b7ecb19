/*
 * Stores the image of one tile in an output tile source, first fitted to the format that the
 * source's options name.
 */
#include "ImageTileHandler.h"

#include <osgEarth/TileVisitor>
#include <osgEarthUtil/TMSPackager>

namespace PackageQt {

// _output is a plain pointer, so the caller must keep the source alive while tiles are written.
ImageTileHandler::ImageTileHandler(osgEarth::ImageLayer* layer, osgEarth::TileSource* output, const std::string&)
    : osgEarth::ImagePyramidHandler(layer), _output(output)
{
}

bool ImageTileHandler::writeImage(const osgEarth::TileKey& key, const osg::Image& image)
{
    if (!_output)
        return false;
    // A JPEG store takes no alpha.
    osg::ref_ptr<const osg::Image> tile =
        osgEarth::Util::TMSPackager::imageForExtension(&image, _output->getOptions().getConfig().value("format"));
    return _output->storeImage(key, const_cast<osg::Image*>(tile.get()), nullptr);
}

} // namespace PackageQt
