/*
 * Turns a few control points into the point lists of plotting symbols: arrows, areas, curves,
 * bands and search patterns. Simple shapes compute their corners directly with ZRMath. The attack
 * and squad arrows start from two tail corners and a centre line, get a head and body offsets from
 * attackArrow1 and attackArrow2, and are smoothed and joined side by side. The double and
 * three-headed arrows build each arrow as a fixed-layout list, then cut it by index and smooth the
 * pieces between the heads. No state is kept between calls, and several builders index their first
 * points unchecked, so callers must supply them.
 */
#include "ZRShape.h"

#include "ZRMath.h"

#include <cmath>

namespace {

const double kPi = 3.141592653589793;
const double kTwoPi = 6.283185307179586;
const double kHalfPi = 1.5707963267948966;

using Points = std::vector<ZRPoint>;

// The base direction runs from B to A, which decides what flag means. For travel from p1 to p2,
// O(p2, p1, kHalfPi, d, false) lies to the right of p1, while O(p1, p2, angle, d, true) lies to
// the right of p2, because there the base direction points backwards. The left and right names
// below rest on this.
ZRPoint O(ZRPoint A, ZRPoint B, double angle, double distance, bool flag)
{
    return ZRMath::pointOffsetBaseAngel(A, B, angle, distance, flag);
}

ZRPoint mid(ZRPoint A, ZRPoint B)
{
    return ZRMath::center_point_of_twopoints(A, B);
}

double dist(ZRPoint A, ZRPoint B)
{
    return ZRMath::two_points_distance(A, B);
}

// dir(from -> to).
double dir(ZRPoint from, ZRPoint to)
{
    return ZRMath::angle_x(to, from);
}

void append(Points& to, const Points& from)
{
    to.insert(to.end(), from.begin(), from.end());
}

// Half-open range [begin, end), with end at most the list's size. Here end 0 gives an empty list,
// unlike ZRMath::sliceVector, and arrowSides relies on that when there are no body points.
Points slice(const Points& points, size_t begin, size_t end)
{
    return Points(points.begin() + begin, points.begin() + end);
}

// The construction shared by the fine arrow and the assault direction.
struct StraightArrowShape
{
    // The three lengths are multiples of pow_99 of the points: half the tail width, then the
    // distances from the tip to the neck points and to the head corners.
    double tail;
    double neck;
    double head;
    // Both angles are radians at the tip, measured from the shaft towards either side.
    double headAngle;
    double neckAngle;
};

Points taperedArrow(const Points& points, bool flag, const StraightArrowShape& s)
{
    const ZRPoint p1 = points[0];
    const ZRPoint p2 = points[1];
    const double L = ZRMath::pow_99(points);
    const ZRPoint tailLeft = O(p2, p1, kHalfPi, s.tail * L, true);
    const ZRPoint tailRight = O(p2, p1, kHalfPi, s.tail * L, false);
    const ZRPoint headLeft = O(p1, p2, s.headAngle, s.head * L, false);
    const ZRPoint headRight = O(p1, p2, s.headAngle, s.head * L, true);
    const ZRPoint neckLeft = O(p1, p2, s.neckAngle, s.neck * L, false);
    const ZRPoint neckRight = O(p1, p2, s.neckAngle, s.neck * L, true);
    // The outline runs from the left tail corner over the tip to the right tail corner; repeating
    // the first point when flag is false closes it.
    Points result{tailLeft, neckLeft, headLeft, p2, headRight, neckRight, tailRight};
    if (!flag) {
        result.push_back(tailLeft);
    }
    return result;
}

// Counter-clockwise arc of the circle through P0, P1 and P2 joining P0 and P1
// by way of P2.
Points arcThrough(ZRPoint P0, ZRPoint P1, ZRPoint P2)
{
    const ZRPoint c = ZRMath::triangle_circle_center(P0, P1, P2);
    const double r = dist(P0, c);
    const double a0 = dir(c, P0);
    const double a1 = dir(c, P1);
    // When P2 lies left of P0->P1, the counter-clockwise run that passes P2 goes from P1 to P0, so
    // the list starts at P1. With P0 (0,0), P1 (2,0), P2 (1,1) the centre is (1,0) and the arc
    // goes from P1 over the north side to P0. Otherwise it starts at P0.
    if (ZRMath::twoLineRateCompare(P0, P1, P2)) {
        return ZRMath::arc(c, r, a1, a0);
    }
    return ZRMath::arc(c, r, a0, a1);
}

// Closed smooth curve through the working list L, one segment per point but
// the last two (which only shape the handles), starting at L[0].
Points closedCurve(const Points& L, size_t segments, double t, bool area)
{
    // Needs L to hold at least segments + 2 points, with L[segments] equal to L[0] for the curve
    // to close; both callers append the first two points again for this.
    Points handles;
    handles.reserve(2 * segments);
    for (size_t i = 0; i < segments; ++i) {
        const Points h = ZRMath::fn(t, L[i], L[i + 1], L[i + 2]);
        handles.push_back(h[0]);
        handles.push_back(h[1]);
    }
    // The loop stores the handles of corner i + 1, so the last pair belongs to the corner that
    // closes the ring. Its outgoing handle is the one that leaves L[0]; moved to the front, it
    // makes handles[2i] and handles[2i + 1] the two handles of segment i.
    handles.insert(handles.begin(), handles.back());
    handles.pop_back();

    Points result;
    result.reserve(18 * segments);
    for (size_t i = 0; i < segments; ++i) {
        result.push_back(L[i]);
        // Sixteen samples include both ends, so L[i] appears twice in a row; a segment adds 17
        // points, or 18 when area is false.
        for (int s = 0; s <= 15; ++s) {
            result.push_back(
                ZRMath::hornMouthPointInRect(s / 15.0, L[i], handles[2 * i], handles[2 * i + 1], L[i + 1]));
        }
        if (!area) {
            result.push_back(L[i + 1]);
        }
    }
    return result;
}

// A negative width is a signal, not a size: it is passed through unscaled and the callers turn on
// autoWidth for it, which takes the width from the line's length.
double bandWidth(double width)
{
    return width < 0 ? width : width / 111000;
}

// Sides and outline shared by the attack and squad combat arrows.
struct ArrowSides
{
    // From the right tail corner up to the right neck point.
    Points right;
    // Five points from right to left: neck, corner, tip, corner, neck.
    Points head;
    Points left; // from the left neck point down to the left tail corner
};

// tail1 must be the right-hand corner, since attackArrow1 and attackArrow2 return the right side
// first. A two-point bone has no inner joints, so body is empty and each side runs straight from
// tail to neck.
ArrowSides arrowSides(const Points& bone, ZRPoint tail1, ZRPoint tail2, double tailWidthFactor)
{
    ArrowSides sides;
    sides.head = ZRShape::attackArrow1(bone, tail1, tail2);
    const ZRPoint neck1 = sides.head[0];
    const ZRPoint neck2 = sides.head[4];
    const Points body = ZRShape::attackArrow2(bone, neck1, neck2, tailWidthFactor);
    const size_t q = body.size() / 2;

    Points right{tail1};
    append(right, slice(body, 0, q));
    right.push_back(neck1);
    Points left{tail2};
    append(left, slice(body, q, 2 * q));
    left.push_back(neck2);

    // Both sides are smoothed from tail to neck; the left one is then reversed so that the outline
    // can go up the right side, round the head and down the left.
    sides.right = ZRMath::attackArrowPart(right);
    sides.left = ZRMath::reverseVector(ZRMath::attackArrowPart(left));
    return sides;
}

Points joined(const ArrowSides& sides)
{
    Points outline = sides.right;
    append(outline, sides.head);
    append(outline, sides.left);
    return outline;
}

// Tail corners of the attack arrows: the first is on the right-hand side.
void attackTail(const Points& points, ZRPoint& tail1, ZRPoint& tail2)
{
    tail1 = points[0];
    tail2 = points[1];
    // A counter-clockwise turn puts the target left of points[0]->points[1], and points[1] is then
    // on the right of the advance. For (0,0), (10,0) and target (5,10) the arrow heads north and
    // tail1 becomes (10,0).
    if (ZRMath::twoLineRateCompare(points[0], points[1], points[2])) {
        tail1 = points[1];
        tail2 = points[0];
    }
}

Points attackBone(ZRPoint tail1, ZRPoint tail2, const Points& points)
{
    Points bone{mid(tail1, tail2)};
    bone.insert(bone.end(), points.begin() + 2, points.end());
    return bone;
}

// The two side arrows of the double and three-headed arrows, from the base
// P1P2, the tip on P3's side and the other tip.
void sideArrows(const Points& points, ZRPoint otherTip, Points& left, Points& right)
{
    const ZRPoint P1 = points[0];
    const ZRPoint P2 = points[1];
    const ZRPoint P3 = points[2];
    const ZRPoint J = mid(P1, P2);
    // In both cases the tip P3 goes to the arrow standing on P2's half of the base, and
    // doubleArrow1 receives its left base corner first. The right arrow therefore ends at J and
    // the left one starts there, which the callers use to join them.
    if (ZRMath::twoLineRateCompare(P1, P2, P3)) {
        left = ZRShape::doubleArrow1(P1, J, otherTip, false);
        right = ZRShape::doubleArrow1(J, P2, P3, true);
    } else {
        left = ZRShape::doubleArrow1(P2, J, P3, false);
        right = ZRShape::doubleArrow1(J, P1, otherTip, true);
    }
}

} // namespace

