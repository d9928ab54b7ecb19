// Terrain engine options and the terrain effect extensions.
#include "PublicPropertMaps.h"

#include "PropertyRowWriter.h"
#include "UserDefineClass.h"

namespace {

constexpr int Many = PropertyRowWriter::Many;
constexpr int Document = PropertyRowWriter::Document;

// Shared first step of the MP, Rex and BYO engine tables: with `merge` set, the common terrain
// rows are put in ahead of the engine's own. As a free function it calls the builder without an
// object, so initTerrainOptionsPropertyMaps has to remain static and public.
void mergeTerrainOptions(PropertyMaps& maps, const QString& group, bool merge)
{
    if (merge) {
        UserDefineClass::connectQPropertMaps(maps, PublicPropertMaps::initTerrainOptionsPropertyMaps(group));
    }
}

// Texture filter names, shared by the magnification and minification rows.
QStringList textureFilters()
{
    return {"LINEAR",  "LINEAR_MIPMAP_LINEAR",  "LINEAR_MIPMAP_NEAREST",
            "NEAREST", "NEAREST_MIPMAP_LINEAR", "NEAREST_MIPMAP_NEAREST"};
}

} // namespace

// Holds the rows common to all engines. `tile_size` has the same key and limits as in the tile
// source table but defaults to 17 instead of 257, so the two must not be swapped or shared.
PropertyMaps PublicPropertMaps::initTerrainOptionsPropertyMaps(QString group)
{
    PropertyMaps maps;
    // The default minification filter, LINEAR_MIPMAP_LINEAR, samples mipmaps in OpenGL, which fits
    // `mipmapping` being true by default. The level rows have a floor of 0 and, `max_lod`
    // included, no upper limit.
    PropertyRowWriter(maps, group)
        .integer("tile_size", "2", "1024", "1", "17")
        .number("vertical_scale", "-", "-", "1", "6", "1.0")
        .number("vertical_offset", "-", "-", "1", "6", "0.0")
        .integer("min_tile_range_factor", "3", "20", "1", "7")
        .integer("range_factor", "3", "20", "1", "7")
        .integer("max_lod", "0", "-", "1", "21")
        .integer("min_lod", "0", "-", "1", "0")
        .integer("first_lod", "0", "-", "1", "0")
        .boolean("lighting", "false")
        .number("attenuation_distance", "-", "-", "1", "6", "0.0")
        .number("lod_transition_time", "-", "-", "1", "6", "0.5")
        .boolean("mipmapping", "true")
        .boolean("cluster_culling", "true")
        .boolean("blending", "true")
        .boolean("compress_normal_maps", "false")
        .boolean("mercator_fast_path", "true")
        .integer("min_normal_map_lod", "0", "-", "1", "0")
        .boolean("gpu_tessellation", "false")
        .boolean("debug", "false")
        .integer("bin_number", "-", "-", "1", "0")
        .choice("mag_filter", textureFilters(), "LINEAR")
        .choice("min_filter", textureFilters(), "LINEAR_MIPMAP_LINEAR");
    return maps;
}

PropertyMaps PublicPropertMaps::initMPTerrainEngineOptionsPropertyMaps(QString group, bool merge)
{
    PropertyMaps maps;
    mergeTerrainOptions(maps, group, merge);
    PropertyRowWriter(maps, group)
        .number("skirt_ratio", "-", "-", "1", "6", "0.05")
        .boolean("quick_release_gl_objects", "true")
        .boolean("normalize_edges", "true")
        .number("tile_pixel_size", "-", "-", "1", "6", "256")
        .choice("range_mode", {"PIXEL_SIZE_ON_SCREEN", "DISTANCE_FROM_EYE_POINT"}, "DISTANCE_FROM_EYE_POINT")
        .colour("color", "#ffffff")
        .boolean("incremental_update", "false")
        .boolean("elevation_smoothing", "false")
        .boolean("normal_maps", "false");
    return maps;
}

// The expiration and merge counts are whole numbers of at least 0, with defaults of 300 and 20.
// The engine's rows go to the same group as the merged ones, so a new key must not repeat one from
// initTerrainOptionsPropertyMaps.
PropertyMaps PublicPropertMaps::initRexTerrainEngineOptionsPropertyMaps(QString group, bool merge)
{
    PropertyMaps maps;
    mergeTerrainOptions(maps, group, merge);
    PropertyRowWriter(maps, group)
        .number("skirt_ratio", "-", "-", "1", "6", "0.0")
        .colour("color", "#ffffff")
        .boolean("quick_release_gl_objects", "true")
        .number("expiration_range", "-", "-", "1", "6", "0")
        .integer("expiration_threshold", "0", "-", "1", "300")
        .boolean("progressive", "false")
        .boolean("high_resolution_first", "true")
        .boolean("normal_maps", "true")
        .boolean("morph_terrain", "true")
        .boolean("morph_imagery", "true")
        .integer("merges_per_frame", "0", "-", "1", "20");
    return maps;
}

PropertyMaps PublicPropertMaps::initBYOTerrainEngineOptionsPropertyMaps(QString group, bool merge)
{
    PropertyMaps maps;
    mergeTerrainOptions(maps, group, merge);
    PropertyRowWriter(maps, group)
        .file("url", {"*"}, "default")
        .choice("shader_policy", {"disable", "inherit", "generate"}, "generate")
        .text("node", "default");
    return maps;
}

// Describes a shader with repeatable code, files, samplers and uniforms. `name` appears at three
// levels, in the shader, the sampler and the uniform, and only the writer's current group tells
// them apart, so the order of the chain matters.
PropertyMaps PublicPropertMaps::initTerrainShaderOptionsPropertyMaps(QString group, bool /*flag*/)
{
    PropertyMaps maps;
    // Each to(group) climbs back out of a child. Without the first, `uniform` would be placed
    // inside `sampler`; without the second, the land cover rows would be placed inside `uniform`.
    // The `code` row combines two flags with a bitwise or, being both repeatable and a document.
    PropertyRowWriter(maps, group)
        .text("description", "description", Document)
        .text("name", "default")
        .text("code", QString(), Many | Document)
        .file("url", {"*"}, QString(), Many)
        .element("sampler", QString(), Many)
        .to("sampler")
        .text("name", "default")
        .file("url", {"*"}, "default")
        .to(group)
        .element("uniform", QString(), Many)
        .to("uniform")
        .text("name", "default")
        .text("value", "0")
        .to(group)
        .text("land_cover_group", "default")
        .integer("land_cover_lod", "0", "-", "1", "15");
    return maps;
}

// The default image is a relative path, so what it points to depends on the directory it is
// resolved against. `image` is also given an empty filter list where the other file rows pass "*".
PropertyMaps PublicPropertMaps::initBumpMapOptionsPropertyMaps(QString group, bool /*flag*/)
{
    PropertyMaps maps;
    PropertyRowWriter(maps, group)
        .file("image", {}, "../data/rock_hard.jpg")
        .number("intensity", "-", "-", "1", "6", "1.0")
        .number("scale", "-", "-", "1", "6", "1.0")
        .number("max_range", "-", "-", "1", "6", "25000.0")
        .integer("octaves", "-", "-", "1", "1")
        .integer("base_lod", "0", "-", "1", "13");
    return maps;
}
