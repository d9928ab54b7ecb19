// Feature sources: the base table, the feature index block, the feature tile
// source, the six feature drivers with their dispatcher, and the feature
// filters.
#include "PublicPropertMaps.h"

#include "PropertyRowWriter.h"
#include "StylesPropertMaps.h"
#include "UserDefineClass.h"

namespace {

constexpr int Document = PropertyRowWriter::Document;
constexpr int Required = PropertyRowWriter::Required;

// Compared in two places: to pick the group of the base rows, and to decide which of them the
// panel shows.
const char* const featureSourceGroup = "feature_source";

// The base rows of a feature source stand in "feature_source" for the feature
// source panel and in "features" everywhere else.
QString featureGroupOf(const QString& group)
{
    // For example "image" gives "features" and "feature_source" stays as it is. "features" maps to
    // itself, which lets the dispatcher build base rows and driver rows in one group.
    return group == QLatin1String(featureSourceGroup) ? group : QStringLiteral("features");
}

// Every feature driver starts from the base table; `merge` only decides
// whether the block row `features` goes into the caller's group.
PropertyMaps startFeatureDriver(const QString& group, bool merge)
{
    PropertyMaps maps;
    UserDefineClass::connectQPropertMaps(maps, PublicPropertMaps::initFeatureSourceOptionsPropertyMaps(group, merge));
    return maps;
}

using FeatureDriverBuilder = PropertyMaps (*)(QString, bool);

// One entry of the dispatcher's table. A builder takes the group for the driver's own rows and the
// flag for the block row `features`; a new driver must keep that signature to be listed.
struct FeatureDriver
{
    // Must equal the driver text exactly, including case.
    const char* name;
    FeatureDriverBuilder builder;
};

// Driver texts in the order of comparison.
const FeatureDriver featureDrivers[] = {
    {"mapnikvectortiles", &PublicPropertMaps::initMVTFeatureOptionsPropertyMaps},
    {"ogr", &PublicPropertMaps::initOGRFeatureOptionsPropertyMaps},
    {"raster", &PublicPropertMaps::initRasterFeatureOptionsPropertyMaps},
    {"tfs", &PublicPropertMaps::initTFSFeatureOptionsPropertyMaps},
    {"wfs", &PublicPropertMaps::initWFSFeatureOptionsPropertyMaps},
    {"xyz", &PublicPropertMaps::initXYZFeatureOptionsPropertyMaps},
};

// The driver text of the dispatcher's previous call. GUI thread only.
QString& rememberedFeatureDriver()
{
    // Starts empty and lives until the program ends. The reference lets the dispatcher both read
    // and replace the text, and the value is shared by every table built through it, not kept per
    // layer.
    static QString driver;
    return driver;
}

} // namespace

// Works with two groups at once: the block row goes into the caller's group, the base rows into
// the group chosen by `featureGroupOf`. For group "image" with `merge` set, "image" gains the row
// `features`, and `driver`, `open_write`, `name` and the rest stand under "features".
PropertyMaps PublicPropertMaps::initFeatureSourceOptionsPropertyMaps(QString group, bool merge)
{
    const QString featureGroup = featureGroupOf(group);
    const bool panelGroup = group == QLatin1String(featureSourceGroup);
    PropertyMaps maps;
    // False suits callers whose group is already "features", or who have written the block row
    // themselves; the base rows follow in both cases.
    if (merge) {
        PropertyRowWriter(maps, group).block("features", "default");
    }
    PropertyRowWriter own(maps, featureGroup);
    own.text("driver", "ogr", Required).boolean("open_write", "false");
    // The panel's table has no `name` row; elsewhere the feature source carries its own name.
    if (!panelGroup) {
        own.text("name", "default");
    }
    UserDefineClass::connectQPropertMaps(maps, initProfileOptionsPropertyMaps(featureGroup, "profile", false));
    // Outside the panel the cache policy is left out, because `addFeaturesQPropertMaps` adds it to
    // "features" itself.
    if (panelGroup) {
        UserDefineClass::connectQPropertMaps(maps, initCachePolicyPropertyMaps(featureGroup, false));
    }
    PropertyRowWriter(maps, featureGroup)
        .choice("geo_interpolation", {"great_circle", "rhumb_line"}, "great_circle")
        .text("fid_attribute", "default");
    return maps;
}