// ---------------------------------------------------------------------------
// Straight arrows

std::vector<ZRPoint> ZRShape::creatFineArrow(std::vector<ZRPoint> points, bool flag)
{
    // With L as the scale, the neck lies about 0.194 L behind the tip and 0.048 L off the shaft,
    // the head corners 0.233 L behind and 0.090 L off, so the barbs sweep back.
    return taperedArrow(points, flag, {0.15, 0.2, 0.25, 0.36959913571644626, 0.241660973353061});
}

std::vector<ZRPoint> ZRShape::creatAssaultDirection(std::vector<ZRPoint> points, bool flag)
{
    // Here neck and head corners both lie about 0.212 L behind the tip, which makes the back of
    // the head square to the shaft.
    return taperedArrow(points, flag, {0.2, 0.25, 0.3, 0.7853981633974483, 0.5573499526733653});
}

std::vector<ZRPoint> ZRShape::creatStraightArrow(std::vector<ZRPoint> points, bool)
{
    const ZRPoint p1 = points[0];
    const ZRPoint p2 = points[1];
    // The barbs are a fifth of the shaft, up to the cap reached at a length of 15000000.
    double barb = dist(p1, p2) / 5;
    if (barb > 3000000) {
        barb = 3000000;
    }
    const double angle = 0.5235987755982988;
    // One continuous stroke: the path returns to p2 between the barbs, so no line joins their
    // ends.
    return {p1, p2, O(p1, p2, angle, barb, false), p2, O(p1, p2, angle, barb, true)};
}

