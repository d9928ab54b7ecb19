// Tile source driver tables: file and tile-store, web service, generated image
// and cache drivers.
#include "PropertyMapsTestSupport.h"
#include "PropertyTypes.h"
#include "PublicPropertMaps.h"

#include <gtest/gtest.h>

using namespace schema_test;

namespace {

using Builder = PropertyMaps (*)(QString, bool);

// The twelve rows shared by the tile source drivers, in table order and separated by single
// spaces, as order() returns them. Each literal but the last ends in a space; without it, two
// names would fuse where the pieces join.
const char* const tileSourceRows = "driver tile_size nodata_value min_valid_value max_valid_value blacklist_filename "
                                   "l2_cache_size bilinear_reprojection max_data_level coverage osg_option_string "
                                   "profile";

// One driver builder and what it should produce. The builder takes the group name and a merge flag
// that decides whether the tile source rows are added.
struct DriverCase
{
    const char* name;
    Builder build;
    // The rows the builder gives with the flag off, in order.
    const char* ownRows;
    bool baseFirst; // the tile source rows stand before the driver's own rows
};

// To cover another driver, add an entry here; the loop below needs no change. Four kinds put their
// own rows before the tile source rows: google, tdt, bgc and heatmap. The osg entry names
// max_data_level although the tile source rows have it too, so its merged table holds that name
// twice.
const DriverCase driverCases[] = {
    {"gdal", &PublicPropertMaps::initGDALOptionsPropertyMaps,
     "url connection extensions black_extensions interpolation max_data_level_override subdataset interp_imagery "
     "warp_profile",
     true},
    {"tms", &PublicPropertMaps::initTMSOptionsPropertyMaps, "url tms_type format", true},
    {"xyz", &PublicPropertMaps::initXYZOptionsPropertyMaps, "url format invert_y elevation_encoding", true},
    {"mbtiles", &PublicPropertMaps::initMBTilesTileSourceOptionsPropertyMaps, "filename format compute_levels compress",
     true},
    {"tilecache", &PublicPropertMaps::initTileCacheOptionsPropertyMaps, "url layer format", true},
    {"tileindex", &PublicPropertMaps::initTileIndexOptionsPropertyMaps, "url", true},
    {"quadkey", &PublicPropertMaps::initQuadKeyOptionsPropertyMaps, "url format", true},
    {"vpb", &PublicPropertMaps::initVPBOptionsPropertyMaps,
     "url primary_split_level secondary_split_level layer layer_setname num_tiles_wide_at_lod_0 "
     "num_tiles_high_at_lod_0 base_name terrain_tile_cache_size directory_structure",
     true},
    {"refresh", &PublicPropertMaps::initRefreshOptionsPropertyMaps, "url frequency", true},
    {"wms", &PublicPropertMaps::initWMSOptionsPropertyMaps,
     "url capabilities_url tile_service_url layers style format wms_format wms_version elevation_unit srs crs "
     "transparent times seconds_per_frame",
     true},
    {"wcs", &PublicPropertMaps::initWCSOptionsPropertyMaps, "url identifier format elevation_unit srs range_subset",
     true},
    {"arcgis", &PublicPropertMaps::initArcGISOptionsPropertyMaps, "url token format layers", true},
    {"bing", &PublicPropertMaps::initBingOptionsPropertyMaps, "key imagery_set imagery_metadata_api", true},
    {"google", &PublicPropertMaps::initGoogleOptionsPropertyMaps, "cache_dir is_cache", false},
    {"yahoo", &PublicPropertMaps::initYahooOptionsPropertyMaps, "dataset", true},
    {"tdt", &PublicPropertMaps::initTdtOptionsPropertyMaps, "cache_dir is_cache", false},
    {"tileservice", &PublicPropertMaps::initTileServiceOptionsPropertyMaps, "url dataset format", true},
    {"bgc", &PublicPropertMaps::initBgcOptionsPropertyMaps, "url driver_type", false},
    {"debug", &PublicPropertMaps::initDebugOptionsPropertyMaps, "color inverty", true},
    {"noise", &PublicPropertMaps::initNoiseOptionsPropertyMaps,
     "min_elevation max_elevation _octaves resolution frequency persistence lacunarity seed normal_map _scale bias",
     true},
    {"osg", &PublicPropertMaps::initOSGOptionsPropertyMaps, "url luminance_to_rgba add_alpha max_data_level", true},
    {"heatmap", &PublicPropertMaps::initHeatmapOptionsPropertyMaps, "url heat_radius heat_opacity", false},
};

} // namespace

