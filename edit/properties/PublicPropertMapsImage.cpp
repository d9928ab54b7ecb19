// Image layers: the image layer options, the colour filter chain, land cover,
// land use, road surface, video, splat mask and template material layers, and
// the colour ramp driver.
#include "PublicPropertMaps.h"

#include "PropertyRowWriter.h"
#include "StylesPropertMaps.h"
#include "UserDefineClass.h"

namespace {

// Flags for single rows. They combine with a bitwise or, as in `code_segment`, which is both
// Document and Required.
constexpr int Many = PropertyRowWriter::Many;
constexpr int Document = PropertyRowWriter::Document;
constexpr int Required = PropertyRowWriter::Required;

// Texture filter names, shared by the magnification and minification rows.
QStringList textureFilters()
{
    // Both filter rows default to "LINEAR", so that entry has to stay in the list.
    return {"LINEAR",  "LINEAR_MIPMAP_LINEAR",  "LINEAR_MIPMAP_NEAREST",
            "NEAREST", "NEAREST_MIPMAP_LINEAR", "NEAREST_MIPMAP_NEAREST"};
}

} // namespace

// Terrain layer rows come first, then two runs of image rows with the colour filter chain between
// them. Land cover, road surface, video and template material tables all build on this one, so a
// row added here appears in each of them.
PropertyMaps PublicPropertMaps::initImageLayerOptionsPropertyMaps(QString group)
{
    PropertyMaps maps;
    UserDefineClass::connectQPropertMaps(maps, initTerrainLayerOptionsPropertyMaps(group));
    PropertyRowWriter(maps, group)
        .file("nodata_image", {"*"}, "default")
        .number("min_range", "-", "-", "1", "6", "0.0")
        .number("max_range", "-", "-", "1", "6", "3.402823466e+38")
        .number("attenuation_range", "-", "-", "1", "6", "2500000.0")
        .choice("blend", {"modulate", "interpolate"}, "interpolate")
        .boolean("shared", "false")
        .boolean("coverage", "false")
        .boolean("feather_pixels", "false")
        .text("altitude", "0.0m")
        .text("transparent_color", "0 0 0 255");
    UserDefineClass::connectQPropertMaps(maps, initColorFilterChainPropertyMaps(group));
    // A new writer starts at `group` again. The moves into nested groups happened in the chain's
    // own writer and have no effect on these rows.
    PropertyRowWriter(maps, group)
        .choice("mag_filter", textureFilters(), "LINEAR")
        .choice("min_filter", textureFilters(), "LINEAR")
        .choice("texture_compression", {"none", "auto", "fastdxt"}, "auto")
        .text("shared_sampler", "default")
        .text("shared_matrix", "default");
    return maps;
}

// Each filter is a block under "color_filters" with its parameters in a group of its own. That
// separation matters because short keys recur: `r`, `g` and `b` occur in both "chroma_key" and
// "rgb", and `c` in both "brightness_contrast" and "cmyk". The return to "color_filters" before
// each new filter, and before `night`, keeps them all siblings.
PropertyMaps PublicPropertMaps::initColorFilterChainPropertyMaps(QString group)
{
    PropertyMaps maps;
    PropertyRowWriter(maps, group)
        .block("color_filters", QString(), Required)
        .to("color_filters")
        .block("brightness_contrast", QString(), Required)
        .to("brightness_contrast")
        .number("b", "0", "5", "0.1", "6", "1.0", Required)
        .number("c", "0", "5", "0.1", "6", "1.0", Required)
        .to("color_filters")
        .block("chroma_key", QString(), Required)
        .to("chroma_key")
        .number("r", "0", "1", "0.1", "6", "0.0", Required)
        .number("g", "0", "1", "0.1", "6", "0.0", Required)
        .number("b", "0", "1", "0.1", "6", "0.0", Required)
        .number("distance", "0", "2", "0.1", "6", "0.0", Required)
        .to("color_filters")
        .block("cmyk", QString(), Required)
        .to("cmyk")
        .number("c", "-1", "1", "0.1", "6", "0.0", Required)
        .number("m", "-1", "1", "0.1", "6", "0.0", Required)
        .number("y", "-1", "1", "0.1", "6", "0.0", Required)
        .number("k", "-1", "1", "0.1", "6", "0.0", Required)
        .to("color_filters")
        .block("gamma", QString(), Required)
        .to("gamma")
        .number("rgb", "0", "3", "0.1", "6", "1.0", Required)
        .to("color_filters")
        .block("hsl", QString(), Required)
        .to("hsl")
        .number("h", "-1", "1", "0.1", "6", "0.0", Required)
        .number("s", "-1", "1", "0.1", "6", "0.0", Required)
        .number("l", "-1", "1", "0.1", "6", "0.0", Required)
        .to("color_filters")
        .block("rgb", QString(), Required)
        .to("rgb")
        .number("r", "0", "1", "0.1", "6", "0.0", Required)
        .number("g", "0", "1", "0.1", "6", "0.0", Required)
        .number("b", "0", "1", "0.1", "6", "0.0", Required)
        .to("color_filters")
        .code("glsl", QString(), Required)
        .to("glsl")
        .text("code_segment", QString(), Document | Required)
        .text("name", "default", Required)
        .text("function", QString(), Required)
        .choice("type", {"vertex", "fragment"}, "fragment", Required)
        .to("color_filters")
        .presence("night", "false", Required);
    return maps;
}