// ---------------------------------------------------------------------------
// Areas, curves and lines

std::vector<ZRPoint> ZRShape::creatPolygon(std::vector<ZRPoint> points, bool)
{
    if (!points.empty()) {
        points.push_back(points.front());
    }
    return points;
}

std::vector<ZRPoint> ZRShape::creatFreehandPolygon(std::vector<ZRPoint> points, bool area)
{
    if (!area && !points.empty()) {
        points.push_back(points.front());
    }
    return points;
}

std::vector<ZRPoint> ZRShape::creatRectangle(std::vector<ZRPoint> points, bool area)
{
    if (points.size() < 3) {
        return points;
    }
    const ZRPoint P0 = points[0];
    const ZRPoint P1 = points[1];
    // V is the third point slid parallel to P0P1 until it is square to P1. The diagonals of a
    // rectangle share their midpoint, so W is P1 mirrored in the middle of P0V.
    const ZRPoint V = getVerticalPoint(P0, P1, points[2]);
    const ZRPoint M = mid(P0, V);
    const ZRPoint W(2 * M.x - P1.x, 2 * M.y - P1.y);
    Points result{P0, P1, V, W};
    if (!area) {
        result.push_back(P0);
    }
    return result;
}

std::vector<ZRPoint> ZRShape::creatCircle(std::vector<ZRPoint> points, bool, bool counterClockwise)
{
    return caculateCirclePoints(points[0], dist(points[0], points[1]), counterClockwise);
}

std::vector<ZRPoint> ZRShape::creatEllipse(std::vector<ZRPoint> points, bool)
{
    const ZRPoint P0 = points[0];
    const ZRPoint P1 = points[1];
    if (points.size() < 3) {
        return caculateCirclePoints(P0, dist(P0, P1), true);
    }
    const double a = dist(P0, P1);
    const double b = dist(P0, points[2]);
    // The angle of P0P1 against the x axis; a vertical P0P1 has no reference
    // point off P0, and is a quarter turn.
    const double rotation = P1.x == P0.x ? 90.0 : ZRMath::twoLineAngle(P1, P0, ZRPoint(P1.x, P0.y)) * 180 / kPi;
    // For P1 west of P0 the angle is measured from the -x side, so the rotation can be half a turn
    // off. P0 (0,0) and P1 (-1,1) give 315 instead of 135 degrees, which is the same ellipse
    // because it is symmetric under a half turn.
    return caculateEllipsePoints(P0, a, b, rotation);
}

std::vector<ZRPoint> ZRShape::creatArc(std::vector<ZRPoint> points)
{
    if (points.size() < 3) {
        return points;
    }
    return arcThrough(points[0], points[1], points[2]);
}

std::vector<ZRPoint> ZRShape::creatLune(std::vector<ZRPoint> points, bool area)
{
    if (points.size() == 2) {
        const ZRPoint M = mid(points[0], points[1]);
        // Two points give a half circle: the added point is as far from the middle as the ends
        // are, on the left of points[0]->points[1].
        points.push_back(O(points[0], M, kHalfPi, dist(points[0], M), false));
    }
    Points result = arcThrough(points[0], points[1], points[2]);
    if (!area) {
        result.push_back(result.front());
    }
    return result;
}

