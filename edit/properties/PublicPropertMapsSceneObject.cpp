// The system's own scene objects: simple and animated models, their billboard,
// view analysis and electromagnetic effect blocks, and animation paths.
#include "PublicPropertMaps.h"

#include "PropertyRowWriter.h"
#include "UserDefineClass.h"
#include "ZRCommon.h"

namespace {

constexpr int Document = PropertyRowWriter::Document;
constexpr int Required = PropertyRowWriter::Required;

// Slope colouring of a simple model: heights with their colours, as JSON.
const char* const slopeColourDocument = "{\n"
                                        "  \"slop\":[\n"
                                        "      {\"height\":2,\"r\":38,\"g\":167,\"b\":0,\"a\":255},\n"
                                        "      {\"height\":6,\"r\":142,\"g\":207,\"b\":0,\"a\":255},\n"
                                        "      {\"height\":15,\"r\":255,\"g\":255,\"b\":2,\"a\":255},\n"
                                        "      {\"height\":30,\"r\":255,\"g\":160,\"b\":0,\"a\":255},\n"
                                        "      {\"height\":90,\"r\":255,\"g\":70,\"b\":0,\"a\":255}\n"
                                        "  ]\n"
                                        "}\n";

// The names of QEasingCurve::Type in numeric order.
QStringList easingCurveNames()
{
    // A name's position equals its enum value: Linear is 0, InOutCubic is 7 and Custom is 47.
    // Inserting or reordering names would break any conversion between index and curve type, so
    // new entries must follow the Qt enum.
    return {"Linear",     "InQuad",     "OutQuad",     "InOutQuad",    "OutInQuad",    "InCubic",     "OutCubic",
            "InOutCubic", "OutInCubic", "InQuart",     "OutQuart",     "InOutQuart",   "OutInQuart",  "InQuint",
            "OutQuint",   "InOutQuint", "OutInQuint",  "InSine",       "OutSine",      "InOutSine",   "OutInSine",
            "InExpo",     "OutExpo",    "InOutExpo",   "OutInExpo",    "InCirc",       "OutCirc",     "InOutCirc",
            "OutInCirc",  "InElastic",  "OutElastic",  "InOutElastic", "OutInElastic", "InBack",      "OutBack",
            "InOutBack",  "OutInBack",  "InBounce",    "OutBounce",    "InOutBounce",  "OutInBounce", "InCurve",
            "OutCurve",   "SineCurve",  "CosineCurve", "BezierSpline", "TCBSpline",    "Custom",      "NCurveTypes"};
}

} // namespace

// Builds the rows of a placed model. With `merge` set, the common model source rows come first in
// the same group; without it the caller gets only the model's own rows and has to supply the
// others if it needs them.
PropertyMaps PublicPropertMaps::initSimpleModelOptionsPropertyMaps(QString group, bool merge)
{
    PropertyMaps maps;
    if (merge) {
        UserDefineClass::connectQPropertMaps(maps, initModelSourceOptionsPropertyMaps(group));
    }
    // Longitude and latitude are given 12 decimals where the other rows have 6, since a degree is
    // a large unit: one millionth of a degree of latitude is already about 11 cm on the ground.
    // The slope document is plain ASCII, so fromLatin1 converts it without loss.
    PropertyRowWriter(maps, group)
        .file("url", {"*"}, "default")
        .number("lod_scale", "-", "-", "1", "6", "1.0")
        .number("long", "-180", "180", "1", "12", "0")
        .number("lat", "-90", "90", "1", "12", "0")
        .number("alt", "-", "-", "1", "6", "0")
        .number("heading", "-", "-", "1", "6", "0")
        .number("pitch", "-", "-", "1", "6", "0")
        .number("roll", "-", "-", "1", "6", "0")
        .number("loading_priority_scale", "-", "-", "1", "6", "1.0")
        .number("loading_priority_offset", "-", "-", "1", "6", "0.0")
        .number("icon_min_range", "-", "-", "1", "6", "0.0")
        .number("icon_max_range", "-", "-", "1", "6", "100000000")
        .text("slop", QString::fromLatin1(slopeColourDocument), Document)
        .boolean("paged", "false")
        .choice("shader_policy", {"disable", "inherit", "generate"}, "generate")
        .choice("model_bounding_box", {"none_line", "aabb_line", "obb_line", "all_line"}, "none_line");
    return maps;
}

