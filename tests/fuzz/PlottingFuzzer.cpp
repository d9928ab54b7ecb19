// Fuzz target: the plotting entry points: symbol outlines from control
// points, their centre, turning, scaling and heights along the outline.
#include "FuzzSupport.h"

#include "FeatureNodeStruct.h"

#include <cstring>

namespace {

// Turns the input into a symbol key and a list of control points, then passes them through the
// outline, centre, turning, scaling and height functions. The first byte picks from this table by
// position, so inserting or reordering keys changes which symbol a stored input reaches.
const char* const kKeys[] = {"arc_line",
                             "arraw_assault_direction",
                             "arraw_assault_direction_area",
                             "arraw_attack",
                             "arraw_attack_area",
                             "arraw_attack_tailled",
                             "arraw_attack_tailled_area",
                             "arraw_fine_area",
                             "arraw_fine_line",
                             "arraw_squad_cambat",
                             "arraw_squad_cambat_area",
                             "arraw_tailed_squad_cambat",
                             "arraw_tailed_squad_cambat_area",
                             "arrow_straight_line",
                             "circle_area",
                             "circle_line",
                             "curve",
                             "curve_close_area",
                             "curve_close_line",
                             "custom_line",
                             "double_arraw",
                             "double_arraw_area",
                             "double_curve",
                             "double_curve_area",
                             "double_poly_area",
                             "double_polyline",
                             "ellipse_area",
                             "ellipse_line",
                             "freehand_area",
                             "freehand_line",
                             "freehand_polygon",
                             "gather_area",
                             "gather_place",
                             "lune_area",
                             "lune_line",
                             "parallel_search",
                             "polygon_area",
                             "polygon_line",
                             "polyline",
                             "rect_area",
                             "rect_line",
                             "sector_area",
                             "sector_line",
                             "sector_search",
                             "three_arrow_area",
                             "three_arrow_line"};

} // namespace

// Input: one byte choosing the symbol, then x, y, z triples of doubles.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    quorvia_fuzz::setUp();
    if (size < 1)
        return 0;
    // The remainder keeps any byte inside the table: with 46 keys, byte 50 gives index 4,
    // arraw_attack_area.
    const std::string key = kKeys[data[0] % (sizeof(kKeys) / sizeof(kKeys[0]))];
    std::vector<osg::Vec3d> control;
    // Only whole triples are read and leftover bytes are ignored: 49 bytes give two points, 48
    // give one, and fewer than 25 give none, so the calls below also run on an empty list.
    for (size_t at = 1; at + 24 <= size; at += 24) {
        double p[3];
        // Copied because data + at need not be aligned for a double. Any bit pattern passes,
        // including NaN and infinity.
        std::memcpy(p, data + at, sizeof(p));
        control.emplace_back(p[0], p[1], p[2]);
    }
    // Long inputs exercise the height matching; the symbol builders take a
    // hand-drawn number of points.
    std::vector<ZRPoint> outline = FeatureNodeStruct::ListVec3d2ListPoint(control);
    // Has to run before the cut to 64 points below, so that it sees the full length.
    FeatureNodeStruct::getVec3dVector(outline, control);
    if (control.size() > 64)
        control.resize(64);
    // The low bit of the first byte also picks the last argument: odd gives -1.0, even 0.5. As the
    // table length is even, a key's index has the same parity as the byte, so each key is always
    // paired with the same value.
    std::vector<osg::Vec3d> points = FeatureNodeStruct::getTypePoints(control, key, data[0] & 1 ? -1.0 : 0.5);
    FeatureNodeStruct::getCenterGeo(key, control);
    // Turning and scaling work on a copy, which leaves control as it was for the height call at
    // the end.
    std::vector<osg::Vec3d> turned = control;
    FeatureNodeStruct::setRotatePoints(33.0, key, turned);
    FeatureNodeStruct::setScalePoints(1.5, key, turned);
    FeatureNodeStruct::getVec3dVector(key, FeatureNodeStruct::ListVec3d2ListPoint(points), control);
    return 0;
}
