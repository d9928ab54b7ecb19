#pragma once
// The map tiler's tile handler for elevation: each visited tile's height
// field from the layer is stored into the target tile source. It keeps no
// per-tile state, so the visitor's threads share it.
#include <osgEarth/ElevationLayer>
#include <osgEarth/TileHandler>
#include <osgEarth/TileSource>

class ElevationLayerToTileSource : public osgEarth::TileHandler
{
public:
    ElevationLayerToTileSource(osgEarth::ElevationLayer* layer, osgEarth::TileSource* target);

    bool handleTile(const osgEarth::TileKey& key, const osgEarth::TileVisitor& tv) override;

private:
    osg::ref_ptr<osgEarth::ElevationLayer> _layer;
    osgEarth::TileSource* _source;
};
