// Image layer options, colour filters, land cover and related layers, colour ramp.
#include "PropertyMapsTestSupport.h"
#include "PropertyTypes.h"
#include "PublicPropertMaps.h"

#include <gtest/gtest.h>

using namespace schema_test;

// Checks the tables for image layers, colour filters, land cover, related layers and the colour
// ramp, mainly by where each block of rows begins. Larger tables are built by appending to smaller
// ones, so fixed offsets recur: 12 tile source rows, 20 terrain layer rows and 36 image layer
// rows. orderFrom starts at such an offset and shows what a table adds behind its base. A row
// inserted into or removed from a base table therefore shifts the expected numbers in several
// tests at once.
TEST(ImagePropertyMaps, ImageLayerRowsAroundTheColourFilterMerge)
{
    const PropertyMaps maps = PublicPropertMaps::initImageLayerOptionsPropertyMaps("image");
    // This has to stop the test on a mismatch, because at() below must not be called with an index
    // outside the list.
    ASSERT_EQ(rowCount(maps, "image"), 36);
    // Index 19 is the last of the 20 terrain layer rows, so the image layer's own rows start at
    // 20.
    EXPECT_EQ(UserDefineClass::getQPropertList("image", maps).at(19), "proxy");
    EXPECT_EQ(orderFrom(maps, "image", 20),
              "nodata_image min_range max_range attenuation_range blend shared coverage feather_pixels altitude "
              "transparent_color color_filters mag_filter min_filter texture_compression shared_sampler "
              "shared_matrix");
    // The filter chain is merged in the middle of the own rows: transparent_color is at 29,
    // color_filters at 30 and mag_filter at 31.
    EXPECT_EQ(UserDefineClass::getQPropertList("image", maps).at(30), "color_filters");
    EXPECT_EQ(groupsOf(maps), "brightness_contrast cache_policy chroma_key cmyk color_filters gamma glsl hsl image "
                              "proxy rgb show_bound show_bounds");
    const keyPropert nodata = rowOf(maps, "image", "nodata_image");
    EXPECT_EQ(nodata.type, PropertyTypes::filePathType());
    EXPECT_EQ(joined(nodata.options), "*");
    EXPECT_EQ(rowOf(maps, "image", "max_range").defaultText, "3.402823466e+38");
}

// The levels are the caller's group, color_filters, and one group for each filter except night,
// which is a plain flag without a group.
TEST(ImagePropertyMaps, ColourFilterChainNestsThreeDeep)
{
    const PropertyMaps maps = PublicPropertMaps::initColorFilterChainPropertyMaps("layer");
    EXPECT_EQ(groupsOf(maps), "brightness_contrast chroma_key cmyk color_filters gamma glsl hsl layer rgb");
    EXPECT_EQ(order(maps, "layer"), "color_filters");
    EXPECT_EQ(order(maps, "color_filters"), "brightness_contrast chroma_key cmyk gamma hsl rgb glsl night");
    EXPECT_EQ(order(maps, "brightness_contrast"), "b c");
    EXPECT_EQ(order(maps, "chroma_key"), "r g b distance");
    EXPECT_EQ(order(maps, "cmyk"), "c m y k");
    EXPECT_EQ(order(maps, "gamma"), "rgb");
    EXPECT_EQ(order(maps, "hsl"), "h s l");
    EXPECT_EQ(order(maps, "rgb"), "r g b");
    EXPECT_EQ(order(maps, "glsl"), "code_segment name function type");

    // Walking the whole map catches a row in a group the order checks above do not name. The
    // groups hold 1 + 8 + 2 + 4 + 4 + 1 + 3 + 3 + 4 = 30 rows.
    int rows = 0;
    for (const auto& group : maps) {
        for (const keyPropert& row : group) {
            ++rows;
            EXPECT_TRUE(row.required) << row.name.toStdString();
            // Comparing the two booleans checks both directions: code_segment must be a document
            // row and no other row may be one.
            EXPECT_EQ(row.document, row.name == "code_segment") << row.name.toStdString();
        }
    }
    EXPECT_EQ(rows, 30);
    EXPECT_EQ(rowOf(maps, "color_filters", "glsl").kind, keyPropert::Code);
    EXPECT_EQ(rowOf(maps, "color_filters", "night").kind, keyPropert::Flag);
    EXPECT_EQ(rowOf(maps, "color_filters", "night").type, PropertyTypes::boolType());
    // The same key in two groups keeps each group's own settings.
    EXPECT_EQ(joined(rowOf(maps, "brightness_contrast", "b").options, "|"), "0|5|0.1|6");
    EXPECT_EQ(joined(rowOf(maps, "chroma_key", "b").options, "|"), "0|1|0.1|6");
    // The name rgb is used twice: as a plain number inside gamma and as the row that opens the rgb
    // group.
    EXPECT_EQ(rowOf(maps, "gamma", "rgb").type, PropertyTypes::doubleType());
    EXPECT_EQ(rowOf(maps, "color_filters", "rgb").type, PropertyTypes::groupType());
    const keyPropert type = rowOf(maps, "glsl", "type");
    // indexOf gives -1 for a missing text, so this also proves that the default is one of the
    // offered options.
    EXPECT_EQ(type.options.indexOf(type.defaultText), 1);
}

