/*
 * Measures distances and bearings on a sphere, finds midpoints and end points, and answers
 * horizon, line, plane and polygon edge tests. The functions keep no state. Those taking separate
 * latitudes and longitudes work in radians, while the point overloads read x as longitude and y as
 * latitude in degrees and convert before calling them. Great circle functions follow the shortest
 * arc; the rhumb ones hold a constant bearing and share the Mercator stretch.
 */
#include <osgEarth/GeoMath>

#include <osgEarth/SpatialReference>

#include <osg/Math>

#include <algorithm>
#include <cmath>

using namespace osgEarth;

namespace {

// Longitude difference brought into [-pi, pi].
double wrapPi(double a)
{
    // Both ends of the range stay as they are. 6.109 (350 degrees) takes one pass and becomes
    // -0.174.
    while (a > osg::PI)
        a -= 2.0 * osg::PI;
    while (a < -osg::PI)
        a += 2.0 * osg::PI;
    return a;
}

// Stretched latitude difference of the Mercator projection.
double mercatorDelta(double lat1, double lat2)
{
    // One logarithm of the quotient equals the difference of the two stretched latitudes. From 0
    // to 30 degrees it gives ln(1.732) = 0.549 against 0.524 unstretched.
    return std::log(std::tan(osg::PI_4 + lat2 * 0.5) / std::tan(osg::PI_4 + lat1 * 0.5));
}

} // namespace

double GeoMath::distance(double lat1Rad, double lon1Rad, double lat2Rad, double lon2Rad, double radius)
{
    const double dLat = lat2Rad - lat1Rad;
    const double dLon = lon2Rad - lon1Rad;
    const double s1 = std::sin(dLat * 0.5);
    const double s2 = std::sin(dLon * 0.5);
    const double a = s1 * s1 + std::cos(lat1Rad) * std::cos(lat2Rad) * s2 * s2;
    // For opposite points rounding can lift a just above 1; the max keeps the square root from
    // turning into NaN.
    const double c = 2.0 * std::atan2(std::sqrt(a), std::sqrt(std::max(0.0, 1.0 - a)));
    return radius * c;
}

// A projected reference gives the straight line, z included. Geographic points, and points without
// a reference, are taken as degrees and their heights are ignored.
double GeoMath::distance(const osg::Vec3d& p1, const osg::Vec3d& p2, const SpatialReference* srs)
{
    if (srs && !srs->isGeographic())
        return (p2 - p1).length();
    const double radius = srs ? srs->getEllipsoid()->getRadiusEquator() : osg::WGS_84_RADIUS_EQUATOR;
    return distance(osg::DegreesToRadians(p1.y()), osg::DegreesToRadians(p1.x()), osg::DegreesToRadians(p2.y()),
                    osg::DegreesToRadians(p2.x()), radius);
}

double GeoMath::distance(const std::vector<osg::Vec3d>& points, const SpatialReference* srs)
{
    double total = 0.0;
    // Starting at 1 keeps an empty list from wrapping size() - 1; fewer than two points give 0.
    for (size_t i = 1; i < points.size(); ++i)
        total += distance(points[i - 1], points[i], srs);
    return total;
}

double GeoMath::rhumbDistance(double lat1Rad, double lon1Rad, double lat2Rad, double lon2Rad, double radius)
{
    const double dLat = lat2Rad - lat1Rad;
    // Takes the short way over the date line: from 170 to -170 degrees the raw -340 becomes 20.
    const double dLon = wrapPi(lon2Rad - lon1Rad);
    const double dPhi = mercatorDelta(lat1Rad, lat2Rad);
    // Along a parallel the stretched difference vanishes; the scale is then cos(lat).
    const double q = std::fabs(dPhi) > 1e-12 ? dLat / dPhi : std::cos(lat1Rad);
    // On the 60 degree parallel q is 0.5, so a longitude step of 0.1 counts as 0.05 times radius.
    return std::sqrt(dLat * dLat + q * q * dLon * dLon) * radius;
}

