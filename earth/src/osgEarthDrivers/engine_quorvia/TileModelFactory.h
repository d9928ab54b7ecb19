#pragma once
// Reads the images and heights of a tile from the map's layers.

#include "TileModel.h"

#include <osgEarth/ElevationLayer>
#include <osgEarth/ImageLayer>

#include <osg/Referenced>

namespace osgEarth {
class ProgressCallback;
namespace Drivers {
namespace Quorvia {

class TileModelFactory : public osg::Referenced
{
public:
    // Image layers get texture units in the order given; heights are read
    // for grids of gridSize x gridSize posts.
    TileModelFactory(const ImageLayerVector& imageLayers, const ElevationLayerVector& elevationLayers,
                     unsigned gridSize = 17);

    osg::ref_ptr<TileModel> createTileModel(const TileKey& key, ProgressCallback* progress) const;
    // The image of one layer slot for a tile; false where the layer is off or has no data there.
    // The image is cut down to the part that is not fully clear (all zero),
    // its texture matrix adjusted, so that it samples as the whole image.
    bool createColorLayer(const TileKey& key, unsigned slot, ProgressCallback* progress,
                          TileModel::ColorLayer& out) const;

    // Whether images are cut down so (on by default, for every factory;
    // off, they are kept whole, as when comparing the two).
    static void setTrimsImages(bool value);
    static bool getTrimsImages();

private:
    ImageLayerVector _imageLayers;
    ElevationLayerVector _elevationLayers;
    unsigned _gridSize;
};

} // namespace Quorvia
} // namespace Drivers
} // namespace osgEarth