std::vector<ZRPoint> ZRShape::creatSector(std::vector<ZRPoint> points, bool area)
{
    if (points.size() < 3) {
        return points;
    }
    const ZRPoint P0 = points[0];
    // The radius comes from points[1] alone; points[2] gives only the direction in which the
    // counter-clockwise arc ends.
    Points result = ZRMath::arc(P0, dist(points[1], P0), dir(P0, points[1]), dir(P0, points[2]));
    const ZRPoint first = result.front();
    result.push_back(P0);
    if (!area) {
        result.push_back(first);
    }
    return result;
}

std::vector<ZRPoint> ZRShape::creatCurve(std::vector<ZRPoint> points)
{
    if (points.size() < 3) {
        return points;
    }
    return ZRMath::curveLine(0.3, points);
}

std::vector<ZRPoint> ZRShape::creatClosedCurve(std::vector<ZRPoint> points, bool area)
{
    if (points.size() < 3) {
        return points;
    }
    const size_t n = points.size();
    Points Q = points;
    Q.push_back(points[0]);
    Q.push_back(points[1]);
    return closedCurve(Q, n, 0.3, area);
}

std::vector<ZRPoint> ZRShape::creatGatheringPlace(std::vector<ZRPoint> points, bool area)
{
    if (points.size() == 2) {
        const ZRPoint M = mid(points[0], points[1]);
        const double d = dist(points[0], M);
        // The inserted point lies right of the line between the two. For (0,0) and (18,0), d is 9
        // and the point is (9,-10).
        points.insert(points.begin() + 1, O(points[0], M, kHalfPi, d / 0.9, true));
    }
    Points L = points;
    // The middle of points[0] and points[2] becomes an extra corner that shapes the return to the
    // start. Three points thus give six entries in L and four segments.
    L.push_back(mid(points[0], points[2]));
    L.push_back(points[0]);
    L.push_back(points[1]);
    return closedCurve(L, L.size() - 2, 0.4, area);
}

std::vector<ZRPoint> ZRShape::creatDoubleLine(std::vector<ZRPoint> points, double width)
{
    return ZRMath::createOffsetDoubleLine(points, bandWidth(width), width < 0);
}

std::vector<ZRPoint> ZRShape::creatDoubleCurve(std::vector<ZRPoint> points, double width)
{
    // curveLine repeats its joints, and coincident points have no direction, so duplicates are
    // dropped before the band is offset.
    const Points base =
        points.size() < 3 ? ZRMath::optimizePoints(points) : ZRMath::optimizePoints(ZRMath::curveLine(0.3, points));
    return ZRMath::createOffsetDoubleLine(base, bandWidth(width), width < 0);
}

std::vector<ZRPoint> ZRShape::creatCustomLine(std::vector<ZRPoint> points)
{
    // The clockwise form starts and ends due north, exactly where the triangle's first corner
    // lies, so the triangle continues the stroke without a stray line. The j % 3 brings the fourth
    // point back to that corner.
    Points result = creatCircle(points, false, false);
    const ZRPoint P0 = points[0];
    const double d = dist(P0, points[1]);
    for (int j = 0; j <= 3; ++j) {
        const double a = (j % 3) * kTwoPi / 3;
        result.emplace_back(P0.x + d * std::sin(a), P0.y + d * std::cos(a));
    }
    return result;
}

std::vector<ZRPoint> ZRShape::creatSectorSearch(std::vector<ZRPoint> points)
{
    // The counter-clockwise circle ends due east, where the search pattern begins.
    Points result = creatCircle(points, true, true);
    append(result, caculateSectorSearchPoints(points[0], dist(points[0], points[1])));
    return result;
}

