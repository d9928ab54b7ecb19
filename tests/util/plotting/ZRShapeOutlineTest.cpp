// Area, curve, line and search outlines.
#include "PlottingTestSupport.h"
#include "ZRMath.h"
#include "ZRShape.h"

#include <cmath>
#include <utility>

namespace {

// Checks the outlines that ZRShape builds from a few control points, using small inputs whose
// results can be worked out by hand. The first test runs a table that compares point counts and
// selected points per shape. The tests after it check rules that hold for whole outlines: the
// ellipse equation, right angles, mirroring and finite results. Expected values come from plain
// geometry, and the tests share no changing state, so they can run in any order.
const double kPi = 3.141592653589793;

struct OutlineCase
{
    const char* name;
    Points outline;
    size_t count;
    std::vector<std::pair<int, ZRPoint>> at; // index (negative: from the end), expected point
};

TEST(ZRShapeOutline, KnownOutlines)
{
    const Points rect{{0, 0}, {10, 0}, {5, 4}};
    const Points chord{{1, 0}, {-1, 0}};
    const double s = 1 / 0.9;
    // The counts follow from how an outline is put together. A full circle has 31 points in steps
    // of 12 degrees, so index 15 is half a turn on and index 30 repeats the start. A sector area
    // adds its centre for 32, and as a line the start again for 33. Curves take 17 points a side:
    // 51 for three open sides, 68 for a closed area of four. A double line with k points along its
    // length has 2k + 3 points: 9 for 3, 7 for 2 and 65 for the 31 of the thinned curve.
    const OutlineCase cases[] = {
        {"polygon closes even as an area", ZRShape::creatPolygon(rect, true), 4, {{3, {0, 0}}}},
        {"freehand area stays open", ZRShape::creatFreehandPolygon(rect, true), 3, {{2, {5, 4}}}},
        {"freehand line closes", ZRShape::creatFreehandPolygon(rect, false), 4, {{3, {0, 0}}}},
        {"rectangle area",
         ZRShape::creatRectangle(rect, true),
         4,
         {{0, {0, 0}}, {1, {10, 0}}, {2, {10, 4}}, {3, {0, 4}}}},
        {"rectangle line", ZRShape::creatRectangle(rect, false), 5, {{2, {10, 4}}, {3, {0, 4}}, {4, {0, 0}}}},
        {"turned rectangle", ZRShape::creatRectangle({{0, 0}, {3, 4}, {-4, 3}}, true), 4, {{2, {-1, 7}}, {3, {-4, 3}}}},
        {"rectangle of two points", ZRShape::creatRectangle({{0, 0}, {1, 1}}, false), 2, {{1, {1, 1}}}},
        {"circle counter-clockwise from east",
         ZRShape::creatCircle({{1, 1}, {1, 3}}, true, true),
         31,
         {{0, {3, 1}}, {15, {-1, 1}}, {-1, {3, 1}}}},
        {"circle clockwise from north",
         ZRShape::creatCircle({{1, 1}, {1, 3}}, true, false),
         31,
         {{0, {1, 3}}, {15, {1, -1}}, {-1, {1, 3}}}},
        {"ellipse of two points is a circle",
         ZRShape::creatEllipse({{0, 0}, {0, 2}}, true),
         31,
         {{0, {2, 0}}, {15, {-2, 0}}}},
        {"ellipse turned by 45 degrees",
         ZRShape::creatEllipse({{0, 0}, {10, 10}, {0, 3}}, true),
         31,
         {{0, {10, 10}}, {15, {-10, -10}}, {-1, {10, 10}}}},
        {"arc over the third point",
         ZRShape::creatArc({{1, 0}, {-1, 0}, {0, 1}}),
         31,
         {{0, {1, 0}}, {15, {0, 1}}, {30, {-1, 0}}}},
        {"arc under the third point",
         ZRShape::creatArc({{1, 0}, {-1, 0}, {0, -1}}),
         31,
         {{0, {-1, 0}}, {15, {0, -1}}, {30, {1, 0}}}},
        {"arc of two points", ZRShape::creatArc(chord), 2, {{0, {1, 0}}}},
        {"sector quarter arc",
         ZRShape::creatSector({{0, 0}, {10, 0}, {0, 5}}, true),
         32,
         {{0, {10, 0}}, {30, {0, 10}}, {31, {0, 0}}}},
        {"sector line closes",
         ZRShape::creatSector({{0, 0}, {10, 0}, {0, 5}}, false),
         33,
         {{31, {0, 0}}, {32, {10, 0}}}},
        {"lune of two points is a half disc on the left",
         ZRShape::creatLune({{-1, 0}, {1, 0}}, true),
         31,
         {{0, {1, 0}}, {15, {0, 1}}, {30, {-1, 0}}}},
        {"lune line closes", ZRShape::creatLune({{-1, 0}, {1, 0}}, false), 32, {{31, {1, 0}}}},
        {"curve of two points", ZRShape::creatCurve(chord), 2, {}},
        {"curve", ZRShape::creatCurve({{0, 0}, {5, 5}, {10, 0}, {15, 5}}), 51, {{0, {0, 0}}, {-1, {15, 5}}}},
        {"closed curve area",
         ZRShape::creatClosedCurve({{0, 0}, {10, 0}, {10, 10}, {0, 10}}, true),
         68,
         {{0, {0, 0}}, {17, {10, 0}}}},
        {"closed curve line",
         ZRShape::creatClosedCurve({{0, 0}, {10, 0}, {10, 10}, {0, 10}}, false),
         72,
         {{17, {10, 0}}, {-1, {0, 0}}}},
        {"gathering place of two points",
         ZRShape::creatGatheringPlace({{-1, 0}, {1, 0}}, true),
         68,
         {{0, {-1, 0}}, {17, {0, -s}}, {34, {1, 0}}, {51, {0, 0}}}},
        {"gathering place line", ZRShape::creatGatheringPlace({{-1, 0}, {1, 0}}, false), 72, {{-1, {-1, 0}}}},
        {"double line",
         ZRShape::creatDoubleLine({{0, 0}, {0, 100}, {0, 200}}, 111000),
         9,
         {{0, {1, 0}}, {7, {-1, 0}}, {8, {1, 0}}}},
        {"double line, automatic width",
         ZRShape::creatDoubleLine({{0, 0}, {0, 100}, {0, 200}}, -1),
         9,
         {{0, {4, 0}}, {7, {-4, 0}}}},
        {"double curve of two points",
         ZRShape::creatDoubleCurve({{0, 0}, {0, 100}}, 111000),
         7,
         {{0, {1, 0}}, {1, {1, 100}}}},
        {"double curve: 15n - 14 points after thinning",
         ZRShape::creatDoubleCurve({{0, 0}, {50, 50}, {100, 0}}, -1),
         2 * 31 + 3,
         {}},
        {"custom line",
         ZRShape::creatCustomLine({{0, 0}, {0, 10}}),
         35,
         {{0, {0, 10}}, {31, {0, 10}}, {32, {10 * std::sin(2 * kPi / 3), 10 * std::cos(2 * kPi / 3)}}, {34, {0, 10}}}},
        {"sector search",
         ZRShape::creatSectorSearch({{0, 0}, {10, 0}}),
         38,
         {{0, {10, 0}},
          {31, {10, 0}},
          {32, {5, 10 * std::sin(kPi / 3)}},
          {33, {-5, -10 * std::sin(kPi / 3)}},
          {-1, {10, 0}}}},
        {"parallel search",
         ZRShape::creatParallelSearch({{0, 0}, {0, 10}, {5, 3}}),
         9,
         {{0, {0, 0}}, {1, {0, 0}}, {2, {0, 5}}, {6, {0, 5}}, {7, {0, 10}}, {8, {5, 10}}}},
        {"point", ZRShape::creatPoint({{3, 4}}), 31, {{0, {3 + 20 * std::sqrt(2.0), 4}}}},
        {"multi point", ZRShape::creatMultiPoint({{3, 4}, {3, 6}}), 31, {{0, {5, 4}}}},
    };
    for (const OutlineCase& c : cases) {
        ASSERT_EQ(c.outline.size(), c.count) << c.name;
        for (const auto& a : c.at) {
            EXPECT_TRUE(near(pointAt(c.outline, a.first), a.second, 1e-9)) << c.name << " [" << a.first << "]";
        }
    }
}

TEST(ZRShapeOutline, EllipseSemiAxesFollowTheControlPoints)
{
    // P2 sets the second semi-axis only; its direction plays no part.
    const Points e = ZRShape::creatEllipse({{0, 0}, {10, 10}, {3, 0}}, true);
    const double b = ZRMath::two_points_distance(e[0], e[15]) / 2;
    EXPECT_NEAR(b, std::sqrt(200.0), 1e-9);
    // Every point satisfies the turned ellipse equation.
    const double c = std::cos(kPi / 4), s = std::sin(kPi / 4);
    for (const ZRPoint& p : e) {
        // u runs along the 45 degree axis and v across it. For the first point, (10, 10), u is
        // sqrt(200) and v is 0, so the sum is 1. The 9 is the square of the distance 3 from the
        // centre to P2.
        const double u = p.x * c + p.y * s;
        const double v = -p.x * s + p.y * c;
        EXPECT_NEAR(u * u / 200 + v * v / 9, 1.0, 1e-9);
    }
}

TEST(ZRShapeOutline, VerticalEllipseAxisIsAQuarterTurn)
{
    // The first axis points straight up, where a slope y / x would divide by zero. The semi-axes
    // are 10 and 4, hence the 100 under y and the 16 under x below.
    const Points e = ZRShape::creatEllipse({{0, 0}, {0, 10}, {4, 0}}, true);
    ASSERT_TRUE(finitePoints(e));
    EXPECT_TRUE(near(e[0], ZRPoint(0, 10), 1e-9));
    for (const ZRPoint& p : e) {
        EXPECT_NEAR(p.y * p.y / 100 + p.x * p.x / 16, 1.0, 1e-9);
    }
}

TEST(ZRShapeOutline, VerticalPointCases)
{
    // The result is the second point moved at right angles to the side by as much as the third
    // point lies off it. Here the third point is 5 to the right of a vertical side, so (0, 10)
    // becomes (5, 10). Tolerance 0 asks for exact values on axis-parallel sides.
    EXPECT_TRUE(near(ZRShape::getVerticalPoint({0, 0}, {0, 10}, {5, 3}), ZRPoint(5, 10), 0)) << "vertical side";
    EXPECT_TRUE(near(ZRShape::getVerticalPoint({0, 0}, {10, 0}, {5, 4}), ZRPoint(10, 4), 0)) << "horizontal side";
    EXPECT_TRUE(near(ZRShape::getVerticalPoint({2, 2}, {2, 2}, {5, 4}), ZRPoint(2, 2), 0)) << "no side";
    EXPECT_TRUE(near(ZRShape::getVerticalPoint({0, 0}, {3, 4}, {-4, 3}), ZRPoint(-1, 7), 1e-12)) << "slanted side";
    EXPECT_TRUE(near(ZRShape::getVerticalPoint({0, 0}, {3, 4}, {6, 8}), ZRPoint(3, 4), 1e-12)) << "on the line";
}

TEST(ZRShapeOutline, CollinearRectangleIsFlat)
{
    // The third point has no distance from the side's line, so the height is 0 and the two far
    // corners fall back onto (10, 0) and (0, 0).
    const Points r = ZRShape::creatRectangle({{0, 0}, {10, 0}, {20, 0}}, true);
    EXPECT_TRUE(nearAll(r, {{0, 0}, {10, 0}, {10, 0}, {0, 0}}, 1e-12));
}

TEST(ZRShapeOutline, ParallelSearchLaysEveryLegAtRightAngles)
{
    const Points control{{0, 0}, {0, 10}, {5, 3}, {4, -20}, {12, 7}};
    const Points path = ZRShape::creatParallelSearch(control);
    // P0, arrow(5), M, P1, P2, arrow(5), M, P3, P4
    ASSERT_EQ(path.size(), 17u);
    // A corrected point, not the click itself, is the base of the next leg. The click (4, -20) is
    // laid at right angles to the leg ending in (5, 10), which gives x = 5 and not 4; (12, 7) then
    // takes over the y of that point, -20.
    const ZRPoint p2 = path[8], p3 = path[15], p4 = path[16];
    EXPECT_TRUE(near(p2, ZRPoint(5, 10), 1e-12));
    EXPECT_TRUE(near(p3, ZRPoint(5, -20), 1e-12));
    EXPECT_TRUE(near(p4, ZRPoint(12, -20), 1e-12));
    EXPECT_TRUE(near(path[14], ZRPoint(5, -5), 1e-12)) << "midpoint of the second odd leg";
}

TEST(ZRShapeOutline, ParallelSearchClickOnThePreviousLegLine)
{
    // The fourth click continues the third leg's line; it is laid against the
    // leg before instead.
    const Points control{{0, 0}, {0, 10}, {5, 10}, {9, 10}};
    const Points path = ZRShape::creatParallelSearch(control);
    ASSERT_TRUE(finitePoints(path));
    // Against the leg from (0, 10) to (5, 10) this click has no sideways distance, so a right
    // angle there would leave the path at (5, 10). Ending at (9, 10) shows that the click was not
    // lost.
    EXPECT_TRUE(near(path.back(), ZRPoint(9, 10), 1e-12));
}

TEST(ZRShapeOutline, MirroredInputGivesTheMirroredOutline)
{
    const double axis = 3.25;
    const Points control{{1, 2}, {7, 5}, {4, 11}};
    // Constructions without a turning sense map point by point.
    EXPECT_TRUE(nearAll(ZRShape::creatRectangle(mirrored(control, axis), false),
                        mirrored(ZRShape::creatRectangle(control, false), axis), 1e-9));
    EXPECT_TRUE(
        nearAll(ZRShape::creatCurve(mirrored(control, axis)), mirrored(ZRShape::creatCurve(control), axis), 1e-9));
    EXPECT_TRUE(nearAll(ZRShape::creatClosedCurve(mirrored(control, axis), true),
                        mirrored(ZRShape::creatClosedCurve(control, true), axis), 1e-9));
    // A circle run counter-clockwise mirrors into one run clockwise.
    const Points circle = ZRShape::creatCircle(mirrored(control, axis), true, true);
    const Points expected = mirrored(ZRShape::creatCircle(control, true, true), axis);
    for (size_t i = 0; i < circle.size(); ++i) {
        // Mirroring swaps east and west, so point 0 of one circle is point 15 of the other, and
        // they run in opposite directions: i = 0 pairs with 15, 1 with 14, 16 with 29. Starting
        // from 45 instead of 15 keeps the unsigned subtraction from wrapping below zero for i up
        // to 30.
        EXPECT_TRUE(near(circle[i], expected[(45 - i) % 30], 1e-9)) << i;
    }
    // Arcs always run counter-clockwise, so the mirrored arc runs backwards.
    EXPECT_TRUE(nearAll(ZRShape::creatArc(mirrored(control, axis)),
                        reversed(mirrored(ZRShape::creatArc(control), axis)), 1e-9));
}

TEST(ZRShapeOutline, DegenerateInputStaysFinite)
{
    // Coincident control points give a zero radius, not an undefined one.
    EXPECT_TRUE(finitePoints(ZRShape::creatCircle({{4, 4}, {4, 4}}, true, true)));
    EXPECT_TRUE(finitePoints(ZRShape::creatRectangle({{4, 4}, {4, 4}, {4, 4}}, true)));
    EXPECT_TRUE(finitePoints(ZRShape::creatClosedCurve({{0, 0}, {0, 0}, {1, 1}}, true)));
    EXPECT_TRUE(finitePoints(ZRShape::creatDoubleCurve({{0, 0}, {5, 0}, {10, 0}}, 111000))) << "collinear";
    // Points in a line get the same 2 * 31 + 3 = 65 points as the bent curve in the table, so none
    // is dropped for want of a bend.
    EXPECT_EQ(ZRShape::creatDoubleCurve({{0, 0}, {5, 0}, {10, 0}}, 111000).size(), 2 * 31u + 3);
}

} // namespace
