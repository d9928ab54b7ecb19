// Feature sources, feature drivers with their dispatcher, filters and feature
// models.
#include "PropertyMapsTestSupport.h"
#include "PropertyTypes.h"
#include "PublicPropertMaps.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

using namespace schema_test;

// Builds property tables for feature sources, filters and feature models and compares them with
// literal strings that fix both membership and order. A table maps a group name to its rows, and a
// row can open another group of the same name, so the tests walk from the caller's group down into
// the nested ones. order, firstRows and lastRows follow the row order inside one group, while
// groupsOf expects the group names alphabetically. The dispatcher adds to a table passed by
// reference and keeps its last driver between calls, so calls that rely on that driver must
// directly follow the call that set it.
TEST(FeatureSourcePropertyMaps, DispatcherWithOgrBuildsTheFeaturesGroup)
{
    PropertyMaps table;
    PublicPropertMaps::addFeaturesQPropertMaps(table, "ogr");
    EXPECT_EQ(order(table, "features"),
              "driver open_write name profile geo_interpolation fid_attribute url connection ogr_driver "
              "build_spatial_index force_rebuild_spatial_index geometry geometry_url layer cache_policy filters");
    EXPECT_EQ(groupsOf(table), "buffer cache_policy change_attribute convert features filters intersect resample");
    EXPECT_FALSE(rowOf(table, "features", "cache_policy").required);
}

// The dispatcher's memory outlives a single table: each follow-up call gets a fresh table, so
// matching rows can only come from the remembered driver and not from rows left over in the map.
TEST(FeatureSourcePropertyMaps, DispatcherRemembersTheLastDriver)
{
    PropertyMaps first;
    PublicPropertMaps::addFeaturesQPropertMaps(first, "ogr");
    PropertyMaps again;
    PublicPropertMaps::addFeaturesQPropertMaps(again, "");
    EXPECT_EQ(again, first);

    // Another letter case is another, unknown driver; it is remembered too.
    PropertyMaps unknown;
    PublicPropertMaps::addFeaturesQPropertMaps(unknown, "OGR");
    // An unknown driver adds no rows of its own, but the two shared tail rows still arrive.
    EXPECT_EQ(order(unknown, "features"), "cache_policy filters");
    PropertyMaps stillUnknown;
    PublicPropertMaps::addFeaturesQPropertMaps(stillUnknown, "");
    EXPECT_EQ(order(stillUnknown, "features"), "cache_policy filters");

    const struct
    {
        const char* driver;
        const char* last;
    } drivers[] = {{"mapnikvectortiles", "url"}, {"raster", "attribute"}, {"tfs", "max_level"},
                   {"wfs", "request_buffer"},    {"xyz", "max_level"},    {"ogr", "layer"}};
    // Three rows are compared because two are the shared tail and the one before them is the
    // driver's own last row, as in "request_buffer cache_policy filters" for wfs. A new table per
    // pass keeps one driver's rows from hiding another's.
    for (const auto& d : drivers) {
        PropertyMaps table;
        PublicPropertMaps::addFeaturesQPropertMaps(table, d.driver);
        EXPECT_EQ(lastRows(table, "features", 3), std::string(d.last) + " cache_policy filters") << d.driver;
    }
}

TEST(FeatureSourcePropertyMaps, FeatureGroupDependsOnTheCallersGroup)
{
    const PropertyMaps panel = PublicPropertMaps::initOGRFeatureOptionsPropertyMaps("feature_source", false);
    EXPECT_EQ(groupsOf(panel), "cache_policy feature_source");
    // In this group cache_policy sits inline after profile and there is no name row, whereas the
    // "features" group has a name row and gets cache_policy near its end.
    EXPECT_EQ(firstRows(panel, "feature_source", 7),
              "driver open_write profile cache_policy geo_interpolation fid_attribute url");

    // With the flag set, the common rows move into a nested "features" group headed by a block
    // row, and the driver's own rows stay in the caller's group after that row.
    const PropertyMaps model = PublicPropertMaps::initTFSFeatureOptionsPropertyMaps("model", true);
    EXPECT_EQ(groupsOf(model), "features model");
    EXPECT_EQ(order(model, "model"), "features url format invert_y min_level max_level");
    EXPECT_EQ(order(model, "features"), "driver open_write name profile geo_interpolation fid_attribute");
    // The common rows do not adapt to the table that includes them: the driver default is "ogr"
    // even in the TFS table.
    EXPECT_EQ(rowOf(model, "features", "driver").defaultText, "ogr");
    EXPECT_EQ(requiredOf(model, "features"), "driver");
    EXPECT_EQ(rowOf(model, "features", "profile").type, PropertyTypes::enumType());

    // The block row keeps its name for the feature source panel's group too.
    const PropertyMaps base = PublicPropertMaps::initFeatureSourceOptionsPropertyMaps("feature_source", true);
    // Here the common rows follow the block row in the same group, unlike "model", where they go
    // to "features".
    EXPECT_EQ(firstRows(base, "feature_source", 2), "features driver");
}

