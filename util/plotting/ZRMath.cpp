/*
 * Plane geometry for building symbol outlines: directions, turning and scaling, circles, smooth
 * curves and parallel lines. Most of the angle work rests on angle_x, reached through the helper
 * dir, while curveLine joins the handles from fq, fn and fr into Bezier segments.
 * createOffsetDoubleLine closes two runs of creatOffsetLine into a ring. Functions take their
 * points by value and return new ones, with no shared state. Angles are in radians except for the
 * degrees given to rotatePoint, and coincident points tend to show up as NaN rather than as an
 * error.
 */
#include "ZRMath.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace {

const double kPi = 3.141592653589793;
const double kTwoPi = 6.283185307179586;
const double kHalfPi = 1.5707963267948966;

double length(double x, double y)
{
    return std::sqrt(x * x + y * y);
}

// dir(from -> to) as angle_x names it.
double dir(ZRPoint from, ZRPoint to)
{
    // The arguments are swapped because angle_x measures at its second point: dir((0,0), (1,1)) is
    // pi / 4.
    return ZRMath::angle_x(to, from);
}

// The handle mirrored in the perpendicular bisector of A (the end of the
// curve) and B (its neighbour), as the first and last handle use it.
ZRPoint mirrorInBisector(ZRPoint end, ZRPoint neighbour, ZRPoint handle)
{
    const ZRPoint M((neighbour.x + end.x) * 0.5, (neighbour.y + end.y) * 0.5);
    const double d = ZRMath::two_points_distance(end, neighbour);
    // The pair (nX, nY) is the unit vector along the bisector, that is the direction from
    // neighbour to end turned by a quarter. The 2 / d makes up for M lying only half way.
    const double nX = -(2 / d) * (end.y - M.y);
    const double nY = (2 / d) * (end.x - M.x);
    // Entries of the reflection matrix for that axis; the missing fourth is a12 again. With end
    // (0,0), neighbour (4,0) and handle (3,1), M is (2,0), a11 = -1, a22 = 1, and the result is
    // (1,1).
    const double a11 = nX * nX - nY * nY;
    const double a12 = 2 * nX * nY;
    const double a22 = nY * nY - nX * nX;
    const double dX = handle.x - M.x;
    const double dY = handle.y - M.y;
    return ZRPoint(M.x + a11 * dX + a12 * dY, M.y + a12 * dX + a22 * dY);
}

// |unit(A - P) + unit(B - P)|.
double bisectorLength(ZRPoint A, ZRPoint P, ZRPoint B)
{
    // Near 0 when P lies straight between A and B, since the unit vectors cancel; the square root
    // of 2 at a right angle. Callers use it to tell whether the corner has a usable bisector.
    const ZRPoint n = ZRMath::fo(A, P, B);
    return length(n.x, n.y);
}

// Exact binomial coefficient for the Bezier weights.
double binomial(int n, int k)
{
    if (k < 0 || k > n) {
        return 0.0;
    }
    // The coefficient is the same for k and n - k, so the shorter loop is taken.
    if (k > n - k) {
        k = n - k;
    }
    std::uint64_t r = 1;
    for (int i = 1; i <= k; ++i) {
        // Multiplying first keeps the division exact, because after step i the value is itself a
        // binomial coefficient. For n = 5 and k = 2 it runs 4, then 4 * 5 / 2 = 10. This holds as
        // long as the product fits in 64 bits.
        r = r * static_cast<std::uint64_t>(n - k + i) / static_cast<std::uint64_t>(i);
    }
    return static_cast<double>(r);
}

std::uint32_t factorial32(int n)
{
    std::uint32_t r = 1;
    for (int i = 2; i <= n; ++i) {
        // Unsigned arithmetic wraps in a defined way: 12! = 479001600 still fits, 13! becomes
        // 1932053504, and from 34! on the result is 0.
        r *= static_cast<std::uint32_t>(i);
    }
    return r;
}

} // namespace

