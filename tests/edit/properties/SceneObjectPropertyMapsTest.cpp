// Simple and animated models, billboards, view analysis, electromagnetic
// effects and animation paths.
#include "PropertyMapsTestSupport.h"
#include "PropertyTypes.h"
#include "PublicPropertMaps.h"
#include "ZRCommon.h"

#include <QEasingCurve>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMetaEnum>
#include <gtest/gtest.h>

using namespace schema_test;

namespace {

const char* const simpleModelRows = "url lod_scale long lat alt heading pitch roll loading_priority_scale "
                                    "loading_priority_offset icon_min_range icon_max_range slop paged shader_policy "
                                    "model_bounding_box";
const char* const animateModelRows = "video_url sound_enabled lighting scaleX scaleY scaleZ mask_enabled "
                                     "elevation_base_layer geometry random elevation_width buffer_ratio workgroup "
                                     "view_analyse electromagnetic_wave model_billboard";

} // namespace

TEST(SimpleModelPropertyMaps, MergeFlagPutsTheModelSourceRowsFirst)
{
    const PropertyMaps plain = PublicPropertMaps::initSimpleModelOptionsPropertyMaps("model", false);
    EXPECT_EQ(groupsOf(plain), "model");
    EXPECT_EQ(order(plain, "model"), simpleModelRows);

    const PropertyMaps merged = PublicPropertMaps::initSimpleModelOptionsPropertyMaps("model", true);
    EXPECT_EQ(order(merged, "model"),
              std::string("min_range max_range render_order render_bin depth_test_enabled ") + simpleModelRows);

    EXPECT_EQ(joined(rowOf(plain, "model", "long").options, "|"), "-180|180|1|12");
    EXPECT_EQ(joined(rowOf(plain, "model", "lat").options, "|"), "-90|90|1|12");
    EXPECT_EQ(rowOf(plain, "model", "icon_max_range").defaultText, "100000000");
    EXPECT_EQ(rowOf(plain, "model", "url").defaultText, "default");
    EXPECT_EQ(joined(rowOf(plain, "model", "url").options), "*");
    const keyPropert box = rowOf(plain, "model", "model_bounding_box");
    EXPECT_EQ(box.options.indexOf(box.defaultText), 0);
    const keyPropert policy = rowOf(plain, "model", "shader_policy");
    EXPECT_EQ(policy.options.indexOf(policy.defaultText), 2);
}

TEST(SimpleModelPropertyMaps, SlopeDefaultIsTheNineLineColourDocument)
{
    const keyPropert slop =
        rowOf(PublicPropertMaps::initSimpleModelOptionsPropertyMaps("model", false), "model", "slop");
    EXPECT_TRUE(slop.document);
    EXPECT_EQ(slop.defaultText.size(), 269);
    EXPECT_EQ(slop.defaultText.count('\n'), 9);
    EXPECT_TRUE(slop.defaultText.endsWith('\n'));
    EXPECT_TRUE(slop.defaultText.startsWith("{\n  \"slop\":[\n      {\"height\":2,"));

    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(slop.defaultText.toUtf8(), &error);
    ASSERT_EQ(error.error, QJsonParseError::NoError);
    const QJsonArray entries = document.object().value("slop").toArray();
    ASSERT_EQ(entries.size(), 5);
    const int heights[] = {2, 6, 15, 30, 90};
    for (int i = 0; i < 5; ++i) {
        const QJsonObject entry = entries[i].toObject();
        EXPECT_EQ(entry.keys().size(), 5);
        EXPECT_EQ(entry.value("height").toInt(), heights[i]);
        EXPECT_EQ(entry.value("a").toInt(), 255);
    }
    EXPECT_EQ(entries[2].toObject().value("b").toInt(), 2);
}

