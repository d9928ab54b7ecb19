// Double (pincer) and three-headed arrows.
#include "PlottingTestSupport.h"
#include "ZRMath.h"
#include "ZRShape.h"

namespace {

// Two base ends and one tip. The missing second tip is the mirror image in the base's
// perpendicular bisector, x = 100, which is (50, 500).
const Points kBase{{0, 0}, {200, 0}, {150, 500}};

TEST(ZRShapeDoubleArrow, KnownPieces)
{
    struct Case
    {
        const char* name;
        Points actual;
        Points expected;
        double tol;
    };
    // Single points are wrapped in a list so that one table serves both helpers. The slanted base
    // has the bisector x + y = 100, which takes (0, 50) to (50, 100). The centre arrow's values
    // are rounded to two decimals and so carry a wider tolerance.
    const Case cases[] = {
        {"mirrored tip", {ZRShape::doubleArrow4({0, 0}, {200, 0}, {150, 500})}, {{50, 500}}, 1e-9},
        {"tip on the bisector stays", {ZRShape::doubleArrow4({0, 0}, {10, 10}, {3, 7})}, {{3, 7}}, 1e-9},
        {"mirrored tip below the base", {ZRShape::doubleArrow4({0, 0}, {200, 0}, {20, -300})}, {{180, -300}}, 1e-9},
        {"mirrored tip across a slanted base", {ZRShape::doubleArrow4({0, 0}, {100, 100}, {0, 50})}, {{50, 100}}, 1e-9},
        {"centre arrow",
         ZRShape::doubleArrowCenter({200, 0}, {0, 0}, {100, 500}),
         {{200, 0},
          {181.10, 94.35},
          {143.29, 283.05},
          {124.39, 377.40},
          {144.33, 356.70},
          {100, 500},
          {55.67, 356.70},
          {75.61, 377.40},
          {56.71, 283.05},
          {18.90, 94.35},
          {0, 0}},
         0.006},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(nearAll(c.actual, c.expected, c.tol)) << c.name;
    }
}

TEST(ZRShapeDoubleArrow, CurvedArrowStructure)
{
    const Points arrow = ZRShape::doubleArrow1({100, 0}, {200, 0}, {150, 500}, true);
    // Six points on each side of the tip at index 6. The neck points stand twice, at 3 and 4 and
    // at 8 and 9, because the body's curve ends where the head begins.
    ASSERT_EQ(arrow.size(), 13u);
    EXPECT_TRUE(near(arrow[0], ZRPoint(200, 0), 0));
    EXPECT_TRUE(near(arrow[3], arrow[4], 0));
    EXPECT_TRUE(near(arrow[6], ZRPoint(150, 500), 0));
    EXPECT_TRUE(near(arrow[8], arrow[9], 0));
    EXPECT_TRUE(near(arrow[12], ZRPoint(100, 0), 0));
    // A bone of two points is enough for the head, whose five points are two necks, two corners
    // and the tip.
    EXPECT_EQ(ZRShape::doubleArrow2({{0, 0}, {0, 100}}).size(), 5u);
}

TEST(ZRShapeDoubleArrow, DoubleArrowOutline)
{
    const Points polygon = ZRShape::creatDoubleArrow(kBase, true);
    // The outline starts at the right base end, visits the right tip, then the left, and finishes
    // at the left base end. Each tip has 34 points between it and its own base end: indices 0 to
    // 33 and 72 to 105.
    ASSERT_EQ(polygon.size(), 106u);
    EXPECT_TRUE(finitePoints(polygon));
    EXPECT_TRUE(near(polygon.front(), ZRPoint(200, 0), 0));
    EXPECT_TRUE(near(polygon[34], ZRPoint(150, 500), 0)) << "first tip at position 35";
    EXPECT_TRUE(near(polygon[71], ZRPoint(50, 500), 1e-9)) << "mirrored tip at position 72";
    EXPECT_TRUE(near(polygon.back(), ZRPoint(0, 0), 0));

    const Points line = ZRShape::creatDoubleArrow(kBase, false);
    ASSERT_EQ(line.size(), 107u);
    EXPECT_TRUE(near(line.back(), ZRPoint(200, 0), 0));

    // The mirrored tip given as a fourth point changes nothing; a fifth is ignored.
    const Points four = ZRMath::concatVector(kBase, {{50, 500}});
    // The computed tip and the one passed in may differ by rounding, hence 1e-6 and not an exact
    // comparison.
    EXPECT_TRUE(nearAll(ZRShape::creatDoubleArrow(four, true), polygon, 1e-6));
    EXPECT_TRUE(nearAll(ZRShape::creatDoubleArrow(ZRMath::concatVector(four, {{900, 900}}), true), polygon, 1e-6));

    // Without a tip no arrow can be built, so the two base points come back as they are.
    EXPECT_TRUE(nearAll(ZRShape::creatDoubleArrow({{0, 0}, {200, 0}}, true), {{0, 0}, {200, 0}}, 0));
}

TEST(ZRShapeDoubleArrow, ThreeHeadedArrowOutline)
{
    const Points polygon = ZRShape::creatThreeArrow(kBase, true);
    // The centre head adds 37 points to the 106 of the double arrow. The tips are spaced by the
    // same amount: 34, 71 and 108.
    ASSERT_EQ(polygon.size(), 143u);
    EXPECT_TRUE(finitePoints(polygon));
    EXPECT_TRUE(near(polygon.front(), ZRPoint(200, 0), 0));
    EXPECT_TRUE(near(polygon[34], ZRPoint(150, 500), 0));
    EXPECT_TRUE(near(polygon[71], ZRPoint(100, 500), 1e-9)) << "centre tip midway between the side tips";
    EXPECT_TRUE(near(polygon[108], ZRPoint(50, 500), 1e-9));
    EXPECT_TRUE(near(polygon.back(), ZRPoint(0, 0), 0));
    // The centre head stands between the inner curves, without the centre
    // arrow's tail corners.
    const Points K = ZRShape::doubleArrowCenter({150, 0}, {50, 0}, {100, 500});
    // The neck points of the centre head occur twice, at 68 and 69 and at 73 and 74, since the
    // inner curves end on them.
    EXPECT_TRUE(near(polygon[68], K[3], 1e-9));
    // Five points, 69 to 73: neck, corner, tip, corner, neck. The second iterator is exclusive,
    // and index 71 is K[5], the centre tip.
    EXPECT_TRUE(
        nearAll(Points(polygon.begin() + 69, polygon.begin() + 74), Points(K.begin() + 3, K.begin() + 8), 1e-9));
    EXPECT_TRUE(near(polygon[74], K[7], 1e-9));

    const Points line = ZRShape::creatThreeArrow(kBase, false);
    ASSERT_EQ(line.size(), 144u);
    EXPECT_TRUE(near(line.back(), ZRPoint(200, 0), 0));

    // Given centre and side tips.
    const Points five = ZRShape::creatThreeArrow(ZRMath::concatVector(kBase, {{120, 900}, {-100, 400}}), true);
    // Extra points replace computed tips and leave the count as it is.
    ASSERT_EQ(five.size(), 143u);
    EXPECT_TRUE(near(five[71], ZRPoint(120, 900), 0));
    EXPECT_TRUE(near(five[108], ZRPoint(-100, 400), 0));
    // The fourth point means something different here than in creatDoubleArrow: it is the centre
    // tip, not the second side tip, which is still mirrored from the third point.
    const Points four = ZRShape::creatThreeArrow(ZRMath::concatVector(kBase, {{120, 900}}), true);
    EXPECT_TRUE(near(four[108], ZRPoint(50, 500), 1e-9)) << "side tip mirrored with four points";

    // Too few points return the input even in line form, so no closing point is added.
    EXPECT_TRUE(nearAll(ZRShape::creatThreeArrow({{0, 0}, {200, 0}}, false), {{0, 0}, {200, 0}}, 0));
}

TEST(ZRShapeDoubleArrow, SwappedBaseAndMirroredTipGiveTheSameOutline)
{
    // Describes the same arrow as kBase, with the base ends exchanged and the other tip given. The
    // builder has to bring both inputs into one order, or the outline would run the other way.
    const Points swapped{{200, 0}, {0, 0}, {50, 500}};
    EXPECT_TRUE(nearAll(ZRShape::creatDoubleArrow(swapped, true), ZRShape::creatDoubleArrow(kBase, true), 1e-6));
    EXPECT_TRUE(nearAll(ZRShape::creatThreeArrow(swapped, true), ZRShape::creatThreeArrow(kBase, true), 1e-6));
    // Any other input: mirrored with its base ends and its tips exchanged, it
    // gives the mirrored outline, run backwards (compared without the points
    // that repeat where the pieces join).
    const Points control{{-30, 10}, {260, 40}, {230, 610}, {10, 480}};
    // Mirroring maps x to 34 - x, so the image does not fall back on the original and the test
    // does not depend on a symmetric position.
    const double axis = 17;
    const Points m = mirrored(control, axis);
    // Mirroring moves the left base end (-30, 10) to (64, 10), right of its partner at (-226, 40).
    // Exchanging the ends, and the tips with them, keeps each tip on the side of its base end.
    const Points other{m[1], m[0], m[3], m[2]};
    // Repeats are removed before mirroring and reversing, so both outlines are thinned in their
    // own running order and can be compared index by index.
    EXPECT_TRUE(nearAll(withoutRepeats(ZRShape::creatDoubleArrow(other, true), 1e-6),
                        reversed(mirrored(withoutRepeats(ZRShape::creatDoubleArrow(control, true), 1e-6), axis)),
                        1e-6));
}

} // namespace