// Extends the simple model. `merge` brings in the simple model table, which is itself asked to
// merge the model source rows, so the order is source, simple, animated. With `merge` false both
// lower levels are left out together, while the three blocks at the end are added in either case.
PropertyMaps PublicPropertMaps::initAnimateModelOptionsPropertyMaps(QString group, bool merge)
{
    PropertyMaps maps;
    if (merge) {
        UserDefineClass::connectQPropertMaps(maps, initSimpleModelOptionsPropertyMaps(group, true));
    }
    // The scale rows start at 0 and have no upper limit, so a negative scale that would mirror the
    // model is outside their range. All three default to 1, which leaves the size unchanged.
    PropertyRowWriter(maps, group)
        .file("video_url", {"*"}, "http://127.0.0.1/live/cctv1_2/index.m3u8")
        .boolean("sound_enabled", "false")
        .boolean("lighting", "true")
        .number("scaleX", "0", "-", "1", "6", "1")
        .number("scaleY", "0", "-", "1", "6", "1")
        .number("scaleZ", "0", "-", "1", "6", "1")
        .boolean("mask_enabled", "false")
        .text("elevation_base_layer", "default")
        .text("geometry", "0 0 0", Document)
        .boolean("random", "false")
        .number("elevation_width", "-", "-", "1", "6", "1000")
        .number("buffer_ratio", "-", "-", "1", "6", "2")
        .text("workgroup", QString(), Required);
    // The three blocks are requested as nested, each under its own name. This matters because they
    // reuse keys: `height` occurs in the view analysis and billboard blocks, and `url` in the
    // billboard and the simple model, with different meanings and limits.
    UserDefineClass::connectQPropertMaps(maps, initViewAnalysePropertyMaps(group, true));
    UserDefineClass::connectQPropertMaps(maps, initElectromagneticWavePropertyMaps(group, true));
    UserDefineClass::connectQPropertMaps(maps, initModelBillboardPropertyMaps(group, true, "model_billboard"));
    return maps;
}

// Unlike the other blocks here, this one takes its name from the caller, so the same rows can
// serve under different keys; the animated model passes "model_billboard".
PropertyMaps PublicPropertMaps::initModelBillboardPropertyMaps(QString group, bool nested, QString blockName)
{
    PropertyMaps maps;
    // nest() returns the name of the group that the rows go to, so it has to run before the writer
    // is made. Writing to `group` instead would bypass the block. The other nested tables follow
    // the same pattern.
    const QString working = PropertyRowWriter::nest(maps, group, nested, blockName);
    // The `properties` text is fetched through ZRCommon on each call, so its default is whatever
    // that returns when the table is built. Width and height have firm lower limits of 30 and 10,
    // so the label cannot be set to zero size through these rows.
    PropertyRowWriter(maps, working)
        .boolean("enabled", "true", Required)
        .text("properties", ZRCommon::g_Properties(), Document)
        .colour("border_color", "#00ff00ff")
        .colour("background_color", "#00ff007f")
        .colour("line_color", "#ffff00ff")
        .colour("first_font_color", "#ffffffcc")
        .colour("other_font_color", "#4040ffff")
        .colour("active_color", "#ffff007f")
        .boolean("follow", "true")
        .text("offset_pixel", "50 150")
        .file("url", {"*"}, QString())
        .integer("width", "30", "1000", "1", "100")
        .integer("height", "10", "1000", "1", "25");
    return maps;
}

// The two clip rows share the range 0 to 1000 but are set separately. The defaults keep the near
// distance, 1, below the far one, 100; a new default should preserve that order. The scan angle
// stays between 10 and 160, short of the 180 degrees at which a perspective view breaks down.
PropertyMaps PublicPropertMaps::initViewAnalysePropertyMaps(QString group, bool nested)
{
    PropertyMaps maps;
    const QString working = PropertyRowWriter::nest(maps, group, nested, "view_analyse");
    PropertyRowWriter(maps, working)
        .boolean("visible", "true", Required)
        .number("height", "0", "-", "1", "6", "0.0")
        .number("offset_x", "-", "-", "1", "6", "0.0")
        .number("offset_y", "-", "-", "1", "6", "0.0")
        .number("near_clip", "0", "1000", "1", "6", "1.0")
        .number("far_clip", "0", "1000", "1", "6", "100.0")
        .number("scan_angle", "10", "160", "1", "6", "60.0")
        .colour("outline_color", "#0000ffff");
    return maps;
}

// Has no value rows of its own: it only gathers the six effect tables. A new effect needs its own
// builder and one more merge here to reach the animated model.
PropertyMaps PublicPropertMaps::initElectromagneticWavePropertyMaps(QString group, bool nested)
{
    PropertyMaps maps;
    const QString working = PropertyRowWriter::nest(maps, group, nested, "electromagnetic_wave");
    // The effects receive `working`, not `group`, so that they end up inside this block rather
    // than beside it. Each is nested once more under its own name, which keeps their shared keys
    // such as `visible` and `back_color` apart.
    UserDefineClass::connectQPropertMaps(maps, initScanningPropertyMaps(working, true));
    UserDefineClass::connectQPropertMaps(maps, initSearchingingPropertyMaps(working, true));
    UserDefineClass::connectQPropertMaps(maps, initMutableCylinderPropertyMaps(working, true));
    UserDefineClass::connectQPropertMaps(maps, initScanRadarPropertyMaps(working, true));
    UserDefineClass::connectQPropertMaps(maps, initScanSatellitePropertyMaps(working, true));
    UserDefineClass::connectQPropertMaps(maps, initErrorPipePropertyMaps(working, true));
    return maps;
}