TEST(SimpleModelPropertyMaps, AnimatedModelAlwaysCarriesItsEffectBlocks)
{
    const PropertyMaps plain = PublicPropertMaps::initAnimateModelOptionsPropertyMaps("model", false);
    EXPECT_EQ(order(plain, "model"), animateModelRows);
    EXPECT_EQ(groupsOf(plain), "electromagnetic_wave error_pipe model model_billboard mutable_cylinder scan_radar "
                               "scan_satellite scanning searching view_analyse");
    EXPECT_EQ(requiredOf(plain, "model"), "workgroup");
    EXPECT_TRUE(rowOf(plain, "model", "workgroup").defaultText.isEmpty());
    EXPECT_TRUE(rowOf(plain, "model", "video_url").defaultText.endsWith("/live/cctv1_2/index.m3u8"));
    EXPECT_FALSE(plain.contains("billboard"));

    const PropertyMaps merged = PublicPropertMaps::initAnimateModelOptionsPropertyMaps("model", true);
    const QStringList rows = UserDefineClass::getQPropertList("model", merged);
    EXPECT_EQ(rows.size(), 5 + 16 + 16);
    EXPECT_LT(rows.indexOf("url"), rows.indexOf("video_url"));
    EXPECT_EQ(rows.last(), "model_billboard");
    EXPECT_EQ(PublicPropertMaps::initAnimateModelOptionsPropertyMaps("model", true), merged);
}

TEST(EffectPropertyMaps, BillboardAndViewAnalyseNesting)
{
    const PropertyMaps nested = PublicPropertMaps::initModelBillboardPropertyMaps("place", true, "billboard");
    EXPECT_EQ(groupsOf(nested), "billboard place");
    EXPECT_EQ(order(nested, "place"), "billboard");
    EXPECT_EQ(order(nested, "billboard"), "enabled properties border_color background_color line_color "
                                          "first_font_color other_font_color active_color follow offset_pixel url "
                                          "width height");
    EXPECT_EQ(rowOf(nested, "billboard", "properties").defaultText, ZRCommon::g_Properties());
    EXPECT_TRUE(rowOf(nested, "billboard", "properties").document);
    EXPECT_TRUE(rowOf(nested, "billboard", "url").defaultText.isEmpty());
    EXPECT_EQ(joined(rowOf(nested, "billboard", "width").options, "|"), "30|1000|1");
    EXPECT_EQ(rowOf(nested, "billboard", "height").type, PropertyTypes::intType());

    const PropertyMaps flat = PublicPropertMaps::initModelBillboardPropertyMaps("place", false, "billboard");
    EXPECT_EQ(groupsOf(flat), "place");
    EXPECT_EQ(rowCount(flat, "place"), 13);

    const PropertyMaps view = PublicPropertMaps::initViewAnalysePropertyMaps("model", true);
    EXPECT_EQ(order(view, "model"), "view_analyse");
    EXPECT_EQ(order(view, "view_analyse"), "visible height offset_x offset_y near_clip far_clip scan_angle "
                                           "outline_color");
    EXPECT_EQ(rowOf(view, "view_analyse", "height").type, PropertyTypes::doubleType());
    EXPECT_EQ(requiredOf(view, "view_analyse"), "visible");
}

TEST(EffectPropertyMaps, ElectromagneticWaveGathersSixEffects)
{
    const PropertyMaps nested = PublicPropertMaps::initElectromagneticWavePropertyMaps("model", true);
    EXPECT_EQ(rowCount(nested, "model"), 1);
    EXPECT_EQ(order(nested, "electromagnetic_wave"),
              "scanning searching mutable_cylinder scan_radar scan_satellite error_pipe");
    const struct
    {
        const char* group;
        int rows;
    } effects[] = {{"scanning", 13},   {"searching", 10},     {"mutable_cylinder", 8},
                   {"scan_radar", 11}, {"scan_satellite", 3}, {"error_pipe", 13}};
    for (const auto& e : effects) {
        EXPECT_EQ(rowCount(nested, e.group), e.rows) << e.group;
        EXPECT_EQ(firstRows(nested, e.group, 1), "visible") << e.group;
        EXPECT_EQ(requiredOf(nested, e.group), "visible") << e.group;
    }
    EXPECT_EQ(nested.size(), 8);

    const PropertyMaps flat = PublicPropertMaps::initElectromagneticWavePropertyMaps("model", false);
    EXPECT_EQ(flat.size(), 7);
    EXPECT_EQ(order(flat, "model"), "scanning searching mutable_cylinder scan_radar scan_satellite error_pipe");

    const PropertyMaps satellite = PublicPropertMaps::initScanSatellitePropertyMaps("G", false);
    EXPECT_EQ(groupsOf(satellite), "G");
    EXPECT_EQ(order(satellite, "G"), "visible height back_color");
}

