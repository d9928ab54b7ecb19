// Key translation: the sixteen stage tables of PublicProperty and their chain.
#include "PublicProperty.h"

#include <cstddef>

namespace {

// Offers `text` to the translator when it equals one of `keys` (whole text,
// case-sensitive); any other text comes back unchanged.
template <std::size_t N>
QString translateStage(const QString& text, const char* const (&keys)[N])
{
    // N is deduced from the array type, so a table can grow without a count being updated, but the
    // argument must be the array itself, not a pointer to it. The scan runs in table order and
    // ends at the first match, so one stage translates a text at most once. For example, "point"
    // in stage 1 is compared with fifteen other entries before its own is reached.
    for (const char* key : keys) {
        // No trimming and no prefix match takes place: "add" does not match the entry "add level".
        // The key is read as Latin-1 here, while tr reads its source text as UTF-8, so entries
        // have to stay plain ASCII for both to see the same characters.
        if (text == QLatin1String(key)) {
            // The key is a run-time pointer here, which Qt's lupdate cannot extract; the
            // QT_TRANSLATE_NOOP around each table entry is what makes the literal visible to it.
            // That macro yields just the text, and its context must equal the class name, because
            // tr looks the key up under "PublicProperty". The nullptr means no disambiguation, and
            // -1 means no plural form. When no translator has an entry, tr returns the key itself,
            // so a caller cannot tell that case from a miss.
            return PublicProperty::tr(key, nullptr, -1);
        }
    }
    // Handing back the received text, rather than an empty one, is what lets the stages be
    // chained: the next stage can still test it.
    return text;
}

// The entries ending in "-" include that dash as part of the key. The indexed setPropertyName
// looks such a key up before it turns "-" into "@", so an entry without its dash would no longer
// be found. With "viewpoints-", index 0 and an empty path, the label is the translation of
// "viewpoints-" followed by "0". The remaining entries, such as "add level", are plain texts,
// matched with their blank.
const char* const stage1Keys[] = {
    QT_TRANSLATE_NOOP("PublicProperty", "imagelayers-"),
    QT_TRANSLATE_NOOP("PublicProperty", "elevationlayers-"),
    QT_TRANSLATE_NOOP("PublicProperty", "vectorlayers-"),
    QT_TRANSLATE_NOOP("PublicProperty", "featuremodellayers-"),
    QT_TRANSLATE_NOOP("PublicProperty", "featuresourcelayers-"),
    QT_TRANSLATE_NOOP("PublicProperty", "modellist-"),
    QT_TRANSLATE_NOOP("PublicProperty", "viewpoints-"),
    QT_TRANSLATE_NOOP("PublicProperty", "extensions-"),
    QT_TRANSLATE_NOOP("PublicProperty", "markerlist-"),
    QT_TRANSLATE_NOOP("PublicProperty", "masklayers-"),
    QT_TRANSLATE_NOOP("PublicProperty", "otherlayers-"),
    QT_TRANSLATE_NOOP("PublicProperty", "level"),
    QT_TRANSLATE_NOOP("PublicProperty", "selector"),
    QT_TRANSLATE_NOOP("PublicProperty", "add level"),
    QT_TRANSLATE_NOOP("PublicProperty", "add selector"),
    QT_TRANSLATE_NOOP("PublicProperty", "point"),
    QT_TRANSLATE_NOOP("PublicProperty", "add"),
};

// "style" and "styles" each need an entry, since a match covers the whole text. The names ending
// in "Symbol" have a capital S, and a text such as "iconsymbol" would pass by. "tile_size" is
// listed again in stage 3 and "model" again in stage 9; both are normally translated here, as this
// stage runs first. Removing one of them here would leave the later entry to do the work.
const char* const stage2Keys[] = {
    QT_TRANSLATE_NOOP("PublicProperty", "scene"),
    QT_TRANSLATE_NOOP("PublicProperty", "cache_policy"),
    QT_TRANSLATE_NOOP("PublicProperty", "features"),
    QT_TRANSLATE_NOOP("PublicProperty", "resample"),
    QT_TRANSLATE_NOOP("PublicProperty", "styles"),
    QT_TRANSLATE_NOOP("PublicProperty", "style"),
    QT_TRANSLATE_NOOP("PublicProperty", "script"),
    QT_TRANSLATE_NOOP("PublicProperty", "location"),
    QT_TRANSLATE_NOOP("PublicProperty", "layout"),
    QT_TRANSLATE_NOOP("PublicProperty", "tile_size"),
    QT_TRANSLATE_NOOP("PublicProperty", "tile_size_factor"),
    QT_TRANSLATE_NOOP("PublicProperty", "crop_features"),
    QT_TRANSLATE_NOOP("PublicProperty", "priority_offset"),
    QT_TRANSLATE_NOOP("PublicProperty", "priority_scale"),
    QT_TRANSLATE_NOOP("PublicProperty", "library"),
    QT_TRANSLATE_NOOP("PublicProperty", "orientation"),
    QT_TRANSLATE_NOOP("PublicProperty", "label"),
    QT_TRANSLATE_NOOP("PublicProperty", "place"),
    QT_TRANSLATE_NOOP("PublicProperty", "circle"),
    QT_TRANSLATE_NOOP("PublicProperty", "ellipse"),
    QT_TRANSLATE_NOOP("PublicProperty", "feature"),
    QT_TRANSLATE_NOOP("PublicProperty", "local_geometry"),
    QT_TRANSLATE_NOOP("PublicProperty", "model"),
    QT_TRANSLATE_NOOP("PublicProperty", "rectangle"),
    QT_TRANSLATE_NOOP("PublicProperty", "imageoverlay"),
    QT_TRANSLATE_NOOP("PublicProperty", "position"),
    QT_TRANSLATE_NOOP("PublicProperty", "geometry"),
    QT_TRANSLATE_NOOP("PublicProperty", "radius"),
    QT_TRANSLATE_NOOP("PublicProperty", "radius_major"),
    QT_TRANSLATE_NOOP("PublicProperty", "radius_minor"),
    QT_TRANSLATE_NOOP("PublicProperty", "width"),
    QT_TRANSLATE_NOOP("PublicProperty", "height"),
    QT_TRANSLATE_NOOP("PublicProperty", "terrain"),
    QT_TRANSLATE_NOOP("PublicProperty", "altitudeSymbol"),
    QT_TRANSLATE_NOOP("PublicProperty", "billboardSymbol"),
    QT_TRANSLATE_NOOP("PublicProperty", "coverageSymbol"),
    QT_TRANSLATE_NOOP("PublicProperty", "extrusionSymbol"),
    QT_TRANSLATE_NOOP("PublicProperty", "iconSymbol"),
    QT_TRANSLATE_NOOP("PublicProperty", "strokeSymbol"),
    QT_TRANSLATE_NOOP("PublicProperty", "markerSymbol"),
    QT_TRANSLATE_NOOP("PublicProperty", "modelSymbol"),
    QT_TRANSLATE_NOOP("PublicProperty", "pointSymbol"),
    QT_TRANSLATE_NOOP("PublicProperty", "fillSymbol"),
    QT_TRANSLATE_NOOP("PublicProperty", "renderSymbol"),
    QT_TRANSLATE_NOOP("PublicProperty", "textSymbol"),
    QT_TRANSLATE_NOOP("PublicProperty", "skinSymbol"),
    QT_TRANSLATE_NOOP("PublicProperty", "animation"),
    QT_TRANSLATE_NOOP("PublicProperty", "path_name"),
    QT_TRANSLATE_NOOP("PublicProperty", "start_time"),
    QT_TRANSLATE_NOOP("PublicProperty", "start_speed"),
    QT_TRANSLATE_NOOP("PublicProperty", "speed"),
    QT_TRANSLATE_NOOP("PublicProperty", "end_speed"),
    QT_TRANSLATE_NOOP("PublicProperty", "turning_radius"),
    QT_TRANSLATE_NOOP("PublicProperty", "clamp_to_terrain"),
    QT_TRANSLATE_NOOP("PublicProperty", "icon_to_terrain"),
    QT_TRANSLATE_NOOP("PublicProperty", "is2d3d"),
};

// Many entries are short everyday words such as "name", "type" or "text". setPropertyValue sends
// values through the same tables, so a value that happens to equal one of them is also shown
// translated: the value "cache" appears as the translation of "cache". "tile_size" has already
// been through stage 2 and matches here only if its translation is the same as the key, in which
// case the lookup gives the same text once more.
const char* const stage3Keys[] = {
    QT_TRANSLATE_NOOP("PublicProperty", "name"),
    QT_TRANSLATE_NOOP("PublicProperty", "driver"),
    QT_TRANSLATE_NOOP("PublicProperty", "enabled"),
    QT_TRANSLATE_NOOP("PublicProperty", "url"),
    QT_TRANSLATE_NOOP("PublicProperty", "profile"),
    QT_TRANSLATE_NOOP("PublicProperty", "profile_extern"),
    QT_TRANSLATE_NOOP("PublicProperty", "srs_enum"),
    QT_TRANSLATE_NOOP("PublicProperty", "usage"),
    QT_TRANSLATE_NOOP("PublicProperty", "max_age"),
    QT_TRANSLATE_NOOP("PublicProperty", "min_time"),
    QT_TRANSLATE_NOOP("PublicProperty", "nodata_image"),
    QT_TRANSLATE_NOOP("PublicProperty", "opacity"),
    QT_TRANSLATE_NOOP("PublicProperty", "max_data_level"),
    QT_TRANSLATE_NOOP("PublicProperty", "max_level"),
    QT_TRANSLATE_NOOP("PublicProperty", "min_level"),
    QT_TRANSLATE_NOOP("PublicProperty", "format"),
    QT_TRANSLATE_NOOP("PublicProperty", "layers"),
    QT_TRANSLATE_NOOP("PublicProperty", "tile_size"),
    QT_TRANSLATE_NOOP("PublicProperty", "srs"),
    QT_TRANSLATE_NOOP("PublicProperty", "transparent"),
    QT_TRANSLATE_NOOP("PublicProperty", "build_spatial_index"),
    QT_TRANSLATE_NOOP("PublicProperty", "min_length"),
    QT_TRANSLATE_NOOP("PublicProperty", "max_length"),
    QT_TRANSLATE_NOOP("PublicProperty", "mode"),
    QT_TRANSLATE_NOOP("PublicProperty", "buffer"),
    QT_TRANSLATE_NOOP("PublicProperty", "distance"),
    QT_TRANSLATE_NOOP("PublicProperty", "convert"),
    QT_TRANSLATE_NOOP("PublicProperty", "filters"),
    QT_TRANSLATE_NOOP("PublicProperty", "change_attribute"),
    QT_TRANSLATE_NOOP("PublicProperty", "key"),
    QT_TRANSLATE_NOOP("PublicProperty", "intersect"),
    QT_TRANSLATE_NOOP("PublicProperty", "comment"),
    QT_TRANSLATE_NOOP("PublicProperty", "contains"),
    QT_TRANSLATE_NOOP("PublicProperty", "exact"),
    QT_TRANSLATE_NOOP("PublicProperty", "type"),
    QT_TRANSLATE_NOOP("PublicProperty", "cache"),
    QT_TRANSLATE_NOOP("PublicProperty", "path"),
    QT_TRANSLATE_NOOP("PublicProperty", "language"),
    QT_TRANSLATE_NOOP("PublicProperty", "class"),
    QT_TRANSLATE_NOOP("PublicProperty", "style_expr"),
    QT_TRANSLATE_NOOP("PublicProperty", "class_expr"),
    QT_TRANSLATE_NOOP("PublicProperty", "query"),
    QT_TRANSLATE_NOOP("PublicProperty", "expr"),
    QT_TRANSLATE_NOOP("PublicProperty", "where"),
    QT_TRANSLATE_NOOP("PublicProperty", "expression"),
    QT_TRANSLATE_NOOP("PublicProperty", "orderby"),
    QT_TRANSLATE_NOOP("PublicProperty", "extent"),
    QT_TRANSLATE_NOOP("PublicProperty", "text"),
};

// The option keys that initVPBOptionsPropertyMaps adds beside "url" are in this table, from
// "primary_split_level" to "directory_structure". A key renamed there must be renamed here too, or
// it is no longer recognised. "layer" is separate from "layers" in stage 3. "altitude" is repeated
// in stage 6 and "lod_blending" in stage 11; this stage sees them first.
const char* const stage4Keys[] = {
    QT_TRANSLATE_NOOP("PublicProperty", "lighting"),
    QT_TRANSLATE_NOOP("PublicProperty", "elevation_tile_size"),
    QT_TRANSLATE_NOOP("PublicProperty", "overlay_blending"),
    QT_TRANSLATE_NOOP("PublicProperty", "elevation_interpolation"),
    QT_TRANSLATE_NOOP("PublicProperty", "min_tile_range_factor"),
    QT_TRANSLATE_NOOP("PublicProperty", "min_lod"),
    QT_TRANSLATE_NOOP("PublicProperty", "max_lod"),
    QT_TRANSLATE_NOOP("PublicProperty", "first_lod"),
    QT_TRANSLATE_NOOP("PublicProperty", "compress_normal_maps"),
    QT_TRANSLATE_NOOP("PublicProperty", "mercator_fast_path"),
    QT_TRANSLATE_NOOP("PublicProperty", "blending"),
    QT_TRANSLATE_NOOP("PublicProperty", "color"),
    QT_TRANSLATE_NOOP("PublicProperty", "normalize_edges"),
    QT_TRANSLATE_NOOP("PublicProperty", "elevation_smoothing"),
    QT_TRANSLATE_NOOP("PublicProperty", "normal_maps"),
    QT_TRANSLATE_NOOP("PublicProperty", "sample_ratio"),
    QT_TRANSLATE_NOOP("PublicProperty", "bin_number"),
    QT_TRANSLATE_NOOP("PublicProperty", "skirt_ratio"),
    QT_TRANSLATE_NOOP("PublicProperty", "vertical_scale"),
    QT_TRANSLATE_NOOP("PublicProperty", "gpu_tessellation"),
    QT_TRANSLATE_NOOP("PublicProperty", "high_resolution_first"),
    QT_TRANSLATE_NOOP("PublicProperty", "merges_per_frame"),
    QT_TRANSLATE_NOOP("PublicProperty", "range_mode"),
    QT_TRANSLATE_NOOP("PublicProperty", "tile_pixel_size"),
    QT_TRANSLATE_NOOP("PublicProperty", "morph_terrain"),
    QT_TRANSLATE_NOOP("PublicProperty", "morph_imagery"),
    QT_TRANSLATE_NOOP("PublicProperty", "engine"),
    QT_TRANSLATE_NOOP("PublicProperty", "primary_split_level"),
    QT_TRANSLATE_NOOP("PublicProperty", "secondary_split_level"),
    QT_TRANSLATE_NOOP("PublicProperty", "layer"),
    QT_TRANSLATE_NOOP("PublicProperty", "layer_setname"),
    QT_TRANSLATE_NOOP("PublicProperty", "xmin"),
    QT_TRANSLATE_NOOP("PublicProperty", "ymin"),
    QT_TRANSLATE_NOOP("PublicProperty", "xmax"),
    QT_TRANSLATE_NOOP("PublicProperty", "ymax"),
    QT_TRANSLATE_NOOP("PublicProperty", "num_tiles_wide_at_lod_0"),
    QT_TRANSLATE_NOOP("PublicProperty", "num_tiles_high_at_lod_0"),
    QT_TRANSLATE_NOOP("PublicProperty", "base_name"),
    QT_TRANSLATE_NOOP("PublicProperty", "terrain_tile_cache_size"),
    QT_TRANSLATE_NOOP("PublicProperty", "directory_structure"),
    QT_TRANSLATE_NOOP("PublicProperty", "lod_blending"),
    QT_TRANSLATE_NOOP("PublicProperty", "contour_map"),
    QT_TRANSLATE_NOOP("PublicProperty", "shared"),
    QT_TRANSLATE_NOOP("PublicProperty", "shared_sampler"),
    QT_TRANSLATE_NOOP("PublicProperty", "shared_matrix"),
    QT_TRANSLATE_NOOP("PublicProperty", "coverages"),
    QT_TRANSLATE_NOOP("PublicProperty", "coverage"),
    QT_TRANSLATE_NOOP("PublicProperty", "feather_pixels"),
    QT_TRANSLATE_NOOP("PublicProperty", "altitude"),
    QT_TRANSLATE_NOOP("PublicProperty", "transparent_color"),
    QT_TRANSLATE_NOOP("PublicProperty", "color_filters"),
    QT_TRANSLATE_NOOP("PublicProperty", "brightness_contrast"),
    QT_TRANSLATE_NOOP("PublicProperty", "chroma_key"),
    QT_TRANSLATE_NOOP("PublicProperty", "cmyk"),
    QT_TRANSLATE_NOOP("PublicProperty", "gamma"),
    QT_TRANSLATE_NOOP("PublicProperty", "hsl"),
    QT_TRANSLATE_NOOP("PublicProperty", "rgb"),
    QT_TRANSLATE_NOOP("PublicProperty", "glsl"),
    QT_TRANSLATE_NOOP("PublicProperty", "mag_filter"),
    QT_TRANSLATE_NOOP("PublicProperty", "min_filter"),
    QT_TRANSLATE_NOOP("PublicProperty", "draped"),
    QT_TRANSLATE_NOOP("PublicProperty", "geometry_resolution"),
};

// The WMS option keys are spread over three tables: "capabilities_url", "wms_version" or
// "seconds_per_frame" are here, "layers", "format" and "srs" in stage 3, and "style" in stage 2.
// Which table holds a key makes no difference to the translation found, because all entries share
// one context. "scaleX", "scaleY" and "scaleZ" are matched with their capital letter, apart from
// "scale".
const char* const stage5Keys[] = {
    QT_TRANSLATE_NOOP("PublicProperty", "texture_compression"),
    QT_TRANSLATE_NOOP("PublicProperty", "min_resolution"),
    QT_TRANSLATE_NOOP("PublicProperty", "max_resolution"),
    QT_TRANSLATE_NOOP("PublicProperty", "loading_weight"),
    QT_TRANSLATE_NOOP("PublicProperty", "edge_buffer_ratio"),
    QT_TRANSLATE_NOOP("PublicProperty", "reprojected_tilesize"),
    QT_TRANSLATE_NOOP("PublicProperty", "vdatum"),
    QT_TRANSLATE_NOOP("PublicProperty", "cacheid"),
    QT_TRANSLATE_NOOP("PublicProperty", "cache_format"),
    QT_TRANSLATE_NOOP("PublicProperty", "proxy"),
    QT_TRANSLATE_NOOP("PublicProperty", "host"),
    QT_TRANSLATE_NOOP("PublicProperty", "port"),
    QT_TRANSLATE_NOOP("PublicProperty", "username"),
    QT_TRANSLATE_NOOP("PublicProperty", "password"),
    QT_TRANSLATE_NOOP("PublicProperty", "blacklist_filename"),
    QT_TRANSLATE_NOOP("PublicProperty", "l2_cache_size"),
    QT_TRANSLATE_NOOP("PublicProperty", "bilinear_reprojection"),
    QT_TRANSLATE_NOOP("PublicProperty", "osg_option_string"),
    QT_TRANSLATE_NOOP("PublicProperty", "capabilities_url"),
    QT_TRANSLATE_NOOP("PublicProperty", "tile_service_url"),
    QT_TRANSLATE_NOOP("PublicProperty", "wms_format"),
    QT_TRANSLATE_NOOP("PublicProperty", "wms_version"),
    QT_TRANSLATE_NOOP("PublicProperty", "elevation_unit"),
    QT_TRANSLATE_NOOP("PublicProperty", "crs"),
    QT_TRANSLATE_NOOP("PublicProperty", "times"),
    QT_TRANSLATE_NOOP("PublicProperty", "seconds_per_frame"),
    QT_TRANSLATE_NOOP("PublicProperty", "nodata_value"),
    QT_TRANSLATE_NOOP("PublicProperty", "min_valid_value"),
    QT_TRANSLATE_NOOP("PublicProperty", "max_valid_value"),
    QT_TRANSLATE_NOOP("PublicProperty", "nodata_policy"),
    QT_TRANSLATE_NOOP("PublicProperty", "offset"),
    QT_TRANSLATE_NOOP("PublicProperty", "offset_z"),
    QT_TRANSLATE_NOOP("PublicProperty", "attr"),
    QT_TRANSLATE_NOOP("PublicProperty", "frequency"),
    QT_TRANSLATE_NOOP("PublicProperty", "lacunarity"),
    QT_TRANSLATE_NOOP("PublicProperty", "persistence"),
    QT_TRANSLATE_NOOP("PublicProperty", "octaves"),
    QT_TRANSLATE_NOOP("PublicProperty", "scale"),
    QT_TRANSLATE_NOOP("PublicProperty", "scaleX"),
    QT_TRANSLATE_NOOP("PublicProperty", "scaleY"),
    QT_TRANSLATE_NOOP("PublicProperty", "scaleZ"),
    QT_TRANSLATE_NOOP("PublicProperty", "bias"),
    QT_TRANSLATE_NOOP("PublicProperty", "lod_scale"),
    QT_TRANSLATE_NOOP("PublicProperty", "max_range"),
    QT_TRANSLATE_NOOP("PublicProperty", "min_range"),
    QT_TRANSLATE_NOOP("PublicProperty", "attenuation_range"),
    QT_TRANSLATE_NOOP("PublicProperty", "blend"),
    QT_TRANSLATE_NOOP("PublicProperty", "icon_max_range"),
    QT_TRANSLATE_NOOP("PublicProperty", "icon_min_range"),
    QT_TRANSLATE_NOOP("PublicProperty", "slop"),
    QT_TRANSLATE_NOOP("PublicProperty", "shader_policy"),
    QT_TRANSLATE_NOOP("PublicProperty", "model_bounding_box"),
    QT_TRANSLATE_NOOP("PublicProperty", "easing_curve"),
    QT_TRANSLATE_NOOP("PublicProperty", "loop_mode"),
    QT_TRANSLATE_NOOP("PublicProperty", "ocean_mode"),
    QT_TRANSLATE_NOOP("PublicProperty", "paged"),
    QT_TRANSLATE_NOOP("PublicProperty", "loading_priority_scale"),
    QT_TRANSLATE_NOOP("PublicProperty", "loading_priority_offset"),
};

// This table mixes option keys with menu and message texts. For texts such as "Sure to delete?"
// and "processing data..." the blanks, the question mark and the three dots are part of the key,
// so a caller has to pass exactly the same characters. The short forms "long", "lat" and "alt" are
// keys of their own next to "longitude", "latitude" and "altitude", and each can have a different
// translation.
const char* const stage6Keys[] = {
    QT_TRANSLATE_NOOP("PublicProperty", "propertylist"),
    QT_TRANSLATE_NOOP("PublicProperty", "edit"),
    QT_TRANSLATE_NOOP("PublicProperty", "delete"),
    QT_TRANSLATE_NOOP("PublicProperty", "hide"),
    QT_TRANSLATE_NOOP("PublicProperty", "merge"),
    QT_TRANSLATE_NOOP("PublicProperty", "model flatten"),
    QT_TRANSLATE_NOOP("PublicProperty", "model flatten clear"),
    QT_TRANSLATE_NOOP("PublicProperty", "following"),
    QT_TRANSLATE_NOOP("PublicProperty", "Sure to delete?"),
    QT_TRANSLATE_NOOP("PublicProperty", "insert"),
    QT_TRANSLATE_NOOP("PublicProperty", "edit style"),
    QT_TRANSLATE_NOOP("PublicProperty", "add style"),
    QT_TRANSLATE_NOOP("PublicProperty", "del style"),
    QT_TRANSLATE_NOOP("PublicProperty", "add point"),
    QT_TRANSLATE_NOOP("PublicProperty", "edit point"),
    QT_TRANSLATE_NOOP("PublicProperty", "processing data..."),
    QT_TRANSLATE_NOOP("PublicProperty", "longitude"),
    QT_TRANSLATE_NOOP("PublicProperty", "latitude"),
    QT_TRANSLATE_NOOP("PublicProperty", "long"),
    QT_TRANSLATE_NOOP("PublicProperty", "lat"),
    QT_TRANSLATE_NOOP("PublicProperty", "alt"),
    QT_TRANSLATE_NOOP("PublicProperty", "altitude"),
    QT_TRANSLATE_NOOP("PublicProperty", "heading"),
    QT_TRANSLATE_NOOP("PublicProperty", "pitch"),
    QT_TRANSLATE_NOOP("PublicProperty", "range"),
    QT_TRANSLATE_NOOP("PublicProperty", "tilt"),
    QT_TRANSLATE_NOOP("PublicProperty", "roll"),
};

// Spellings such as "arraw_attack" or "arraw_squad_cambat" are the keys themselves. Changing one
// only here would make the text that callers pass come back untranslated, and would also cut the
// entry off from existing translations, which are found by source text. Line and area shapes are
// listed separately: "circle_line" and "circle_area" are two lookups, and no suffix is derived
// from the other.
const char* const stage7Keys[] = {
    QT_TRANSLATE_NOOP("PublicProperty", "militarytype"),
    QT_TRANSLATE_NOOP("PublicProperty", "doublelinewidth"),
    QT_TRANSLATE_NOOP("PublicProperty", "points"),
    QT_TRANSLATE_NOOP("PublicProperty", "polyline"),
    QT_TRANSLATE_NOOP("PublicProperty", "polygon_line"),
    QT_TRANSLATE_NOOP("PublicProperty", "circle_line"),
    QT_TRANSLATE_NOOP("PublicProperty", "ellipse_line"),
    QT_TRANSLATE_NOOP("PublicProperty", "rect_line"),
    QT_TRANSLATE_NOOP("PublicProperty", "arc_line"),
    QT_TRANSLATE_NOOP("PublicProperty", "curve"),
    QT_TRANSLATE_NOOP("PublicProperty", "lune_line"),
    QT_TRANSLATE_NOOP("PublicProperty", "freehand_line"),
    QT_TRANSLATE_NOOP("PublicProperty", "freehand_polygon"),
    QT_TRANSLATE_NOOP("PublicProperty", "sector_search"),
    QT_TRANSLATE_NOOP("PublicProperty", "parallel_search"),
    QT_TRANSLATE_NOOP("PublicProperty", "sector_line"),
    QT_TRANSLATE_NOOP("PublicProperty", "gather_place"),
    QT_TRANSLATE_NOOP("PublicProperty", "arrow_straight_line"),
    QT_TRANSLATE_NOOP("PublicProperty", "arraw_fine_line"),
    QT_TRANSLATE_NOOP("PublicProperty", "arraw_assault_direction"),
    QT_TRANSLATE_NOOP("PublicProperty", "arraw_squad_cambat"),
    QT_TRANSLATE_NOOP("PublicProperty", "arraw_attack"),
    QT_TRANSLATE_NOOP("PublicProperty", "arraw_tailed_squad_cambat"),
    QT_TRANSLATE_NOOP("PublicProperty", "arraw_attack_tailled"),
    QT_TRANSLATE_NOOP("PublicProperty", "double_arraw"),
    QT_TRANSLATE_NOOP("PublicProperty", "three_arrow_line"),
    QT_TRANSLATE_NOOP("PublicProperty", "curve_close_line"),
    QT_TRANSLATE_NOOP("PublicProperty", "polygon_area"),
    QT_TRANSLATE_NOOP("PublicProperty", "circle_area"),
    QT_TRANSLATE_NOOP("PublicProperty", "ellipse_area"),
    QT_TRANSLATE_NOOP("PublicProperty", "rect_area"),
    QT_TRANSLATE_NOOP("PublicProperty", "lune_area"),
    QT_TRANSLATE_NOOP("PublicProperty", "freehand_area"),
    QT_TRANSLATE_NOOP("PublicProperty", "sector_area"),
    QT_TRANSLATE_NOOP("PublicProperty", "gather_area"),
    QT_TRANSLATE_NOOP("PublicProperty", "arraw_fine_area"),
    QT_TRANSLATE_NOOP("PublicProperty", "arraw_assault_direction_area"),
    QT_TRANSLATE_NOOP("PublicProperty", "arraw_squad_cambat_area"),
    QT_TRANSLATE_NOOP("PublicProperty", "arraw_attack_area"),
    QT_TRANSLATE_NOOP("PublicProperty", "arraw_tailed_squad_cambat_area"),
    QT_TRANSLATE_NOOP("PublicProperty", "arraw_attack_tailled_area"),
    QT_TRANSLATE_NOOP("PublicProperty", "double_arraw_area"),
    QT_TRANSLATE_NOOP("PublicProperty", "three_arrow_area"),
    QT_TRANSLATE_NOOP("PublicProperty", "curve_close_area"),
    QT_TRANSLATE_NOOP("PublicProperty", "double_polyline"),
    QT_TRANSLATE_NOOP("PublicProperty", "double_poly_area"),
    QT_TRANSLATE_NOOP("PublicProperty", "double_curve"),
    QT_TRANSLATE_NOOP("PublicProperty", "double_curve_area"),
};

// The hyphens inside these keys are ordinary characters to the comparison, so "icon", "icon-scale"
// and "icon-occlusion-cull-altitude" are independent entries and their order does not matter. The
// overloads of setPropertyName treat them differently when building the tag, however: the one
// taking a type keeps "icon-scale" as it is, while the one taking a path would turn it into
// "icon@scale".
const char* const stage8Keys[] = {
    QT_TRANSLATE_NOOP("PublicProperty", "icon"),
    QT_TRANSLATE_NOOP("PublicProperty", "icon-library"),
    QT_TRANSLATE_NOOP("PublicProperty", "icon-placement"),
    QT_TRANSLATE_NOOP("PublicProperty", "icon-density"),
    QT_TRANSLATE_NOOP("PublicProperty", "icon-random-seed"),
    QT_TRANSLATE_NOOP("PublicProperty", "icon-scale"),
    QT_TRANSLATE_NOOP("PublicProperty", "icon-align"),
    QT_TRANSLATE_NOOP("PublicProperty", "icon-heading"),
    QT_TRANSLATE_NOOP("PublicProperty", "icon-declutter"),
    QT_TRANSLATE_NOOP("PublicProperty", "icon-occlusion-cull"),
    QT_TRANSLATE_NOOP("PublicProperty", "icon-occlusion-cull-altitude"),
    QT_TRANSLATE_NOOP("PublicProperty", "icon-script"),
    QT_TRANSLATE_NOOP("PublicProperty", "altitude-clamping"),
    QT_TRANSLATE_NOOP("PublicProperty", "altitude-technique"),
    QT_TRANSLATE_NOOP("PublicProperty", "altitude-binding"),
    QT_TRANSLATE_NOOP("PublicProperty", "altitude-resolution"),
    QT_TRANSLATE_NOOP("PublicProperty", "altitude-offset"),
    QT_TRANSLATE_NOOP("PublicProperty", "altitude-scale"),
    QT_TRANSLATE_NOOP("PublicProperty", "altitude-script"),
    QT_TRANSLATE_NOOP("PublicProperty", "billboard-image"),
    QT_TRANSLATE_NOOP("PublicProperty", "billboard-width"),
    QT_TRANSLATE_NOOP("PublicProperty", "billboard-height"),
    QT_TRANSLATE_NOOP("PublicProperty", "coverage-value"),
    QT_TRANSLATE_NOOP("PublicProperty", "stroke"),
    QT_TRANSLATE_NOOP("PublicProperty", "stroke-opacity"),
    QT_TRANSLATE_NOOP("PublicProperty", "stroke-width"),
    QT_TRANSLATE_NOOP("PublicProperty", "stroke-linecap"),
    QT_TRANSLATE_NOOP("PublicProperty", "stroke-linejoin"),
    QT_TRANSLATE_NOOP("PublicProperty", "stroke-rounding-ratio"),
    QT_TRANSLATE_NOOP("PublicProperty", "stroke-tessellation-size"),
    QT_TRANSLATE_NOOP("PublicProperty", "stroke-tessellation-segments"),
    QT_TRANSLATE_NOOP("PublicProperty", "stroke-min-pixels"),
    QT_TRANSLATE_NOOP("PublicProperty", "stroke-stipple-factor"),
    QT_TRANSLATE_NOOP("PublicProperty", "stroke-stipple-pattern"),
    QT_TRANSLATE_NOOP("PublicProperty", "stroke-stipple"),
    QT_TRANSLATE_NOOP("PublicProperty", "stroke-crease-angle"),
    QT_TRANSLATE_NOOP("PublicProperty", "stroke-script"),
    QT_TRANSLATE_NOOP("PublicProperty", "stroke-image"),
    QT_TRANSLATE_NOOP("PublicProperty", "stroke-smooth"),
    QT_TRANSLATE_NOOP("PublicProperty", "text-fill"),
    QT_TRANSLATE_NOOP("PublicProperty", "text-color"),
    QT_TRANSLATE_NOOP("PublicProperty", "text-fill-opacity"),
    QT_TRANSLATE_NOOP("PublicProperty", "text-size"),
    QT_TRANSLATE_NOOP("PublicProperty", "text-font"),
    QT_TRANSLATE_NOOP("PublicProperty", "text-halo"),
    QT_TRANSLATE_NOOP("PublicProperty", "text-halo-color"),
    QT_TRANSLATE_NOOP("PublicProperty", "text-halo-offset"),
    QT_TRANSLATE_NOOP("PublicProperty", "text-remove-duplicate-labels"),
    QT_TRANSLATE_NOOP("PublicProperty", "text-halo-backdrop-type"),
    QT_TRANSLATE_NOOP("PublicProperty", "text-halo-implementation"),
    QT_TRANSLATE_NOOP("PublicProperty", "text-align"),
    QT_TRANSLATE_NOOP("PublicProperty", "text-layout"),
    QT_TRANSLATE_NOOP("PublicProperty", "text-content"),
    QT_TRANSLATE_NOOP("PublicProperty", "text-priority"),
    QT_TRANSLATE_NOOP("PublicProperty", "text-provider"),
    QT_TRANSLATE_NOOP("PublicProperty", "text-encoding"),
    QT_TRANSLATE_NOOP("PublicProperty", "text-declutter"),
    QT_TRANSLATE_NOOP("PublicProperty", "text-occlusion-cull"),
    QT_TRANSLATE_NOOP("PublicProperty", "text-occlusion-cull-altitude"),
    QT_TRANSLATE_NOOP("PublicProperty", "text-script"),
    QT_TRANSLATE_NOOP("PublicProperty", "text-offset-x"),
    QT_TRANSLATE_NOOP("PublicProperty", "text-offset-y"),
    QT_TRANSLATE_NOOP("PublicProperty", "text-rotation"),
    QT_TRANSLATE_NOOP("PublicProperty", "text-geographic-course"),
    QT_TRANSLATE_NOOP("PublicProperty", "text-bbox-fill"),
    QT_TRANSLATE_NOOP("PublicProperty", "text-bbox-border"),
    QT_TRANSLATE_NOOP("PublicProperty", "text-bbox-border-width"),
    QT_TRANSLATE_NOOP("PublicProperty", "text-bbox-margin"),
    QT_TRANSLATE_NOOP("PublicProperty", "text-bbox-geom"),
};

// "model" also stands in stage 2, so it usually arrives here already translated, while keys such
// as "model-scale" are found in this table for the first time. "model-scale" and "model-scale-x"
// cannot be confused, as a key that is only the beginning of the text does not match. The same
// holds for "fill" beside "fill-opacity" and "fill-script".
const char* const stage9Keys[] = {
    QT_TRANSLATE_NOOP("PublicProperty", "extrusion-height"),
    QT_TRANSLATE_NOOP("PublicProperty", "extrusion-flatten"),
    QT_TRANSLATE_NOOP("PublicProperty", "extrusion-wall-style"),
    QT_TRANSLATE_NOOP("PublicProperty", "extrusion-roof-style"),
    QT_TRANSLATE_NOOP("PublicProperty", "extrusion-wall-gradient"),
    QT_TRANSLATE_NOOP("PublicProperty", "extrusion-script"),
    QT_TRANSLATE_NOOP("PublicProperty", "marker"),
    QT_TRANSLATE_NOOP("PublicProperty", "marker-library"),
    QT_TRANSLATE_NOOP("PublicProperty", "marker-placement"),
    QT_TRANSLATE_NOOP("PublicProperty", "marker-density"),
    QT_TRANSLATE_NOOP("PublicProperty", "marker-random-seed"),
    QT_TRANSLATE_NOOP("PublicProperty", "marker-scale"),
    QT_TRANSLATE_NOOP("PublicProperty", "marker-icon-align"),
    QT_TRANSLATE_NOOP("PublicProperty", "model"),
    QT_TRANSLATE_NOOP("PublicProperty", "model-library"),
    QT_TRANSLATE_NOOP("PublicProperty", "model-placement"),
    QT_TRANSLATE_NOOP("PublicProperty", "model-density"),
    QT_TRANSLATE_NOOP("PublicProperty", "model-random-seed"),
    QT_TRANSLATE_NOOP("PublicProperty", "model-scale"),
    QT_TRANSLATE_NOOP("PublicProperty", "model-min-auto-scale"),
    QT_TRANSLATE_NOOP("PublicProperty", "model-max-auto-scale"),
    QT_TRANSLATE_NOOP("PublicProperty", "model-scale-x"),
    QT_TRANSLATE_NOOP("PublicProperty", "model-scale-y"),
    QT_TRANSLATE_NOOP("PublicProperty", "model-scale-z"),
    QT_TRANSLATE_NOOP("PublicProperty", "model-heading"),
    QT_TRANSLATE_NOOP("PublicProperty", "model-script"),
    QT_TRANSLATE_NOOP("PublicProperty", "model-name"),
    QT_TRANSLATE_NOOP("PublicProperty", "model-max-size-x"),
    QT_TRANSLATE_NOOP("PublicProperty", "model-max-size-y"),
    QT_TRANSLATE_NOOP("PublicProperty", "point-fill"),
    QT_TRANSLATE_NOOP("PublicProperty", "point-fill-opacity"),
    QT_TRANSLATE_NOOP("PublicProperty", "point-size"),
    QT_TRANSLATE_NOOP("PublicProperty", "point-script"),
    QT_TRANSLATE_NOOP("PublicProperty", "point-smooth"),
    QT_TRANSLATE_NOOP("PublicProperty", "fill"),
    QT_TRANSLATE_NOOP("PublicProperty", "fill-opacity"),
    QT_TRANSLATE_NOOP("PublicProperty", "fill-script"),
    QT_TRANSLATE_NOOP("PublicProperty", "render-depth-test"),
    QT_TRANSLATE_NOOP("PublicProperty", "render-lighting"),
    QT_TRANSLATE_NOOP("PublicProperty", "render-depth-offset"),
    QT_TRANSLATE_NOOP("PublicProperty", "render-depth-offset-min-bias"),
    QT_TRANSLATE_NOOP("PublicProperty", "render-depth-offset-max-bias"),
    QT_TRANSLATE_NOOP("PublicProperty", "render-depth-offset-min-range"),
    QT_TRANSLATE_NOOP("PublicProperty", "render-depth-offset-max-range"),
    QT_TRANSLATE_NOOP("PublicProperty", "render-depth-offset-auto"),
    QT_TRANSLATE_NOOP("PublicProperty", "render-backface-culling"),
    QT_TRANSLATE_NOOP("PublicProperty", "render-order"),
    QT_TRANSLATE_NOOP("PublicProperty", "render-clip-plane"),
    QT_TRANSLATE_NOOP("PublicProperty", "render-min-alpha"),
    QT_TRANSLATE_NOOP("PublicProperty", "render-bin"),
    QT_TRANSLATE_NOOP("PublicProperty", "render-transparent"),
    QT_TRANSLATE_NOOP("PublicProperty", "render-decal"),
    QT_TRANSLATE_NOOP("PublicProperty", "render-max-crease-angle"),
    QT_TRANSLATE_NOOP("PublicProperty", "render-max-altitude"),
    QT_TRANSLATE_NOOP("PublicProperty", "skin-library"),
    QT_TRANSLATE_NOOP("PublicProperty", "skin-tags"),
    QT_TRANSLATE_NOOP("PublicProperty", "skin-tiled"),
    QT_TRANSLATE_NOOP("PublicProperty", "skin-object-height"),
    QT_TRANSLATE_NOOP("PublicProperty", "skin-min-object-height"),
    QT_TRANSLATE_NOOP("PublicProperty", "skin-max-object-height"),
    QT_TRANSLATE_NOOP("PublicProperty", "skin-random-seed"),
    QT_TRANSLATE_NOOP("PublicProperty", "skin-name"),
    QT_TRANSLATE_NOOP("PublicProperty", "skin-own-mode"),
    QT_TRANSLATE_NOOP("PublicProperty", "skin-vertical-img"),
    QT_TRANSLATE_NOOP("PublicProperty", "skin-vertical-width"),
    QT_TRANSLATE_NOOP("PublicProperty", "skin-vertical-height"),
    QT_TRANSLATE_NOOP("PublicProperty", "skin-horizontal-img"),
    QT_TRANSLATE_NOOP("PublicProperty", "skin-horizontal-width"),
    QT_TRANSLATE_NOOP("PublicProperty", "skin-horizontal-height"),
};

// "extensions" without a dash is the GDAL option; "extensions-" in stage 1 is another key with its
// own translation. The other keys written by initGDALOptionsPropertyMaps, from "connection" to
// "interp_imagery", are here as well, together with "warp_profile". "invert_y" and
// "elevation_encoding" belong to the XYZ rows; "inverty" in stage 12 is a different text.
// "render_order" comes up again in stage 13.
const char* const stage10Keys[] = {
    QT_TRANSLATE_NOOP("PublicProperty", "instancing"),
    QT_TRANSLATE_NOOP("PublicProperty", "cluster_culling"),
    QT_TRANSLATE_NOOP("PublicProperty", "fading"),
    QT_TRANSLATE_NOOP("PublicProperty", "feature_name"),
    QT_TRANSLATE_NOOP("PublicProperty", "duration"),
    QT_TRANSLATE_NOOP("PublicProperty", "attenuation_distance"),
    QT_TRANSLATE_NOOP("PublicProperty", "feature_indexing"),
    QT_TRANSLATE_NOOP("PublicProperty", "embed_features"),
    QT_TRANSLATE_NOOP("PublicProperty", "max_granularity"),
    QT_TRANSLATE_NOOP("PublicProperty", "merge_geometry"),
    QT_TRANSLATE_NOOP("PublicProperty", "clustering"),
    QT_TRANSLATE_NOOP("PublicProperty", "ignore_altitude"),
    QT_TRANSLATE_NOOP("PublicProperty", "geo_interpolation"),
    QT_TRANSLATE_NOOP("PublicProperty", "use_vbo"),
    QT_TRANSLATE_NOOP("PublicProperty", "use_texture_arrays"),
    QT_TRANSLATE_NOOP("PublicProperty", "optimize_state_sharing"),
    QT_TRANSLATE_NOOP("PublicProperty", "optimize"),
    QT_TRANSLATE_NOOP("PublicProperty", "validate"),
    QT_TRANSLATE_NOOP("PublicProperty", "backface_culling"),
    QT_TRANSLATE_NOOP("PublicProperty", "alpha_blending"),
    QT_TRANSLATE_NOOP("PublicProperty", "session_wide_resource_cache"),
    QT_TRANSLATE_NOOP("PublicProperty", "render_order"),
    QT_TRANSLATE_NOOP("PublicProperty", "render_bin"),
    QT_TRANSLATE_NOOP("PublicProperty", "depth_test_enabled"),
    QT_TRANSLATE_NOOP("PublicProperty", "splat"),
    QT_TRANSLATE_NOOP("PublicProperty", "zones"),
    QT_TRANSLATE_NOOP("PublicProperty", "legend"),
    QT_TRANSLATE_NOOP("PublicProperty", "zone"),
    QT_TRANSLATE_NOOP("PublicProperty", "boundaries"),
    QT_TRANSLATE_NOOP("PublicProperty", "surface"),
    QT_TRANSLATE_NOOP("PublicProperty", "land_cover"),
    QT_TRANSLATE_NOOP("PublicProperty", "zmin"),
    QT_TRANSLATE_NOOP("PublicProperty", "zmax"),
    QT_TRANSLATE_NOOP("PublicProperty", "catalog"),
    QT_TRANSLATE_NOOP("PublicProperty", "mask_layer"),
    QT_TRANSLATE_NOOP("PublicProperty", "cast_shadows"),
    QT_TRANSLATE_NOOP("PublicProperty", "max_distance"),
    QT_TRANSLATE_NOOP("PublicProperty", "min_distance"),
    QT_TRANSLATE_NOOP("PublicProperty", "density"),
    QT_TRANSLATE_NOOP("PublicProperty", "wind"),
    QT_TRANSLATE_NOOP("PublicProperty", "brightness"),
    QT_TRANSLATE_NOOP("PublicProperty", "contrast"),
    QT_TRANSLATE_NOOP("PublicProperty", "biomes"),
    QT_TRANSLATE_NOOP("PublicProperty", "biome"),
    QT_TRANSLATE_NOOP("PublicProperty", "classes"),
    QT_TRANSLATE_NOOP("PublicProperty", "billboard"),
    QT_TRANSLATE_NOOP("PublicProperty", "image"),
    QT_TRANSLATE_NOOP("PublicProperty", "intensity"),
    QT_TRANSLATE_NOOP("PublicProperty", "base_lod"),
    QT_TRANSLATE_NOOP("PublicProperty", "bumpmap"),
    QT_TRANSLATE_NOOP("PublicProperty", "images"),
    QT_TRANSLATE_NOOP("PublicProperty", "stylesub"),
    QT_TRANSLATE_NOOP("PublicProperty", "warp"),
    QT_TRANSLATE_NOOP("PublicProperty", "set parameters"),
    QT_TRANSLATE_NOOP("PublicProperty", "value"),
    QT_TRANSLATE_NOOP("PublicProperty", "code_segment"),
    QT_TRANSLATE_NOOP("PublicProperty", "function"),
    QT_TRANSLATE_NOOP("PublicProperty", "night"),
    QT_TRANSLATE_NOOP("PublicProperty", "tms_type"),
    QT_TRANSLATE_NOOP("PublicProperty", "invert_y"),
    QT_TRANSLATE_NOOP("PublicProperty", "elevation_encoding"),
    QT_TRANSLATE_NOOP("PublicProperty", "feature_source"),
    QT_TRANSLATE_NOOP("PublicProperty", "mask_min_level"),
    QT_TRANSLATE_NOOP("PublicProperty", "patch"),
    QT_TRANSLATE_NOOP("PublicProperty", "open_write"),
    QT_TRANSLATE_NOOP("PublicProperty", "connection"),
    QT_TRANSLATE_NOOP("PublicProperty", "extensions"),
    QT_TRANSLATE_NOOP("PublicProperty", "black_extensions"),
    QT_TRANSLATE_NOOP("PublicProperty", "interpolation"),
    QT_TRANSLATE_NOOP("PublicProperty", "max_data_level_override"),
    QT_TRANSLATE_NOOP("PublicProperty", "subdataset"),
    QT_TRANSLATE_NOOP("PublicProperty", "interp_imagery"),
    QT_TRANSLATE_NOOP("PublicProperty", "warp_profile"),
    QT_TRANSLATE_NOOP("PublicProperty", "ogr_driver"),
    QT_TRANSLATE_NOOP("PublicProperty", "force_rebuild_spatial_index"),
    QT_TRANSLATE_NOOP("PublicProperty", "geometry_url"),
};

// Two entries share a source line here, which has no effect: the array has one element per entry,
// so N is 19. As adjacent string literals are joined in C++, a comma lost between two entries
// would merge them into one key that matches neither text. "lod_blending" is also in stage 4 and
// is normally translated there.
const char* const stage11Keys[] = {
    QT_TRANSLATE_NOOP("PublicProperty", "terrainshader"),   QT_TRANSLATE_NOOP("PublicProperty", "description"),
    QT_TRANSLATE_NOOP("PublicProperty", "sampler"),         QT_TRANSLATE_NOOP("PublicProperty", "code"),
    QT_TRANSLATE_NOOP("PublicProperty", "uniform"),         QT_TRANSLATE_NOOP("PublicProperty", "land_cover_group"),
    QT_TRANSLATE_NOOP("PublicProperty", "land_cover_lod"),  QT_TRANSLATE_NOOP("PublicProperty", "lod_blending"),
    QT_TRANSLATE_NOOP("PublicProperty", "delay"),           QT_TRANSLATE_NOOP("PublicProperty", "blend_imagery"),
    QT_TRANSLATE_NOOP("PublicProperty", "blend_elevation"), QT_TRANSLATE_NOOP("PublicProperty", "graticule"),
    QT_TRANSLATE_NOOP("PublicProperty", "line_width"),      QT_TRANSLATE_NOOP("PublicProperty", "label_color"),
    QT_TRANSLATE_NOOP("PublicProperty", "label_size"),      QT_TRANSLATE_NOOP("PublicProperty", "grid_lines"),
    QT_TRANSLATE_NOOP("PublicProperty", "resolutions"),     QT_TRANSLATE_NOOP("PublicProperty", "local_offset"),
    QT_TRANSLATE_NOOP("PublicProperty", "local_rotation"),
};

// "filename", "compute_levels" and "compress" are the keys of the MBTiles rows, and "cache_dir"
// and "is_cache" those written by the Google and Tdt methods. Those methods and this table are
// tied together by the spelling alone; the compiler does not notice when one side changes.
// "elevation" and "elevation_width" show again that a shorter key never captures a longer one.
const char* const stage12Keys[] = {
    QT_TRANSLATE_NOOP("PublicProperty", "filename"),
    QT_TRANSLATE_NOOP("PublicProperty", "compute_levels"),
    QT_TRANSLATE_NOOP("PublicProperty", "compress"),
    QT_TRANSLATE_NOOP("PublicProperty", "hat"),
    QT_TRANSLATE_NOOP("PublicProperty", "units"),
    QT_TRANSLATE_NOOP("PublicProperty", "rotation"),
    QT_TRANSLATE_NOOP("PublicProperty", "alpha"),
    QT_TRANSLATE_NOOP("PublicProperty", "detail"),
    QT_TRANSLATE_NOOP("PublicProperty", "lod"),
    QT_TRANSLATE_NOOP("PublicProperty", "attenuation"),
    QT_TRANSLATE_NOOP("PublicProperty", "elevation"),
    QT_TRANSLATE_NOOP("PublicProperty", "ramp"),
    QT_TRANSLATE_NOOP("PublicProperty", "geointerp"),
    QT_TRANSLATE_NOOP("PublicProperty", "viewpoint"),
    QT_TRANSLATE_NOOP("PublicProperty", "attribute"),
    QT_TRANSLATE_NOOP("PublicProperty", "geometry_profile"),
    QT_TRANSLATE_NOOP("PublicProperty", "typename"),
    QT_TRANSLATE_NOOP("PublicProperty", "outputformat"),
    QT_TRANSLATE_NOOP("PublicProperty", "maxfeatures"),
    QT_TRANSLATE_NOOP("PublicProperty", "disable_tiling"),
    QT_TRANSLATE_NOOP("PublicProperty", "request_buffer"),
    QT_TRANSLATE_NOOP("PublicProperty", "inverty"),
    QT_TRANSLATE_NOOP("PublicProperty", "cache_dir"),
    QT_TRANSLATE_NOOP("PublicProperty", "is_cache"),
    QT_TRANSLATE_NOOP("PublicProperty", "mask_enabled"),
    QT_TRANSLATE_NOOP("PublicProperty", "video_url"),
    QT_TRANSLATE_NOOP("PublicProperty", "sound_enabled"),
    QT_TRANSLATE_NOOP("PublicProperty", "inner_width"),
    QT_TRANSLATE_NOOP("PublicProperty", "outer_width"),
    QT_TRANSLATE_NOOP("PublicProperty", "base_layer"),
    QT_TRANSLATE_NOOP("PublicProperty", "elevation_base_layer"),
    QT_TRANSLATE_NOOP("PublicProperty", "random"),
    QT_TRANSLATE_NOOP("PublicProperty", "elevation_width"),
    QT_TRANSLATE_NOOP("PublicProperty", "buffer_ratio"),
};

// "export model" and "Export Model File" differ in case and wording and are looked up separately.
// The two result messages include their exclamation mark, so the caller's text needs it too.
// "driver_type" is the key written by initBgcOptionsPropertyMaps. "render_order" is already in
// stage 10, which leaves this entry to match only when the text came through that stage unchanged.
const char* const stage13Keys[] = {
    QT_TRANSLATE_NOOP("PublicProperty", "shader_define"),
    QT_TRANSLATE_NOOP("PublicProperty", "shader"),
    QT_TRANSLATE_NOOP("PublicProperty", "node_caching"),
    QT_TRANSLATE_NOOP("PublicProperty", "max_polygon_tiling_angle"),
    QT_TRANSLATE_NOOP("PublicProperty", "fid_attribute"),
    QT_TRANSLATE_NOOP("PublicProperty", "utm_graticule"),
    QT_TRANSLATE_NOOP("PublicProperty", "mgrs_graticule"),
    QT_TRANSLATE_NOOP("PublicProperty", "geodetic_graticule"),
    QT_TRANSLATE_NOOP("PublicProperty", "gars_graticule"),
    QT_TRANSLATE_NOOP("PublicProperty", "text_scale"),
    QT_TRANSLATE_NOOP("PublicProperty", "gzd_style"),
    QT_TRANSLATE_NOOP("PublicProperty", "screen_space_layout"),
    QT_TRANSLATE_NOOP("PublicProperty", "min_animation_scale"),
    QT_TRANSLATE_NOOP("PublicProperty", "min_animation_alpha"),
    QT_TRANSLATE_NOOP("PublicProperty", "in_animation_time"),
    QT_TRANSLATE_NOOP("PublicProperty", "out_animation_time"),
    QT_TRANSLATE_NOOP("PublicProperty", "sort_by_priority"),
    QT_TRANSLATE_NOOP("PublicProperty", "snap_to_pixel"),
    QT_TRANSLATE_NOOP("PublicProperty", "max_objects"),
    QT_TRANSLATE_NOOP("PublicProperty", "render_order"),
    QT_TRANSLATE_NOOP("PublicProperty", "workgroup"),
    QT_TRANSLATE_NOOP("PublicProperty", "driver_type"),
    QT_TRANSLATE_NOOP("PublicProperty", "triton_wake_generator"),
    QT_TRANSLATE_NOOP("PublicProperty", "spray_effects"),
    QT_TRANSLATE_NOOP("PublicProperty", "bow_spray_offset"),
    QT_TRANSLATE_NOOP("PublicProperty", "bow_wave_offset"),
    QT_TRANSLATE_NOOP("PublicProperty", "stern_wave_offset"),
    QT_TRANSLATE_NOOP("PublicProperty", "prop_wash_offset"),
    QT_TRANSLATE_NOOP("PublicProperty", "hull_spray_start_offset"),
    QT_TRANSLATE_NOOP("PublicProperty", "hull_spray_end_offset"),
    QT_TRANSLATE_NOOP("PublicProperty", "hull_spray_vertical_offset"),
    QT_TRANSLATE_NOOP("PublicProperty", "beam_width"),
    QT_TRANSLATE_NOOP("PublicProperty", "length"),
    QT_TRANSLATE_NOOP("PublicProperty", "export model"),
    QT_TRANSLATE_NOOP("PublicProperty", "Export Model File"),
    QT_TRANSLATE_NOOP("PublicProperty", "Export model file success!"),
    QT_TRANSLATE_NOOP("PublicProperty", "Export model file failure!"),
};

// A key of this table has been compared with all entries of the thirteen tables before it by the
// time it arrives, as the chain has no early exit. "show_bound" and "show_bounds" are two keys,
// and so are "scanning" and "isscan"; neither is derived from the other. A new key may be placed
// anywhere in the list, as position affects only the number of comparisons.
const char* const stage14Keys[] = {
    QT_TRANSLATE_NOOP("PublicProperty", "electromagnetic_wave"),
    QT_TRANSLATE_NOOP("PublicProperty", "scanning"),
    QT_TRANSLATE_NOOP("PublicProperty", "isscan"),
    QT_TRANSLATE_NOOP("PublicProperty", "issmooth"),
    QT_TRANSLATE_NOOP("PublicProperty", "iscircle"),
    QT_TRANSLATE_NOOP("PublicProperty", "wave_number"),
    QT_TRANSLATE_NOOP("PublicProperty", "wave_length"),
    QT_TRANSLATE_NOOP("PublicProperty", "wave_speed"),
    QT_TRANSLATE_NOOP("PublicProperty", "wave_width"),
    QT_TRANSLATE_NOOP("PublicProperty", "width_between_wave"),
    QT_TRANSLATE_NOOP("PublicProperty", "wave_offset"),
    QT_TRANSLATE_NOOP("PublicProperty", "opening_angle"),
    QT_TRANSLATE_NOOP("PublicProperty", "opening_up"),
    QT_TRANSLATE_NOOP("PublicProperty", "wave_color"),
    QT_TRANSLATE_NOOP("PublicProperty", "outer_ring_color"),
    QT_TRANSLATE_NOOP("PublicProperty", "amplitude"),
    QT_TRANSLATE_NOOP("PublicProperty", "noise_image"),
    QT_TRANSLATE_NOOP("PublicProperty", "land_cover_mappings"),
    QT_TRANSLATE_NOOP("PublicProperty", "mapping"),
    QT_TRANSLATE_NOOP("PublicProperty", "sqid_data"),
    QT_TRANSLATE_NOOP("PublicProperty", "grayscale"),
    QT_TRANSLATE_NOOP("PublicProperty", "cache_only"),
    QT_TRANSLATE_NOOP("PublicProperty", "cache_enabled"),
    QT_TRANSLATE_NOOP("PublicProperty", "overlay_warping"),
    QT_TRANSLATE_NOOP("PublicProperty", "overlay_texture_size"),
    QT_TRANSLATE_NOOP("PublicProperty", "overlay_mipmapping"),
    QT_TRANSLATE_NOOP("PublicProperty", "overlay_attach_stencil"),
    QT_TRANSLATE_NOOP("PublicProperty", "overlay_resolution_ratio"),
    QT_TRANSLATE_NOOP("PublicProperty", "vertical_offset"),
    QT_TRANSLATE_NOOP("PublicProperty", "range_factor"),
    QT_TRANSLATE_NOOP("PublicProperty", "lod_transition_time"),
    QT_TRANSLATE_NOOP("PublicProperty", "mipmapping"),
    QT_TRANSLATE_NOOP("PublicProperty", "min_normal_map_lod"),
    QT_TRANSLATE_NOOP("PublicProperty", "debug"),
    QT_TRANSLATE_NOOP("PublicProperty", "min_expiry_time"),
    QT_TRANSLATE_NOOP("PublicProperty", "min_expiry_frames"),
    QT_TRANSLATE_NOOP("PublicProperty", "quick_release_gl_objects"),
    QT_TRANSLATE_NOOP("PublicProperty", "incremental_update"),
    QT_TRANSLATE_NOOP("PublicProperty", "adaptive_polar_range_factor"),
    QT_TRANSLATE_NOOP("PublicProperty", "expiration_range"),
    QT_TRANSLATE_NOOP("PublicProperty", "expiration_threshold"),
    QT_TRANSLATE_NOOP("PublicProperty", "progressive"),
    QT_TRANSLATE_NOOP("PublicProperty", "show_bounds"),
    QT_TRANSLATE_NOOP("PublicProperty", "show_bound"),
    QT_TRANSLATE_NOOP("PublicProperty", "rotation_angle"),
};

// Keys such as "line_color" and "border_color" are unaffected by the entry "color" in stage 4, and
// "model_billboard" is affected neither by "model" in stage 2 nor by "billboard" in stage 10,
// because no stage replaces part of a text. This is why each compound key has to be listed in
// full, even if its words are translated elsewhere.
const char* const stage15Keys[] = {
    QT_TRANSLATE_NOOP("PublicProperty", "searching"),        QT_TRANSLATE_NOOP("PublicProperty", "issearch"),
    QT_TRANSLATE_NOOP("PublicProperty", "search_radius"),    QT_TRANSLATE_NOOP("PublicProperty", "start_angle"),
    QT_TRANSLATE_NOOP("PublicProperty", "ground_angle"),     QT_TRANSLATE_NOOP("PublicProperty", "rotate_angle"),
    QT_TRANSLATE_NOOP("PublicProperty", "move_speed"),       QT_TRANSLATE_NOOP("PublicProperty", "back_color"),
    QT_TRANSLATE_NOOP("PublicProperty", "search_color"),     QT_TRANSLATE_NOOP("PublicProperty", "outline_color"),
    QT_TRANSLATE_NOOP("PublicProperty", "model_billboard"),  QT_TRANSLATE_NOOP("PublicProperty", "properties"),
    QT_TRANSLATE_NOOP("PublicProperty", "border_color"),     QT_TRANSLATE_NOOP("PublicProperty", "background_color"),
    QT_TRANSLATE_NOOP("PublicProperty", "line_color"),       QT_TRANSLATE_NOOP("PublicProperty", "first_font_color"),
    QT_TRANSLATE_NOOP("PublicProperty", "other_font_color"), QT_TRANSLATE_NOOP("PublicProperty", "active_color"),
    QT_TRANSLATE_NOOP("PublicProperty", "follow"),           QT_TRANSLATE_NOOP("PublicProperty", "offset_pixel"),
    QT_TRANSLATE_NOOP("PublicProperty", "heat_radius"),      QT_TRANSLATE_NOOP("PublicProperty", "heat_opacity"),
};

// This is the last table of the chain, so a text translated here is not looked up again.
// "offset_x" and "offset_y" are separate from "offset" in stage 5, and "end_postion" has to be
// passed in exactly this spelling. A new key can be added here or to any other table, provided
// that it is wrapped in QT_TRANSLATE_NOOP with the context "PublicProperty".
const char* const stage16Keys[] = {
    QT_TRANSLATE_NOOP("PublicProperty", "mutable_cylinder"),
    QT_TRANSLATE_NOOP("PublicProperty", "visible"),
    QT_TRANSLATE_NOOP("PublicProperty", "end_postion"),
    QT_TRANSLATE_NOOP("PublicProperty", "start_radius"),
    QT_TRANSLATE_NOOP("PublicProperty", "end_radius"),
    QT_TRANSLATE_NOOP("PublicProperty", "start_alpha"),
    QT_TRANSLATE_NOOP("PublicProperty", "end_alpha"),
    QT_TRANSLATE_NOOP("PublicProperty", "ismove"),
    QT_TRANSLATE_NOOP("PublicProperty", "scan_radar"),
    QT_TRANSLATE_NOOP("PublicProperty", "center"),
    QT_TRANSLATE_NOOP("PublicProperty", "loop_time"),
    QT_TRANSLATE_NOOP("PublicProperty", "horizontal_start_angle"),
    QT_TRANSLATE_NOOP("PublicProperty", "horizontal_end_angle"),
    QT_TRANSLATE_NOOP("PublicProperty", "vertical_start_angle"),
    QT_TRANSLATE_NOOP("PublicProperty", "vertical_end_angle"),
    QT_TRANSLATE_NOOP("PublicProperty", "radar_scan_type"),
    QT_TRANSLATE_NOOP("PublicProperty", "scan_satellite"),
    QT_TRANSLATE_NOOP("PublicProperty", "error_pipe"),
    QT_TRANSLATE_NOOP("PublicProperty", "outline_visible"),
    QT_TRANSLATE_NOOP("PublicProperty", "max_radius"),
    QT_TRANSLATE_NOOP("PublicProperty", "lon_step"),
    QT_TRANSLATE_NOOP("PublicProperty", "lat_step"),
    QT_TRANSLATE_NOOP("PublicProperty", "alt_step"),
    QT_TRANSLATE_NOOP("PublicProperty", "radius_step"),
    QT_TRANSLATE_NOOP("PublicProperty", "segments"),
    QT_TRANSLATE_NOOP("PublicProperty", "num_move_line"),
    QT_TRANSLATE_NOOP("PublicProperty", "pipe_color"),
    QT_TRANSLATE_NOOP("PublicProperty", "diff_color"),
    QT_TRANSLATE_NOOP("PublicProperty", "view_analyse"),
    QT_TRANSLATE_NOOP("PublicProperty", "offset_x"),
    QT_TRANSLATE_NOOP("PublicProperty", "offset_y"),
    QT_TRANSLATE_NOOP("PublicProperty", "near_clip"),
    QT_TRANSLATE_NOOP("PublicProperty", "far_clip"),
    QT_TRANSLATE_NOOP("PublicProperty", "scan_angle"),
};

} // namespace