TEST(FeatureSourcePropertyMaps, FeatureTileSourceAndIndex)
{
    const PropertyMaps tiles = PublicPropertMaps::initFeatureTileSourceOptionsPropertyMaps("image");
    EXPECT_EQ(lastRows(tiles, "image", 5), "osg_option_string profile features styles geometry_type");
    // Twelve tile source rows plus features, styles and geometry_type make 15.
    EXPECT_EQ(rowCount(tiles, "image"), 15);

    const PropertyMaps index = PublicPropertMaps::initFeatureSourceIndexOptionsMaps("feature_model");
    EXPECT_EQ(order(index, "feature_model"), "feature_indexing");
    EXPECT_EQ(order(index, "feature_indexing"), "enabled embed_features");
}

// The default text is parsed step by step, so the coordinates may change as long as the shape
// stays a single closed ring.
TEST(FeatureSourcePropertyMaps, OgrGeometryDefaultIsAClosedRing)
{
    const PropertyMaps maps = PublicPropertMaps::initOGRFeatureOptionsPropertyMaps("features", false);
    const keyPropert geometry = rowOf(maps, "features", "geometry");
    EXPECT_TRUE(geometry.document);
    const QRegularExpression wkt("^POLYGON\\(\\((.*)\\)\\)$");
    const QRegularExpressionMatch match = wkt.match(geometry.defaultText);
    ASSERT_TRUE(match.hasMatch()) << geometry.defaultText.toStdString();
    // A second ring would leave a bracket inside one of these pieces, such as "1 0)", and the
    // number check below would then fail.
    const QStringList points = match.captured(1).split(',');
    // A triangle is the smallest ring: three corners plus the first one repeated give four points.
    ASSERT_GE(points.size(), 4);
    for (const QString& point : points) {
        const QStringList xy = point.trimmed().split(' ');
        // An extra space between the numbers yields an empty third part and fails here. The
        // assertion also has to come before xy[1] is read.
        ASSERT_EQ(xy.size(), 2) << point.toStdString();
        bool okX = false;
        bool okY = false;
        xy[0].toDouble(&okX);
        xy[1].toDouble(&okY);
        EXPECT_TRUE(okX && okY) << point.toStdString();
    }
    // The ends are compared as text, so "0 0" and "0.0 0" would not count as closed.
    EXPECT_EQ(points.first().trimmed(), points.last().trimmed());
}

TEST(FeatureFilterPropertyMaps, FilterChainAndIntersect)
{
    const PropertyMaps filters = PublicPropertMaps::initFiltersPropertyMaps("features");
    // "features" is listed only because the caller chose that name. The intersect filter has a
    // features row but opens no such group, which the check with "filters" as caller confirms.
    EXPECT_EQ(groupsOf(filters), "buffer change_attribute convert features filters intersect resample");
    EXPECT_EQ(order(filters, "features"), "filters");
    EXPECT_EQ(order(filters, "filters"), "resample buffer convert change_attribute intersect");
    EXPECT_EQ(order(filters, "intersect"), "comment contains exact features");
    // This is the largest double written as text; the comparison is textual, so its digits and
    // exponent form must stay as they are.
    EXPECT_EQ(rowOf(filters, "resample", "max_length").defaultText, "1.7976931348623158e+308");

    EXPECT_FALSE(PublicPropertMaps::initIntersectPropertyMaps("filters").contains("features"));

    EXPECT_EQ(order(PublicPropertMaps::initIntersectFeatureFilterOptionsPropertyMaps("f", false), "f"),
              "contains exact");
    // The merge flag adds both the features row at the end and the group it refers to.
    const PropertyMaps merged = PublicPropertMaps::initIntersectFeatureFilterOptionsPropertyMaps("f", true);
    EXPECT_EQ(order(merged, "f"), "contains exact features");
    EXPECT_TRUE(merged.contains("features"));
}