TEST(EffectPropertyMaps, SharedKeysKeepTheirEffectsSettings)
{
    const PropertyMaps maps = PublicPropertMaps::initElectromagneticWavePropertyMaps("model", true);
    EXPECT_EQ(rowOf(maps, "searching", "move_speed").defaultText, "50000.0");
    EXPECT_EQ(joined(rowOf(maps, "searching", "move_speed").options, "|"), "0|-|1|6");
    EXPECT_EQ(rowOf(maps, "error_pipe", "move_speed").defaultText, "50000");
    EXPECT_EQ(joined(rowOf(maps, "error_pipe", "move_speed").options, "|"), "-|-|1|6");
    EXPECT_EQ(rowOf(maps, "searching", "outline_color").defaultText, "#ffff00ff");
    EXPECT_EQ(rowOf(maps, "scan_radar", "outline_color").defaultText, "#ffffff80");
    EXPECT_EQ(rowOf(maps, "error_pipe", "outline_color").defaultText, "#00FF00FF");
    EXPECT_EQ(rowOf(maps, "mutable_cylinder", "back_color").defaultText, "#00FF00CC");
    EXPECT_EQ(rowOf(maps, "error_pipe", "diff_color").defaultText, "#B30000FF");
    EXPECT_EQ(rowOf(maps, "scanning", "wave_color").defaultText, "#00ff00");
    EXPECT_EQ(rowOf(maps, "scanning", "opening_angle").options.last(), "3");
    EXPECT_EQ(joined(rowOf(maps, "mutable_cylinder", "start_alpha").options, "|"), "0|1|0.1|2");
    const keyPropert scanType = rowOf(maps, "scan_radar", "radar_scan_type");
    EXPECT_EQ(scanType.options.indexOf(scanType.defaultText), 3);
    EXPECT_TRUE(rowOf(maps, "mutable_cylinder", "end_postion").document);
}

TEST(AnimationPropertyMaps, PathNamesBecomeTheEnumAsGiven)
{
    const QStringList names{"unknown", "road", "road"};
    const PropertyMaps nested = PublicPropertMaps::initAnimationPropertyMaps("model", names, true);
    EXPECT_EQ(groupsOf(nested), "animation model triton_wake_generator");
    EXPECT_EQ(order(nested, "model"), "animation");
    EXPECT_EQ(order(nested, "animation"), "path_name start_time start_speed speed end_speed turning_radius height "
                                          "clamp_to_terrain icon_to_terrain easing_curve loop_mode ocean_mode "
                                          "triton_wake_generator");
    const keyPropert path = rowOf(nested, "animation", "path_name");
    EXPECT_EQ(path.options, names);
    EXPECT_EQ(path.options.indexOf(path.defaultText), 0);
    EXPECT_TRUE(path.required);
    EXPECT_EQ(rowCount(nested, "triton_wake_generator"), 10);
    EXPECT_EQ(requiredOf(nested, "triton_wake_generator"), "spray_effects");

    const PropertyMaps empty = PublicPropertMaps::initAnimationPropertyMaps("model", {}, false);
    EXPECT_EQ(groupsOf(empty), "model triton_wake_generator");
    EXPECT_EQ(rowCount(empty, "model"), 13);
    EXPECT_EQ(lastRows(empty, "model", 1), "triton_wake_generator");
    const keyPropert noPaths = rowOf(empty, "model", "path_name");
    EXPECT_TRUE(noPaths.options.isEmpty());
    EXPECT_EQ(noPaths.defaultText, "unknown");
    EXPECT_EQ(noPaths.options.indexOf(noPaths.defaultText), -1);

    EXPECT_EQ(groupsOf(PublicPropertMaps::initTritonWakeGeneratorPropertyMaps("G", false)), "G");
}

TEST(AnimationPropertyMaps, EasingCurveNamesFollowQEasingCurveType)
{
    const PropertyMaps maps = PublicPropertMaps::initAnimationPropertyMaps("model", {"unknown"}, true);
    const QStringList curves = rowOf(maps, "animation", "easing_curve").options;
    const QMetaEnum type = QMetaEnum::fromType<QEasingCurve::Type>();
    ASSERT_EQ(curves.size(), 49);
    for (int i = 0; i < curves.size(); ++i) {
        EXPECT_EQ(curves[i], type.valueToKey(i)) << i;
    }
    const keyPropert loop = rowOf(maps, "animation", "loop_mode");
    EXPECT_EQ(loop.options.indexOf(loop.defaultText), 1);
    EXPECT_EQ(rowOf(maps, "animation", "ocean_mode").defaultText, "unknow");
}