// Runs the text through every stage without noting whether one has matched. After a match, the
// later stages therefore compare the translated text, not the key. This has no effect as long as a
// translation differs from all later keys. If "point" from stage 1 were translated as "points",
// stage 7 would recognise "points" and translate it once more.
QString PublicProperty::getTranslateString(QString key)
{
    // The working text starts as the key and is replaced by each stage's result. An empty key
    // equals no table entry and passes through all stages as it is.
    QString text = key;
    // From here on the text may already be in the display language. The order of the calls
    // therefore matters where one stage's translation equals a key of another.
    text = getTranslateString1(text);
    text = getTranslateString2(text);
    // "tile_size" is met for the second time here. Normally stage 2 has replaced it and this stage
    // leaves the result alone.
    text = getTranslateString3(text);
    text = getTranslateString4(text);
    text = getTranslateString5(text);
    // Stage 4 has already run. If "alt" were translated as "altitude" here, that result would not
    // be taken up by the "altitude" entry of stage 4.
    text = getTranslateString6(text);
    text = getTranslateString7(text);
    text = getTranslateString8(text);
    // For "model", the work was done in stage 2; the entry in this stage acts only on a text that
    // still reads "model".
    text = getTranslateString9(text);
    text = getTranslateString10(text);
    // "lod_blending" is in the same position, having been through stage 4.
    text = getTranslateString11(text);
    text = getTranslateString12(text);
    // "render_order" has been through stage 10 when it gets here. A second lookup of an unchanged
    // key uses the same context and source text, so it returns the same result.
    text = getTranslateString13(text);
    text = getTranslateString14(text);
    text = getTranslateString15(text);
    // This is the last call that can change the text.
    text = getTranslateString16(text);
    // The four calls from here on return their argument. They keep the chain complete, so keys
    // added to one of these stages take effect without a change in this method.
    text = getTranslateString17(text);
    text = getTranslateString18(text);
    text = getTranslateString19(text);
    text = getTranslateString20(text);
    // A missing translation and an unknown key look the same here: in both cases the result is the
    // key, which then serves as the label.
    return text;
}

