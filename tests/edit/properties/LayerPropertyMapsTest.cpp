// Layer bases, tile source base and profile, model, mask and viewpoint tables,
// model sources and graticules.
#include "PropertyMapsTestSupport.h"
#include "PropertyTypes.h"
#include "PublicPropertMaps.h"

#include "ProgramFolder.h"
#include "ZRStringUtil.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace schema_test;

namespace {

// Checks the base tables that other layer tables build on, along with profile, mask, model,
// viewpoint and graticule tables. A builder takes the name of the caller's group, puts its rows
// there and opens fixed groups such as proxy or cache_policy for nested blocks. If the caller's
// name equals a fixed one, both sets of rows land in the same group. The proxy table also reads
// stored settings at the moment it is built, so its test redirects the settings folder first and
// rebuilds the table after each change.
const char* const terrainLayerRows =
    "name enabled is2d3d cacheid cache_policy shader_define shader show_bounds terrain "
    "opacity min_level max_level min_resolution max_resolution loading_weight "
    "workgroup edge_buffer_ratio reprojected_tilesize vdatum proxy";

// Points the main settings file at a temporary folder for one test, so no
// test reads or writes a real settings file.
class TemporarySettingsFolder
{
public:
    // The member is constructed before this body runs, so the folder already exists when its path
    // is handed over.
    TemporarySettingsFolder() { ProgramFolder::setPath(m_dir.path()); }
    // The body runs before m_dir is destroyed, so the program folder no longer points at the
    // directory when that is deleted.
    ~TemporarySettingsFolder() { ProgramFolder::setPath(QString()); }

private:
    // QTemporaryDir removes the directory with its contents on destruction, so settings written by
    // a test vanish with it.
    QTemporaryDir m_dir;
};

} // namespace

TEST(LayerPropertyMaps, TerrainLayerChainOrderAndGroups)
{
    const PropertyMaps maps = PublicPropertMaps::initTerrainLayerOptionsPropertyMaps("image");
    EXPECT_EQ(order(maps, "image"), terrainLayerRows);
    // cache_policy, proxy, show_bounds and show_bound are fixed groups; only "image" comes from
    // the caller.
    EXPECT_EQ(groupsOf(maps), "cache_policy image proxy show_bound show_bounds");
    // Only the caller's group is covered here. Required rows of nested groups are checked
    // separately, as for show_bound below.
    EXPECT_EQ(requiredOf(maps, "image"), "name enabled is2d3d workgroup");
    EXPECT_EQ(order(maps, "show_bounds"), "show_bound");
    EXPECT_EQ(order(maps, "show_bound"), "xmin ymin xmax ymax");
    EXPECT_EQ(requiredOf(maps, "show_bound"), "xmin ymin xmax ymax");
    EXPECT_EQ(order(maps, "proxy"), "host port username password");
}

TEST(LayerPropertyMaps, LayerRowsAroundTheCachePolicyMerge)
{
    const PropertyMaps maps = PublicPropertMaps::initLayerPropertyMaps("mask");
    // The cache policy row is merged between cacheid and shader_define, not appended at the end.
    // These nine rows are the base that the mask and model tests skip with offset 9.
    EXPECT_EQ(order(maps, "mask"), "name enabled is2d3d cacheid cache_policy shader_define shader show_bounds terrain");
    EXPECT_TRUE(rowOf(maps, "mask", "shader").document);

    // show_bounds is a list of show_bound blocks headed by a string row.
    const keyPropert list = rowOf(maps, "mask", "show_bounds");
    // The outer row stands for the list and has the group type, while the entry below it is a
    // block of string type that is not limited to one occurrence.
    EXPECT_EQ(list.kind, keyPropert::Element);
    EXPECT_EQ(list.type, PropertyTypes::groupType());
    const keyPropert element = rowOf(maps, "show_bounds", "show_bound");
    EXPECT_EQ(element.type, PropertyTypes::stringType());
    EXPECT_EQ(element.kind, keyPropert::Block);
    EXPECT_FALSE(element.single);
    EXPECT_TRUE(element.defaultText.isEmpty());
}

