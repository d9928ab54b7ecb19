// Planar plotting math: angles, offsets, circles, Bezier handles and curves,
// offset lines and list utilities.
#include "ZRMath.h"
#include "PlottingTestSupport.h"

#include <cmath>

namespace {

const double kPi = 3.141592653589793;
// Absolute slack per coordinate for values that pass through trigonometry, roots or division.
// Checks that pass 0 instead demand equal coordinates, which suits copied points and sums that are
// exact in binary.
const double kTol = 1e-9;

// The first argument is the far end and the second the origin of the vector. Angles grow
// counter-clockwise from the positive x axis and fall in (0, 2pi], so code that compares them must
// expect a full turn where atan2 would give 0.
TEST(ZRMathAngle, DirectionOfTheVectorFromSecondToFirstPoint)
{
    struct Case
    {
        const char* name;
        ZRPoint to;
        double expected;
    };
    // Four axis directions and four diagonals, so that a slip in one quadrant's correction shows
    // up under its own name. For (1, -1) atan2 would give -pi/4, while 7pi/4 is expected here.
    const Case cases[] = {
        {"right gives 2pi, never 0", ZRPoint(5, 0), 2 * kPi},
        {"up", ZRPoint(0, 5), kPi / 2},
        {"left", ZRPoint(-5, 0), kPi},
        {"down", ZRPoint(0, -5), 3 * kPi / 2},
        {"north-east", ZRPoint(1, 1), kPi / 4},
        {"north-west", ZRPoint(-1, 1), 3 * kPi / 4},
        {"south-west", ZRPoint(-1, -1), 5 * kPi / 4},
        {"south-east", ZRPoint(1, -1), 7 * kPi / 4},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(ZRMath::angle_x(c.to, ZRPoint(0, 0)), c.expected, kTol) << c.name;
    }
    // Coinciding points have no direction, and the result is NaN rather than 0. NaN compares
    // unequal to everything, so a caller has to test for it with isnan.
    EXPECT_TRUE(std::isnan(ZRMath::angle_x(ZRPoint(2, 3), ZRPoint(2, 3))));
}

TEST(ZRMathAngle, TwoLineAngleAndTurnDirection)
{
    // The angle of P0P1 against the x axis, as the ellipse uses it.
    EXPECT_NEAR(ZRMath::twoLineAngle(ZRPoint(10, 10), ZRPoint(0, 0), ZRPoint(10, 0)), kPi / 4, kTol);
    // A straight line through the middle point gives half a turn.
    EXPECT_NEAR(ZRMath::twoLineAngle(ZRPoint(0, 0), ZRPoint(0, 1), ZRPoint(0, 2)), kPi, kTol);
    // Only the range is pinned for this clockwise corner: the angle must come back in [0, 2pi),
    // not as a negative value.
    const double a = ZRMath::twoLineAngle(ZRPoint(0, 0), ZRPoint(1, 0), ZRPoint(1, -1));
    EXPECT_GE(a, 0.0);
    EXPECT_LT(a, 2 * kPi);

    // True means a left turn at the middle point. Here the legs are (1, 0) and (0, 1), whose cross
    // product is 1; with (0, -1) it is -1. The comparison is strict, so a cross product of 0
    // counts as no left turn.
    EXPECT_TRUE(ZRMath::twoLineRateCompare(ZRPoint(0, 0), ZRPoint(1, 0), ZRPoint(1, 1)));
    EXPECT_FALSE(ZRMath::twoLineRateCompare(ZRPoint(0, 0), ZRPoint(1, 0), ZRPoint(1, -1)));
    EXPECT_FALSE(ZRMath::twoLineRateCompare(ZRPoint(0, 0), ZRPoint(1, 1), ZRPoint(2, 2))) << "collinear";
}

TEST(ZRMathPoints, BasicConstructions)
{
    EXPECT_DOUBLE_EQ(ZRMath::two_points_distance(ZRPoint(0, 0), ZRPoint(3, 4)), 5.0);
    EXPECT_TRUE(near(ZRMath::center_point_of_twopoints(ZRPoint(0, 0), ZRPoint(4, -2)), ZRPoint(2, -1), 0));
    // The parameter is the fraction of the way from the first point to the second: a quarter of
    // (8, 4) is (2, 1), exact in binary, hence the zero tolerance.
    EXPECT_TRUE(near(ZRMath::pointOnLine(0.25, ZRPoint(0, 0), ZRPoint(8, 4)), ZRPoint(2, 1), 0));
    // From B, turned off the direction towards A.
    EXPECT_TRUE(
        near(ZRMath::pointOffsetBaseAngel(ZRPoint(0, 10), ZRPoint(0, 0), kPi / 2, 5, true), ZRPoint(-5, 0), kTol));
    // The flag picks the sense of the turn. Seen from B, A lies straight up; true turns
    // counter-clockwise to (-5, 0) and false clockwise to (5, 0).
    EXPECT_TRUE(
        near(ZRMath::pointOffsetBaseAngel(ZRPoint(0, 10), ZRPoint(0, 0), kPi / 2, 5, false), ZRPoint(5, 0), kTol));
    // With no turn the result lies on the ray from B to A at the given distance. A is 10 away but
    // the answer is at 5, so A supplies only the direction.
    EXPECT_TRUE(near(ZRMath::pointOffsetBaseAngel(ZRPoint(0, 10), ZRPoint(0, 0), 0, 5, true), ZRPoint(0, 5), kTol));
}

TEST(ZRMathPoints, RotateAndScaleKeepTheLeadingPair)
{
    // The angle is in degrees here, unlike the radians of the other helpers, and positive turns
    // run counter-clockwise. The result carries the new position in x and y and the position
    // before the turn in lx and ly.
    const ZRPoint turned = ZRMath::rotatePoint(90, ZRPoint(1, 0), ZRPoint(0, 0));
    EXPECT_TRUE(near(turned, ZRPoint(0, 1), kTol));
    EXPECT_EQ(turned.lx, 1.0);
    EXPECT_EQ(turned.ly, 0.0);
    // About a centre off the origin: the offset (1, 0) turns clockwise to (0, -1), and adding the
    // centre (2, 2) gives (2, 1).
    EXPECT_TRUE(near(ZRMath::rotatePoint(-90, ZRPoint(3, 2), ZRPoint(2, 2)), ZRPoint(2, 1), kTol));

    // Scaling works on the offset from the centre: (2, 3) - (1, 1) = (1, 2), doubled to (2, 4),
    // plus the centre gives (3, 5).
    const ZRPoint scaled = ZRMath::scalePoint(2, ZRPoint(2, 3), ZRPoint(1, 1));
    EXPECT_TRUE(near(scaled, ZRPoint(3, 5), kTol));
    EXPECT_EQ(scaled.lx, 2.0);
    EXPECT_EQ(scaled.ly, 3.0);

    // Within 1e-8 of the centre the point stays where it is.
    const ZRPoint close(1e-9, 0);
    // Exact comparison matters here: a quarter turn would move x to about 0, which a tolerance of
    // 1e-9 could still accept.
    EXPECT_EQ(ZRMath::rotatePoint(90, close, ZRPoint(0, 0)).x, 1e-9);
    EXPECT_EQ(ZRMath::scalePoint(5, close, ZRPoint(0, 0)).x, 1e-9);
}

TEST(ZRMathPoints, CrossPointAndCircleCentreInEveryCase)
{
    struct Case
    {
        const char* name;
        ZRPoint p1, p2, p3, p4, expected;
    };
    // The first two points define one line and the last two the other. In the second row y = 2x
    // meets y = 1 at x = 0.5; in the third y = 3 meets y = 3x at x = 1. The horizontal rows guard
    // against formulas that divide by a difference in y.
    const Case cases[] = {
        {"two slanted lines", {0, 0}, {1, 1}, {0, 2}, {2, 0}, {1, 1}},
        {"second line horizontal", {0, 0}, {1, 2}, {-5, 1}, {5, 1}, {0.5, 1}},
        {"first line horizontal", {0, 3}, {1, 3}, {0, 0}, {2, 6}, {1, 3}},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(near(ZRMath::crossPoint(c.p1, c.p2, c.p3, c.p4), c.expected, kTol)) << c.name;
    }
    // Parallel lines raise no error. At least one coordinate comes back infinite or NaN, so the
    // condition must not require both to be so.
    const ZRPoint parallel = ZRMath::crossPoint(ZRPoint(0, 0), ZRPoint(1, 1), ZRPoint(0, 1), ZRPoint(1, 2));
    EXPECT_FALSE(std::isfinite(parallel.x) && std::isfinite(parallel.y));

    // Reuses the struct with an empty p4, which the loop below does not read. A side parallel to
    // the y axis has a horizontal bisector, so the last two rows put such a side in first and
    // second place; both right triangles have their centre at the middle of the hypotenuse, (2,
    // 1).
    const Case centres[] = {
        {"unit circle", {1, 0}, {-1, 0}, {0, 1}, {}, {0, 0}},
        {"right triangle", {0, 0}, {2, 0}, {0, 2}, {}, {1, 1}},
        {"first bisector horizontal", {0, 0}, {0, 2}, {4, 0}, {}, {2, 1}},
        {"second bisector horizontal", {0, 0}, {4, 0}, {0, 2}, {}, {2, 1}},
    };
    for (const Case& c : centres) {
        EXPECT_TRUE(near(ZRMath::triangle_circle_center(c.p1, c.p2, c.p3), c.expected, kTol)) << c.name;
    }
    // The bisectors of points on one line are parallel, so there is no centre, and the answer is
    // non-finite just as for parallel lines.
    const ZRPoint collinear = ZRMath::triangle_circle_center(ZRPoint(0, 0), ZRPoint(1, 1), ZRPoint(2, 2));
    EXPECT_FALSE(std::isfinite(collinear.x) && std::isfinite(collinear.y));
}

TEST(ZRMathArc, RunsCounterClockwiseThroughZero)
{
    // The end angle is smaller than the start, so a full turn is added to it and the sweep is pi.
    // Thirty equal steps of pi/30 give 31 points, both ends included, and index 15 sits halfway at
    // angle 2pi, the point (1, 0).
    const Points a = ZRMath::arc(ZRPoint(0, 0), 1, 3 * kPi / 2, kPi / 2);
    ASSERT_EQ(a.size(), 31u);
    EXPECT_TRUE(near(a.front(), ZRPoint(0, -1), kTol));
    EXPECT_TRUE(near(a[15], ZRPoint(1, 0), kTol));
    EXPECT_TRUE(near(a.back(), ZRPoint(0, 1), kTol));

    // Equal angles mean a sweep of zero, not a full circle. The count stays 31, with the same
    // point repeated, so callers can rely on a fixed length.
    const Points flat = ZRMath::arc(ZRPoint(2, 2), 3, 1.0, 1.0);
    ASSERT_EQ(flat.size(), 31u);
    for (const ZRPoint& p : flat) {
        EXPECT_TRUE(near(p, flat.front(), 0));
    }
}

TEST(ZRMathBezier, CubicPointClampsItsParameter)
{
    const ZRPoint P0(0, 0), P1(0, 1), P2(1, 1), P3(1, 0);
    EXPECT_TRUE(near(ZRMath::hornMouthPointInRect(0, P0, P1, P2, P3), P0, 0));
    EXPECT_TRUE(near(ZRMath::hornMouthPointInRect(1, P0, P1, P2, P3), P3, 0));
    // At one half the Bernstein weights are 1/8, 3/8, 3/8 and 1/8: x = 3/8 + 1/8 = 0.5 and y = 3/8
    // + 3/8 = 0.75.
    EXPECT_TRUE(near(ZRMath::hornMouthPointInRect(0.5, P0, P1, P2, P3), ZRPoint(0.5, 0.75), kTol));
    // Without clamping, -3 and 7 would extrapolate the cubic far beyond its end points.
    EXPECT_TRUE(near(ZRMath::hornMouthPointInRect(-3, P0, P1, P2, P3), P0, 0));
    EXPECT_TRUE(near(ZRMath::hornMouthPointInRect(7, P0, P1, P2, P3), P3, 0));
}

TEST(ZRMathBezier, CornerHandlesLieOnTheTangent)
{
    // A right-angle corner: the tangent at (1, 0) runs along (1, 1).
    const Points h = ZRMath::fn(0.5, ZRPoint(0, 0), ZRPoint(1, 0), ZRPoint(1, 1));
    ASSERT_EQ(h.size(), 2u);
    // Each handle sits at the factor times the length of its own leg from the corner. Both legs
    // are 1 long, so the distance is 0.5, which along the diagonal is 0.5 / sqrt(2), about 0.354,
    // in x and in y.
    const double s = 0.5 / std::sqrt(2.0);
    EXPECT_TRUE(near(h[0], ZRPoint(1 - s, -s), kTol));
    EXPECT_TRUE(near(h[1], ZRPoint(1 + s, s), kTol));
    // The same corner turning the other way.
    const Points g = ZRMath::fn(0.5, ZRPoint(0, 0), ZRPoint(1, 0), ZRPoint(1, -1));
    EXPECT_TRUE(near(g[0], ZRPoint(1 - s, s), kTol));
    EXPECT_TRUE(near(g[1], ZRPoint(1 + s, -s), kTol));
    // Straight, and with two points coinciding: along the segments.
    const Points straight = ZRMath::fn(0.5, ZRPoint(0, 0), ZRPoint(1, 0), ZRPoint(3, 0));
    // The legs are 1 and 2 long, so the handles lie 0.5 before and 1 beyond the corner: x = 0.5
    // and x = 2.
    EXPECT_TRUE(near(straight[0], ZRPoint(0.5, 0), kTol));
    EXPECT_TRUE(near(straight[1], ZRPoint(2, 0), kTol));
    const Points same = ZRMath::fn(0.5, ZRPoint(1, 0), ZRPoint(1, 0), ZRPoint(3, 0));
    // The first leg has length zero, where normalising it would divide by zero. Its handle need
    // only be finite, while the other still follows the second leg.
    EXPECT_TRUE(finitePoints(same));
    EXPECT_TRUE(near(same[1], ZRPoint(2, 0), kTol));

    // The result equals the sum of the unit vectors from the middle point to its neighbours, (-1,
    // 0) + (0, 1). The second leg is 4 long, yet contributes only 1.
    EXPECT_TRUE(near(ZRMath::fo(ZRPoint(0, 0), ZRPoint(1, 0), ZRPoint(1, 4)), ZRPoint(-1, 1), kTol));
}

TEST(ZRMathBezier, EndHandles)
{
    const Points bent{ZRPoint(0, 0), ZRPoint(1, 0), ZRPoint(1, 1)};
    // The first and last points have just one neighbour, so their handles come from separate
    // helpers. At this right angle with equal legs both handles fall onto the end points
    // themselves, up to rounding.
    EXPECT_TRUE(near(ZRMath::fq(0.3, bent), bent[0], 1e-12));
    EXPECT_TRUE(near(ZRMath::fr(0.3, bent), bent[2], 1e-12));
    const Points straight{ZRPoint(0, 0), ZRPoint(1, 0), ZRPoint(2, 0)};
    // On a straight line the handles move inwards by the factor times the leg: 0.3 from the start,
    // and 2 - 0.3 = 1.7 at the far end.
    EXPECT_TRUE(near(ZRMath::fq(0.3, straight), ZRPoint(0.3, 0), kTol));
    EXPECT_TRUE(near(ZRMath::fr(0.3, straight), ZRPoint(1.7, 0), kTol));
}

TEST(ZRMathBezier, CurveThroughThreePoints)
{
    const Points P{ZRPoint(0, 0), ZRPoint(10, 10), ZRPoint(20, 0)};
    const Points c = ZRMath::curveLine(0.3, P);
    // Each of the two segments fills 17 entries, 0 to 16 and 17 to 33, beginning with its own
    // start point. The joint therefore appears at 16 and 17 as a copy and at 18 as a computed
    // sample.
    ASSERT_EQ(c.size(), 34u);
    EXPECT_TRUE(near(c[0], P[0], 0));
    EXPECT_TRUE(near(c[1], P[0], 1e-12));
    EXPECT_TRUE(near(c[16], P[1], 0));
    EXPECT_TRUE(near(c[17], P[1], 0));
    EXPECT_TRUE(near(c[18], P[1], 1e-12));
    EXPECT_TRUE(near(c.back(), P[2], 0));
    // A symmetric arch gives a symmetric curve.
    for (size_t i = 0; i < 16; ++i) {
        // The paired indices add up to 34: c[1] goes with c[33] and c[16] with c[18]. Entries 0
        // and 17, the extra copies of the segment starts, stay out of the pairing.
        EXPECT_TRUE(near(c[i + 1], mirrored(c[33 - i], 10), 1e-9)) << i;
    }
}

TEST(ZRMathOffset, ParallelLineEndsAndCorners)
{
    const Points two{ZRPoint(0, 0), ZRPoint(0, 10)};
    // True offsets to the right of the direction of travel, false to the left. The original last
    // point is appended, so the result has one point more than the input.
    EXPECT_TRUE(nearAll(ZRMath::creatOffsetLine(two, 1, true), {{1, 0}, {1, 10}, {0, 10}}, kTol));
    EXPECT_TRUE(nearAll(ZRMath::creatOffsetLine(two, 1, false), {{-1, 0}, {-1, 10}, {0, 10}}, kTol));
    // One point has no direction to offset from, so nothing is returned, not even the end point.
    EXPECT_TRUE(ZRMath::creatOffsetLine({ZRPoint(1, 1)}, 1, true).empty());

    // A right turn: the mitred vertex keeps the distance to both legs.
    const Points corner{ZRPoint(0, 0), ZRPoint(0, 10), ZRPoint(10, 10)};
    // The shifted legs x = 1 and y = 9 cross at (1, 9). On the outer side x = -1 and y = 11 cross
    // at (-1, 11).
    EXPECT_TRUE(nearAll(ZRMath::creatOffsetLine(corner, 1, true), {{1, 0}, {1, 9}, {10, 9}, {10, 10}}, kTol));
    EXPECT_TRUE(nearAll(ZRMath::creatOffsetLine(corner, 1, false), {{-1, 0}, {-1, 11}, {10, 11}, {10, 10}}, kTol));
}

TEST(ZRMathOffset, ClosedBand)
{
    const Points line{ZRPoint(0, 0), ZRPoint(0, 50), ZRPoint(0, 100)};
    const Points band = ZRMath::createOffsetDoubleLine(line, 1, false);
    // The right side with the end point takes four entries, the left side run backwards four more,
    // and the first point again closes the band. That is why the line's end stands twice, at 3 and
    // 4. The width is applied to each side in full.
    ASSERT_EQ(band.size(), 9u);
    EXPECT_TRUE(near(band.front(), band.back(), 0));
    EXPECT_TRUE(near(band[0], ZRPoint(1, 0), kTol));
    EXPECT_TRUE(near(band[3], ZRPoint(0, 100), 0));
    EXPECT_TRUE(near(band[4], ZRPoint(0, 100), 0));
    EXPECT_TRUE(near(band[7], ZRPoint(-1, 0), kTol));

    // autoWidth: the line's length / 50, whatever the width.
    EXPECT_TRUE(near(ZRMath::createOffsetDoubleLine(line, 123, true)[0], ZRPoint(2, 0), kTol));
    // The half-width is capped at 10000.
    EXPECT_TRUE(near(ZRMath::createOffsetDoubleLine(line, 20000, false)[0], ZRPoint(10000, 0), 1e-6));
    // A negative width gives the same band the other way round.
    EXPECT_TRUE(nearAll(ZRMath::createOffsetDoubleLine(line, -1, false), mirrored(band, 0), kTol));
}

TEST(ZRMathLists, OptimizeComparesWithTheInputPredecessor)
{
    // Each step is 0.6e-7 and is dropped, although the third point is 1.2e-7 from the one kept. A
    // slow drift can thus vanish entirely, unlike in withoutRepeats, which compares with the last
    // point kept.
    const Points creeping{ZRPoint(0, 0), ZRPoint(0.6e-7, 0), ZRPoint(1.2e-7, 0)};
    EXPECT_EQ(ZRMath::optimizePoints(creeping).size(), 1u);
    EXPECT_EQ(ZRMath::optimizePoints({ZRPoint(0, 0), ZRPoint(1, 0), ZRPoint(1, 0), ZRPoint(2, 0)}).size(), 3u);
    EXPECT_EQ(ZRMath::optimizePoints({ZRPoint(5, 5)}).size(), 1u);

    EXPECT_DOUBLE_EQ(ZRMath::path_distance({ZRPoint(0, 0), ZRPoint(3, 4), ZRPoint(3, 0)}), 9.0);
    // The path length raised to 0.99, about 469.9 for a length of 500. The arrow builders take
    // their proportions from this value.
    EXPECT_DOUBLE_EQ(ZRMath::pow_99({ZRPoint(0, 0), ZRPoint(0, 500)}), std::pow(500.0, 0.99));
}

TEST(ZRMathLists, VectorUtilities)
{
    const Points list{ZRPoint(0, 0), ZRPoint(1, 0), ZRPoint(2, 0), ZRPoint(3, 0)};
    const ZRPoint p(9, 9);
    // An index outside the list leaves it unchanged; insertion cannot be used to append.
    EXPECT_TRUE(nearAll(ZRMath::insertVector(list, p, 4), list, 0)) << "index equal to the size";
    EXPECT_TRUE(nearAll(ZRMath::insertVector(list, p, -1), list, 0));
    EXPECT_TRUE(nearAll(ZRMath::insertVector(list, p, 1), {list[0], p, list[1], list[2], list[3]}, 0));
    // An end of 0 means up to the end of the list. Otherwise the end is exclusive, so 1 to 3
    // yields two entries.
    EXPECT_TRUE(nearAll(ZRMath::sliceVector(list, 2, 0), {list[2], list[3]}, 0));
    EXPECT_TRUE(nearAll(ZRMath::sliceVector(list, 1, 3), {list[1], list[2]}, 0));
    EXPECT_TRUE(ZRMath::sliceVector(list, 3, 2).empty());
    EXPECT_TRUE(nearAll(ZRMath::reverseVector(list), reversed(list), 0));
    EXPECT_TRUE(nearAll(ZRMath::concatVector(p, {list[0]}), {p, list[0]}, 0));
    EXPECT_TRUE(nearAll(ZRMath::concatVector({list[0]}, {p}), {list[0], p}, 0));

    const Points a{list[0]}, b{list[1]}, c{list[2], list[3]}, none;
    EXPECT_TRUE(nearAll(ZRMath::linkVector(a, {b, c}), list, 0));
    // The two forms differ on empty lists: in this one an empty list cuts off everything after it,
    // while the form taking a single vector of lists skips it and goes on.
    EXPECT_TRUE(nearAll(ZRMath::linkVector(a, {b, none, c}), {list[0], list[1]}, 0))
        << "an empty list ends the arguments";
    EXPECT_TRUE(nearAll(ZRMath::linkVector(std::vector<Points>{{list[0]}, {}, {list[1]}}), {list[0], list[1]}, 0));
    // A marker ends the list and is itself left out. The fraction does not matter: 123456.7 in x
    // still counts.
    EXPECT_TRUE(nearAll(ZRMath::linkVector(list[0], {list[1], ZRPoint(123456.7, 0), list[2]}), {list[0], list[1]}, 0))
        << "x marker";
    EXPECT_TRUE(nearAll(ZRMath::linkVector(list[0], {ZRPoint(0, 654321.2), list[2]}), {list[0]}, 0)) << "y marker";
    EXPECT_TRUE(nearAll(ZRMath::linkVector(ZRPoint(123456, 0), {ZRPoint(0, -654321.5)}),
                        {ZRPoint(123456, 0), ZRPoint(0, -654321.5)}, 0))
        << "the first point always counts; -654321 is no marker";
}

TEST(ZRMathLists, FactorialsAndBinomials)
{
    EXPECT_EQ(ZRMath::factorialSequence(-3), 1);
    EXPECT_EQ(ZRMath::factorialSequence(0), 1);
    EXPECT_EQ(ZRMath::factorialSequence(5), 120);
    // 12! is the largest factorial that fits a 32-bit int. It also bounds the binomials built from
    // factorials: 479001600 / (720 * 720) = 924.
    EXPECT_EQ(ZRMath::factorialSequence(12), 479001600);
    EXPECT_EQ(ZRMath::combinelNum(5, 2), 10);
    EXPECT_EQ(ZRMath::combinelNum(12, 6), 924);
    EXPECT_EQ(ZRMath::combinelNum(3, 0), 1);
    // Beyond 12 the products overflow; the result is meaningless but there
    // is no division by zero.
    for (int n = 13; n < 60; ++n) {
        (void)ZRMath::combinelNum(n, n / 2);
    }
}

TEST(ZRMathSpline, QuadraticSmoothing)
{
    const Points X{ZRPoint(0, 0), ZRPoint(10, 10), ZRPoint(20, 0)};
    const Points s = ZRMath::attackArrowPart(X);
    // Sixteen samples for each inner control point, plus the first and last point copied: 16 * (n
    // - 2) + 2, so 18 for three points and 34 for four. The smoothed part runs only between the
    // midpoints of the outer legs, (5, 5) and (15, 5), so the ends have to be added.
    ASSERT_EQ(s.size(), 18u);
    EXPECT_TRUE(near(s[0], X[0], 0));
    EXPECT_TRUE(near(s[1], ZRPoint(5, 5), 1e-12));
    EXPECT_TRUE(near(s[16], ZRPoint(15, 5), 1e-9)) << "the last sample lies just short of the end";
    EXPECT_TRUE(near(s[17], X[2], 0));
    // Two points have no inner point to smooth and come back as two.
    EXPECT_EQ(ZRMath::attackArrowPart({ZRPoint(0, 0), ZRPoint(1, 1)}).size(), 2u);
    EXPECT_EQ(ZRMath::attackArrowPart({ZRPoint(0, 0), ZRPoint(1, 1), ZRPoint(2, 0), ZRPoint(3, 1)}).size(), 34u);

    // A step of 0.125 is exact in binary, so the loop really reaches t = 1. The three weights must
    // add up to 1, or the curve would shift with the position of the origin.
    for (double t = 0; t <= 1; t += 0.125) {
        EXPECT_EQ(ZRMath::attackArrowRatio(3, t), 0.0);
        EXPECT_NEAR(ZRMath::attackArrowRatio(0, t) + ZRMath::attackArrowRatio(1, t) + ZRMath::attackArrowRatio(2, t),
                    1.0, 1e-15);
    }
}

TEST(ZRMathSpline, BezierOfAllControlPoints)
{
    EXPECT_EQ(ZRMath::scissorPart({ZRPoint(0, 0), ZRPoint(1, 1)}).size(), 2u);
    const Points X{ZRPoint(0, 0), ZRPoint(0, 1), ZRPoint(1, 1), ZRPoint(1, 0)};
    const Points b = ZRMath::scissorPart(X);
    // Thirty-one samples from t = 0 to t = 1 and then a copy of the last point. Index 15 is t =
    // 0.5, where these four points give the same (0.5, 0.75) as the cubic helper.
    ASSERT_EQ(b.size(), 32u);
    EXPECT_TRUE(near(b[0], X[0], 0));
    EXPECT_TRUE(near(b[15], ZRPoint(0.5, 0.75), 1e-12));
    EXPECT_TRUE(near(b[30], X[3], 1e-12));
    EXPECT_TRUE(near(b[31], X[3], 0));
}

} // namespace
