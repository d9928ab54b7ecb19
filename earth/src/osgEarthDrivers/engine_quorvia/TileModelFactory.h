#pragma once
// Reads the images and heights of a tile from the map's layers.

#include "TileModel.h"

#include <osgEarth/ElevationLayer>
#include <osgEarth/ImageLayer>

#include <osg/Referenced>
#include <osg/Vec4d>

#include <memory>
#include <mutex>
#include <vector>

namespace osgEarth {
class ProgressCallback;
namespace Drivers {
namespace Quorvia {

class TileModelFactory : public osg::Referenced
{
public:
    // Image layers get texture units in the order given, up to `units`;
    // the layers from the last unit onward share it, composed into one
    // image (in order, each with its opacity; hidden and disabled ones left
    // out; their colour filters are not applied). Heights are read for
    // grids of gridSize x gridSize posts.
    TileModelFactory(const ImageLayerVector& imageLayers, const ElevationLayerVector& elevationLayers,
                     unsigned gridSize = 17, unsigned units = 8);

    // Texture units the layers take, and whether the last one is composed.
    unsigned getNumUnits() const;
    bool composesLastUnit() const { return _imageLayers.size() > _units; }

    osg::ref_ptr<TileModel> createTileModel(const TileKey& key, ProgressCallback* progress) const;
    // The image of one texture unit (slot) for a tile; false where its layer
    // is off or has no data there (a composed unit: where none of its layers
    // shows anything).
    // The image is cut down to the part that is not fully clear (all zero),
    // its texture matrix adjusted, so that it samples as the whole image.
    bool createColorLayer(const TileKey& key, unsigned slot, ProgressCallback* progress,
                          TileModel::ColorLayer& out) const;

    // Whether images are cut down so (on by default, for every factory;
    // off, they are kept whole, as when comparing the two).
    static void setTrimsImages(bool value);
    static bool getTrimsImages();

private:
    bool readLayer(const TileKey& key, unsigned index, ProgressCallback* progress, osg::ref_ptr<osg::Image>& image,
                   osg::Vec4d& texMatrix) const;
    bool composeLayers(const TileKey& key, ProgressCallback* progress, TileModel::ColorLayer& out) const;
    // Whether the image layer's data extents lie more than a tile away from
    // the key: the test before any read, made in the key's own reference
    // against the extents transformed once (false where it cannot tell).
    bool farFromData(const TileKey& key, unsigned index) const;

    // An image layer's data extents in the reference of the first key asked
    // for (one engine's keys share its map's profile).
    struct Footprint
    {
        std::once_flag once;
        osg::ref_ptr<const SpatialReference> srs;
        GeoExtent reach; // the layer profile's extent
        std::vector<GeoExtent> extents;
        bool usable = false;
    };

    ImageLayerVector _imageLayers;
    std::vector<std::unique_ptr<Footprint>> _footprints; // one an image layer
    ElevationLayerVector _elevationLayers;
    unsigned _gridSize;
    unsigned _units;
};

} // namespace Quorvia
} // namespace Drivers
} // namespace osgEarth
