#pragma once
// The areas the map's mask layers cut out of the terrain, and the mask
// texture they give each tile: a grey image over the tile (white kept,
// black cut out) that the terrain's fragment shader tests.

#include <osgEarth/MaskLayer>
#include <osgEarth/Profile>
#include <osgEarth/TileKey>
#include <osgEarthSymbology/Geometry>

#include <osg/Referenced>
#include <osg/StateSet>

#include <string>
#include <vector>

namespace osgEarth {
namespace Drivers {
namespace Quorvia {

class TileMasks : public osg::Referenced
{
public:
    // The polygons of the enabled mask layers (their "geometry" WKT, in
    // WGS84 degrees unless the features name a "srs"), in the map's SRS.
    TileMasks(const MaskLayerVector& layers, const SpatialReference* mapSRS);

    bool empty() const { return _polygons.empty(); }

    // The mask image of a tile (size x size), or null when no mask touches it.
    osg::ref_ptr<osg::Image> createImage(const TileKey& key, unsigned size = 128) const;

    // Puts the tile's mask texture and its switch on a tile's state set;
    // leaves the state set alone when no mask touches the tile.
    void apply(const TileKey& key, osg::StateSet* stateSet) const;

    // The engine's part: the shader function and the uniforms that keep
    // every other tile whole.
    static void install(osg::StateSet* surface);
    static void uninstall(osg::StateSet* surface);

    static const unsigned TEXTURE_UNIT = 9;

private:
    struct Polygon
    {
        osg::ref_ptr<Symbology::Geometry> geometry;
        Bounds bounds;
    };
    std::vector<Polygon> _polygons;
};

} // namespace Quorvia
} // namespace Drivers
} // namespace osgEarth