double GeoMath::rhumbDistance(const std::vector<osg::Vec3d>& points, double radius)
{
    double total = 0.0;
    for (size_t i = 1; i < points.size(); ++i)
        total += rhumbDistance(osg::DegreesToRadians(points[i - 1].y()), osg::DegreesToRadians(points[i - 1].x()),
                               osg::DegreesToRadians(points[i].y()), osg::DegreesToRadians(points[i].x()), radius);
    return total;
}

// Clockwise from north, between -pi and pi. The longitude difference needs no wrapping, as it is
// used only inside sine and cosine.
double GeoMath::bearing(double lat1Rad, double lon1Rad, double lat2Rad, double lon2Rad)
{
    const double dLon = lon2Rad - lon1Rad;
    const double y = std::sin(dLon) * std::cos(lat2Rad);
    const double x = std::cos(lat1Rad) * std::sin(lat2Rad) - std::sin(lat1Rad) * std::cos(lat2Rad) * std::cos(dLon);
    return std::atan2(y, x);
}

double GeoMath::rhumbBearing(double lat1Rad, double lon1Rad, double lat2Rad, double lon2Rad)
{
    const double dLon = wrapPi(lon2Rad - lon1Rad);
    return std::atan2(dLon, mercatorDelta(lat1Rad, lat2Rad));
}

void GeoMath::midpoint(double lat1Rad, double lon1Rad, double lat2Rad, double lon2Rad, double& out_latRad,
                       double& out_lonRad)
{
    const double dLon = lon2Rad - lon1Rad;
    // The two positions are added as unit vectors, with the x axis on the first point's meridian.
    // For longitudes 0 and 90 on the equator, bx = 0, by = 1 and cx = 1, which gives longitude 45.
    const double bx = std::cos(lat2Rad) * std::cos(dLon);
    const double by = std::cos(lat2Rad) * std::sin(dLon);
    const double cx = std::cos(lat1Rad) + bx;
    out_latRad = std::atan2(std::sin(lat1Rad) + std::sin(lat2Rad), std::sqrt(cx * cx + by * by));
    out_lonRad = wrapPi(lon1Rad + std::atan2(by, cx));
}

void GeoMath::destination(double lat1Rad, double lon1Rad, double bearingRad, double distance, double& out_latRad,
                          double& out_lonRad, double radius)
{
    const double d = distance / radius;
    const double lat2 =
        std::asin(std::sin(lat1Rad) * std::cos(d) + std::cos(lat1Rad) * std::sin(d) * std::cos(bearingRad));
    const double lon2 = lon1Rad + std::atan2(std::sin(bearingRad) * std::sin(d) * std::cos(lat1Rad),
                                             std::cos(d) - std::sin(lat1Rad) * std::sin(lat2));
    out_latRad = lat2;
    out_lonRad = wrapPi(lon2);
}

void GeoMath::rhumbDestination(double lat1Rad, double lon1Rad, double bearingRad, double distance, double& out_latRad,
                               double& out_lonRad, double radius)
{
    const double d = distance / radius;
    double lat2 = lat1Rad + d * std::cos(bearingRad);
    // Past a pole the line comes back down on the other side.
    if (std::fabs(lat2) > osg::PI_2)
        lat2 = lat2 > 0.0 ? osg::PI - lat2 : -osg::PI - lat2;
    const double dPhi = mercatorDelta(lat1Rad, lat2);
    const double q = std::fabs(dPhi) > 1e-12 ? (lat2 - lat1Rad) / dPhi : std::cos(lat1Rad);
    // At a pole q reaches zero and the longitude has no meaning, so it is kept instead of being
    // divided by zero.
    const double dLon = std::fabs(q) > 1e-15 ? d * std::sin(bearingRad) / q : 0.0;
    out_latRad = lat2;
    out_lonRad = wrapPi(lon1Rad + dLon);
}