// The block row stands in the caller's group, and after `to` the two switches stand under
// "feature_indexing". A row added after `to` therefore belongs to the block, not to the caller's
// group.
PropertyMaps PublicPropertMaps::initFeatureSourceIndexOptionsMaps(QString group)
{
    PropertyMaps maps;
    PropertyRowWriter(maps, group)
        .block("feature_indexing", "default")
        .to("feature_indexing")
        .boolean("enabled", "true")
        .boolean("embed_features", "false");
    return maps;
}

// Joins the tile source, feature source and style tables, then adds `geometry_type`. There is no
// merge flag here; a caller that wants its own rows alone must skip the call, as the agglite
// builder does.
PropertyMaps PublicPropertMaps::initFeatureTileSourceOptionsPropertyMaps(QString group)
{
    PropertyMaps maps;
    UserDefineClass::connectQPropertMaps(maps, initTileSourceOptionsPropertyMaps(group));
    UserDefineClass::connectQPropertMaps(maps, initFeatureSourceOptionsPropertyMaps(group, true));
    UserDefineClass::connectQPropertMaps(maps, StylesPropertMaps::initStylesPropertyMaps(group));
    PropertyRowWriter(maps, group).choice("geometry_type", {"point", "line", "polygon"}, "point");
    return maps;
}

// The driver rows go into `group` while the base rows go where `featureGroupOf` sends them. The
// two meet in one group when `group` is "features" or "feature_source".
PropertyMaps PublicPropertMaps::initOGRFeatureOptionsPropertyMaps(QString group, bool merge)
{
    PropertyMaps maps = startFeatureDriver(group, merge);
    // The inline geometry default is a closed, well-formed polygon ring.
    PropertyRowWriter(maps, group)
        .file("url", {"*"}, "default")
        .text("connection", "default")
        .text("ogr_driver", "default")
        .boolean("build_spatial_index", "true")
        .boolean("force_rebuild_spatial_index", "true")
        .text("geometry", "POLYGON((-100 47, -100 49, -95 48, -96 45, -98 42, -100 47))", Document)
        .text("geometry_url", "default")
        .text("layer", "default");
    return maps;
}

// Close to the xyz feature driver but not interchangeable with it: here `format` defaults to
// "json" and the levels stop at 100, while xyz uses "default" and 255.
PropertyMaps PublicPropertMaps::initTFSFeatureOptionsPropertyMaps(QString group, bool merge)
{
    PropertyMaps maps = startFeatureDriver(group, merge);
    PropertyRowWriter(maps, group)
        .file("url", {"*"}, "default")
        .text("format", "json")
        .boolean("invert_y", "false")
        .integer("min_level", "0", "100", "1", "0")
        .integer("max_level", "0", "100", "1", "23");
    return maps;
}

// The upper bound of `maxfeatures` is the largest signed 32-bit integer, so an accepted count
// still fits an int. Its default is 0, the lower bound.
PropertyMaps PublicPropertMaps::initWFSFeatureOptionsPropertyMaps(QString group, bool merge)
{
    PropertyMaps maps = startFeatureDriver(group, merge);
    PropertyRowWriter(maps, group)
        .file("url", {"*"}, "default")
        .text("geometry_profile", QString(), Document)
        .text("typename", "default")
        .text("outputformat", "default")
        .integer("maxfeatures", "0", "2147483647", "1", "0")
        .boolean("disable_tiling", "false")
        .number("request_buffer", "-", "-", "1", "6", "0");
    return maps;
}

// Shares its keys with the tfs driver, so a change to one key usually needs a look at the other
// builder, whose bounds and `format` default differ.
PropertyMaps PublicPropertMaps::initXYZFeatureOptionsPropertyMaps(QString group, bool merge)
{
    PropertyMaps maps = startFeatureDriver(group, merge);
    PropertyRowWriter(maps, group)
        .file("url", {"*"}, "default")
        .text("format", "default")
        .boolean("invert_y", "false")
        .integer("min_level", "0", "255", "1", "0")
        .integer("max_level", "0", "255", "1", "23");
    return maps;
}

PropertyMaps PublicPropertMaps::initMVTFeatureOptionsPropertyMaps(QString group, bool merge)
{
    PropertyMaps maps = startFeatureDriver(group, merge);
    PropertyRowWriter(maps, group).file("url", {"*"}, "default");
    return maps;
}