// Recognises "imagelayers-" but not "imagelayers", as the dash belongs to the entry.
QString PublicProperty::getTranslateString1(QString text)
{
    return translateStage(text, stage1Keys);
}

// Can be called by itself, but then knows its own table alone: "terrain" is translated, while
// "icon" comes back as it is and needs stage 8.
QString PublicProperty::getTranslateString2(QString text)
{
    return translateStage(text, stage2Keys);
}

// Covers the keys used by many of the driver rows, among them "url", "format" and "layers". "Url"
// would not be recognised.
QString PublicProperty::getTranslateString3(QString text)
{
    return translateStage(text, stage3Keys);
}

// "coverage" and "coverages" each find their own entry here; "coverageSymbol" belongs to stage 2
// and is returned as it came.
QString PublicProperty::getTranslateString4(QString text)
{
    return translateStage(text, stage4Keys);
}

// Handles "offset" and "offset_z". "offset_x" passes unchanged and is picked up by stage 16.
QString PublicProperty::getTranslateString5(QString text)
{
    return translateStage(text, stage5Keys);
}

// Besides keys, this stage serves whole phrases: "add point" is one lookup and is not put together
// from "add" and "point" of stage 1.
QString PublicProperty::getTranslateString6(QString text)
{
    return translateStage(text, stage6Keys);
}

