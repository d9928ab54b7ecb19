#pragma once

#include <osgEarth/ImageLayer>
#include <osgEarth/ImagePyramidHandler>
#include <osgEarth/TileSource>

#include <string>

namespace PackageQt {

// Writes the layer's image of each visited tile into an output tile source
// (coarser levels made of the finer tiles when the source has no overviews).
class ImageTileHandler : public osgEarth::ImagePyramidHandler
{
public:
    ImageTileHandler(osgEarth::ImageLayer* layer, osgEarth::TileSource* output, const std::string& destination);
    ImageTileHandler(const ImageTileHandler& other) = default;
    ImageTileHandler& operator=(const ImageTileHandler& other) = default;

    bool writeImage(const osgEarth::TileKey& key, const osg::Image& image) override;

protected:
    ~ImageTileHandler() override = default;

private:
    osgEarth::TileSource* _output;
};

} // namespace PackageQt