// Checks each driver with the flag off and on. The flag may add rows and the profile group, but
// may not change the order of the driver's own rows.
TEST(DriverPropertyMaps, MergeFlagPlacesTheTileSourceRows)
{
    for (const DriverCase& c : driverCases) {
        // Names the driver in a failure message, which would otherwise show just the shared line
        // of the loop.
        SCOPED_TRACE(c.name);
        const PropertyMaps plain = c.build("image", false);
        EXPECT_EQ(groupsOf(plain), "image");
        EXPECT_EQ(order(plain, "image"), c.ownRows);

        const PropertyMaps merged = c.build("image", true);
        // The merged rows include a profile row, and its group of the same name comes along with
        // them.
        EXPECT_EQ(groupsOf(merged), "image profile");
        // For tdt this gives "cache_dir is_cache driver tile_size ... profile", for tms "driver
        // tile_size ... profile url tms_type format".
        const std::string expected =
            c.baseFirst ? std::string(tileSourceRows) + " " + c.ownRows : std::string(c.ownRows) + " " + tileSourceRows;
        EXPECT_EQ(order(merged, "image"), expected);

        // The same builder for another group gives the same rows there.
        PropertyMaps elevation = c.build("elevation", true);
        // Moves the rows to the key "image", so that the two tables can be compared as a whole,
        // including the profile group and not just the row names.
        elevation.insert("image", elevation.take("elevation"));
        // The google cache folder depends on the group, so its two tables differ in the default of
        // cache_dir. GoogleCacheFolderFollowsTheGroup checks those values.
        if (QString(c.name) != "google") {
            EXPECT_EQ(elevation, merged);
        }
        // Looks at the plain table, so this covers the driver's own rows: each is an optional
        // single value, not a block that leads to another group.
        for (const keyPropert& row : plain.value("image")) {
            EXPECT_TRUE(row.single) << row.name.toStdString();
            EXPECT_FALSE(row.required) << row.name.toStdString();
            EXPECT_EQ(row.kind, keyPropert::Value) << row.name.toStdString();
        }
    }
}

// Checks which rows are edited as documents and which as file paths, and the file filter that the
// options of a path row carry.
TEST(DriverPropertyMaps, FileRowsAndDocumentRows)
{
    const PropertyMaps wms = PublicPropertMaps::initWMSOptionsPropertyMaps("image", false);
    for (const keyPropert& row : wms.value("image")) {
        // The comparison works both ways: times has to be a document row, and no other wms row may
        // be one.
        EXPECT_EQ(row.document, row.name == "times") << row.name.toStdString();
        // The suffix matches url, capabilities_url and tile_service_url, so these three have to be
        // path rows and the rest must not be.
        const bool address = row.name.endsWith("url");
        EXPECT_EQ(row.type == PropertyTypes::filePathType(), address) << row.name.toStdString();
        if (address) {
            EXPECT_EQ(joined(row.options), "*");
        } else if (row.name != "seconds_per_frame") {
            EXPECT_TRUE(row.options.isEmpty()) << row.name.toStdString();
        }
    }
    EXPECT_TRUE(rowOf(wms, "image", "times").defaultText.isEmpty());
    EXPECT_EQ(joined(rowOf(wms, "image", "seconds_per_frame").options, "|"), "-|-|1|6");

    // The options of a url row differ by driver: none for bgc, csv for heatmap and "*" for wms
    // above.
    EXPECT_TRUE(rowOf(PublicPropertMaps::initBgcOptionsPropertyMaps("image", false), "image", "url").options.isEmpty());
    EXPECT_EQ(joined(rowOf(PublicPropertMaps::initHeatmapOptionsPropertyMaps("image", false), "image", "url").options),
              "csv");
    EXPECT_TRUE(rowOf(PublicPropertMaps::initDebugOptionsPropertyMaps("image", false), "image", "color").document);
    EXPECT_EQ(rowOf(PublicPropertMaps::initDebugOptionsPropertyMaps("image", false), "image", "color").type,
              PropertyTypes::stringType());
}

