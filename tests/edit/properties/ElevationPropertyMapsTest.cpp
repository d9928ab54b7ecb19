// Elevation layers and drivers, terrain engines and terrain extensions.
#include "PropertyMapsTestSupport.h"
#include "PropertyTypes.h"
#include "PublicPropertMaps.h"

#include <gtest/gtest.h>

using namespace schema_test;

namespace {

// The terrain layer rows without is2d3d, then the elevation layer's own rows.
const char* const elevationLayerRows =
    "name enabled cacheid cache_policy shader_define shader show_bounds terrain opacity min_level max_level "
    "min_resolution max_resolution loading_weight workgroup edge_buffer_ratio reprojected_tilesize vdatum proxy "
    "offset nodata_policy";

// The same twelve rows as in the driver tests. The unnamed namespace keeps the two constants apart
// when both tests are linked together.
const char* const tileSourceRows = "driver tile_size nodata_value min_valid_value max_valid_value blacklist_filename "
                                   "l2_cache_size bilinear_reprojection max_data_level coverage osg_option_string "
                                   "profile";

} // namespace

// The table of a layer is put together in four steps: the layer's rows, the tile source rows, the
// driver's own rows and a closing viewpoint row. A row that moves from one part to another changes
// this text.
TEST(ElevationPropertyMaps, WholeTableOfAGdalLayer)
{
    const PropertyMaps maps = PublicPropertMaps::getElevationPropertyMaps("elevation", "gdal", false);
    EXPECT_EQ(order(maps, "elevation"),
              std::string(elevationLayerRows) + " " + tileSourceRows +
                  " url connection extensions black_extensions interpolation max_data_level_override subdataset "
                  "interp_imagery warp_profile viewpoint");
    // A block row is of use only with the group it points to, so the groups are checked besides
    // the rows.
    EXPECT_TRUE(maps.contains("viewpoint"));
    EXPECT_TRUE(maps.contains("cache_policy"));
}

// The flag adds a block row named elevation to the group the caller names. For "image" it is the
// sole row there; for "elevation" it stands in the same group as the layer's rows, ahead of name.
TEST(ElevationPropertyMaps, BlockFlagAddsOneRowToTheCallersGroup)
{
    const PropertyMaps other = PublicPropertMaps::getElevationPropertyMaps("image", "tms", true);
    EXPECT_EQ(order(other, "image"), "elevation");
    EXPECT_EQ(rowOf(other, "image", "elevation").kind, keyPropert::Block);

    const PropertyMaps own = PublicPropertMaps::getElevationPropertyMaps("elevation", "tms", true);
    EXPECT_EQ(firstRows(own, "elevation", 2), "elevation name");
    EXPECT_EQ(rowOf(own, "elevation", "elevation").type, PropertyTypes::groupType());

    // The layer builder behaves alike when called directly, without a driver.
    EXPECT_EQ(firstRows(PublicPropertMaps::initElevationLayerOptionsPropertyMaps("elevation", true), "elevation", 2),
              "elevation name");
}

// Driver names are matched exactly, so "GDAL" is as unknown as an empty name. The dispatcher still
// does the work that does not depend on the driver: with merging it appends viewpoint, without
// merging it prunes the table.
TEST(ElevationPropertyMaps, UnknownDriversAddNoDriverRows)
{
    for (const char* driver : {"GDAL", "nosuch", "", "colorramp"}) {
        SCOPED_TRACE(driver);
        PropertyMaps merged = PublicPropertMaps::initElevationLayerOptionsPropertyMaps("elevation", false);
        PublicPropertMaps::addElevationDriverQPropertMaps(merged, driver, true);
        // The row before viewpoint is still the layer's last one, which shows that neither tile
        // source nor driver rows came in between.
        EXPECT_EQ(lastRows(merged, "elevation", 3), "offset nodata_policy viewpoint");

        PropertyMaps pruned = PublicPropertMaps::initElevationLayerOptionsPropertyMaps("elevation", false);
        PublicPropertMaps::addElevationDriverQPropertMaps(pruned, driver, false);
        const QStringList rows = UserDefineClass::getQPropertList("elevation", pruned);
        EXPECT_FALSE(rows.contains("cache_policy"));
        EXPECT_FALSE(rows.contains("is2d3d"));
        // Pruning has to remove the group as well as the row that leads to it, or the group would
        // be left without a parent.
        EXPECT_FALSE(pruned.contains("cache_policy"));
        EXPECT_EQ(lastRows(pruned, "elevation", 2), "offset nodata_policy");
    }
}