// Direction of A as seen from B, counter-clockwise from the positive x axis. The arc sine gives
// only the acute angle to that axis, and the branches place it in its quadrant: A = (-1,1) seen
// from the origin is pi - pi / 4. Due east comes out as 2 pi and not as 0, so the range runs from
// above 0 to 2 pi. Equal points divide 0 by 0 and give NaN.
double ZRMath::angle_x(ZRPoint A, ZRPoint B)
{
    const double dx = A.x - B.x;
    const double dy = A.y - B.y;
    const double alpha = std::asin(std::fabs(B.y - A.y) / std::sqrt(dx * dx + dy * dy));
    if (B.y >= A.y && B.x >= A.x) {
        return kPi + alpha;
    }
    if (B.y >= A.y && A.x > B.x) {
        return kTwoPi - alpha;
    }
    if (A.y > B.y && A.x > B.x) {
        return alpha;
    }
    if (A.y > B.y && B.x >= A.x) {
        return kPi - alpha;
    }
    return alpha; // only reached with NaN coordinates
}

double ZRMath::two_points_distance(ZRPoint A, ZRPoint B)
{
    return std::sqrt((A.y - B.y) * (A.y - B.y) + (A.x - B.x) * (A.x - B.x));
}

ZRPoint ZRMath::center_point_of_twopoints(ZRPoint A, ZRPoint B)
{
    return ZRPoint((A.x + B.x) * 0.5, (A.y + B.y) * 0.5);
}

ZRPoint ZRMath::pointOnLine(double t, ZRPoint A, ZRPoint B)
{
    // The parameter is not clamped: 0.25 between (0,0) and (8,4) gives (2,1), and values outside 0
    // to 1 extend the line past its ends.
    return ZRPoint(A.x + (B.x - A.x) * t, A.y + (B.y - A.y) * t);
}

ZRPoint ZRMath::pointOffsetBaseAngel(ZRPoint A, ZRPoint B, double angle, double distance, bool flag)
{
    // The reference direction runs from B back to A, and flag turns it counter-clockwise. With A =
    // (10,0), B = (0,0), angle pi / 2 and distance 5, the result is (0,5) with the flag and (0,-5)
    // without.
    const double base = dir(B, A);
    const double theta = flag ? base + angle : base - angle;
    return ZRPoint(B.x + distance * std::cos(theta), B.y + distance * std::sin(theta));
}

double ZRMath::twoLineAngle(ZRPoint P1, ZRPoint P2, ZRPoint P3)
{
    // Angle at P2 swept counter-clockwise from the ray to P3 to the ray to P1. For P1 = (0,1), P2
    // = (0,0), P3 = (1,0) it is 3 pi / 2 - pi = pi / 2; with P1 and P3 exchanged the difference is
    // negative and becomes 3 pi / 2.
    double a = dir(P1, P2) - dir(P3, P2);
    if (a < 0) {
        a += kTwoPi;
    }
    return a;
}

bool ZRMath::twoLineRateCompare(ZRPoint P1, ZRPoint P2, ZRPoint P3)
{
    // Sign of the cross product: true when P3 lies to the left of the line from P1 to P2, with y
    // pointing up. Points in one line give false.
    return (P2.x - P1.x) * (P3.y - P1.y) > (P3.x - P1.x) * (P2.y - P1.y);
}

ZRPoint ZRMath::rotatePoint(double angleDegrees, ZRPoint P, ZRPoint centre)
{
    const double r = two_points_distance(P, centre);
    // At the centre the direction is undefined and angle_x would return NaN, so the point stays
    // where it is.
    if (r < 1e-8) {
        return P;
    }
    // The turn is added to the present direction: 90 degrees for (3,0) about (1,0) keeps the
    // radius 2 and gives (1,2).
    const double phi = angleDegrees * kPi / 180 + dir(centre, P);
    ZRPoint result = P;
    result.x = centre.x + r * std::cos(phi);
    result.y = centre.y + r * std::sin(phi);
    return result;
}