// The path runs land_cover, coverages, coverage, land_cover_mappings, mapping; each group is
// reached through a row of the same name in the group before it.
TEST(LandCoverPropertyMaps, CoverageChainNestsFiveDeep)
{
    const PropertyMaps maps = PublicPropertMaps::initLandCoverOptionsPropertyMaps("land_cover");
    // The 36 image layer rows plus warp, noise_lod and coverages give 39.
    EXPECT_EQ(rowCount(maps, "land_cover"), 39);
    EXPECT_EQ(orderFrom(maps, "land_cover", 35), "shared_matrix warp noise_lod coverages");
    EXPECT_EQ(order(maps, "coverages"), "coverage");
    EXPECT_FALSE(rowOf(maps, "coverages", "coverage").single);
    EXPECT_EQ(order(maps, "coverage"), "name driver url warp land_cover_mappings");
    EXPECT_EQ(requiredOf(maps, "coverage"), "name driver");
    EXPECT_EQ(order(maps, "land_cover_mappings"), "mapping");
    EXPECT_EQ(order(maps, "mapping"), "class value");
    EXPECT_EQ(requiredOf(maps, "mapping"), "class value");
    // warp appears at two levels, and both rows must offer the same options and default.
    EXPECT_EQ(rowOf(maps, "land_cover", "warp").options, rowOf(maps, "coverage", "warp").options);
    EXPECT_EQ(rowOf(maps, "land_cover", "warp").defaultText, rowOf(maps, "coverage", "warp").defaultText);
}

TEST(LandCoverPropertyMaps, MappingFlagChoosesValueOrAmplitude)
{
    EXPECT_EQ(order(PublicPropertMaps::initMappingPropertyMaps("m", true), "m"), "class value");
    EXPECT_EQ(order(PublicPropertMaps::initMappingPropertyMaps("m", false), "m"), "class amplitude");

    // The flag is handed down through the list to the mapping group, so false yields amplitude
    // here as it does in the direct call.
    const PropertyMaps fractal = PublicPropertMaps::initLandCoverMappingsPropertyMaps("fractal_elevation", false);
    EXPECT_EQ(groupsOf(fractal), "fractal_elevation land_cover_mappings mapping");
    EXPECT_EQ(order(fractal, "fractal_elevation"), "land_cover_mappings");
    EXPECT_EQ(order(fractal, "mapping"), "class amplitude");
}

TEST(LandCoverPropertyMaps, LandUseListComesOnlyWithMerge)
{
    const PropertyMaps plain = PublicPropertMaps::initLandUseOptionsPropertyMaps("image", false);
    EXPECT_EQ(groupsOf(plain), "image");
    EXPECT_EQ(order(plain, "image"), "warp base_lod bits");

    const PropertyMaps merged = PublicPropertMaps::initLandUseOptionsPropertyMaps("image", true);
    // Index 11 is profile, the last tile source row, so the land use rows start at 12. The images
    // list closes the group and is absent without the merge.
    EXPECT_EQ(orderFrom(merged, "image", 11), "profile warp base_lod bits images");
    EXPECT_EQ(order(merged, "images"), "image");
    EXPECT_EQ(rowOf(merged, "images", "image").kind, keyPropert::Element);
}

TEST(LandCoverPropertyMaps, RoadSurfaceVideoSplatAndTemplateComposition)
{
    const PropertyMaps road = PublicPropertMaps::initRoadSurfaceLayerOptionsPropertyMaps("road_surface");
    // Index 36 is the first row behind the image layer rows, for the road surface as well as for
    // the video layer.
    EXPECT_EQ(orderFrom(road, "road_surface", 36), "features feature_source buffer_width styles");
    EXPECT_EQ(firstRows(road, "features", 4), "driver open_write name profile");
    EXPECT_EQ(order(road, "style"), "stylesub");

    const PropertyMaps video = PublicPropertMaps::initVideoLayerOptionsPropertyMaps("video");
    EXPECT_EQ(orderFrom(video, "video", 36), "url");

    EXPECT_EQ(order(PublicPropertMaps::initSplatMaskOptionsPropertyMaps("s", false), "s"),
              "contrast classification_path");
    EXPECT_EQ(orderFrom(PublicPropertMaps::initSplatMaskOptionsPropertyMaps("s", true), "s", 12),
              "contrast classification_path");

    // Without the merge flag this table has nothing to contribute and stays empty.
    EXPECT_TRUE(PublicPropertMaps::initTemplateMatClassOptionsPropertyMaps("t", false).isEmpty());
    const PropertyMaps templ = PublicPropertMaps::initTemplateMatClassOptionsPropertyMaps("t", true);
    // Tile source rows, then the image layer rows, then the block row `features`.
    EXPECT_EQ(UserDefineClass::getQPropertList("t", templ).at(12), "name");
    EXPECT_EQ(UserDefineClass::getQPropertList("t", templ).last(), "features");
    EXPECT_EQ(rowCount(templ, "t"), 12 + 36 + 1);
}

TEST(ColourRampPropertyMaps, ElevationChildUnderItsOwnGroup)
{
    const PropertyMaps plain = PublicPropertMaps::initColorRampOptionsPropertyMaps("image", "gdal", false);
    EXPECT_EQ(order(plain, "image"), "ramp");
    // The elevation group is built even without the merge, although no elevation row in the
    // caller's group leads to it then.
    EXPECT_TRUE(plain.contains("elevation"));
    EXPECT_EQ(firstRows(plain, "elevation", 3), "name enabled cacheid");

    const PropertyMaps merged = PublicPropertMaps::initColorRampOptionsPropertyMaps("image", "gdal", true);
    EXPECT_EQ(orderFrom(merged, "image", 11), "profile elevation ramp");
    // Both tile source tables add their profile rows to the one group.
    EXPECT_EQ(rowCount(merged, "profile"), 20);

    const PropertyMaps unknown = PublicPropertMaps::initColorRampOptionsPropertyMaps("image", "nosuch", false);
    // A driver name that is not known still produces the elevation group with its common rows.
    EXPECT_EQ(lastRows(unknown, "elevation", 3), "offset nodata_policy viewpoint");
}
