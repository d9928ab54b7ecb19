/*
 * Holds the fixed table behind the conversion modes and looks up its rows by number.
 */
#include "ConvType.h"

namespace {

// The mode is the index, so rows must keep the order of the ConvType values: TileStitching is 6
// and finds the seventh row.
const ConvTypeInfo kModes[] = {
    {"TMS To MBTiles", "tms", "mbtiles", "TmsToMbtiles", true},
    {"TFS To MBTiles", "tfs", "mbtiles", "TfsToMbtiles", false},
    {"MBTiles To TMS", "mbtiles", "tms", "MbtilesToTms", true},
    {"MBTiles To BigTif", "mbtiles", "bigTif", "MbtilesToBigTif", false},
    {"MBTiles To TFS", "mbtiles", "tfs", "MbtilesToTfs", false},
    // Merge has no settings store of its own: it shares the one of mode 4.
    {"MBTiles Merge", "mbtiles", "mbtiles", "MbtilesToTfs", false},
    {"Tile Stitching", "tms", "bigTif", "TileStitching", false},
    {"Map Tiler", "bigTif", "", "MapTiler", true},
};

} // namespace

const ConvTypeInfo* convTypeInfo(int mode)
{
    if (mode < 0 || mode >= static_cast<int>(sizeof(kModes) / sizeof(kModes[0]))) {
        return nullptr;
    }
    return &kModes[mode];
}