bool GeoMath::isPointVisible(const osg::Vec3d& eye, const osg::Vec3d& target, double radius)
{
    // Horizon culling: the target is hidden when it lies beyond the horizon
    // plane of the eye and inside the cone of the sphere seen from the eye.
    const osg::Vec3d vc = -eye;
    // Squared distance from the eye to its horizon. It is not positive for an eye on or inside the
    // sphere, which then counts everything as visible.
    const double vh2 = vc.length2() - radius * radius;
    if (vh2 <= 0.0)
        return true;
    const osg::Vec3d vt = target - eye;
    const double vtDotVc = vt * vc;
    const double vt2 = vt.length2();
    if (vt2 <= 0.0)
        return true;
    // With radius 1 and the eye at (2,0,0), vh2 is 3. The target (-1,0,0) gives 6 > 3 and 36 / 9 =
    // 4 > 3, so it is hidden; (1,0,0) gives 2 and stays visible.
    const bool occluded = vtDotVc > vh2 && (vtDotVc * vtDotVc / vt2) > vh2;
    return !occluded;
}

// Works on the endless line through p0 and p1, around a sphere at the origin. The result is the
// number of points written; out_i0 comes first in the direction from p0 to p1.
unsigned GeoMath::interesectLineWithSphere(const osg::Vec3d& p0, const osg::Vec3d& p1, double radius,
                                           osg::Vec3d& out_i0, osg::Vec3d& out_i1)
{
    const osg::Vec3d d = p1 - p0;
    const double a = d * d;
    if (a <= 0.0)
        return 0;
    const double b = 2.0 * (d * p0);
    const double c = p0 * p0 - radius * radius;
    const double disc = b * b - 4.0 * a * c;
    if (disc < 0.0)
        return 0;
    if (disc == 0.0) {
        out_i0 = p0 + d * (-b / (2.0 * a));
        return 1;
    }
    const double s = std::sqrt(disc);
    const double t0 = (-b - s) / (2.0 * a);
    const double t1 = (-b + s) / (2.0 * a);
    out_i0 = p0 + d * t0;
    out_i1 = p0 + d * t1;
    return 2;
}

bool GeoMath::intersectLineWithPlane(const osg::Vec3d& p0, const osg::Vec3d& p1, const osg::Plane& plane,
                                     osg::Vec3d& out_p)
{
    const osg::Vec3d v = p1 - p0;
    const double denom = plane.dotProductNormal(v);
    // The line runs parallel to the plane: either it lies in it, and p0 serves as the answer, or
    // there is none.
    if (std::fabs(denom) < 1e-15) {
        if (std::fabs(plane.distance(p0)) < 1e-9) {
            out_p = p0;
            return true;
        }
        return false;
    }
    const double t = -plane.distance(p0) / denom;
    out_p = p0 + v * t;
    return true;
}

// Tells whether a ray from (x, y) to the right crosses the edge, so a caller can flip its inside
// state edge by edge. In a unit square the default rule counts x = 0 as inside and x = 1 as
// outside.
bool GeoMath::edgeFlips(double x, double y, double ax, double ay, double bx, double by, PointOnBoundary rule)
{
    // The upper right rule is the lower left one seen through a half turn
    // (negation is exact, so no result moves by rounding).
    if (rule == BOUNDARY_UPPER_RIGHT) {
        x = -x, y = -y, ax = -ax, ay = -ay, bx = -bx, by = -by;
    }
    // The edge spans y with its lower end included and its upper end not.
    if ((ay <= y) == (by <= y))
        return false;
    // Right of both ends: no crossing to the right.
    if (x > ax && x > bx)
        return false;
    // The span test above has already turned away horizontal edges, so by - ay is not zero here.
    return x < (bx - ax) * (y - ay) / (by - ay) + ax;
}
