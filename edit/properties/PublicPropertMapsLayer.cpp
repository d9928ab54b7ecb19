// Layer bases, tile source base and profile, model and mask layers, viewpoints,
// model sources and graticule layers.
#include "PublicPropertMaps.h"

#include "PropertyRowWriter.h"
#include "UserDefineClass.h"
#include "ZRStringUtil.h"

namespace {

constexpr int Many = PropertyRowWriter::Many;
constexpr int Document = PropertyRowWriter::Document;
constexpr int Required = PropertyRowWriter::Required;

// Well-known profile names, offered for a named profile and for `srs`.
QStringList profileNames()
{
    // Both profile rows take their default from this list: "unknown" for `srs_enum` and
    // "global-mercator" for the plain named profile. Renaming or dropping either entry means
    // changing the matching default in initProfileOptionsPropertyMaps too.
    return {"unknown", "global-geodetic", "global-mercator", "local", "spherical-mercator"};
}

} // namespace

// Settings keys that initProxySettingsPropertyMaps looks up. If a key is renamed, entries already
// stored under the old one are no longer read.
const char* const PublicPropertMaps::proxyUserNameSetting = "proxy/username";
const char* const PublicPropertMaps::proxyPasswordSetting = "proxy/password";

// There is no QObject parent, so no parent object will delete an instance; whoever creates it owns
// it.
PublicPropertMaps::PublicPropertMaps() : QObject(nullptr) {}

PublicPropertMaps::~PublicPropertMaps() = default;

// Root of the layer tables: the visible, terrain, model and mask layer tables all start from these
// rows, so a row added or changed here shows up in each of them.
PropertyMaps PublicPropertMaps::initLayerPropertyMaps(QString group)
{
    PropertyMaps maps;
    PropertyRowWriter(maps, group)
        .text("name", "default", Required)
        .boolean("enabled", "true", Required)
        .choice("is2d3d", {"map_2d_3d", "map_2d", "map_3d"}, "map_2d_3d", Required)
        .text("cacheid", "default");
    // The cache policy is merged between two writers so that its block follows `cacheid` and
    // precedes the shader rows. The second writer starts again at `group`, because the merged
    // table was built by a writer of its own.
    UserDefineClass::connectQPropertMaps(maps, initCachePolicyPropertyMaps(group, false));
    // Adding an element does not move the writer; only to() does. That is why `terrain`, written
    // after `show_bounds` but before the first to(), still belongs to the layer itself. The two
    // to() calls then step down to `show_bound`, which may repeat, and each one carries its own
    // four limits. The defaults cover the whole globe, -180 to 180 by -90 to 90.
    PropertyRowWriter(maps, group)
        .text("shader_define", "default")
        .text("shader", "default", Document)
        .element("show_bounds", "default")
        .boolean("terrain", "false")
        .to("show_bounds")
        .textBlock("show_bound", QString(), Many)
        .to("show_bound")
        .number("xmin", "-", "-", "1", "6", "-180.0", Required)
        .number("ymin", "-", "-", "1", "6", "-90.0", Required)
        .number("xmax", "-", "-", "1", "6", "180.0", Required)
        .number("ymax", "-", "-", "1", "6", "90.0", Required);
    return maps;
}

// Adds opacity to the layer base. Mask layers build on initLayerPropertyMaps directly and so have
// no opacity row.
PropertyMaps PublicPropertMaps::initVisibleLayerPropertyMaps(QString group)
{
    PropertyMaps maps;
    UserDefineClass::connectQPropertMaps(maps, initLayerPropertyMaps(group));
    PropertyRowWriter(maps, group).number("opacity", "0", "1", "0.1", "6", "1.0");
    return maps;
}

// Stacks three levels: the layer base, then opacity, then the terrain rows, with the proxy block
// merged last. Level limits run from 0 to 255, and the defaults span 0 to 23.
PropertyMaps PublicPropertMaps::initTerrainLayerOptionsPropertyMaps(QString group)
{
    PropertyMaps maps;
    UserDefineClass::connectQPropertMaps(maps, initVisibleLayerPropertyMaps(group));
    PropertyRowWriter(maps, group)
        .integer("min_level", "0", "255", "1", "0")
        .integer("max_level", "0", "255", "1", "23")
        .number("min_resolution", "-", "-", "1", "6", "0.0")
        .number("max_resolution", "-", "-", "1", "6", "10.0")
        .number("loading_weight", "-", "-", "1", "6", "1.0")
        .text("workgroup", QString(), Required)
        .number("edge_buffer_ratio", "-", "-", "1", "6", "1.0")
        .integer("reprojected_tilesize", "0", "65535", "1", "256")
        .text("vdatum", "default");
    UserDefineClass::connectQPropertMaps(maps, initProxySettingsPropertyMaps(group));
    return maps;
}

PropertyMaps PublicPropertMaps::initProxySettingsPropertyMaps(QString group)
{
    // The user name and password are not built in: they come from the main
    // settings file each time the table is built.
    const QString userName = ZRStringUtil::getSettingVal(proxyUserNameSetting, QStringLiteral("quorvia")).toString();
    // The password goes into a secret() row while the other three proxy values use text(). Both
    // settings are read before the rows are written because they become row defaults, so a table
    // built earlier does not follow a later change in the settings.
    const QString password = ZRStringUtil::getSettingVal(proxyPasswordSetting, QString()).toString();
    PropertyMaps maps;
    PropertyRowWriter(maps, group)
        .block("proxy", "default")
        .to("proxy")
        .text("host", "127.0.0.1")
        .text("port", "80")
        .text("username", userName)
        .secret("password", password);
    return maps;
}