// Distances, speed and offset are bounded below by 0 and open above, while the opening angle stops
// at 180. `wave_color` has a six-digit default and `outer_ring_color` an eight-digit one, so code
// that parses these colours must accept both lengths.
PropertyMaps PublicPropertMaps::initScanningPropertyMaps(QString group, bool nested)
{
    PropertyMaps maps;
    const QString working = PropertyRowWriter::nest(maps, group, nested, "scanning");
    PropertyRowWriter(maps, working)
        .boolean("visible", "true", Required)
        .boolean("issmooth", "true")
        .boolean("iscircle", "true")
        .integer("wave_number", "0", "50", "1", "9")
        .number("wave_length", "0", "-", "1", "6", "2000000.0")
        .number("wave_speed", "0", "-", "1", "6", "1000000.0")
        .number("wave_width", "0", "-", "1", "6", "25000.0")
        .number("width_between_wave", "0", "-", "1", "6", "1000000.0")
        .number("wave_offset", "0", "-", "1", "6", "0.0")
        .number("opening_angle", "0", "180", "1", "3", "30.0")
        .text("opening_up", "0 0 -1", Document)
        .colour("wave_color", "#00ff00")
        .colour("outer_ring_color", "#0000ff19");
    return maps;
}

// Writes the block under the key `searching`, which differs from the method's name; look for that
// key when tracing where the values are used. The start and ground angles are decimal rows, while
// `rotate_angle` is a whole number, all within 0 to 360.
PropertyMaps PublicPropertMaps::initSearchingingPropertyMaps(QString group, bool nested)
{
    PropertyMaps maps;
    const QString working = PropertyRowWriter::nest(maps, group, nested, "searching");
    PropertyRowWriter(maps, working)
        .boolean("visible", "true", Required)
        .boolean("issmooth", "true")
        .number("search_radius", "0", "-", "1", "6", "80000.0")
        .number("move_speed", "0", "-", "1", "6", "50000.0")
        .number("start_angle", "0", "360", "1", "6", "0.0")
        .number("ground_angle", "0", "360", "1", "6", "60.0")
        .integer("rotate_angle", "0", "360", "1", "180")
        .colour("back_color", "#00990033")
        .colour("search_color", "#ffffffff")
        .colour("outline_color", "#ffff00ff");
    return maps;
}

// Radius and alpha are given separately for the start and the end. By default the radius grows
// from 300 to 100000 while alpha rises from 0 to 0.5. Alpha is held to 0 to 1 and moves in steps
// of 0.1, as a step of 1 would leave only the two extremes.
PropertyMaps PublicPropertMaps::initMutableCylinderPropertyMaps(QString group, bool nested)
{
    PropertyMaps maps;
    const QString working = PropertyRowWriter::nest(maps, group, nested, "mutable_cylinder");
    PropertyRowWriter(maps, working)
        .boolean("visible", "true", Required)
        .text("end_postion", "-10000 -10000 2000000", Document)
        .number("start_radius", "0", "-", "1", "6", "300.0")
        .number("end_radius", "0", "-", "1", "6", "100000.0")
        .number("start_alpha", "0", "1", "0.1", "2", "0.0")
        .number("end_alpha", "0", "1", "0.1", "2", "0.5")
        .colour("back_color", "#00FF00CC")
        .boolean("ismove", "true");
    return maps;
}

// A sector is given by start and end angles, not by a start and a width. The horizontal defaults
// of -180 and 180 span 360 degrees, a full circle, and the vertical ones of 0 and 60 span 60.
// Limits of -360 to 360 let a sector cross zero without being split in two.
PropertyMaps PublicPropertMaps::initScanRadarPropertyMaps(QString group, bool nested)
{
    PropertyMaps maps;
    const QString working = PropertyRowWriter::nest(maps, group, nested, "scan_radar");
    PropertyRowWriter(maps, working)
        .boolean("visible", "true", Required)
        .text("center", "0 0 0", Document)
        .number("radius", "0", "-", "1", "6", "200000.0")
        .number("loop_time", "0", "-", "1", "6", "5.0")
        .number("horizontal_start_angle", "-360", "360", "1", "6", "-180.0")
        .number("horizontal_end_angle", "-360", "360", "1", "6", "180.0")
        .number("vertical_start_angle", "-360", "360", "1", "6", "0.0")
        .number("vertical_end_angle", "-360", "360", "1", "6", "60.0")
        .colour("back_color", "#00FF00CC")
        .colour("outline_color", "#ffffff80")
        .choice("radar_scan_type", {"vertical", "horizontal", "rotation", "static"}, "static");
    return maps;
}