// The flag reaches two rows, one in each group; max_age and min_time stay optional either way.
TEST(LayerPropertyMaps, CachePolicyFlagMarksOnlyBlockAndUsage)
{
    const PropertyMaps required = PublicPropertMaps::initCachePolicyPropertyMaps("g", true);
    EXPECT_EQ(requiredOf(required, "g"), "cache_policy");
    EXPECT_EQ(requiredOf(required, "cache_policy"), "usage");
    EXPECT_EQ(order(required, "cache_policy"), "usage max_age min_time");

    const PropertyMaps optional = PublicPropertMaps::initCachePolicyPropertyMaps("g", false);
    EXPECT_EQ(requiredOf(optional, "g"), "");
    EXPECT_EQ(requiredOf(optional, "cache_policy"), "");
    EXPECT_EQ(rowOf(optional, "cache_policy", "usage").defaultText, "no_cache");
}

TEST(LayerPropertyMaps, GroupNameOnlyRenamesTheCallersGroup)
{
    PropertyMaps image = PublicPropertMaps::initTerrainLayerOptionsPropertyMaps("image");
    PropertyMaps other = PublicPropertMaps::initTerrainLayerOptionsPropertyMaps("elevation");
    // take removes the rows from "image" and returns them, so after the insert only the key has
    // changed. Comparing the whole maps then shows that no nested group depends on the caller's
    // name.
    image.insert("elevation", image.take("image"));
    EXPECT_EQ(image, other);

    // A caller's group named like a fixed group shares it.
    const PropertyMaps proxy = PublicPropertMaps::initProxySettingsPropertyMaps("proxy");
    // The block row and the four rows it leads to share one group here, so proxy comes first in
    // its own list.
    EXPECT_EQ(order(proxy, "proxy"), "proxy host port username password");
}

TEST(LayerPropertyMaps, ProxySecretsComeFromSettingsAndThePasswordIsMasked)
{
    // This must come before the first build, which reads the settings, and must live until the end
    // of the test, because values are also written below.
    TemporarySettingsFolder settingsFolder;
    PropertyMaps maps = PublicPropertMaps::initProxySettingsPropertyMaps("map");
    EXPECT_EQ(rowOf(maps, "proxy", "username").defaultText, "quorvia");
    EXPECT_TRUE(rowOf(maps, "proxy", "password").defaultText.isEmpty());
    EXPECT_EQ(rowOf(maps, "proxy", "host").defaultText, "127.0.0.1");
    EXPECT_EQ(rowOf(maps, "proxy", "port").type, PropertyTypes::stringType());

    // A table that is already built does not follow the settings, so it has to be built again
    // after these two writes.
    ZRStringUtil::setSettingVal(PublicPropertMaps::proxyUserNameSetting, "alice");
    ZRStringUtil::setSettingVal(PublicPropertMaps::proxyPasswordSetting, "s3cret");
    maps = PublicPropertMaps::initProxySettingsPropertyMaps("map");
    EXPECT_EQ(rowOf(maps, "proxy", "username").defaultText, "alice");
    const keyPropert password = rowOf(maps, "proxy", "password");
    EXPECT_EQ(password.defaultText, "s3cret");
    // The marker in the options is what distinguishes the password row; its default text still
    // carries the stored value, and the user name row has no marker.
    EXPECT_TRUE(password.options.contains(keyPropert::passwordMarker));
    EXPECT_FALSE(rowOf(maps, "proxy", "username").options.contains(keyPropert::passwordMarker));
}