ZRPoint ZRMath::scalePoint(double factor, ZRPoint P, ZRPoint centre)
{
    const double r = two_points_distance(P, centre);
    if (r < 1e-8) {
        return P;
    }
    const double theta = dir(centre, P);
    ZRPoint result = P;
    // A negative factor comes out on the far side of the centre, and 0 collapses the point onto
    // it.
    result.x = centre.x + (r * factor) * std::cos(theta);
    result.y = centre.y + (r * factor) * std::sin(theta);
    return result;
}

// Intersection of two unbounded lines, not of the segments between the points. Lines are described
// by dx / dy, so vertical ones need no special case and horizontal ones get their own branches.
// Parallel lines divide by zero and return infinity or NaN; getCenterGeo relies on that to notice
// points without a circle.
ZRPoint ZRMath::crossPoint(ZRPoint P1, ZRPoint P2, ZRPoint P3, ZRPoint P4)
{
    if (P1.y != P2.y && P3.y != P4.y) {
        const double k1 = (P2.x - P1.x) / (P2.y - P1.y);
        const double k2 = (P4.x - P3.x) / (P4.y - P3.y);
        const double y = (P1.y * k1 - P1.x - P3.y * k2 + P3.x) / (k1 - k2);
        const double x = y * k1 - P1.y * k1 + P1.x;
        return ZRPoint(x, y);
    }
    if (P1.y != P2.y) {
        // Only the second line is horizontal, so its y is the answer and x is read off the first
        // line.
        const double y = P3.y;
        const double x = (P2.x - P1.x) / (P2.y - P1.y) * (P3.y - P1.y) + P1.x;
        return ZRPoint(x, y);
    }
    // The first line is horizontal; if the second is as well, the division by zero makes x not
    // finite.
    const double y = P1.y;
    const double x = (P4.x - P3.x) / (P4.y - P3.y) * (P1.y - P3.y) + P3.x;
    return ZRPoint(x, y);
}

ZRPoint ZRMath::triangle_circle_center(ZRPoint P1, ZRPoint P2, ZRPoint P3)
{
    // Intersection of the perpendicular bisectors of P1P2 and P1P3.
    const ZRPoint M1((P1.x + P2.x) * 0.5, (P1.y + P2.y) * 0.5);
    // Second point of the bisector: the midpoint plus the edge turned by a quarter. For (0,0),
    // (4,0), (0,2) the bisectors run through (2,0), (2,-4) and (0,1), (2,1) and meet at (2,1).
    const ZRPoint N1(M1.x - P1.y + P2.y, M1.y + P1.x - P2.x);
    const ZRPoint M2((P1.x + P3.x) * 0.5, (P1.y + P3.y) * 0.5);
    const ZRPoint N2(M2.x - P1.y + P3.y, M2.y + P1.x - P3.x);
    return crossPoint(M1, N1, M2, N2);
}

// Runs counter-clockwise in 30 equal steps with both ends included, so there are 31 points. From 3
// pi / 2 to pi / 2 the difference -pi becomes pi, or 6 degrees a step. Equal angles give 31 equal
// points; a full circle needs an end 2 pi above the start.
std::vector<ZRPoint> ZRMath::arc(ZRPoint centre, double radius, double startAngle, double endAngle)
{
    double sweep = endAngle - startAngle;
    if (sweep < 0) {
        sweep += kTwoPi;
    }
    std::vector<ZRPoint> points;
    points.reserve(31);
    for (int i = 0; i <= 30; ++i) {
        const double phi = i * sweep / 30 + startAngle;
        points.emplace_back(centre.x + radius * std::cos(phi), centre.y + radius * std::sin(phi));
    }
    return points;
}

ZRPoint ZRMath::hornMouthPointInRect(double t, ZRPoint P0, ZRPoint P1, ZRPoint P2, ZRPoint P3)
{
    // Clamping keeps the point on the cubic Bezier curve from P0 to P3. P1 and P2 are handles that
    // only pull: at 0.5 the weights are 1/8, 3/8, 3/8 and 1/8.
    const double u = std::max(0.0, std::min(1.0, t));
    const double v = 1 - u;
    const double w0 = v * v * v;
    const double w1 = 3 * v * v * u;
    const double w2 = 3 * v * u * u;
    const double w3 = u * u * u;
    return ZRPoint(P0.x * w0 + P1.x * w1 + P2.x * w2 + P3.x * w3, P0.y * w0 + P1.y * w1 + P2.y * w2 + P3.y * w3);
}