// The smallest of the effects: visibility, a height that cannot go below 0, and one colour.
PropertyMaps PublicPropertMaps::initScanSatellitePropertyMaps(QString group, bool nested)
{
    PropertyMaps maps;
    const QString working = PropertyRowWriter::nest(maps, group, nested, "scan_satellite");
    PropertyRowWriter(maps, working)
        .boolean("visible", "true", Required)
        .number("height", "0", "-", "1", "6", "2000.0")
        .colour("back_color", "#00FF00CC");
    return maps;
}

// The step rows have no limits because their sign carries the direction: the longitude, latitude
// and altitude defaults are negative, so they decrease from step to step, while the radius step is
// positive. `segments` and `num_move_line` both start at 2.
PropertyMaps PublicPropertMaps::initErrorPipePropertyMaps(QString group, bool nested)
{
    PropertyMaps maps;
    const QString working = PropertyRowWriter::nest(maps, group, nested, "error_pipe");
    PropertyRowWriter(maps, working)
        .boolean("visible", "true", Required)
        .number("max_radius", "0", "-", "1", "6", "100")
        .number("lon_step", "-", "-", "1", "6", "-0.1")
        .number("lat_step", "-", "-", "1", "6", "-0.04")
        .number("alt_step", "-", "-", "1", "6", "-10000")
        .number("radius_step", "-", "-", "1", "6", "1000")
        .number("move_speed", "-", "-", "1", "6", "50000")
        .integer("segments", "2", "100000", "1", "100")
        .integer("num_move_line", "2", "20", "1", "10")
        .boolean("outline_visible", "true")
        .colour("outline_color", "#00FF00FF")
        .colour("pipe_color", "#FFFFFF80")
        .colour("diff_color", "#B30000FF");
    return maps;
}

// `pathNames` comes from the caller because the available paths are not known here; the list is
// used as given, so it has to be gathered before this call and a table built earlier will not show
// paths added later.
PropertyMaps PublicPropertMaps::initAnimationPropertyMaps(QString group, QStringList pathNames, bool nested)
{
    PropertyMaps maps;
    const QString working = PropertyRowWriter::nest(maps, group, nested, "animation");
    // The default speeds describe a run that starts at 0, travels at 100 and ends at 0. The
    // `ocean_mode` default is spelt exactly as its list entry, "unknow"; change both together,
    // along with any code that compares against it.
    PropertyRowWriter(maps, working)
        .choice("path_name", pathNames, "unknown", Required)
        .number("start_time", "-", "-", "1", "6", "0.0")
        .number("start_speed", "-", "-", "1", "6", "0.0")
        .number("speed", "-", "-", "1", "6", "100.0")
        .number("end_speed", "-", "-", "1", "6", "0.0")
        .number("turning_radius", "-", "-", "1", "6", "0.0")
        .number("height", "-", "-", "1", "6", "0.0")
        .boolean("clamp_to_terrain", "true")
        .boolean("icon_to_terrain", "true")
        .choice("easing_curve", easingCurveNames(), "Linear")
        .choice("loop_mode", {"SWING", "LOOP", "NO_LOOPING"}, "LOOP")
        .choice("ocean_mode", {"unknow", "wake_generator"}, "unknow");
    // Passing `working` places the wake block inside the animation block, next to the `ocean_mode`
    // row whose "wake_generator" choice it goes with. It is added whatever mode is the default.
    UserDefineClass::connectQPropertMaps(maps, initTritonWakeGeneratorPropertyMaps(working, true));
    return maps;
}

// The offsets have no limits and so may be negative. `beam_width` and `length` default to 20 and
// 100, a hull five times as long as it is wide.
PropertyMaps PublicPropertMaps::initTritonWakeGeneratorPropertyMaps(QString group, bool nested)
{
    PropertyMaps maps;
    const QString working = PropertyRowWriter::nest(maps, group, nested, "triton_wake_generator");
    PropertyRowWriter(maps, working)
        .boolean("spray_effects", "true", Required)
        .number("bow_spray_offset", "-", "-", "1", "6", "100.0")
        .number("bow_wave_offset", "-", "-", "1", "6", "100.0")
        .number("stern_wave_offset", "-", "-", "1", "6", "100.0")
        .number("prop_wash_offset", "-", "-", "1", "6", "100.0")
        .number("hull_spray_start_offset", "-", "-", "1", "6", "100.0")
        .number("hull_spray_end_offset", "-", "-", "1", "6", "100.0")
        .number("hull_spray_vertical_offset", "-", "-", "1", "6", "100.0")
        .number("beam_width", "-", "-", "1", "6", "20.0")
        .number("length", "-", "-", "1", "6", "100.0");
    return maps;
}
