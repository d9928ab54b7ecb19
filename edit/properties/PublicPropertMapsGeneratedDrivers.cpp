// Tile source drivers that generate or render their images, or wrap a single
// picture or another layer.
#include "PublicPropertMaps.h"

#include "PropertyRowWriter.h"
#include "TileSourceRows.h"
#include "UserDefineClass.h"

namespace {

constexpr int Document = PropertyRowWriter::Document;

} // namespace

// The flag is handed on to `tileSourceRows`, and the two rows of the driver itself are written
// whatever its value.
PropertyMaps PublicPropertMaps::initDebugOptionsPropertyMaps(QString group, bool merge)
{
    PropertyMaps maps = tileSourceRows(group, merge);
    PropertyRowWriter(maps, group).text("color", "#000000", Document).boolean("inverty", "false");
    return maps;
}

// Rests on the feature tile source table, so with `merge` it also brings feature source and style
// rows. The elevation dispatcher lists this builder too and then passes "elevation" as the group.
PropertyMaps PublicPropertMaps::initAGGLiteOptionsPropertyMaps(QString group, bool merge)
{
    PropertyMaps maps;
    if (merge) {
        UserDefineClass::connectQPropertMaps(maps, initFeatureTileSourceOptionsPropertyMaps(group));
    }
    PropertyRowWriter(maps, group).boolean("optimize_line_sampling", "true").number("gamma", "-", "-", "1", "6", "1.3");
    return maps;
}

// The default elevation limits are about the lowest and highest single-precision floats, so they
// cut nothing off. The leading underscore in `_octaves` and `_scale` belongs to the key text and
// has to be kept.
PropertyMaps PublicPropertMaps::initNoiseOptionsPropertyMaps(QString group, bool merge)
{
    PropertyMaps maps = tileSourceRows(group, merge);
    PropertyRowWriter(maps, group)
        .number("min_elevation", "-", "-", "1", "6", "-3.402823466e+38")
        .number("max_elevation", "-", "-", "1", "6", "3.402823466e+38")
        .integer("_octaves", "-", "-", "1", "0")
        .number("resolution", "-", "-", "1", "6", "0")
        .number("frequency", "-", "-", "1", "6", "0")
        .number("persistence", "-", "-", "1", "6", "0")
        .number("lacunarity", "-", "-", "1", "6", "0")
        .integer("seed", "-", "-", "1", "0")
        .boolean("normal_map", "false")
        .number("_scale", "-", "-", "1", "6", "1.0")
        .number("bias", "-", "-", "1", "6", "0.0");
    return maps;
}

// The flag is accepted but left unnamed, which keeps the parameter list in line with the other
// drivers. The same two rows come back for true and false.
PropertyMaps PublicPropertMaps::initOtherNoiseOptionsPropertyMaps(QString group, bool /*merge*/)
{
    PropertyMaps maps;
    PropertyRowWriter(maps, group)
        .integer("size", "0", "65535", "1", "1024")
        .integer("num_channels", "0", "65535", "1", "1");
    return maps;
}

// Also serves as the "osg" elevation driver, so a changed row shows up in elevation tables as
// well.
PropertyMaps PublicPropertMaps::initOSGOptionsPropertyMaps(QString group, bool merge)
{
    PropertyMaps maps = tileSourceRows(group, merge);
    PropertyRowWriter(maps, group)
        .file("url", {"*"}, "default")
        .boolean("luminance_to_rgba", "false")
        .boolean("add_alpha", "false")
        .integer("max_data_level", "0", "-", "1", "21");
    return maps;
}

// Here `merge` does not control the tile source rows, which are requested with true in both cases.
// It decides only whether the block row named after the group is added.
PropertyMaps PublicPropertMaps::initSkyViewOptionsPropertyMaps(QString group, bool merge)
{
    PropertyMaps maps = tileSourceRows(group, true);
    if (merge) {
        // The wrapped layer's child of the group's own name is described by the
        // rows of the group itself.
        PropertyRowWriter(maps, group).block(group, "default");
    }
    return maps;
}

// Own rows come first and the tile source rows after them, the reverse of the other drivers here.
// The default opacity of 128 is about half of the range from 0 to 255.
PropertyMaps PublicPropertMaps::initHeatmapOptionsPropertyMaps(QString group, bool merge)
{
    PropertyMaps maps;
    PropertyRowWriter(maps, group)
        .file("url", {"csv"}, "default")
        .integer("heat_radius", "1", "500", "1", "25")
        .integer("heat_opacity", "0", "255", "1", "128");
    UserDefineClass::connectQPropertMaps(maps, tileSourceRows(group, merge));
    return maps;
}