// Extends the image layer with two numbers and the coverages block. The `warp` here belongs to the
// layer; each coverage has another `warp` under its own group.
PropertyMaps PublicPropertMaps::initLandCoverOptionsPropertyMaps(QString group)
{
    PropertyMaps maps;
    UserDefineClass::connectQPropertMaps(maps, initImageLayerOptionsPropertyMaps(group));
    PropertyRowWriter(maps, group)
        .number("warp", "-", "-", "0.1", "6", "0.0")
        .integer("noise_lod", "0", "-", "1", "12");
    UserDefineClass::connectQPropertMaps(maps, initCoveragesPropertyMaps(group));
    return maps;
}

// Three steps down: `coverages` stands in the caller's group, `coverage` under "coverages", and
// the rows of a coverage under "coverage".
PropertyMaps PublicPropertMaps::initCoveragesPropertyMaps(QString group)
{
    PropertyMaps maps;
    PropertyRowWriter(maps, group).block("coverages", "default").to("coverages").element("coverage", QString(), Many);
    // The group passed here must be spelled like the element written above, since that name ties
    // the rows to it.
    UserDefineClass::connectQPropertMaps(maps, initCoveragePropertyMaps("coverage"));
    return maps;
}

// Describes a single coverage and ends with its mappings. True makes each mapping pair a class
// with a `value`.
PropertyMaps PublicPropertMaps::initCoveragePropertyMaps(QString group)
{
    PropertyMaps maps;
    PropertyRowWriter(maps, group)
        .text("name", "default", Required)
        .text("driver", "gdal", Required)
        .file("url", {"*"}, "default")
        .number("warp", "-", "-", "0.1", "6", "0.0");
    UserDefineClass::connectQPropertMaps(maps, initLandCoverMappingsPropertyMaps(group, true));
    return maps;
}

// The mapping rows always go into the group "mapping", whatever `group` is. Merging a table built
// with true and one built with false would therefore put `value` and `amplitude` side by side in
// that one group.
PropertyMaps PublicPropertMaps::initLandCoverMappingsPropertyMaps(QString group, bool mappingValue)
{
    PropertyMaps maps;
    PropertyRowWriter(maps, group)
        .block("land_cover_mappings", "default")
        .to("land_cover_mappings")
        .element("mapping", QString(), Many);
    UserDefineClass::connectQPropertMaps(maps, initMappingPropertyMaps("mapping", mappingValue));
    return maps;
}

// Both variants begin with the required `class` and differ in the key of the number: coverages
// pass true for `value`, the fractal elevation layer passes false for `amplitude`.
PropertyMaps PublicPropertMaps::initMappingPropertyMaps(QString group, bool mappingValue)
{
    PropertyMaps maps;
    PropertyRowWriter rows(maps, group);
    if (mappingValue) {
        rows.text("class", "default", Required).number("value", "-", "-", "0.1", "6", "0.0", Required);
    } else {
        rows.text("class", "default", Required).number("amplitude", "-", "-", "0.1", "6", "0.0", Required);
    }
    return maps;
}

