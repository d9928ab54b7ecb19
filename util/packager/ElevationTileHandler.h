/*
 * Pairs one elevation layer with one output so that a tile visitor can hand over keys one by one.
 */
#pragma once

#include <osgEarth/ElevationLayer>
#include <osgEarth/TileHandler>
#include <osgEarth/TileSource>

#include <string>

namespace PackageQt {

// Writes the layer's heights of each visited tile into an output tile source.
class ElevationTileHandler : public osgEarth::TileHandler
{
public:
    // The destination string is accepted but not used by the constructor.
    ElevationTileHandler(osgEarth::ElevationLayer* layer, osgEarth::TileSource* output, const std::string& destination);
    ElevationTileHandler(const ElevationTileHandler& other) = default;
    ElevationTileHandler& operator=(const ElevationTileHandler& other) = default;

    bool handleTile(const osgEarth::TileKey& key, const osgEarth::TileVisitor& tv) override;

protected:
    // Protected because reference counting, not a direct delete, ends the object's life.
    ~ElevationTileHandler() override = default;

private:
    osg::ref_ptr<osgEarth::ElevationLayer> _layer;
    // Not owned: the caller must keep it alive while tiles are visited.
    osgEarth::TileSource* _output;
};

} // namespace PackageQt
