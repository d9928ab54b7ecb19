// Tile source drivers that read local files, tile stores and tile layouts, and
// the cache drivers.
#include "PublicPropertMaps.h"

#include "PropertyRowWriter.h"
#include "TileSourceRows.h"
#include "UserDefineClass.h"

// Builds the option rows of drivers that read tiles from files or tile stores, and of two cache
// drivers. A tile source method takes the common rows from tileSourceRows, passing on group and
// merge, has a PropertyRowWriter add the driver's own rows to the same maps object, and returns
// it. The two cache methods start from empty maps instead. No state is kept between calls, so each
// result depends on the arguments and the fixed rows written here.
PropertyMaps PublicPropertMaps::initGDALOptionsPropertyMaps(QString group, bool merge)
{
    PropertyMaps maps = tileSourceRows(group, merge);
    // The writer is a temporary working on maps. The whole chain has run when the statement ends,
    // so the driver's rows are in place before the profile rows are joined below. The last text of
    // "interpolation" is one of its three choices; keep the two in step when a choice is renamed.
    PropertyRowWriter(maps, group)
        .file("url", {"*"}, "default")
        .text("connection", "default")
        .text("extensions", "default")
        .text("black_extensions", "default")
        .choice("interpolation", {"nearest", "average", "bilinear"}, "average")
        .integer("max_data_level_override", "0", "2147483647", "1", "0")
        .integer("subdataset", "0", "2147483647", "1", "0")
        .boolean("interp_imagery", "false");
    // The warp profile is a named profile whatever `merge` is.
    UserDefineClass::connectQPropertMaps(maps, initProfileOptionsPropertyMaps(group, "warp_profile", false));
    return maps;
}

PropertyMaps PublicPropertMaps::initTMSOptionsPropertyMaps(QString group, bool merge)
{
    PropertyMaps maps = tileSourceRows(group, merge);
    PropertyRowWriter(maps, group).file("url", {"*"}, "default").text("tms_type", "default").text("format", "default");
    return maps;
}

PropertyMaps PublicPropertMaps::initXYZOptionsPropertyMaps(QString group, bool merge)
{
    PropertyMaps maps = tileSourceRows(group, merge);
    PropertyRowWriter(maps, group)
        .file("url", {"*"}, "default")
        .text("format", "png")
        .boolean("invert_y", "false")
        .text("elevation_encoding", "default");
    return maps;
}

PropertyMaps PublicPropertMaps::initMBTilesTileSourceOptionsPropertyMaps(QString group, bool merge)
{
    PropertyMaps maps = tileSourceRows(group, merge);
    // The source is named by the key "filename" here, while the other tile source methods around
    // it use "url".
    PropertyRowWriter(maps, group)
        .file("filename", {"*"}, "default")
        .text("format", "default")
        .boolean("compute_levels", "false")
        .boolean("compress", "false");
    return maps;
}

PropertyMaps PublicPropertMaps::initTileCacheOptionsPropertyMaps(QString group, bool merge)
{
    PropertyMaps maps = tileSourceRows(group, merge);
    PropertyRowWriter(maps, group).file("url", {"*"}, "default").text("layer", "default").text("format", "default");
    return maps;
}

PropertyMaps PublicPropertMaps::initTileIndexOptionsPropertyMaps(QString group, bool merge)
{
    PropertyMaps maps = tileSourceRows(group, merge);
    PropertyRowWriter(maps, group).file("url", {"*"}, "default");
    return maps;
}

PropertyMaps PublicPropertMaps::initQuadKeyOptionsPropertyMaps(QString group, bool merge)
{
    PropertyMaps maps = tileSourceRows(group, merge);
    PropertyRowWriter(maps, group).file("url", {"*"}, "default").text("format", "default");
    return maps;
}

PropertyMaps PublicPropertMaps::initVPBOptionsPropertyMaps(QString group, bool merge)
{
    PropertyMaps maps = tileSourceRows(group, merge);
    // The integer bounds are the limits of a signed 32-bit int, so negative values lie within them
    // too. Both split levels end with the upper limit itself, 2147483647, whereas "layer" ends
    // with 0.
    PropertyRowWriter(maps, group)
        .file("url", {"*"}, "default")
        .integer("primary_split_level", "-2147483648", "2147483647", "1", "2147483647")
        .integer("secondary_split_level", "-2147483648", "2147483647", "1", "2147483647")
        .integer("layer", "-2147483648", "2147483647", "1", "0")
        .text("layer_setname", "default")
        .integer("num_tiles_wide_at_lod_0", "-2147483648", "2147483647", "1", "1")
        .integer("num_tiles_high_at_lod_0", "-2147483648", "2147483647", "1", "1")
        .text("base_name", "default")
        .integer("terrain_tile_cache_size", "-2147483648", "2147483647", "1", "128")
        .choice("directory_structure", {"flat", "task", "nested"}, "nested");
    return maps;
}

PropertyMaps PublicPropertMaps::initRefreshOptionsPropertyMaps(QString group, bool merge)
{
    PropertyMaps maps = tileSourceRows(group, merge);
    // "frequency" goes through number rather than integer because its value is written with a
    // fraction, "2.0".
    PropertyRowWriter(maps, group).file("url", {"*"}, "default").number("frequency", "-", "-", "1", "6", "2.0");
    return maps;
}

PropertyMaps PublicPropertMaps::initFileSystemCacheOptionsPropertyMaps(QString group, bool /*merge*/)
{
    // The maps start empty: a cache gets no tile source rows, and merge therefore has nothing to
    // act on.
    PropertyMaps maps;
    PropertyRowWriter(maps, group).file("path", {"*"}, "default");
    return maps;
}

PropertyMaps PublicPropertMaps::initLevelDBCacheOptionsPropertyMaps(QString group, bool /*merge*/)
{
    PropertyMaps maps;
    // As in the file system cache, "path" names the location. The four integer rows start at "0"
    // and, unlike the VPB rows, give "-" in place of a numeric upper bound.
    PropertyRowWriter(maps, group)
        .file("path", {"*"}, "default")
        .integer("max_size_mb", "0", "-", "1", "0")
        .integer("size_check_period", "0", "-", "1", "100")
        .integer("size_purge_period", "0", "-", "1", "75")
        .integer("block_size", "0", "-", "1", "262144")
        .text("key", "default");
    return maps;
}