TEST(FeatureModelPropertyMaps, CompositionOrder)
{
    const PropertyMaps model = PublicPropertMaps::initFeatureModelOptionsPropertyMaps("feature_model");
    EXPECT_EQ(order(model, "feature_model"),
              "feature_name lighting max_granularity cluster_culling backface_culling alpha_blending node_caching "
              "session_wide_resource_cache fading feature_indexing features layout styles");
    // Under "feature_model" the styles list has no stylesub level.
    EXPECT_EQ(firstRows(model, "style", 2), "name type");
    EXPECT_FALSE(model.contains("stylesub"));
    EXPECT_EQ(rowOf(model, "feature_model", "layout").kind, keyPropert::Element);
    EXPECT_EQ(order(model, "level"), "min_range max_range style class name");
    // The two max_range defaults are equal as numbers but differ as text, so each table's spelling
    // is checked separately.
    EXPECT_EQ(rowOf(model, "layout", "max_range").defaultText, "60000000.0");
    EXPECT_EQ(rowOf(model, "level", "max_range").defaultText, "60000000");
    const keyPropert level = rowOf(model, "layout", "level");
    EXPECT_FALSE(level.single);
    EXPECT_EQ(level.type, PropertyTypes::stringType());
    EXPECT_EQ(level.kind, keyPropert::Block);

    const PropertyMaps source = PublicPropertMaps::initFeatureModelSourceOptionsPropertyMaps("m");
    // The five model source rows come first, then feature_source, and only then the feature model
    // rows.
    EXPECT_EQ(firstRows(source, "m", 8),
              "min_range max_range render_order render_bin depth_test_enabled feature_source feature_name lighting");
    // Under a caller's group other than "feature_model", the style group holds the extra stylesub
    // level.
    EXPECT_EQ(order(source, "style"), "stylesub");
}

TEST(FeatureModelPropertyMaps, DriversAndTheirMergeFlag)
{
    // These two drivers have no rows of their own, so without the merge flag nothing is added, not
    // even the caller's group.
    EXPECT_TRUE(PublicPropertMaps::initFeatureGeomModelOptionsPropertyMaps("model", false).isEmpty());
    EXPECT_TRUE(PublicPropertMaps::initFeatureMaskOptionsPropertyMaps("feature_mask", false).isEmpty());

    const PropertyMaps geom = PublicPropertMaps::initFeatureGeomModelOptionsPropertyMaps("model", true);
    // The last argument picks among rows of the same name, counting from 0. Merging keeps
    // duplicates instead of replacing them, so both defaults remain and index 2 finds nothing.
    EXPECT_EQ(rowOf(geom, "model", "max_granularity", 0).defaultText, "0.0");
    EXPECT_EQ(rowOf(geom, "model", "max_granularity", 1).defaultText, "1.0");
    EXPECT_EQ(rowOf(geom, "model", "max_granularity", 2).kind, keyPropert::NotFound);
    EXPECT_EQ(UserDefineClass::getQPropertList("model", geom).count("feature_name"), 2);

    const PropertyMaps mask = PublicPropertMaps::initFeatureMaskOptionsPropertyMaps("feature_mask", true);
    EXPECT_EQ(order(mask, "feature_mask"), "features");

    const PropertyMaps stencil = PublicPropertMaps::initFeatureStencilModelOptionsPropertyMaps("s", false);
    EXPECT_EQ(groupsOf(stencil), "s");
    EXPECT_EQ(order(stencil, "s"), "url extrusion_distance densification_threshold inverted mask show_volumes");
    // Seven rows are the six own rows plus styles, the last merged one, which shows that merged
    // rows go in front.
    EXPECT_EQ(lastRows(PublicPropertMaps::initFeatureStencilModelOptionsPropertyMaps("s", true), "s", 7),
              "styles url extrusion_distance densification_threshold inverted mask show_volumes");
    EXPECT_EQ(lastRows(PublicPropertMaps::initFeatureSubModelOptionsPropertyMaps("s", true), "s", 3),
              "styles url height_offset");
    EXPECT_EQ(order(PublicPropertMaps::initFeatureSubModelOptionsPropertyMaps("s", false), "s"), "url height_offset");
}
