#pragma once
// What the engine keeps on the drawable surface of a terrain tile (as the
// user data of its transform): the tile's key, the revision of each image
// layer slot its textures were read at, and the world positions of its
// grid for horizon culling.

#include <osgEarth/Profile>
#include <osgEarth/TileKey>

#include <osg/Array>
#include <osg/Referenced>
#include <osg/Vec3d>

#include <vector>

namespace osgEarth {
namespace Drivers {
namespace Quorvia {

class TileSurface : public osg::Referenced
{
public:
    TileKey key;
    std::vector<unsigned> slotRevisions;
    // Grid vertices (without skirts) relative to origin.
    osg::ref_ptr<const osg::Vec3Array> vertices;
    osg::Vec3d origin;

protected:
    ~TileSurface() override = default;
};

} // namespace Quorvia
} // namespace Drivers
} // namespace osgEarth
