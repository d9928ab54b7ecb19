// Feature-based model layers: feature model options with fading, layout and
// styles, the feature model source, the geometry compiler, and the geometry,
// mask, stencil and sub-model drivers.
#include "PublicPropertMaps.h"

#include "PropertyRowWriter.h"
#include "StylesPropertMaps.h"
#include "UserDefineClass.h"

namespace {

constexpr int Many = PropertyRowWriter::Many;

} // namespace

// The switches and the granularity stand directly in `group`. Fading, indexing, features and
// layout each add a block row there and keep their details under the group that block names, so
// their keys cannot collide with the ones written here.
PropertyMaps PublicPropertMaps::initFeatureModelOptionsPropertyMaps(QString group)
{
    PropertyMaps maps;
    PropertyRowWriter(maps, group)
        .text("feature_name", "default")
        .boolean("lighting", "true")
        .number("max_granularity", "-", "-", "1", "6", "1.0")
        .boolean("cluster_culling", "true")
        .boolean("backface_culling", "true")
        .boolean("alpha_blending", "true")
        .boolean("node_caching", "false")
        .boolean("session_wide_resource_cache", "true");
    UserDefineClass::connectQPropertMaps(maps, initFadeOptionsMaps(group));
    UserDefineClass::connectQPropertMaps(maps, initFeatureSourceIndexOptionsMaps(group));
    // True is needed for the row `features` to appear in `group`; without it the feature rows
    // would have no parent row in this table.
    UserDefineClass::connectQPropertMaps(maps, initFeatureSourceOptionsPropertyMaps(group, true));
    UserDefineClass::connectQPropertMaps(maps, initLayoutPropertyMaps(group));
    UserDefineClass::connectQPropertMaps(maps, StylesPropertMaps::initStylesPropertyMaps(group));
    return maps;
}

// The default of `max_range` is about the largest single-precision float, so it sets no practical
// limit until a smaller value is entered. The three numbers stand under "fading", apart from the
// `max_range` of the layout.
PropertyMaps PublicPropertMaps::initFadeOptionsMaps(QString group)
{
    PropertyMaps maps;
    PropertyRowWriter(maps, group)
        .block("fading", "default")
        .to("fading")
        .number("duration", "-", "-", "1", "6", "1.0")
        .number("max_range", "-", "-", "1", "6", "3.402823466e+38")
        .number("attenuation_distance", "-", "-", "1", "6", "1000.0");
    return maps;
}

// Two levels deep: the layout rows stand under "layout" and those of a single level under "level".
// Both have `min_range` and `max_range`, and only the move to "level" keeps the two pairs apart.
// Rows for the layout as a whole must therefore be written before that move.
PropertyMaps PublicPropertMaps::initLayoutPropertyMaps(QString group)
{
    PropertyMaps maps;
    PropertyRowWriter(maps, group)
        .element("layout", "default")
        .to("layout")
        .integer("tile_size", "0", "-", "1", "1000000")
        .number("tile_size_factor", "1", "10000", "1", "6", "15.0")
        .boolean("crop_features", "false")
        .number("priority_offset", "-", "-", "1", "6", "0.0")
        .number("priority_scale", "-", "-", "1", "6", "1.0")
        .number("min_range", "-", "-", "1", "6", "0.0")
        .number("max_range", "-", "-", "1", "6", "60000000.0")
        .boolean("paged", "true")
        .textBlock("level", QString(), Many)
        .to("level")
        .number("min_range", "-", "-", "1", "6", "0.0")
        .number("max_range", "-", "-", "1", "6", "60000000")
        .text("style", "default")
        .text("class", "default")
        .text("name", "default");
    return maps;
}