// `required` marks both the block and its `usage` row, keeping the two in step; the age and time
// rows carry no flag either way. The layer base passes false.
PropertyMaps PublicPropertMaps::initCachePolicyPropertyMaps(QString group, bool required)
{
    const int flags = required ? Required : PropertyRowWriter::Single;
    PropertyMaps maps;
    PropertyRowWriter(maps, group)
        .block("cache_policy", QString(), flags)
        .to("cache_policy")
        .choice("usage", {"read_write", "read_only", "cache_only", "no_cache"}, "no_cache", flags)
        .text("max_age", "2147483647")
        .text("min_time", "0");
    return maps;
}

// The no-data default of -32768 lies outside the default valid range of -32000 to 32000, so a
// no-data sample cannot be taken for a real height. Keep that gap when changing any of the three.
PropertyMaps PublicPropertMaps::initTileSourceOptionsPropertyMaps(QString group)
{
    PropertyMaps maps;
    PropertyRowWriter(maps, group)
        .text("driver", QString(), Required)
        .integer("tile_size", "2", "1024", "1", "257")
        .number("nodata_value", "-", "-", "1", "6", "-32768.0")
        .number("min_valid_value", "-", "-", "1", "6", "-32000.0")
        .number("max_valid_value", "-", "-", "1", "6", "32000.0")
        .text("blacklist_filename", "default")
        .integer("l2_cache_size", "-", "-", "1", "0")
        .boolean("bilinear_reprojection", "true")
        .integer("max_data_level", "-", "-", "1", "99")
        .boolean("coverage", "false")
        .text("osg_option_string", "default");
    UserDefineClass::connectQPropertMaps(maps, initProfileOptionsPropertyMaps(group, "profile", true));
    return maps;
}

// Gives a profile one of two shapes under the same key. Tile sources ask for the block with its
// own reference system, extent and tile counts; mask layers ask for a single choice among the
// well-known names.
PropertyMaps PublicPropertMaps::initProfileOptionsPropertyMaps(QString group, QString profileKey, bool asBlock)
{
    PropertyMaps maps;
    // The early return keeps the block rows out of the named form, so `profileKey` is never
    // written twice in one table.
    if (!asBlock) {
        PropertyRowWriter(maps, group).choice(profileKey, profileNames(), "global-mercator");
        return maps;
    }
    PropertyRowWriter(maps, group)
        .block(profileKey, "default")
        .to(profileKey)
        .choice("srs_enum", profileNames(), "unknown", Required)
        .text("srs", "default")
        .text("vdatum", "default")
        .text("vsrs", "default")
        .number("xmin", "-", "-", "1", "6", "0.0")
        .number("ymin", "-", "-", "1", "6", "0.0")
        .number("xmax", "-", "-", "1", "6", "0.0")
        .number("ymax", "-", "-", "1", "6", "0.0")
        .integer("num_tiles_wide_at_lod_0", "-", "-", "1", "1")
        .integer("num_tiles_high_at_lod_0", "-", "-", "1", "1");
    return maps;
}

// Starts from the visible layer, so a model layer has opacity and the cache policy as well as its
// driver, but none of the level, resolution or proxy rows of terrain layers.
PropertyMaps PublicPropertMaps::initModelLayerOptionsPropertyMaps(QString group)
{
    PropertyMaps maps;
    UserDefineClass::connectQPropertMaps(maps, initVisibleLayerPropertyMaps(group));
    PropertyRowWriter(maps, group).text("driver", QString(), Required).integer("mask_min_level", "0", "-", "1", "0");
    return maps;
}

PropertyMaps PublicPropertMaps::initMaskLayerOptionsPropertyMaps(QString group)
{
    PropertyMaps maps;
    UserDefineClass::connectQPropertMaps(maps, initLayerPropertyMaps(group));
    PropertyRowWriter(maps, group).integer("min_level", "0", "255", "1", "0");
    UserDefineClass::connectQPropertMaps(maps, initProfileOptionsPropertyMaps(group, "profile", false));
    return maps;
}

PropertyMaps PublicPropertMaps::initViewPointPropertyMaps(QString group)
{
    PropertyMaps maps;
    PropertyRowWriter(maps, group)
        .block("viewpoint", "default")
        .to("viewpoint")
        .number("long", "-180", "180", "1", "6", "0")
        .number("lat", "-90", "90", "1", "6", "0")
        .number("height", "-", "-", "1", "6", "0")
        .text("heading", "0")
        .text("pitch", "0")
        .text("range", "0");
    return maps;
}

// Rows common to model sources, merged into a simple model's table on request. The default
// `max_range` equals FLT_MAX, the largest finite float, so by default no practical distance
// exceeds it.
PropertyMaps PublicPropertMaps::initModelSourceOptionsPropertyMaps(QString group)
{
    PropertyMaps maps;
    PropertyRowWriter(maps, group)
        .number("min_range", "-", "-", "1", "6", "1.0")
        .number("max_range", "-", "-", "1", "6", "3.402823466e+38")
        .integer("render_order", "-", "-", "1", "11")
        .text("render_bin", "DepthSortedBin")
        .boolean("depth_test_enabled", "true");
    return maps;
}