TEST(ElevationPropertyMaps, DispatcherWithoutMergeAddsBareRowsAndPrunes)
{
    // A small table made by hand, with two chains of blocks to prune: color_filters to gamma to
    // rgb, and elevations to child to x. The row called kept belongs to neither and has to
    // survive.
    PropertyMaps table{{"elevation",
                        {keyPropert("color_filters", 0, keyPropert::Block, {}, "", true, false, false),
                         keyPropert("elevations", 0, keyPropert::Block, {}, "", true, false, false),
                         keyPropert("kept", 0, keyPropert::Value, {}, "", true, false, false)}},
                       {"color_filters", {keyPropert("gamma", 0, keyPropert::Block, {}, "", true, false, false)}},
                       {"gamma", {keyPropert("rgb", 0, keyPropert::Value, {}, "", true, false, false)}},
                       {"elevations", {keyPropert("child", 0, keyPropert::Block, {}, "", true, false, false)}},
                       {"child", {keyPropert("x", 0, keyPropert::Value, {}, "", true, false, false)}}};
    PublicPropertMaps::addElevationDriverQPropertMaps(table, "tms", false);
    // The three tms rows follow what is left. No tile source rows and no viewpoint appear, because
    // the merge flag is off.
    EXPECT_EQ(order(table, "elevation"), "kept url tms_type format");
    // color_filters goes deep; elevations only shallow, so its child stays.
    EXPECT_EQ(groupsOf(table), "child elevation");
}

// Merging the roadhf driver puts a row named elevation into the elevation group itself, so code
// that follows block rows to their groups comes back to where it started and must not recurse
// without end.
TEST(ElevationPropertyMaps, RoadhfPointsBackAtTheElevationGroup)
{
    PropertyMaps table;
    PublicPropertMaps::addElevationDriverQPropertMaps(table, "roadhf", true);
    const QStringList rows = UserDefineClass::getQPropertList("elevation", table);
    EXPECT_TRUE(rows.contains("elevation"));
    // The table was empty before, so the first row comes from the merge: the tile source rows lead
    // here too.
    EXPECT_EQ(rows.first(), "driver");
    EXPECT_EQ(lastRows(table, "elevation", 5), "elevation inner_width outer_width base_layer viewpoint");
    EXPECT_TRUE(table.contains("features"));

    PropertyMaps bare;
    PublicPropertMaps::addElevationDriverQPropertMaps(bare, "feature_elevation", false);
    // With the flag off, an empty table receives the driver's own two rows and nothing else.
    EXPECT_EQ(order(bare, "elevation"), "attr offset_z");
}

// This layer keeps is2d3d, which the elevation rows at the top leave out, and has no tile source
// rows; its own rows start at base_lod. The mapping group is checked too, since
// land_cover_mappings needs its rows.
TEST(ElevationPropertyMaps, FractalLayerRowOrder)
{
    const PropertyMaps maps = PublicPropertMaps::initFractalElevationOptionsPropertyMaps("fractal_elevation");
    EXPECT_EQ(order(maps, "fractal_elevation"),
              "name enabled is2d3d cacheid cache_policy shader_define shader show_bounds terrain opacity min_level "
              "max_level min_resolution max_resolution loading_weight workgroup edge_buffer_ratio "
              "reprojected_tilesize vdatum proxy offset nodata_policy base_lod max_data_level amplitude frequency "
              "persistence lacunarity noise_image land_cover_mappings");
    EXPECT_EQ(order(maps, "mapping"), "class amplitude");
}