TEST(TileSourcePropertyMaps, TileSourceEndsWithTheProfileBlock)
{
    const PropertyMaps maps = PublicPropertMaps::initTileSourceOptionsPropertyMaps("image");
    EXPECT_EQ(order(maps, "image"), "driver tile_size nodata_value min_valid_value max_valid_value blacklist_filename "
                                    "l2_cache_size bilinear_reprojection max_data_level coverage osg_option_string "
                                    "profile");
    // The profile row opens a group of its own here, unlike the named profile rows that are a
    // single enum.
    EXPECT_EQ(groupsOf(maps), "image profile");
    EXPECT_EQ(order(maps, "profile"), "srs_enum srs vdatum vsrs xmin ymin xmax ymax num_tiles_wide_at_lod_0 "
                                      "num_tiles_high_at_lod_0");
    EXPECT_EQ(requiredOf(maps, "profile"), "srs_enum");
    EXPECT_EQ(requiredOf(maps, "image"), "driver");
    // The driver is required but comes without a default, so the table itself offers no choice for
    // it.
    EXPECT_TRUE(rowOf(maps, "image", "driver").defaultText.isEmpty());
    // "-" leaves a bound open; the step is still given.
    EXPECT_EQ(joined(rowOf(maps, "image", "l2_cache_size").options, "|"), "-|-|1");
    EXPECT_EQ(rowOf(maps, "image", "tile_size").defaultText, "257");
}

// The last argument selects the form: false adds one enum row under the given name and no group,
// true adds a block whose srs_enum row offers the same list.
TEST(TileSourcePropertyMaps, NamedProfileIsOneEnumRow)
{
    const PropertyMaps named = PublicPropertMaps::initProfileOptionsPropertyMaps("g", "warp_profile", false);
    EXPECT_EQ(groupsOf(named), "g");
    const keyPropert row = rowOf(named, "g", "warp_profile");
    EXPECT_EQ(row.type, PropertyTypes::enumType());
    EXPECT_EQ(row.defaultText, "global-mercator");

    const PropertyMaps block = PublicPropertMaps::initProfileOptionsPropertyMaps("g", "profile", true);
    const keyPropert srsEnum = rowOf(block, "profile", "srs_enum");
    EXPECT_EQ(srsEnum.options, row.options);
    EXPECT_EQ(joined(row.options, "|"), "unknown|global-geodetic|global-mercator|local|spherical-mercator");
    // The forms differ in their default: srs_enum starts at index 0, "unknown", while the single
    // row starts at index 2, "global-mercator".
    EXPECT_EQ(srsEnum.options.indexOf(srsEnum.defaultText), 0);
}

TEST(ModelMaskViewpointPropertyMaps, ViewpointBlockRows)
{
    const PropertyMaps own = PublicPropertMaps::initViewPointPropertyMaps("viewpoint");
    EXPECT_EQ(groupsOf(own), "viewpoint");
    // With the caller's group also named viewpoint, the block row and its six value rows end up in
    // one list of seven.
    EXPECT_EQ(order(own, "viewpoint"), "viewpoint long lat height heading pitch range");

    const PropertyMaps image = PublicPropertMaps::initViewPointPropertyMaps("image");
    EXPECT_EQ(groupsOf(image), "image viewpoint");
    EXPECT_EQ(order(image, "image"), "viewpoint");
    // Options begin with lower bound, upper bound and step, so longitude spans -180 to 180 in
    // steps of 1, while height below is open at both ends.
    EXPECT_EQ(joined(rowOf(image, "viewpoint", "long").options, "|"), "-180|180|1|6");
    EXPECT_EQ(joined(rowOf(image, "viewpoint", "lat").options, "|"), "-90|90|1|6");
    EXPECT_EQ(joined(rowOf(image, "viewpoint", "height").options, "|"), "-|-|1|6");
    EXPECT_EQ(rowOf(image, "viewpoint", "heading").type, PropertyTypes::stringType());
}