ZRPoint ZRMath::fo(ZRPoint P1, ZRPoint P2, ZRPoint P3)
{
    // Each arm is reduced to length 1 before adding, so the sum points along the bisector at P2
    // however unequal the arms are. A neighbour that coincides with P2 makes it NaN.
    const double d1 = two_points_distance(P1, P2);
    const double d3 = two_points_distance(P3, P2);
    return ZRPoint((P1.x - P2.x) / d1 + (P3.x - P2.x) / d3, (P1.y - P2.y) / d1 + (P3.y - P2.y) / d3);
}

// Returns the two Bezier handles at P2, the first towards P1 and the second towards P3. Both lie
// on the line through P2 at right angles to the bisector, which lets the curve pass P2 without a
// kink, and their distances are t times the adjoining segment.
std::vector<ZRPoint> ZRMath::fn(double t, ZRPoint P1, ZRPoint P2, ZRPoint P3)
{
    const double d1 = two_points_distance(P1, P2);
    const double d2 = two_points_distance(P2, P3);
    const ZRPoint n = fo(P1, P2, P3);
    const double len = length(n.x, n.y);
    ZRPoint first;
    ZRPoint second;
    if (len > 1e-4) {
        const double ux = n.x / len;
        const double uy = n.y / len;
        // Tells a left turn from a right one; the perpendicular must flip with it, or the handles
        // would change places. For (0,0), (2,0), (2,2) and t = 0.5 the turn is left and the
        // handles are about (1.29,-0.71) and (2.71,0.71).
        if ((P3.y - P1.y) * (P2.x - P1.x) > (P2.y - P1.y) * (P3.x - P1.x)) {
            first = ZRPoint(P2.x - t * d1 * uy, P2.y + t * d1 * ux);
            second = ZRPoint(P2.x + t * d2 * uy, P2.y - t * d2 * ux);
        } else {
            first = ZRPoint(P2.x + t * d1 * uy, P2.y - t * d1 * ux);
            second = ZRPoint(P2.x - t * d2 * uy, P2.y + t * d2 * ux);
        }
    } else {
        // On a straight run the bisector has no reliable direction, so the handles lie on the
        // segments themselves.
        first = ZRPoint(P2.x + t * (P1.x - P2.x), P2.y + t * (P1.y - P2.y));
        second = ZRPoint(P2.x + t * (P3.x - P2.x), P2.y + t * (P3.y - P2.y));
    }
    return {first, second};
}

ZRPoint ZRMath::fq(double t, std::vector<ZRPoint> points)
{
    const ZRPoint P0 = points[0];
    const ZRPoint P1 = points[1];
    const ZRPoint P2 = points[2];
    // With t = 0 the handle is the corner P1 itself, and its mirror image falls on P0. The t
    // passed in matters only for the straight case below. At least three points are required, here
    // as in fr.
    const ZRPoint R = fn(0, P0, P1, P2)[0];
    if (bisectorLength(P2, P1, P0) > 1e-4) {
        return mirrorInBisector(P0, P1, R);
    }
    return ZRPoint(P0.x + t * (P1.x - P0.x), P0.y + t * (P1.y - P0.y));
}

ZRPoint ZRMath::fr(double t, std::vector<ZRPoint> points)
{
    const size_t n = points.size();
    const ZRPoint Q1 = points[n - 3];
    const ZRPoint Q2 = points[n - 2];
    const ZRPoint Q3 = points[n - 1];
    // Counterpart of fq for the far end; n - 3 is unsigned and would wrap for a shorter list.
    const ZRPoint L = fn(0, Q1, Q2, Q3)[1];
    if (bisectorLength(Q3, Q2, Q1) > 1e-4) {
        return mirrorInBisector(Q3, Q2, L);
    }
    return ZRPoint(Q3.x + t * (Q2.x - Q3.x), Q3.y + t * (Q2.y - Q3.y));
}

