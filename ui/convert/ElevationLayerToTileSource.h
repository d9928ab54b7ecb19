#pragma once
// The map tiler's tile handler for elevation: each visited tile's height
// field from the layer is stored into the target tile source. It keeps no
// per-tile state, so the visitor's threads share it; it counts the tiles
// stored and those the target refused.
#include <osgEarth/ElevationLayer>
#include <osgEarth/TileHandler>
#include <osgEarth/TileSource>

#include <atomic>

class ElevationLayerToTileSource : public osgEarth::TileHandler
{
public:
    ElevationLayerToTileSource(osgEarth::ElevationLayer* layer, osgEarth::TileSource* target);

    bool handleTile(const osgEarth::TileKey& key, const osgEarth::TileVisitor& tv) override;

    unsigned getNumWrites() const { return _writes; }
    unsigned getNumFailedWrites() const { return _failedWrites; }

private:
    osg::ref_ptr<osgEarth::ElevationLayer> _layer;
    osgEarth::TileSource* _source;
    std::atomic<unsigned> _writes{0};
    std::atomic<unsigned> _failedWrites{0};
};