// With the flag on, an engine's rows are appended to the unchanged terrain rows; with it off they
// stand alone.
TEST(TerrainPropertyMaps, EnginesPutTheirRowsAfterTheTerrainRows)
{
    const struct
    {
        // The engine's builder, the number of its own rows and the name of the first of them.
        PropertyMaps (*build)(QString, bool);
        int own;
        const char* first;
    } engines[] = {{&PublicPropertMaps::initMPTerrainEngineOptionsPropertyMaps, 9, "skirt_ratio"},
                   {&PublicPropertMaps::initRexTerrainEngineOptionsPropertyMaps, 11, "skirt_ratio"},
                   {&PublicPropertMaps::initBYOTerrainEngineOptionsPropertyMaps, 3, "url"}};
    const PropertyMaps terrain = PublicPropertMaps::initTerrainOptionsPropertyMaps("terrain");
    // The count 22 is used below to split the merged tables, so the test stops here if the terrain
    // rows change in number.
    ASSERT_EQ(rowCount(terrain, "terrain"), 22);
    for (const auto& e : engines) {
        const PropertyMaps merged = e.build("terrain", true);
        EXPECT_EQ(groupsOf(merged), "terrain");
        // For the three engines this gives 31, 33 and 25 rows. It is an assertion because the
        // access to row 22 below needs the row to exist.
        ASSERT_EQ(rowCount(merged, "terrain"), 22 + e.own);
        // Compares whole rows and not just names, so a changed default or type among the terrain
        // rows is noticed.
        EXPECT_EQ(merged.value("terrain").mid(0, 22), terrain.value("terrain"));
        // Counting starts at 0, so index 22 is the first row after the terrain rows.
        EXPECT_EQ(UserDefineClass::getQPropertList("terrain", merged).at(22), e.first);
        EXPECT_EQ(rowCount(e.build("terrain", false), "terrain"), e.own);
    }
    const keyPropert minFilter = rowOf(terrain, "terrain", "min_filter");
    EXPECT_EQ(minFilter.options.indexOf(minFilter.defaultText), 1);
    const PropertyMaps mp = PublicPropertMaps::initMPTerrainEngineOptionsPropertyMaps("t", false);
    const PropertyMaps rex = PublicPropertMaps::initRexTerrainEngineOptionsPropertyMaps("t", false);
    // The two engines share row names but not defaults, so their rows cannot be merged into one
    // common list.
    EXPECT_EQ(rowOf(mp, "t", "skirt_ratio").defaultText, "0.05");
    EXPECT_EQ(rowOf(rex, "t", "skirt_ratio").defaultText, "0.0");
    EXPECT_EQ(rowOf(mp, "t", "normal_maps").defaultText, "false");
    EXPECT_EQ(rowOf(rex, "t", "normal_maps").defaultText, "true");
    EXPECT_EQ(rowOf(mp, "t", "color").type, PropertyTypes::colourType());
    const keyPropert range = rowOf(mp, "t", "range_mode");
    EXPECT_EQ(range.options.indexOf(range.defaultText), 1);
    const keyPropert policy =
        rowOf(PublicPropertMaps::initBYOTerrainEngineOptionsPropertyMaps("t", false), "t", "shader_policy");
    // Index 2 is the third choice; a default that is not offered would give -1.
    EXPECT_EQ(policy.options.indexOf(policy.defaultText), 2);
}

// Both extensions give equal tables for either flag value. The shader table has extra groups for
// its sampler and uniform rows, while the bump map needs just its own group.
TEST(TerrainPropertyMaps, ExtensionsIgnoreTheirFlag)
{
    const PropertyMaps shader = PublicPropertMaps::initTerrainShaderOptionsPropertyMaps("terrainshader", true);
    EXPECT_EQ(shader, PublicPropertMaps::initTerrainShaderOptionsPropertyMaps("terrainshader", false));
    EXPECT_EQ(groupsOf(shader), "sampler terrainshader uniform");
    EXPECT_EQ(order(shader, "terrainshader"),
              "description name code url sampler uniform land_cover_group land_cover_lod");
    EXPECT_EQ(order(shader, "sampler"), "name url");
    EXPECT_EQ(order(shader, "uniform"), "name value");
    const keyPropert code = rowOf(shader, "terrainshader", "code");
    EXPECT_EQ(code.kind, keyPropert::Value);
    // The code row may occur more than once and is edited as a document, though it is a plain
    // value and not a block.
    EXPECT_FALSE(code.single);
    EXPECT_TRUE(code.document);
    EXPECT_EQ(rowOf(shader, "terrainshader", "description").defaultText, "description");

    const PropertyMaps bump = PublicPropertMaps::initBumpMapOptionsPropertyMaps("bumpmap", false);
    EXPECT_EQ(bump, PublicPropertMaps::initBumpMapOptionsPropertyMaps("bumpmap", true));
    EXPECT_EQ(groupsOf(bump), "bumpmap");
    EXPECT_EQ(order(bump, "bumpmap"), "image intensity scale max_range octaves base_lod");
    // The image row offers no options, so it carries no file filter.
    EXPECT_TRUE(rowOf(bump, "bumpmap", "image").options.isEmpty());
}