std::vector<ZRPoint> ZRMath::curveLine(double t, std::vector<ZRPoint> points)
{
    const size_t n = points.size();
    std::vector<ZRPoint> handles;
    handles.reserve(2 * n);
    // Handles are stored in curve order: segment s uses 2s after its start and 2s + 1 before its
    // end. Four points give 1 + 2 * 2 + 1 = 6 handles for three segments.
    handles.push_back(fq(t, points));
    for (size_t i = 1; i + 1 < n; ++i) {
        const std::vector<ZRPoint> h = fn(t, points[i - 1], points[i], points[i + 1]);
        handles.push_back(h[0]);
        handles.push_back(h[1]);
    }
    handles.push_back(fr(t, points));

    std::vector<ZRPoint> result;
    result.reserve(17 * n);
    for (size_t s = 0; s + 1 < n; ++s) {
        const ZRPoint& A = points[s];
        const ZRPoint& B = points[s + 1];
        const ZRPoint& H1 = handles[2 * s];
        const ZRPoint& H2 = handles[2 * s + 1];
        // Each segment adds 17 points, and some repeat: the sample at u = 0 equals A, and B
        // returns as the start of the next segment. A caller that needs distinct vertices has to
        // drop them.
        result.push_back(A);
        for (int m = 0; m < 15; ++m) {
            const double u = std::max(0.0, std::min(1.0, m / 15.0));
            const double v = 1 - u;
            const double w0 = v * v * v;
            const double w1 = 3 * v * v * u;
            const double w2 = 3 * v * u * u;
            const double w3 = u * u * u;
            result.emplace_back(H1.x * w1 + A.x * w0 + H2.x * w2 + B.x * w3,
                                H1.y * w1 + A.y * w0 + H2.y * w2 + B.y * w3);
        }
        // The samples stop at 14/15, so the exact end point is added by hand.
        result.push_back(B);
    }
    return result;
}

// Shifts a line sideways by distance, to the right of its direction for clockwiseSide, and then
// appends the original last point, giving n + 1 points. Consecutive equal points have no direction
// and turn the neighbouring vertices into NaN.
std::vector<ZRPoint> ZRMath::creatOffsetLine(std::vector<ZRPoint> points, double distance, bool clockwiseSide)
{
    std::vector<ZRPoint> result;
    const size_t n = points.size();
    if (n < 2) {
        return result;
    }
    result.reserve(n + 1);

    double theta = dir(points[0], points[1]) + (clockwiseSide ? -kHalfPi : kHalfPi);
    result.emplace_back(points[0].x + distance * std::cos(theta), points[0].y + distance * std::sin(theta));

    for (size_t i = 1; i + 1 < n; ++i) {
        const double a = dir(points[i - 1], points[i]);
        const double b = dir(points[i + 1], points[i]);
        double h = a - b;
        if (h < 0) {
            h += kTwoPi;
        }
        h *= 0.5;
        if (clockwiseSide) {
            h = kPi - h;
        }
        // The corner moves out along the bisector, further than distance so that both sides keep
        // their spacing. For (0,0), (10,0), (10,10), distance 1 and the right side, h is 3 pi / 4,
        // k is 1.414 and the corner lands on (11,-1). The sharper the line doubles back, the
        // larger k grows.
        const double k = distance / std::sin(kPi - h);
        const double phi = dir(points[i], points[i - 1]) + (clockwiseSide ? h : -h);
        result.emplace_back(points[i].x + k * std::cos(phi), points[i].y + k * std::sin(phi));
    }

    // Measured backwards from the last point, hence the signs opposite to those at the start.
    theta = dir(points[n - 1], points[n - 2]) + (clockwiseSide ? kHalfPi : -kHalfPi);
    result.emplace_back(points[n - 1].x + distance * std::cos(theta), points[n - 1].y + distance * std::sin(theta));
    result.push_back(points[n - 1]);
    return result;
}