// Pins defaults that have to agree with the choices or the number range offered beside them.
TEST(DriverPropertyMaps, GdalWarpProfileAndVpbRanges)
{
    const PropertyMaps gdal = PublicPropertMaps::initGDALOptionsPropertyMaps("image", false);
    const keyPropert warp = rowOf(gdal, "image", "warp_profile");
    EXPECT_EQ(warp.type, PropertyTypes::enumType());
    EXPECT_EQ(warp.defaultText, "global-mercator");
    const keyPropert interpolation = rowOf(gdal, "image", "interpolation");
    // The default has to be the second choice. indexOf gives -1 for a text that is not offered, so
    // a misspelt default fails as well.
    EXPECT_EQ(interpolation.options.indexOf(interpolation.defaultText), 1);

    const PropertyMaps vpb = PublicPropertMaps::initVPBOptionsPropertyMaps("image", false);
    const keyPropert structure = rowOf(vpb, "image", "directory_structure");
    EXPECT_EQ(joined(structure.options, "|"), "flat|task|nested");
    EXPECT_EQ(structure.defaultText, "nested");
    // The first two entries are the lowest and the highest 32-bit signed integer, so negative
    // levels are allowed.
    EXPECT_EQ(joined(rowOf(vpb, "image", "primary_split_level").options, "|"), "-2147483648|2147483647|1");
    // The default is the upper end of that range.
    EXPECT_EQ(rowOf(vpb, "image", "secondary_split_level").defaultText, "2147483647");
}

// The google folder is chosen by an exact group name: "image" and "elevation" get a subfolder, the
// latter called dem. The capitalised "Image" and the unrelated "model" both fall back to the bare
// folder, which shows that case matters.
TEST(DriverPropertyMaps, GoogleCacheFolderFollowsTheGroup)
{
    const struct
    {
        const char* group;
        const char* folder;
    } cases[] = {{"image", "../data/cache_google/image"},
                 {"elevation", "../data/cache_google/dem"},
                 {"Image", "../data/cache_google"},
                 {"model", "../data/cache_google"}};
    for (const auto& c : cases) {
        EXPECT_EQ(
            rowOf(PublicPropertMaps::initGoogleOptionsPropertyMaps(c.group, false), c.group, "cache_dir").defaultText,
            c.folder)
            << c.group;
    }
    // Unlike google, tdt uses one folder whatever the group is.
    for (const char* group : {"image", "elevation", "other"}) {
        EXPECT_EQ(rowOf(PublicPropertMaps::initTdtOptionsPropertyMaps(group, false), group, "cache_dir").defaultText,
                  "../data/cache_dtd");
    }
    EXPECT_EQ(rowOf(PublicPropertMaps::initBgcOptionsPropertyMaps("image", false), "image", "driver_type").defaultText,
              "tdt");
}

// A row counts as masked when the password marker is its sole option, so a row that loses the
// marker would show its text openly.
TEST(DriverPropertyMaps, AccessSecretsAreMasked)
{
    // Built with the merge flag on, so the marker also has to survive next to the tile source
    // rows.
    const keyPropert token = rowOf(PublicPropertMaps::initArcGISOptionsPropertyMaps("image", true), "image", "token");
    EXPECT_EQ(token.type, PropertyTypes::stringType());
    EXPECT_EQ(token.defaultText, "default");
    EXPECT_EQ(joined(token.options), keyPropert::passwordMarker);

    const PropertyMaps bing = PublicPropertMaps::initBingOptionsPropertyMaps("image", false);
    EXPECT_EQ(joined(rowOf(bing, "image", "key").options), keyPropert::passwordMarker);
    // Compares just the end of the default address, which leaves the host free to change.
    EXPECT_TRUE(rowOf(bing, "image", "imagery_metadata_api").defaultText.endsWith("/REST/v1/Imagery/Metadata"));
    EXPECT_TRUE(rowOf(bing, "image", "imagery_set").options.isEmpty());
}