// The flag is tested twice so that the tile source rows come before the driver's own rows and the
// `images` block after them. With false the table holds just `warp`, `base_lod` and `bits`.
PropertyMaps PublicPropertMaps::initLandUseOptionsPropertyMaps(QString group, bool merge)
{
    PropertyMaps maps;
    if (merge) {
        UserDefineClass::connectQPropertMaps(maps, initTileSourceOptionsPropertyMaps(group));
    }
    PropertyRowWriter(maps, group)
        .number("warp", "-", "-", "1", "6", "0.01")
        .integer("base_lod", "0", "2147483647", "1", "32")
        .integer("bits", "0", "2147483647", "1", "32");
    if (merge) {
        UserDefineClass::connectQPropertMaps(maps, initImageLayersPropertyMaps(group));
    }
    return maps;
}

// Names the element `image` under "images" but writes no rows for the group "image" itself.
PropertyMaps PublicPropertMaps::initImageLayersPropertyMaps(QString group)
{
    PropertyMaps maps;
    PropertyRowWriter(maps, group).block("images", "default").to("images").element("image", QString(), Many);
    return maps;
}

// Combines an image layer with a feature source. The base rows of the latter go under "features",
// while the text row `feature_source` stands in `group` next to the block row. `buffer_width` is a
// text row, not a number, although its default reads "0.0".
PropertyMaps PublicPropertMaps::initRoadSurfaceLayerOptionsPropertyMaps(QString group)
{
    PropertyMaps maps;
    UserDefineClass::connectQPropertMaps(maps, initImageLayerOptionsPropertyMaps(group));
    UserDefineClass::connectQPropertMaps(maps, initFeatureSourceOptionsPropertyMaps(group, true));
    PropertyRowWriter(maps, group).text("feature_source", "default").text("buffer_width", "0.0");
    UserDefineClass::connectQPropertMaps(maps, StylesPropertMaps::initStylesPropertyMaps(group));
    return maps;
}

// An image layer with one addition, the `url` of the video; changes to the image rows carry over.
PropertyMaps PublicPropertMaps::initVideoLayerOptionsPropertyMaps(QString group)
{
    PropertyMaps maps;
    UserDefineClass::connectQPropertMaps(maps, initImageLayerOptionsPropertyMaps(group));
    PropertyRowWriter(maps, group).file("url", {"*"}, "default");
    return maps;
}

// With `merge` false the tile source rows are dropped and the two rows of the mask remain.
PropertyMaps PublicPropertMaps::initSplatMaskOptionsPropertyMaps(QString group, bool merge)
{
    PropertyMaps maps;
    if (merge) {
        UserDefineClass::connectQPropertMaps(maps, initTileSourceOptionsPropertyMaps(group));
    }
    PropertyRowWriter(maps, group).number("contrast", "-", "-", "1", "6", "0.0").text("classification_path", "default");
    return maps;
}

// Purely a combination of three other tables, so without `merge` it is empty. The first two are
// built into the same group, and the feature source adds its block row there.
PropertyMaps PublicPropertMaps::initTemplateMatClassOptionsPropertyMaps(QString group, bool merge)
{
    PropertyMaps maps;
    if (merge) {
        UserDefineClass::connectQPropertMaps(maps, initTileSourceOptionsPropertyMaps(group));
        UserDefineClass::connectQPropertMaps(maps, initImageLayerOptionsPropertyMaps(group));
        UserDefineClass::connectQPropertMaps(maps, initFeatureSourceOptionsPropertyMaps(group, true));
    }
    return maps;
}

// Takes the elevation driver as an extra argument, so it does not fit the two-argument builder
// type used by the driver tables. For group "image" and driver "gdal" with `merge` set, "image"
// holds the tile source rows, a row `elevation` and `ramp`, while the gdal rows are built for
// "elevation".
PropertyMaps PublicPropertMaps::initColorRampOptionsPropertyMaps(QString group, QString elevationDriver, bool merge)
{
    PropertyMaps maps;
    if (merge) {
        UserDefineClass::connectQPropertMaps(maps, initTileSourceOptionsPropertyMaps(group));
    }
    // `merge` is passed on as the block flag. With false the elevation rows are still built, but
    // the row `elevation` in `group` is left out.
    UserDefineClass::connectQPropertMaps(maps, getElevationPropertyMaps(group, elevationDriver, merge));
    PropertyRowWriter(maps, group).file("ramp", {"*"}, "default");
    return maps;
}
