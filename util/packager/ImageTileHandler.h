#pragma once

#include <osgEarth/ImageLayer>
#include <osgEarth/TileHandler>
#include <osgEarth/TileSource>

#include <string>

namespace PackageQt {

// Writes the layer's image of each visited tile into an output tile source.
class ImageTileHandler : public osgEarth::TileHandler
{
public:
    ImageTileHandler(osgEarth::ImageLayer* layer, osgEarth::TileSource* output, const std::string& destination);
    ImageTileHandler(const ImageTileHandler& other) = default;
    ImageTileHandler& operator=(const ImageTileHandler& other) = default;

    bool handleTile(const osgEarth::TileKey& key, const osgEarth::TileVisitor& tv) override;

protected:
    ~ImageTileHandler() override = default;

private:
    osg::ref_ptr<osgEarth::ImageLayer> _layer;
    osgEarth::TileSource* _output;
};

} // namespace PackageQt