std::vector<ZRPoint> ZRShape::creatParallelSearch(std::vector<ZRPoint> points)
{
    // Corrected points are written back into work, because later legs must be squared against the
    // corrected corners and not against the clicks.
    Points work = points;
    Points result;
    for (size_t i = 0; i < work.size(); ++i) {
        if (i >= 2) {
            const ZRPoint clicked = work[i];
            ZRPoint candidate = getVerticalPoint(work[i - 2], work[i - 1], clicked);
            ZRPoint legEnd = work[i - 1];
            // A click that continues the previous leg is laid against the
            // legs before it, as long as it continues those too.
            if (i >= 3) {
                // candidate equals legEnd when the click lies on the line of that leg. After
                // (0,0), (10,0), (10,5), a click at (10,8) gives (10,5) again; squaring it against
                // the first leg gives (10,8), which extends the second. Stopping at j = 1 keeps
                // work[j - 1] in range.
                for (size_t j = i - 2; j >= 1; --j) {
                    if (!(std::fabs(candidate.x - legEnd.x) < 1e-7 && std::fabs(candidate.y - legEnd.y) < 1e-7)) {
                        break;
                    }
                    candidate = getVerticalPoint(work[j - 1], work[j], clicked);
                    legEnd = work[j];
                }
            }
            work[i] = candidate;
        }
        // Every second leg, starting with the first, carries an arrowhead at its middle. The arrow
        // stroke ends on a barb, so M is added again before the line goes on to the leg's end.
        if (i % 2 == 1) {
            const ZRPoint M = mid(work[i - 1], work[i]);
            append(result, creatStraightArrow({work[i - 1], M}, true));
            result.push_back(M);
        }
        result.push_back(work[i]);
    }
    return result;
}

std::vector<ZRPoint> ZRShape::creatPoint(std::vector<ZRPoint> points)
{
    // For a single input point the added one becomes points[1], giving a radius of 20 times the
    // square root of 2, about 28.28.
    points.emplace_back(points[0].x + 20, points[0].y + 20);
    return caculateCirclePoints(points[0], dist(points[0], points[1]), true);
}

std::vector<ZRPoint> ZRShape::creatMultiPoint(std::vector<ZRPoint> points)
{
    return creatPoint(points);
}

// Both forms take 12-degree steps and end where they began: the counter-clockwise one starts due
// east, the other due north.
std::vector<ZRPoint> ZRShape::caculateCirclePoints(ZRPoint centre, double radius, bool counterClockwise)
{
    Points result;
    result.reserve(31);
    for (int i = 0; i <= 30; ++i) {
        const double a = i * kTwoPi / 30;
        if (counterClockwise) {
            result.emplace_back(centre.x + radius * std::cos(a), centre.y + radius * std::sin(a));
        } else {
            result.emplace_back(centre.x + radius * std::sin(a), centre.y + radius * std::cos(a));
        }
    }
    return result;
}

std::vector<ZRPoint> ZRShape::caculateEllipsePoints(ZRPoint centre, double a, double b, double rotationDegrees)
{
    Points result;
    result.reserve(31);
    for (int i = 0; i <= 30; ++i) {
        const double t = i * kTwoPi / 30;
        const ZRPoint p(centre.x + a * std::cos(t), centre.y + b * std::sin(t));
        // rotatePoint turns only the trailing pair, so the leading pair of these points still
        // holds the unturned ellipse.
        result.push_back(ZRMath::rotatePoint(rotationDegrees, p, centre));
    }
    return result;
}

std::vector<ZRPoint> ZRShape::caculateSectorSearchPoints(ZRPoint centre, double radius)
{
    Points v;
    for (int k = 0; k < 6; ++k) {
        const double a = k * kTwoPi / 6;
        v.emplace_back(centre.x + radius * std::cos(a), centre.y + radius * std::sin(a));
    }
    // The order gives three full diameters through the centre, 1 to 4, 5 to 2 and 3 to 0, linked
    // by chords along the rim.
    return {v[0], v[1], v[4], v[5], v[2], v[3], v[0]};
}

// Returns E moved parallel to AB until it stands square to B, keeping its distance from the line.
// Axis-parallel lines are handled first, since the slopes below would divide by zero. If A and B
// coincide there is no direction and B is returned.
ZRPoint ZRShape::getVerticalPoint(ZRPoint A, ZRPoint B, ZRPoint E)
{
    if (std::fabs(B.x - A.x) < 1e-7) {
        if (std::fabs(B.y - A.y) < 1e-7) {
            return B;
        }
        return ZRPoint(E.x, B.y);
    }
    if (std::fabs(B.y - A.y) < 1e-7) {
        return ZRPoint(B.x, E.y);
    }
    const double k = (B.y - A.y) / (B.x - A.x);
    const double m = -1 / k;
    const double c = B.y - B.x * k;
    // (xf, yf) is the foot of the perpendicular from E, and the result is E + B - foot. For A
    // (0,0), B (2,2), E (1,5) the foot is (3,3) and the result (0,4).
    const double xf = (E.y - m * E.x - c) / (k - m);
    const double yf = xf * k + c;
    const ZRPoint M = mid(E, B);
    return ZRPoint(2 * M.x - xf, 2 * M.y - yf);
}

// ---------------------------------------------------------------------------
// Attack and squad combat arrows