// "points" is found here, whereas the singular "point" is a key of stage 1.
QString PublicProperty::getTranslateString7(QString text)
{
    return translateStage(text, stage7Keys);
}

// Takes hyphenated names as they are written, for example "text-halo-color"; with underscores
// instead, the text would be returned unchanged.
QString PublicProperty::getTranslateString8(QString text)
{
    return translateStage(text, stage8Keys);
}

// "marker" and "marker-scale" are found here, but "markerSymbol" is an entry of stage 2.
QString PublicProperty::getTranslateString9(QString text)
{
    return translateStage(text, stage9Keys);
}

// Searches the longest of the tables. "geometry_url", its last entry, is reached only after all
// the others have been compared.
QString PublicProperty::getTranslateString10(QString text)
{
    return translateStage(text, stage10Keys);
}

// "land_cover_group" and "land_cover_lod" match here, while plain "land_cover" is translated by
// stage 10.
QString PublicProperty::getTranslateString11(QString text)
{
    return translateStage(text, stage11Keys);
}

// "viewpoint" matches here; the list key "viewpoints-" is translated in stage 1, and neither entry
// can stand in for the other.
QString PublicProperty::getTranslateString12(QString text)
{
    return translateStage(text, stage12Keys);
}

// "shader" and "shader_define" are found here, "shader_policy" in stage 5.
QString PublicProperty::getTranslateString13(QString text)
{
    return translateStage(text, stage13Keys);
}

