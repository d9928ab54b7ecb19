#pragma once
// A point of the plotting plane.
//
// A ZRPoint carries two coordinate pairs: a leading pair (lx, ly) and a
// trailing pair (x, y). Every constructor stores the same coordinates in both.
// The plotting geometry reads only the trailing pair; only turning and scaling
// (ZRMath::rotatePoint, ZRMath::scalePoint) leave the leading pair at the
// position the point had before.

struct ZRPoint
{
    double lx = 0.0;
    double ly = 0.0;
    double x = 0.0;
    double y = 0.0;

    ZRPoint() = default;
    ZRPoint(double px, double py) : lx(px), ly(py), x(px), y(py) {}
};
