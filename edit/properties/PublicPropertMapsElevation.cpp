// Elevation layers: the layer options, the fractal elevation layer, the
// elevation-only drivers and the assembly of a whole elevation table.
#include "PublicPropertMaps.h"

#include "PropertyRowWriter.h"
#include "UserDefineClass.h"

namespace {

// The elevation layer's own rows always stand in this group.
const char* const elevationGroup = "elevation";

using DriverBuilder = PropertyMaps (*)(QString, bool);

// Pairs a driver text with the function that builds its rows. The shared signature of group and
// merge flag lets the dispatcher call whichever entry matches without knowing the driver.
struct ElevationDriver
{
    // Compared as a whole and with case, so "GDAL" would not select the "gdal" entry.
    const char* name;
    DriverBuilder builder;
};

// Driver names in the order of comparison.
const ElevationDriver elevationDrivers[] = {
    {"agglite", &PublicPropertMaps::initAGGLiteOptionsPropertyMaps},
    {"arcgis", &PublicPropertMaps::initArcGISOptionsPropertyMaps},
    {"bgc", &PublicPropertMaps::initBgcOptionsPropertyMaps},
    {"feature_elevation", &PublicPropertMaps::initFeatureElevationOptionsPropertyMaps},
    {"gdal", &PublicPropertMaps::initGDALOptionsPropertyMaps},
    {"google", &PublicPropertMaps::initGoogleOptionsPropertyMaps},
    {"mbtiles", &PublicPropertMaps::initMBTilesTileSourceOptionsPropertyMaps},
    {"osg", &PublicPropertMaps::initOSGOptionsPropertyMaps},
    {"roadhf", &PublicPropertMaps::initRoadhfOptionsPropertyMaps},
    {"tilecache", &PublicPropertMaps::initTileCacheOptionsPropertyMaps},
    {"tms", &PublicPropertMaps::initTMSOptionsPropertyMaps},
    {"vpb", &PublicPropertMaps::initVPBOptionsPropertyMaps},
    {"wms", &PublicPropertMaps::initWMSOptionsPropertyMaps},
    {"xyz", &PublicPropertMaps::initXYZOptionsPropertyMaps},
};

// Tile source rows, then the feature source rows, for the feature-based drivers.
void mergeFeatureBases(PropertyMaps& maps, const QString& group, bool merge)
{
    // Without `merge` nothing is added and the calling driver is left with its own rows. The inner
    // `true` is separate: it asks for the block row `features` in `group`, while the feature rows
    // themselves go into the group that block names.
    if (merge) {
        UserDefineClass::connectQPropertMaps(maps, PublicPropertMaps::initTileSourceOptionsPropertyMaps(group));
        UserDefineClass::connectQPropertMaps(maps,
                                             PublicPropertMaps::initFeatureSourceOptionsPropertyMaps(group, true));
    }
}

} // namespace

PropertyMaps PublicPropertMaps::initElevationLayerOptionsPropertyMaps(QString group, bool block)
{
    PropertyMaps maps;
    // The block row takes its name from the group it stands in, so callers that place the block
    // elsewhere pass false and write that row themselves.
    if (block) {
        PropertyRowWriter(maps, group).block(group, "default");
    }
    UserDefineClass::connectQPropertMaps(maps, initTerrainLayerOptionsPropertyMaps(group));
    PropertyRowWriter(maps, group)
        .boolean("offset", "false")
        .choice("nodata_policy", {"default", "interpolate", "msl"}, "default");
    return maps;
}

// Splits the table over two groups: the caller's group gets at most the block row `elevation`, and
// the layer and driver rows go under "elevation". With group "image" and driver "gdal", "image"
// gains one row and the gdal rows are built for "elevation".
PropertyMaps PublicPropertMaps::getElevationPropertyMaps(QString group, QString driver, bool block)
{
    PropertyMaps maps;
    if (block) {
        PropertyRowWriter(maps, group).block(elevationGroup, "default");
    }
    // False here, because true would put an `elevation` row inside the elevation group itself.
    UserDefineClass::connectQPropertMaps(maps, initElevationLayerOptionsPropertyMaps(elevationGroup, false));
    addElevationDriverQPropertMaps(maps, driver, true);
    // Comes last because the removal works on the assembled table; rows merged after it could
    // bring `is2d3d` back.
    return UserDefineClass::removeKeyPropert("is2d3d", elevationGroup, maps, true);
}

// Adds the rows of one driver to a table that the caller already holds. An empty or unknown driver
// text matches no entry and adds no driver rows, yet the step after the loop still runs, so
// `merge` has its effect either way.
void PublicPropertMaps::addElevationDriverQPropertMaps(PropertyMaps& table, QString driver, bool merge)
{
    for (const ElevationDriver& entry : elevationDrivers) {
        if (driver == QLatin1String(entry.name)) {
            UserDefineClass::connectQPropertMaps(table, entry.builder(elevationGroup, merge));
            // The names in the table are distinct, so nothing after the first match could match
            // too.
            break;
        }
    }
    if (merge) {
        UserDefineClass::connectQPropertMaps(table, initViewPointPropertyMaps(elevationGroup));
    } else {
        // The reduced table is the return value, so each result has to be assigned back before the
        // next removal. The removals cover the whole of `table`, including elevation rows that
        // were there before this call.
        table = UserDefineClass::removeKeyPropert("cache_policy", elevationGroup, table, true);
        table = UserDefineClass::removeKeyPropert("color_filters", elevationGroup, table, true);
        table = UserDefineClass::removeKeyPropert("is2d3d", elevationGroup, table, true);
        table = UserDefineClass::removeKeyPropert("elevations", elevationGroup, table, false);
    }
}

PropertyMaps PublicPropertMaps::initFractalElevationOptionsPropertyMaps(QString group)
{
    PropertyMaps maps;
    // The elevation rows are built straight into `group`, without a block row of the group's name.
    UserDefineClass::connectQPropertMaps(maps, initElevationLayerOptionsPropertyMaps(group, false));
    PropertyRowWriter(maps, group)
        .integer("base_lod", "0", "-", "1", "11")
        .integer("max_data_level", "0", "-", "1", "99")
        .number("amplitude", "-", "-", "0.1", "6", "5.0")
        .number("frequency", "-", "-", "0.1", "6", "64.0")
        .number("persistence", "-", "-", "0.1", "6", "0.5")
        .number("lacunarity", "-", "-", "0.1", "6", "2.0")
        .file("noise_image", {"*"}, "default");
    // False selects mappings from a class to an `amplitude`; coverages use the same builder with
    // true and get a `value` instead.
    UserDefineClass::connectQPropertMaps(maps, initLandCoverMappingsPropertyMaps(group, false));
    return maps;
}

PropertyMaps PublicPropertMaps::initFeatureElevationOptionsPropertyMaps(QString group, bool merge)
{
    PropertyMaps maps;
    mergeFeatureBases(maps, group, merge);
    PropertyRowWriter(maps, group).text("attr", "ELEVATION").number("offset_z", "-", "-", "1", "6", "-0.1");
    return maps;
}

PropertyMaps PublicPropertMaps::initRoadhfOptionsPropertyMaps(QString group, bool merge)
{
    PropertyMaps maps;
    mergeFeatureBases(maps, group, merge);
    // `elevation` names no group of its own: under the dispatcher it refers back
    // to the elevation layer's own rows.
    PropertyRowWriter(maps, group)
        .block("elevation", "default")
        .number("inner_width", "-", "-", "1", "6", "20.0")
        .number("outer_width", "-", "-", "1", "6", "10.0")
        .text("base_layer", "default");
    return maps;
}