std::vector<ZRPoint> ZRShape::attackArrow1(std::vector<ZRPoint> bone, ZRPoint tail1, ZRPoint tail2)
{
    const size_t m = bone.size();
    const ZRPoint H = bone[m - 1];
    const ZRPoint Q = bone[m - 2];
    double h = 0.18 * ZRMath::pow_99(bone);
    const double tailWidth = dist(tail1, tail2);
    if (0.8 * tailWidth < h) {
        h = 0.8 * tailWidth;
    }
    // Corner and neck widths are fixed before the head is shortened to the last segment, so a
    // short segment gives a stubbier head, not a narrower one. With pow_99 at 100 and a tail of
    // 20, h drops from 18 to 16 and the half-widths are 4.8 and 2.4; a last segment of 10 then
    // cuts only the length to 10.
    const double corner = 0.3 * h;
    const double neck = 0.15 * h;
    const double last = dist(H, Q);
    if (last < h) {
        h = last;
    }
    const double g = 0.85 * h;
    const ZRPoint E = O(Q, H, 0, h, true);
    const ZRPoint N = O(Q, H, 0, g, true);
    return {O(H, N, kHalfPi, neck, false), O(H, E, kHalfPi, corner, false), H, O(H, E, kHalfPi, corner, true),
            O(H, N, kHalfPi, neck, true)};
}

std::vector<ZRPoint> ZRShape::attackArrow2(std::vector<ZRPoint> bone, ZRPoint neck1, ZRPoint neck2,
                                           double tailWidthFactor)
{
    const size_t m = bone.size();
    if (m < 3) {
        return {};
    }
    const double total = ZRMath::path_distance(bone);
    // The factor is relative to pow_99, so a caller passing tail width / pow_99 gets the real tail
    // width back as W.
    const double W = ZRMath::pow_99(bone) * tailWidthFactor;
    const double V = dist(neck1, neck2);
    const double D = (W - V) * 0.5;
    Points right;
    Points left;
    double s = 0.0;
    for (size_t i = 1; i + 1 < m; ++i) {
        const double a = ZRMath::twoLineAngle(bone[i - 1], bone[i], bone[i + 1]) * 0.5;
        s += dist(bone[i - 1], bone[i]);
        // The half-width shrinks linearly with the distance travelled, from W / 2 at the tail
        // towards V / 2 at the tip. With W 20 and V 5 it is 6.25 halfway. Dividing by the sine of
        // half the joint angle mitres the corner: 1 on a straight run, about 1.41 times wider at a
        // right angle.
        const double w = (W * 0.5 - (s / total) * D) / std::sin(a);
        right.push_back(O(bone[i - 1], bone[i], kPi - a, w, true));
        left.push_back(O(bone[i - 1], bone[i], a, w, false));
    }
    append(right, left);
    return right;
}

std::vector<ZRPoint> ZRShape::squadCombat(std::vector<ZRPoint> points)
{
    const double w = 0.1 * ZRMath::pow_99(points);
    return {O(points[1], points[0], kHalfPi, w, false), O(points[1], points[0], kHalfPi, w, true)};
}

std::vector<ZRPoint> ZRShape::tailedSquadCombat(std::vector<ZRPoint> points)
{
    // The middle point lies on the centre line, as far inside the arrow as the corners lie to the
    // sides, and forms the notch of the tail.
    const double w = 0.1 * ZRMath::pow_99(points);
    return {O(points[1], points[0], kHalfPi, w, false), O(points[1], points[0], 0, w, true),
            O(points[1], points[0], kHalfPi, w, true)};
}

std::vector<ZRPoint> ZRShape::creatAttackArrow(std::vector<ZRPoint> points, bool flag)
{
    if (points.size() < 3) {
        return points;
    }
    ZRPoint tail1;
    ZRPoint tail2;
    attackTail(points, tail1, tail2);
    const Points bone = attackBone(tail1, tail2, points);
    const double f = dist(tail1, tail2) / ZRMath::pow_99(bone);
    Points outline = joined(arrowSides(bone, tail1, tail2, f));
    if (!flag) {
        outline.push_back(outline.front());
    }
    return outline;
}

std::vector<ZRPoint> ZRShape::creatTailedAttackArrow(std::vector<ZRPoint> points, bool flag)
{
    if (points.size() < 3) {
        return points;
    }
    ZRPoint tail1;
    ZRPoint tail2;
    attackTail(points, tail1, tail2);
    const Points bone = attackBone(tail1, tail2, points);
    const double f = dist(tail1, tail2) / ZRMath::pow_99(bone);
    const ArrowSides sides = arrowSides(bone, tail1, tail2, f);
    // The notch is set forward from the middle of the tail, and follows the left side so that the
    // outline passes through it on its way back to the right side's start.
    const ZRPoint notch = O(bone[1], bone[0], 0, 0.1 * ZRMath::pow_99(bone), true);
    Points outline = joined(sides);
    outline.push_back(notch);
    outline.push_back(sides.right.front());
    if (!flag) {
        outline.push_back(outline.front());
    }
    return outline;
}