// Collects the builders whose merge flag does not follow the pattern of the driver table above.
TEST(GeneratedDriverPropertyMaps, OddMergeRules)
{
    // Sky view merges the tile source rows whatever the flag; the flag adds a
    // block row named after the group itself.
    const PropertyMaps sky = PublicPropertMaps::initSkyViewOptionsPropertyMaps("image", false);
    EXPECT_EQ(sky, PublicPropertMaps::initTileSourceOptionsPropertyMaps("image"));
    const PropertyMaps skyMerged = PublicPropertMaps::initSkyViewOptionsPropertyMaps("image", true);
    EXPECT_EQ(lastRows(skyMerged, "image", 1), "image");
    EXPECT_EQ(rowOf(skyMerged, "image", "image").kind, keyPropert::Block);

    // For this builder the flag changes nothing, and its table holds two rows either way.
    EXPECT_EQ(PublicPropertMaps::initOtherNoiseOptionsPropertyMaps("g", true),
              PublicPropertMaps::initOtherNoiseOptionsPropertyMaps("g", false));
    EXPECT_EQ(order(PublicPropertMaps::initOtherNoiseOptionsPropertyMaps("g", true), "g"), "size num_channels");

    const PropertyMaps osg = PublicPropertMaps::initOSGOptionsPropertyMaps("image", true);
    // The last argument of rowOf picks among rows of the same name. Number 0 is the tile source
    // row with default 99, and number 1 is the driver's own row with default 21, because the
    // driver's rows follow.
    EXPECT_EQ(rowOf(osg, "image", "max_data_level", 0).defaultText, "99");
    EXPECT_EQ(rowOf(osg, "image", "max_data_level", 1).defaultText, "21");
    EXPECT_EQ(joined(rowOf(osg, "image", "max_data_level", 1).options, "|"), "0|-|1");

    const PropertyMaps agg = PublicPropertMaps::initAGGLiteOptionsPropertyMaps("image", true);
    EXPECT_EQ(firstRows(agg, "image", 2), "driver tile_size");
    // Between the tile source rows, which end in profile, and the driver's own two rows stand
    // three feature rows. They bring the features group along, while the flag turned off leaves
    // just the own two.
    EXPECT_EQ(lastRows(agg, "image", 6), "profile features styles geometry_type optimize_line_sampling gamma");
    EXPECT_TRUE(agg.contains("features"));
    EXPECT_EQ(order(PublicPropertMaps::initAGGLiteOptionsPropertyMaps("image", false), "image"),
              "optimize_line_sampling gamma");

    const PropertyMaps noise = PublicPropertMaps::initNoiseOptionsPropertyMaps("g", false);
    // Both defaults are the limits of a finite float, written out with ten digits.
    EXPECT_EQ(rowOf(noise, "g", "min_elevation").defaultText, "-3.402823466e+38");
    EXPECT_EQ(rowOf(noise, "g", "max_elevation").defaultText, "3.402823466e+38");
}

// The cache builders take the flag so that their signature matches the other builders, but the
// same rows are expected for both values.
TEST(CacheDriverPropertyMaps, FlagHasNoEffect)
{
    for (bool flag : {true, false}) {
        const PropertyMaps fs = PublicPropertMaps::initFileSystemCacheOptionsPropertyMaps("cache", flag);
        EXPECT_EQ(groupsOf(fs), "cache");
        EXPECT_EQ(order(fs, "cache"), "path");
        const PropertyMaps level = PublicPropertMaps::initLevelDBCacheOptionsPropertyMaps("cache", flag);
        EXPECT_EQ(order(level, "cache"), "path max_size_mb size_check_period size_purge_period block_size key");
        EXPECT_EQ(rowOf(level, "cache", "block_size").defaultText, "262144");
        // This key row has no options and so no password marker, unlike the bing row of the same
        // name.
        EXPECT_TRUE(rowOf(level, "cache", "key").options.isEmpty());
    }
}