// Reads from a raster `layer`, so unlike the other feature drivers it has no `url` row.
PropertyMaps PublicPropertMaps::initRasterFeatureOptionsPropertyMaps(QString group, bool merge)
{
    PropertyMaps maps = startFeatureDriver(group, merge);
    PropertyRowWriter(maps, group)
        .text("layer", "default")
        .integer("level", "0", "2147483647", "1", "0")
        .text("attribute", "value");
    return maps;
}

// Completes a table that the caller already holds and remembers the driver between calls. After a
// call with "wfs", a call with an empty text builds the wfs rows again; if the first call of all
// is empty, no driver matches. An unknown text is remembered as well and replaces the last one
// that matched.
void PublicPropertMaps::addFeaturesQPropertMaps(PropertyMaps& table, QString driver)
{
    QString& remembered = rememberedFeatureDriver();
    if (driver.isEmpty()) {
        driver = remembered;
    }
    // Stored after the fallback, so an empty argument writes the old text back instead of erasing
    // it.
    remembered = driver;

    const QString group = QStringLiteral("features");
    for (const FeatureDriver& entry : featureDrivers) {
        if (driver == QLatin1String(entry.name)) {
            // The merge flag is false because the group is "features" already; true would place a
            // `features` row inside the block it describes.
            UserDefineClass::connectQPropertMaps(table, entry.builder(group, false));
            break;
        }
    }
    // These rows are added even when no driver matched. The base rows of the feature source are
    // missing in that case, since they come in through the driver builders.
    UserDefineClass::connectQPropertMaps(table, initCachePolicyPropertyMaps(group, false));
    UserDefineClass::connectQPropertMaps(table, initFiltersPropertyMaps(group));
}

// Builds a tree with one writer: `block` names a child in the current group and `to` moves into
// it. Each return to "filters" makes the next filter a sibling; without it `buffer`, for example,
// would end up inside "resample".
PropertyMaps PublicPropertMaps::initFiltersPropertyMaps(QString group)
{
    PropertyMaps maps;
    PropertyRowWriter(maps, group)
        .block("filters", "default")
        .to("filters")
        .block("resample", "default")
        .to("resample")
        .number("min_length", "-", "-", "1", "6", "0.0")
        .number("max_length", "-", "-", "1", "6", "1.7976931348623158e+308")
        .choice("mode", {"linear", "great_circle", "rhumb_line"}, "linear")
        .to("filters")
        .block("buffer", "default")
        .to("buffer")
        .number("distance", "-", "-", "1", "6", "1.0")
        .to("filters")
        .block("convert", "default")
        .to("convert")
        .choice("type", {"point", "line", "polygon"}, "point")
        .to("filters")
        .block("change_attribute", "default")
        .to("change_attribute")
        .text("key", "default")
        .text("value", "default");
    // Passing "filters" rather than `group` makes `intersect` one more child of the filters block.
    UserDefineClass::connectQPropertMaps(maps, initIntersectPropertyMaps("filters"));
    return maps;
}

// Takes the parent block as its group and leaves the filter's rows under "intersect". The writer
// stays there to the end, so `features` is a child of the intersect block and not of the caller's
// group.
PropertyMaps PublicPropertMaps::initIntersectPropertyMaps(QString group)
{
    // The last row, `features`, is described by whatever the surrounding table
    // holds under the group "features".
    PropertyMaps maps;
    PropertyRowWriter(maps, group)
        .block("intersect", "default")
        .to("intersect")
        .text("comment", "default")
        .boolean("contains", "true")
        .boolean("exact", "true")
        .block("features", "default");
    return maps;
}

// The flat counterpart of the intersect block: both switches stand directly in `group`. Without
// `merge` they are the whole table; with it the block row `features` and the base rows of the
// feature source follow.
PropertyMaps PublicPropertMaps::initIntersectFeatureFilterOptionsPropertyMaps(QString group, bool merge)
{
    PropertyMaps maps;
    PropertyRowWriter(maps, group).boolean("contains", "true").boolean("exact", "true");
    if (merge) {
        UserDefineClass::connectQPropertMaps(maps, initFeatureSourceOptionsPropertyMaps(group, true));
    }
    return maps;
}