// The text row `feature_source` stands beside the block row `features`, which the feature model
// options bring in. They are separate keys in the same group, and neither replaces the other.
PropertyMaps PublicPropertMaps::initFeatureModelSourceOptionsPropertyMaps(QString group)
{
    PropertyMaps maps;
    UserDefineClass::connectQPropertMaps(maps, initModelSourceOptionsPropertyMaps(group));
    PropertyRowWriter(maps, group).text("feature_source", "default");
    UserDefineClass::connectQPropertMaps(maps, initFeatureModelOptionsPropertyMaps(group));
    return maps;
}

// All rows stand in one flat group. `feature_name` and `max_granularity` are also keys of the
// feature model options, where the granularity defaults to 1.0 instead of 0.0.
PropertyMaps PublicPropertMaps::initGeometryCompilerOptionsPropertyMaps(QString group)
{
    PropertyMaps maps;
    PropertyRowWriter(maps, group)
        .number("max_granularity", "-", "-", "1", "6", "0.0")
        .boolean("merge_geometry", "true")
        .boolean("clustering", "true")
        .boolean("instancing", "true")
        .text("feature_name", "default")
        .boolean("ignore_altitude", "true")
        .choice("geo_interpolation", {"great_circle", "rhumb_line"}, "great_circle")
        .boolean("use_vbo", "true")
        .boolean("use_texture_arrays", "true")
        .boolean("optimize_state_sharing", "true")
        .boolean("optimize", "true")
        .boolean("validate", "true")
        .number("max_polygon_tiling_angle", "-", "-", "1", "6", "45.0")
        .choice("shader_policy", {"disable", "inherit", "generate"}, "generate");
    return maps;
}

// Has no rows of its own, so without `merge` the result is an empty table.
PropertyMaps PublicPropertMaps::initFeatureGeomModelOptionsPropertyMaps(QString group, bool merge)
{
    PropertyMaps maps;
    if (merge) {
        // Compiler rows go in before the model source rows. Both tables write `feature_name` and
        // `max_granularity` into the same group, so check how the merge treats a repeated key
        // before swapping these two calls.
        UserDefineClass::connectQPropertMaps(maps, initGeometryCompilerOptionsPropertyMaps(group));
        UserDefineClass::connectQPropertMaps(maps, initFeatureModelSourceOptionsPropertyMaps(group));
    }
    return maps;
}

// The whole content is the feature source table. A call without `merge` returns an empty table,
// which callers must accept as a valid result.
PropertyMaps PublicPropertMaps::initFeatureMaskOptionsPropertyMaps(QString group, bool merge)
{
    PropertyMaps maps;
    if (merge) {
        UserDefineClass::connectQPropertMaps(maps, initFeatureSourceOptionsPropertyMaps(group, true));
    }
    return maps;
}

// The model source rows depend on `merge`, the stencil's own rows do not. With false the table
// consists of the six rows written below.
PropertyMaps PublicPropertMaps::initFeatureStencilModelOptionsPropertyMaps(QString group, bool merge)
{
    PropertyMaps maps;
    if (merge) {
        UserDefineClass::connectQPropertMaps(maps, initFeatureModelSourceOptionsPropertyMaps(group));
    }
    PropertyRowWriter(maps, group)
        .file("url", {"*"}, "default")
        .number("extrusion_distance", "-", "-", "1", "6", "300000")
        .number("densification_threshold", "-", "-", "1", "6", "1000000")
        .boolean("inverted", "false")
        .boolean("mask", "false")
        .boolean("show_volumes", "false");
    return maps;
}

// With `merge` false only `url` and `height_offset` remain. With true they follow the complete
// feature model source, including its layout and style rows.
PropertyMaps PublicPropertMaps::initFeatureSubModelOptionsPropertyMaps(QString group, bool merge)
{
    PropertyMaps maps;
    if (merge) {
        UserDefineClass::connectQPropertMaps(maps, initFeatureModelSourceOptionsPropertyMaps(group));
    }
    PropertyRowWriter(maps, group).file("url", {"*"}, "default").number("height_offset", "-", "-", "1", "6", "0");
    return maps;
}