std::vector<ZRPoint> ZRShape::creatSquadCombat(std::vector<ZRPoint> points, bool flag)
{
    const Points tail = squadCombat(points);
    Points outline = joined(arrowSides(points, tail[0], tail[1], 0.1));
    if (!flag) {
        outline.push_back(tail[0]);
    }
    return outline;
}

std::vector<ZRPoint> ZRShape::creatTailedSquadCombat(std::vector<ZRPoint> points, bool flag)
{
    const Points tail = tailedSquadCombat(points);
    Points outline = joined(arrowSides(points, tail[0], tail[2], 0.1));
    outline.push_back(tail[1]);
    if (!flag) {
        outline.push_back(tail[0]);
    }
    return outline;
}

// ---------------------------------------------------------------------------
// Double and three-headed arrows

std::vector<ZRPoint> ZRShape::doubleArrow1(ZRPoint A, ZRPoint B, ZRPoint tip, bool clockwise)
{
    const ZRPoint M = mid(A, B);
    const double len = dist(M, tip);
    // The two inner joints start on the axis at 0.3 and 0.5 of its length and are then pushed
    // sideways, to the right when clockwise is true, which bends the arrow outwards.
    ZRPoint M1 = O(tip, M, 0, 0.3 * len, true);
    ZRPoint M2 = O(tip, M, 0, 0.5 * len, true);
    M1 = O(M, M1, kHalfPi, len / 5, clockwise);
    M2 = O(M, M2, kHalfPi, 0.25 * len, clockwise);
    const Points bone{M, M1, M2, tip};
    const Points head = doubleArrow2(bone);
    const double f = (dist(A, B) / ZRMath::pow_99(bone)) * 0.5;
    const Points body = doubleArrow3(bone, head[0], head[4], f);
    // Thirteen points: four up the right side from B, five for the head, four down the left side
    // to A. The neck points occur twice so that each side ends on its neck. Both multi-headed
    // builders cut the list by this layout.
    Points result{B, body[0], body[1], head[0]};
    append(result, head);
    result.push_back(head[4]);
    result.push_back(body[3]);
    result.push_back(body[2]);
    result.push_back(A);
    return result;
}

std::vector<ZRPoint> ZRShape::doubleArrow2(std::vector<ZRPoint> bone)
{
    const size_t m = bone.size();
    const ZRPoint H = bone[m - 1];
    const ZRPoint Q = bone[m - 2];
    // Unlike attackArrow1, the head is limited neither by the tail width nor by the last segment.
    const double h = 0.25 * ZRMath::pow_99(bone);
    const double corner = 0.3 * h;
    const double neck = 0.15 * h;
    const double g = 0.85 * h;
    const ZRPoint E = O(Q, H, 0, h, true);
    const ZRPoint N = O(Q, H, 0, g, true);
    return {O(H, N, kHalfPi, neck, false), O(H, E, kHalfPi, corner, false), H, O(H, E, kHalfPi, corner, true),
            O(H, N, kHalfPi, neck, true)};
}

std::vector<ZRPoint> ZRShape::doubleArrow3(std::vector<ZRPoint> bone, ZRPoint neck1, ZRPoint neck2,
                                           double tailWidthFactor)
{
    return attackArrow2(bone, neck1, neck2, tailWidthFactor);
}

// Mirrors P in the perpendicular bisector of P1P2, going first square to the base to F, then
// parallel to it. For P1 (-1,0), P2 (1,0), P (1,1) the angle is 135 degrees, F is (0,1) and the
// result (-1,1). P must lie off the line P1P2, or F falls on M and has no direction to it.
ZRPoint ZRShape::doubleArrow4(ZRPoint P1, ZRPoint P2, ZRPoint P)
{
    const ZRPoint M = mid(P1, P2);
    const double r = dist(M, P);
    const double a = ZRMath::twoLineAngle(P1, M, P);
    double phi;
    bool firstFlag;
    bool secondFlag;
    if (a < kHalfPi) {
        phi = a;
        firstFlag = false;
        secondFlag = true;
    } else if (a < kPi) {
        phi = kPi - a;
        firstFlag = false;
        secondFlag = false;
    } else if (a < 4.71238898038469) {
        phi = a - kPi;
        firstFlag = true;
        secondFlag = true;
    } else {
        phi = kTwoPi - a;
        firstFlag = true;
        secondFlag = false;
    }
    const ZRPoint F = O(P1, M, kHalfPi, r * std::sin(phi), firstFlag);
    return O(M, F, kHalfPi, r * std::cos(phi), secondFlag);
}

