#pragma once
// The map tiler's tile handler for imagery: each visited tile's image from
// the layer is stored into the target tile source (coarser levels made of
// the finer tiles when the source has no overviews). It keeps no per-tile
// state, so the visitor's threads share it; it counts the tiles stored and
// those the target refused.
#include <osgEarth/ImageLayer>
#include <osgEarth/ImagePyramidHandler>
#include <osgEarth/TileSource>

class ImageLayerToTileSource : public osgEarth::ImagePyramidHandler
{
public:
    ImageLayerToTileSource(osgEarth::ImageLayer* layer, osgEarth::TileSource* target);

    bool writeImage(const osgEarth::TileKey& key, const osg::Image& image) override;

private:
    osgEarth::TileSource* _source;
};
