#pragma once
// The pseudo-loader through which osgDB's database pager builds terrain
// tiles: a file name "<engine>_<generation>_<lod>_<x>_<y>.osgearth_quorvia_tile"
// stands for the four children of that tile. Nothing is read from disk.

#include <osgEarth/TileKey>

#include <osgDB/ReaderWriter>

#include <string>

namespace osgEarth {
namespace Drivers {
namespace Quorvia {

class TilePagerLoader : public osgDB::ReaderWriter
{
public:
    static const char* extension() { return "osgearth_quorvia_tile"; }

    // Registers the loader with osgDB once.
    static void install();

    static std::string childrenFileName(unsigned engineId, unsigned generation, const TileKey& parent);
    // The file name standing for the surface of a root tile.
    static std::string rootFileName(unsigned engineId, unsigned generation, const TileKey& root);

    TilePagerLoader();
    const char* className() const override { return "Terrain tile pager"; }
    ReadResult readNode(const std::string& fileName, const osgDB::Options* options) const override;
};

} // namespace Quorvia
} // namespace Drivers
} // namespace osgEarth