// "wave_color" and "outer_ring_color" match as complete keys; the plain "color" has been dealt
// with in stage 4.
QString PublicProperty::getTranslateString14(QString text)
{
    return translateStage(text, stage14Keys);
}

// "search_radius" is translated here although "radius" is a key of stage 2, since the earlier
// stage compares whole texts and lets it pass.
QString PublicProperty::getTranslateString15(QString text)
{
    return translateStage(text, stage15Keys);
}

// "start_radius", "end_radius" and "max_radius" are resolved here, after stage 2 has passed them
// on for the same reason.
QString PublicProperty::getTranslateString16(QString text)
{
    return translateStage(text, stage16Keys);
}

// Has no table, so the argument is the result. To give this stage keys, define a table in the
// namespace above and pass it to translateStage, as stage 16 does.
QString PublicProperty::getTranslateString17(QString text)
{
    return text;
}

// Returns its argument for any text, a translated one included. Keys given to this stage would be
// compared with the output of stage 17.
QString PublicProperty::getTranslateString18(QString text)
{
    return text;
}

// Also passes the text through. The method is declared public in the class, so removing it would
// affect the header and the chain alike.
QString PublicProperty::getTranslateString19(QString text)
{
    return text;
}

// As the final link, its return value becomes the result of getTranslateString; a stage added
// after it must be called there as well to have any effect.
QString PublicProperty::getTranslateString20(QString text)
{
    return text;
}