std::vector<ZRPoint> ZRMath::createOffsetDoubleLine(std::vector<ZRPoint> points, double width, bool autoWidth)
{
    if (autoWidth) {
        // A path of 200000 gives 4000; one of 600000 gives 12000, which the next line caps at
        // 10000. The value is the shift to each side, so the band is twice as wide.
        width = path_distance(points) / 50;
    }
    const double w = width > 10000 ? 10000 : width;
    const std::vector<ZRPoint> right = creatOffsetLine(points, w, true);
    const std::vector<ZRPoint> left = creatOffsetLine(points, w, false);
    std::vector<ZRPoint> result = right;
    // Going up the right side and back down the left makes one ring, closed by repeating its first
    // point. Both sides end on the last input point, so it appears twice in the middle.
    result.insert(result.end(), left.rbegin(), left.rend());
    if (!right.empty()) {
        result.push_back(right.front());
    }
    return result;
}

std::vector<ZRPoint> ZRMath::optimizePoints(std::vector<ZRPoint> points)
{
    if (points.size() < 2) {
        return points;
    }
    std::vector<ZRPoint> result;
    result.reserve(points.size());
    result.push_back(points[0]);
    for (size_t i = 1; i < points.size(); ++i) {
        // The comparison is with the input neighbour, so a run of tiny steps shrinks to its first
        // point. A NaN distance fails the test and drops the point.
        if (two_points_distance(points[i], points[i - 1]) > 1e-7) {
            result.push_back(points[i]);
        }
    }
    return result;
}

double ZRMath::path_distance(std::vector<ZRPoint> points)
{
    double sum = 0.0;
    for (size_t i = 1; i < points.size(); ++i) {
        sum += two_points_distance(points[i - 1], points[i]);
    }
    return sum;
}

double ZRMath::pow_99(std::vector<ZRPoint> points)
{
    // Grows slightly slower than the length itself: 100000 becomes about 89125.
    return std::pow(path_distance(points), 0.99);
}

std::vector<ZRPoint> ZRMath::attackArrowPart(std::vector<ZRPoint> points)
{
    const size_t n = points.size();
    if (n < 3) {
        return points;
    }
    const double step = 1.0 / 15;
    std::vector<ZRPoint> result;
    result.reserve(16 * (n - 2) + 2);
    result.push_back(points[0]);
    for (size_t i = 0; i + 2 < n; ++i) {
        const ZRPoint& A = points[i];
        const ZRPoint& B = points[i + 1];
        const ZRPoint& C = points[i + 2];
        for (double t = 0; t <= 1; t += step) {
            // Weights of a quadratic B-spline, which sum to 1. Each piece runs from the middle of
            // AB to the middle of BC, so neighbouring pieces meet: (0,0), (4,0), (4,4) goes from
            // (2,0) to (4,2). Inner points are approached, not touched, which is why the first and
            // last are added separately.
            const double w0 = (t - 1) * (t - 1) * 0.5;
            const double w1 = (2 * t - 2 * t * t + 1) * 0.5;
            const double w2 = t * t * 0.5;
            result.emplace_back(w0 * A.x + w1 * B.x + w2 * C.x, w0 * A.y + w1 * B.y + w2 * C.y);
        }
    }
    result.push_back(points[n - 1]);
    return result;
}

double ZRMath::attackArrowRatio(int k, double t)
{
    switch (k) {
    case 0:
        // Same weights as in attackArrowPart, by index; other indices weigh nothing.
        return (t - 1) * (t - 1) * 0.5;
    case 1:
        return (2 * t - 2 * t * t + 1) * 0.5;
    case 2:
        return t * t * 0.5;
    default:
        return 0.0;
    }
}