std::vector<ZRPoint> ZRShape::doubleArrowCenter(ZRPoint X1, ZRPoint X2, ZRPoint tip)
{
    const ZRPoint M = mid(X1, X2);
    const double d = dist(M, tip);
    const ZRPoint cR = O(tip, M, kHalfPi, 0.2 * d, false);
    const ZRPoint cL = O(tip, M, kHalfPi, 0.2 * d, true);
    const ZRPoint bL = O(M, tip, 0.3, 0.3 * d, false);
    const ZRPoint bR = O(M, tip, 0.3, 0.3 * d, true);
    const ZRPoint nL = O(M, tip, 0.19634954084936207, 0.25 * d, false);
    const ZRPoint nR = O(M, tip, 0.19634954084936207, 0.25 * d, true);
    const ZRPoint w = mid(nR, cR);
    const ZRPoint s = mid(cL, nL);
    // X1 and X2 supply only the middle of the base; its width follows from d. The eleven points
    // run from right to left with the tip at index 5, and the extra side points lie at a quarter
    // and three quarters of each side.
    return {cR, mid(cR, w), mid(nR, w), nR, bR, tip, bL, nL, mid(nL, s), mid(cL, s), cL};
}

std::vector<ZRPoint> ZRShape::creatDoubleArrow(std::vector<ZRPoint> points, bool flag)
{
    if (points.size() < 3) {
        return points;
    }
    const ZRPoint otherTip = points.size() == 3 ? doubleArrow4(points[0], points[1], points[2]) : points[3];
    Points L;
    Points R;
    sideArrows(points, otherTip, L, R);

    const size_t m = L.size();
    // With 13 points t is 4: entries 0 to 3 are the right side, 4 to 8 the head, 9 to 12 the left
    // side.
    const size_t t = (m - 5) / 2;
    Points outline = ZRMath::scissorPart(slice(R, 0, t));
    append(outline, slice(R, t, t + 5));
    Points inner = slice(R, t + 5, R.size());
    // R already ends at the middle of the base, so L's first point is skipped. One curve then
    // spans both inner sides, and the base middle only pulls on it without lying on it as an end
    // point.
    append(inner, slice(L, 1, t));
    append(outline, ZRMath::scissorPart(inner));
    append(outline, slice(L, t, t + 5));
    append(outline, ZRMath::scissorPart(slice(L, t + 5, m)));
    if (!flag) {
        outline.push_back(outline.front());
    }
    return outline;
}

std::vector<ZRPoint> ZRShape::creatThreeArrow(std::vector<ZRPoint> points, bool flag)
{
    if (points.size() < 3) {
        return points;
    }
    const ZRPoint P1 = points[0];
    const ZRPoint P2 = points[1];
    const ZRPoint P3 = points[2];
    const ZRPoint mirrored = doubleArrow4(P1, P2, P3);
    // Without a fourth point the centre tip falls midway between P3 and its mirror image, on the
    // perpendicular bisector of the base.
    ZRPoint centreTip = mid(mirrored, P3);
    ZRPoint otherTip = mirrored;
    if (points.size() >= 4) {
        centreTip = points[3];
    }
    if (points.size() >= 5) {
        otherTip = points[4];
    }
    const ZRPoint J = mid(P1, P2);
    const ZRPoint Q1 = mid(P1, J);
    const ZRPoint Q2 = mid(J, P2);
    Points L;
    Points R;
    sideArrows(points, otherTip, L, R);
    const Points K = doubleArrowCenter(Q2, Q1, centreTip);

    const size_t t = (R.size() - 5) / 2;
    const size_t u = (K.size() - 1) / 2;
    Points outline = ZRMath::scissorPart(slice(R, 0, t));
    append(outline, slice(R, t, t + 5));
    // The base middle at the end of R and the centre arrow's base corner K[0] are both left out,
    // so the curve swings from the right arrow's neck straight into the side of the centre arrow.
    // It ends at K[3], where the centre head, entries 3 to 7, begins.
    Points rightInner = slice(R, t + 5, R.size() - 1);
    append(rightInner, slice(K, 1, u - 1));
    append(outline, ZRMath::scissorPart(rightInner));
    append(outline, slice(K, u - 2, u + 3));
    // The same on the left: from neck K[7], without the base corner K[10] and L's first point, to
    // the left arrow's neck.
    Points leftInner = slice(K, u + 2, K.size() - 1);
    append(leftInner, slice(L, 1, t + 1));
    append(outline, ZRMath::scissorPart(leftInner));
    append(outline, slice(L, t, t + 5));
    append(outline, ZRMath::scissorPart(slice(L, t + 5, L.size())));
    if (!flag) {
        outline.push_back(outline.front());
    }
    return outline;
}