TEST(ModelMaskViewpointPropertyMaps, OwnRowsFollowTheBaseRows)
{
    const PropertyMaps mask = PublicPropertMaps::initMaskLayerOptionsPropertyMaps("mask");
    // Offset 9 skips the layer base rows. The profile row is the single enum form, so no profile
    // group is needed.
    EXPECT_EQ(orderFrom(mask, "mask", 9), "min_level profile");
    EXPECT_EQ(rowOf(mask, "mask", "profile").type, PropertyTypes::enumType());

    const PropertyMaps model = PublicPropertMaps::initModelLayerOptionsPropertyMaps("model");
    EXPECT_EQ(orderFrom(model, "model", 9), "opacity driver mask_min_level");
    // The first three required rows come from the layer base, and driver is the one this table
    // adds.
    EXPECT_EQ(requiredOf(model, "model"), "name enabled is2d3d driver");

    const PropertyMaps source = PublicPropertMaps::initModelSourceOptionsPropertyMaps("m");
    EXPECT_EQ(groupsOf(source), "m");
    EXPECT_EQ(order(source, "m"), "min_range max_range render_order render_bin depth_test_enabled");
    EXPECT_EQ(rowOf(source, "m", "min_range").defaultText, "1.0");
    EXPECT_EQ(rowOf(source, "m", "max_range").defaultText, "3.402823466e+38");
}

TEST(GraticulePropertyMaps, NoMapChoiceRowAndStylesLast)
{
    struct Case
    {
        // A pointer to the builder lets one loop check all four tables. The group name is passed
        // to it as the argument, so the rows land where the checks look.
        PropertyMaps (*build)(QString);
        const char* group;
        const char* tail;
    };
    const Case cases[] = {
        {&PublicPropertMaps::initGARSGraticuleOptionsPropertyMaps, "gars_graticule", "opacity style"},
        {&PublicPropertMaps::initGeodeticGraticuleOptionsPropertyMaps, "geodetic_graticule",
         "opacity line_width color label_color label_size grid_lines resolutions"},
        {&PublicPropertMaps::initMgrsGraticuleOptionsPropertyMaps, "mgrs_graticule", "opacity sqid_data styles"},
        {&PublicPropertMaps::initUtmGraticuleOptionsPropertyMaps, "utm_graticule", "opacity text_scale gzd_style"},
    };
    for (const Case& c : cases) {
        // Adds the group name to failure messages inside the loop, which would otherwise not tell
        // which graticule failed.
        SCOPED_TRACE(c.group);
        const PropertyMaps maps = c.build(c.group);
        // Every group is searched, not just the caller's, so the row cannot slip in through a
        // nested table.
        for (auto it = maps.cbegin(); it != maps.cend(); ++it) {
            EXPECT_FALSE(UserDefineClass::getQPropertList(it.key(), maps).contains("is2d3d")) << it.key().toStdString();
        }
        EXPECT_EQ(order(maps, c.group),
                  "name enabled cacheid cache_policy shader_define shader show_bounds terrain " + std::string(c.tail));
        EXPECT_EQ(requiredOf(maps, c.group), "name enabled");
    }
    const PropertyMaps utm = PublicPropertMaps::initUtmGraticuleOptionsPropertyMaps("utm_graticule");
    EXPECT_EQ(firstRows(utm, "gzd_style", 1), "type");
    // The UTM table names its style group gzd_style, and the usual style group must not appear
    // beside it.
    EXPECT_FALSE(utm.contains("style"));
}

TEST(GraticulePropertyMaps, GeodeticResolutionsGetFinerFromLevelToLevel)
{
    const PropertyMaps maps = PublicPropertMaps::initGeodeticGraticuleOptionsPropertyMaps("geodetic_graticule");
    const QStringList values = rowOf(maps, "geodetic_graticule", "resolutions").defaultText.split(' ');
    // The list must have exactly nine values before they are compared; a doubled space would add
    // an empty one and fail here.
    ASSERT_EQ(values.size(), 9);
    // Starts at 1 because each value is compared with the one before it. Unreadable text counts as
    // 0, and since the next value would then have to be negative, it fails the following
    // comparison.
    for (int i = 1; i < values.size(); ++i) {
        EXPECT_LT(values[i].toDouble(), values[i - 1].toDouble()) << i;
    }
    // The finest level halves the one before it.
    EXPECT_EQ(values.last(), "0.03125");
    // The size has a lower bound of 0, no upper bound and a step of 1.
    EXPECT_EQ(joined(rowOf(maps, "geodetic_graticule", "label_size").options, "|"), "0|-|1|0");
}