std::vector<ZRPoint> ZRMath::scissorPart(std::vector<ZRPoint> points)
{
    const int n = static_cast<int>(points.size());
    if (n < 3) {
        return points;
    }
    const int N = n - 1;
    const double step = 1.0 / 30;
    std::vector<ZRPoint> result;
    result.reserve(32);
    for (double t = 0; t <= 1; t += step) {
        double x = 0.0;
        double y = 0.0;
        for (int k = 0; k <= N; ++k) {
            // One Bezier curve of degree n - 1 over the whole list, so moving any point bends all
            // of it. At t = 0 std::pow(0, 0) is 1, which yields the first point.
            const double w = binomial(N, k) * std::pow(t, k) * std::pow(1 - t, N - k);
            x += w * points[k].x;
            y += w * points[k].y;
        }
        result.emplace_back(x, y);
    }
    // Adding up 1/30 may end just beside 1, so the last point is set exactly.
    result.push_back(points[N]);
    return result;
}

std::vector<ZRPoint> ZRMath::concatVector(std::vector<ZRPoint> a, std::vector<ZRPoint> b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

std::vector<ZRPoint> ZRMath::concatVector(ZRPoint p, std::vector<ZRPoint> b)
{
    b.insert(b.begin(), p);
    return b;
}

std::vector<ZRPoint> ZRMath::insertVector(std::vector<ZRPoint> points, ZRPoint p, int index)
{
    // An index equal to the size does not append; like any index out of range it leaves the list
    // as it was.
    if (index >= 0 && index < static_cast<int>(points.size())) {
        points.insert(points.begin() + index, p);
    }
    return points;
}

std::vector<ZRPoint> ZRMath::sliceVector(std::vector<ZRPoint> points, int start, int end)
{
    const int size = static_cast<int>(points.size());
    // An end of 0 means up to the last point, so it cannot ask for an empty slice. With five
    // points, 1 and 3 give the points 1 and 2, and 3 and 0 give 3 and 4.
    if (end == 0) {
        end = size;
    }
    end = std::min(end, size);
    start = std::max(start, 0);
    if (start >= end) {
        return {};
    }
    return std::vector<ZRPoint>(points.begin() + start, points.begin() + end);
}

std::vector<ZRPoint> ZRMath::reverseVector(std::vector<ZRPoint> points)
{
    return std::vector<ZRPoint>(points.rbegin(), points.rend());
}

std::vector<ZRPoint> ZRMath::linkVector(std::vector<ZRPoint> first, std::initializer_list<std::vector<ZRPoint>> further)
{
    for (const std::vector<ZRPoint>& list : further) {
        // The first empty list ends the joining, and lists after it are left out even if they hold
        // points. The overload taking a vector of lists goes on past empty ones.
        if (list.empty()) {
            break;
        }
        first.insert(first.end(), list.begin(), list.end());
    }
    return first;
}

std::vector<ZRPoint> ZRMath::linkVector(std::vector<std::vector<ZRPoint>> lists)
{
    std::vector<ZRPoint> result;
    for (const std::vector<ZRPoint>& list : lists) {
        result.insert(result.end(), list.begin(), list.end());
    }
    return result;
}

std::vector<ZRPoint> ZRMath::linkVector(ZRPoint first, std::initializer_list<ZRPoint> further)
{
    std::vector<ZRPoint> result{first};
    for (const ZRPoint& p : further) {
        // A point whose x truncates to 123456 or whose y truncates to 654321 ends the list; it and
        // its followers are not added. One matching coordinate is enough.
        if (std::trunc(p.x) == 123456.0 || std::trunc(p.y) == 654321.0) {
            break;
        }
        result.push_back(p);
    }
    return result;
}

int ZRMath::factorialSequence(int n)
{
    return static_cast<int>(factorial32(n));
}

int ZRMath::combinelNum(int n, int k)
{
    // Agrees with the exact coefficient up to n = 12: 5 over 2 is 120 / (2 * 6) = 10. From 13 on
    // the wrapped factorials decide the result, unlike in binomial.
    const std::int64_t num = static_cast<std::int32_t>(factorial32(n));
    const std::int64_t den =
        static_cast<std::int32_t>(factorial32(k) * factorial32(n - k)); // wraps like 32-bit products
    // The wrapped product can be 0 for large arguments, and dividing by it would be undefined.
    if (den == 0) {
        return 0;
    }
    return static_cast<int>(static_cast<std::int32_t>(num / den));
}
