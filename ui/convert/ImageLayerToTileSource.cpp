/*
 * Passes each image it is given on to the target tile source.
 */
#include "ImageLayerToTileSource.h"

ImageLayerToTileSource::ImageLayerToTileSource(osgEarth::ImageLayer* layer, osgEarth::TileSource* target)
    : osgEarth::ImagePyramidHandler(layer), _source(target)
{
}

bool ImageLayerToTileSource::writeImage(const osgEarth::TileKey& key, const osg::Image& image)
{
    // storeImage takes a non-const image, hence the cast.
    return _source->storeImage(key, const_cast<osg::Image*>(&image), nullptr);
}
