// Fine arrows, assault directions and straight line arrows.
#include "PlottingTestSupport.h"
#include "ZRMath.h"
#include "ZRShape.h"

#include <functional>

namespace {

using Builder = std::function<Points(const Points&)>;

// Checks the thin arrow shapes of ZRShape against outlines worked out for an arrow 500 long that
// points straight up. The fine, assault and straight functions wrap a ZRShape call and its flag
// into one callable type, so that different shapes can run through the same loop. Separate tests
// cover what the table leaves out: the longer base from extra control points, the cap on barb
// length and mirrored input.
struct OutlineCase
{
    const char* name;
    Builder build;
    Points control;
    Points expected;
    double tol;
};

Builder fine(bool flag)
{
    // The flag is captured by value because the returned callable outlives this function call.
    return [flag](const Points& p) { return ZRShape::creatFineArrow(p, flag); };
}

Builder assault(bool flag)
{
    return [flag](const Points& p) { return ZRShape::creatAssaultDirection(p, flag); };
}

Builder straight(bool flag)
{
    return [flag](const Points& p) { return ZRShape::creatStraightArrow(p, flag); };
}

TEST(ZRShapeStraightArrow, KnownOutlines)
{
    const Points up{{0, 0}, {0, 500}};
    const Points fineArea{{-70.48, 0},     {-22.49, 408.76}, {-42.43, 390.46}, {0, 500},
                          {42.43, 390.46}, {22.49, 408.76},  {70.48, 0}};
    Points fineLine = fineArea;
    fineLine.push_back(fineArea.front());
    // The barbs are 100 long, a fifth of the arrow, at 30 degrees to the shaft: 50 sideways and
    // 500 - 86.603 = 413.397 up. The tip comes twice so that one unbroken line draws both barbs.
    const Points arrow{{0, 0}, {0, 500}, {-50, 413.397}, {0, 500}, {50, 413.397}};
    const OutlineCase cases[] = {
        {"fine arrow, polygon", fine(true), up, fineArea, 0.006},
        {"fine arrow, closed line", fine(false), up, fineLine, 0.006},
        {"assault direction, polygon",
         assault(true),
         up,
         {{-93.97, 0}, {-62.13, 400.31}, {-99.68, 400.32}, {0, 500}, {99.68, 400.32}, {62.13, 400.31}, {93.97, 0}},
         0.006},
        {"straight arrow, flag true", straight(true), up, arrow, 0.0006},
        {"straight arrow, flag false", straight(false), up, arrow, 0.0006},
        {"straight arrow ignores a third point", straight(true), {{0, 0}, {0, 500}, {300, 900}}, arrow, 0.0006},
    };
    for (const OutlineCase& c : cases) {
        EXPECT_TRUE(nearAll(c.build(c.control), c.expected, c.tol)) << c.name;
    }
}

TEST(ZRShapeStraightArrow, FurtherControlPointsOnlyLengthenTheBase)
{
    const Points three{{0, 0}, {0, 500}, {300, 500}};
    // The path is 500 + 300 = 800 long, and 800^0.99 is 748.27. Half the base is 0.15 of that,
    // 112.24, while the tip stays at the second point.
    EXPECT_NEAR(ZRMath::pow_99(three), 748.27, 0.005);
    const Points outline = ZRShape::creatFineArrow(three, true);
    ASSERT_EQ(outline.size(), 7u);
    EXPECT_TRUE(near(outline[0], ZRPoint(-112.24, 0), 0.006));
    EXPECT_TRUE(near(outline[3], ZRPoint(0, 500), 1e-9));
    EXPECT_TRUE(near(outline[6], ZRPoint(112.24, 0), 0.006));
}

TEST(ZRShapeStraightArrow, BarbLengthIsCapped)
{
    const Points outline = ZRShape::creatStraightArrow({{0, 0}, {0, 20000000}}, true);
    ASSERT_EQ(outline.size(), 5u);
    // A fifth of the length would be 4000000, so the cap of 3000000 applies; at 30 degrees that is
    // 1500000 to either side.
    const double below = 20000000 - 3000000 * std::cos(0.5235987755982988);
    EXPECT_TRUE(near(outline[2], ZRPoint(-1500000, below), 1e-6));
    EXPECT_TRUE(near(outline[4], ZRPoint(1500000, below), 1e-6));
}

TEST(ZRShapeStraightArrow, MirroredInputGivesTheMirroredOutline)
{
    // Mirroring swaps the left and right sides, so the order runs backwards.
    const Points control{{120, -40}, {310, 660}, {500, 800}};
    const double axis = 37.5;
    for (bool flag : {true, false}) {
        for (const Builder& build : {fine(flag), assault(flag)}) {
            Points expected = reversed(mirrored(build(control), axis));
            if (!flag) {
                // The closing point moves to the front when reversed.
                expected.erase(expected.begin());
                // With corners A to G the closed line runs A..G, A and reversed A, G..A. Dropping
                // the front and repeating G gives G..A, G, which is where the mirrored arrow
                // starts and ends.
                expected.push_back(expected.front());
            }
            EXPECT_TRUE(nearAll(build(mirrored(control, axis)), expected, 1e-9)) << flag;
        }
    }
    const Points arrow = ZRShape::creatStraightArrow(mirrored(control, axis), true);
    const Points original = mirrored(ZRShape::creatStraightArrow(control, true), axis);
    EXPECT_TRUE(nearAll(arrow, {original[0], original[1], original[4], original[3], original[2]}, 1e-9));
}

} // namespace
