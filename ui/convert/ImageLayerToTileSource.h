#pragma once
// The map tiler's tile handler for imagery: each visited tile's image from
// the layer is stored into the target tile source. It keeps no per-tile
// state, so the visitor's threads share it.
#include <osgEarth/ImageLayer>
#include <osgEarth/TileHandler>
#include <osgEarth/TileSource>

class ImageLayerToTileSource : public osgEarth::TileHandler
{
public:
    ImageLayerToTileSource(osgEarth::ImageLayer* layer, osgEarth::TileSource* target);

    bool handleTile(const osgEarth::TileKey& key, const osgEarth::TileVisitor& tv) override;

private:
    osg::ref_ptr<osgEarth::ImageLayer> _layer;
    osgEarth::TileSource* _source;
};
