#pragma once
// Planar geometry under the plotting-symbol outlines.
//
// The plane has x growing east and y growing north; the outline builders pass
// Web Mercator metres, but nothing here depends on the unit. Angles are
// radians, counter-clockwise from +x, except the argument of rotatePoint,
// which is degrees. Only the trailing pair of a ZRPoint is read. Degenerate
// geometry (coincident points, parallel lines, collinear circle points) gives
// NaN or infinite coordinates, which are passed on unchecked.
#include "ZRPoint.h"

#include <initializer_list>
#include <vector>

class ZRMath
{
public:
    // Direction of the vector from B to A, in (0, 2*pi]; a vector along +x
    // gives 2*pi; coincident points give NaN.
    static double angle_x(ZRPoint A, ZRPoint B);
    static double two_points_distance(ZRPoint A, ZRPoint B);
    static ZRPoint center_point_of_twopoints(ZRPoint A, ZRPoint B);
    // A + (B - A) * t.
    static ZRPoint pointOnLine(double t, ZRPoint A, ZRPoint B);
    // The point at distance from B in the direction of B->A turned by +angle
    // (flag true) or -angle (flag false).
    static ZRPoint pointOffsetBaseAngel(ZRPoint A, ZRPoint B, double angle, double distance, bool flag);
    // Direction of P1->P2 minus direction of P3->P2, in [0, 2*pi).
    static double twoLineAngle(ZRPoint P1, ZRPoint P2, ZRPoint P3);
    // True when P1, P2, P3 turn strictly counter-clockwise.
    static bool twoLineRateCompare(ZRPoint P1, ZRPoint P2, ZRPoint P3);
    // P turned counter-clockwise about centre by angleDegrees; the leading
    // pair of P is kept. A point within 1e-8 of the centre is returned as is.
    static ZRPoint rotatePoint(double angleDegrees, ZRPoint P, ZRPoint centre);
    // P moved along the ray from centre to factor times its distance; the
    // leading pair of P is kept. A point within 1e-8 of the centre is returned as is.
    static ZRPoint scalePoint(double factor, ZRPoint P, ZRPoint centre);
    // Intersection of line P1P2 with line P3P4.
    static ZRPoint crossPoint(ZRPoint P1, ZRPoint P2, ZRPoint P3, ZRPoint P4);
    // Centre of the circle through P1, P2 and P3.
    static ZRPoint triangle_circle_center(ZRPoint P1, ZRPoint P2, ZRPoint P3);
    // 31 points counter-clockwise on the circle from startAngle to endAngle.
    static std::vector<ZRPoint> arc(ZRPoint centre, double radius, double startAngle, double endAngle);
    // Cubic Bezier point of P0..P3 at t clamped to [0, 1].
    static ZRPoint hornMouthPointInRect(double t, ZRPoint P0, ZRPoint P1, ZRPoint P2, ZRPoint P3);
    // unit(P1 - P2) + unit(P3 - P2), not normalised.
    static ZRPoint fo(ZRPoint P1, ZRPoint P2, ZRPoint P3);
    // The two Bezier handles at the corner P2: [handle on P1's side, handle on P3's side].
    static std::vector<ZRPoint> fn(double t, ZRPoint P1, ZRPoint P2, ZRPoint P3);
    // First and last handle of a smooth curve through at least 3 points.
    static ZRPoint fq(double t, std::vector<ZRPoint> points);
    static ZRPoint fr(double t, std::vector<ZRPoint> points);
    // Smooth curve of cubic Bezier pieces through at least 3 points:
    // 17 points per segment, joints repeated.
    static std::vector<ZRPoint> curveLine(double t, std::vector<ZRPoint> points);
    // Parallel line with mitred corners, on the right of the direction of
    // travel when clockwiseSide, else on the left; ends with the last input
    // point. Empty for fewer than 2 points.
    static std::vector<ZRPoint> creatOffsetLine(std::vector<ZRPoint> points, double distance, bool clockwiseSide);
    // Closed band of half-width width around the line (width capped at 10000;
    // with autoWidth the width is the line's length / 50).
    static std::vector<ZRPoint> createOffsetDoubleLine(std::vector<ZRPoint> points, double width, bool autoWidth);
    // Drops every point within 1e-7 of its predecessor in the input.
    static std::vector<ZRPoint> optimizePoints(std::vector<ZRPoint> points);
    static double path_distance(std::vector<ZRPoint> points);
    static double pow_99(std::vector<ZRPoint> points);

    // Quadratic B-spline smoothing of the attack arrows' sides and its weights.
    static std::vector<ZRPoint> attackArrowPart(std::vector<ZRPoint> points);
    static double attackArrowRatio(int k, double t);
    // Bezier curve of all the control points (31 samples, then the last point).
    static std::vector<ZRPoint> scissorPart(std::vector<ZRPoint> points);

    static std::vector<ZRPoint> concatVector(std::vector<ZRPoint> a, std::vector<ZRPoint> b);
    static std::vector<ZRPoint> concatVector(ZRPoint p, std::vector<ZRPoint> b);
    // A copy with p before the element at index; an index outside 0 .. size-1 inserts nothing.
    static std::vector<ZRPoint> insertVector(std::vector<ZRPoint> points, ZRPoint p, int index);
    // Elements start .. end-1; end 0 stands for the list's size.
    static std::vector<ZRPoint> sliceVector(std::vector<ZRPoint> points, int start, int end);
    static std::vector<ZRPoint> reverseVector(std::vector<ZRPoint> points);
    // first, then the further lists up to the first empty one.
    static std::vector<ZRPoint> linkVector(std::vector<ZRPoint> first,
                                           std::initializer_list<std::vector<ZRPoint>> further);
    static std::vector<ZRPoint> linkVector(std::vector<std::vector<ZRPoint>> lists);
    // first, then the further points up to the end marker: a point whose x
    // truncates to 123456 or whose y truncates to 654321.
    static std::vector<ZRPoint> linkVector(ZRPoint first, std::initializer_list<ZRPoint> further);
    // n! in 32-bit integers (1 for n < 2); exact up to 12.
    static int factorialSequence(int n);
    // n! / (k! (n-k)!) from factorialSequence; exact up to 12.
    static int combinelNum(int n, int k);
};
