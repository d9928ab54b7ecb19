// ZRCommon: coordinates, datum offsets, areas, angles and camera matrices.
#include "ZRCommon.h"

#include <cmath>
#include <osg/Camera>
#include <osg/CoordinateSystemNode>
#include <osg/MatrixTransform>
#include <osgEarth/DateTime>
#include <osgEarth/GeoMath>
#include <osgEarth/GeoPoint>
#include <osgEarth/SpatialReference>

namespace {

// Shared by the conversions below; the helpers here that convert angles take degrees from their
// callers and work in radians internally.
const double kPi = 3.141592653589793;
const double kDegToRad = kPi / 180.0;

// WGS-84 with osg::EllipsoidModel's default radii.
const osg::EllipsoidModel& wgs84()
{
    // Constructed on the first call and then shared by the ZRCommon conversions, which only read
    // it.
    static const osg::EllipsoidModel ellipsoid;
    return ellipsoid;
}

// Maps longitude (x) and latitude (y) to a point on the unit sphere and ignores z. For example (0,
// 0) gives (1, 0, 0) and (90, 0) gives (0, 1, 0).
osg::Vec3d unitVector(const osg::Vec3d& lonLatDegrees)
{
    const double lon = lonLatDegrees.x() * kDegToRad;
    const double lat = lonLatDegrees.y() * kDegToRad;
    return osg::Vec3d(std::cos(lat) * std::cos(lon), std::cos(lat) * std::sin(lon), std::sin(lat));
}

// Series of the authalic latitude function on WGS-84, in powers of the first
// eccentricity squared of osg::EllipsoidModel's default radii.
const double kE2 = 0.006694380004260835;
const double kE4 = kE2 * kE2;
const double kE6 = kE4 * kE2;
// Coefficients of Q, the series in powers of sin(phi) evaluated by seriesQ. They must stay in step
// with the Qbar coefficients below, because computePolygonArea mixes both series.
const double QA = (2.0 / 3.0) * kE2;
const double QB = (3.0 / 5.0) * kE4;
const double QC = (4.0 / 7.0) * kE6;
// Coefficients of Qbar, the antiderivative of Q written in powers of cos(phi). QbarA is minus the
// value of Q at the pole, so changing the length of one series means deriving the other again.
const double QbarA = -1.0 - (2.0 / 3.0) * kE2 - (3.0 / 5.0) * kE4 - (4.0 / 7.0) * kE6;
const double QbarB = (2.0 / 9.0) * kE2 + (2.0 / 5.0) * kE4 + (4.0 / 7.0) * kE6;
const double QbarC = -(3.0 / 25.0) * kE4 - (12.0 / 35.0) * kE6;
const double QbarD = (4.0 / 49.0) * kE6;
// Scale that turns the dimensionless sum of computePolygonArea into square metres.
const double AE = 6378137.0 * 6378137.0 * (1.0 - kE2);
// Latitude difference (radians, about 6 m) below which an edge counts as
// nearly level in computePolygonArea.
const double kLevelEdge = 1e-6;

// Evaluates the odd series by nested multiplication. At phi = pi/2 the sine is 1 and the result is
// 1 + QA + QB + QC, about 1.00449, the value computePolygonArea uses for the pole.
double seriesQ(double phi)
{
    const double s = std::sin(phi);
    const double s2 = s * s;
    return s * (1.0 + s2 * (QA + s2 * (QB + s2 * QC)));
}

// Differences of this function over a latitude interval, divided by the interval, give the mean of
// seriesQ there. It vanishes at both poles because of the leading cosine.
double seriesQbar(double phi)
{
    const double c = std::cos(phi);
    const double c2 = c * c;
    return c * (QbarA + c2 * (QbarB + c2 * (QbarC + c2 * QbarD)));
}

// Angle between d and a unit axis: components and length in single precision.
double axisAngle(const osg::Vec3d& d, int axis)
{
    // The axis index is 0 for x, 1 for y and 2 for z. The vector needs a non-zero length: a zero
    // vector divides 0 by 0 and the angle becomes NaN.
    const osg::Vec3f f(float(d.x()), float(d.y()), float(d.z()));
    const float length = f.length();
    return std::acos(double(f[axis]) / double(length));
}

// Gives the rotation that carries +Y onto the direction, which need not have unit length. A zero
// direction has no such rotation, so both callers compare their points first and return early when
// they are equal.
osg::Quat rotationFromYTo(const osg::Vec3d& direction)
{
    osg::Matrixd m;
    m.makeRotate(osg::Vec3d(0.0, 1.0, 0.0), direction);
    osg::Vec3d translation, scale;
    osg::Quat rotation, scaleOrientation;
    m.decompose(translation, rotation, scale, scaleOrientation);
    return rotation;
}

// Copies the bare coordinates and drops the spatial reference without reprojecting, so the area
// methods need points that already hold longitude and latitude in degrees.
QList<osg::Vec3d> toVec3dList(const QList<osgEarth::GeoPoint>& points)
{
    QList<osg::Vec3d> list;
    list.reserve(points.size());
    for (const osgEarth::GeoPoint& p : points) {
        list.append(osg::Vec3d(p.x(), p.y(), p.z()));
    }
    return list;
}

// Julian date of the current UTC instant; dayOnly drops the hours.
double julianDate(const osgEarth::DateTime& now, bool dayOnly)
{
    const int year = now.year();
    const int month = now.month();
    const int day = now.day();
    int y = year;
    int m = month;
    // January and February count as months 13 and 14 of the year before, which puts the leap day
    // at the end of the counted year. For 1 January 2000, y = 1999 and m = 13.
    if (m == 1 || m == 2) {
        y -= 1;
        m += 12;
    }
    const bool gregorian = year > 1582 || (year == 1582 && month > 10) || (year == 1582 && month == 10 && day > 14);
    // The century correction relies on integer division: y = 1999 gives 4 - 19 = -15. Dates up to
    // 14 October 1582 use the fixed value for the Julian calendar instead.
    const int b = gregorian ? y / 400 - y / 100 : -2;
    // For 1 January 2000 this is 428 + 730134 - 15 + 1720996.5 + 1 = 2451544.5. The half appears
    // because Julian days begin at noon while the calendar day begins at midnight.
    double jd = std::floor(30.6001 * (m + 1)) + std::floor(365.25 * y) + b + 1720996.5 + day;
    if (!dayOnly) {
        jd += now.hours() / 24.0;
    }
    return jd;
}

} // namespace

double ComputeJD0h()
{
    return julianDate(osgEarth::DateTime(), true);
}

double ComputeJD()
{
    return julianDate(osgEarth::DateTime(), false);
}

// Returns sidereal time in seconds, not reduced to one day, so callers that need a time of day
// must take it modulo 86400. At 0h on 1 January 2000, t0 is -0.5 / 36525 and the result is about
// 24110.55 - 118.28 = 23992.27.
double UT12GMST()
{
    // One reading of the clock for all three terms.
    const osgEarth::DateTime now;
    // Julian centuries since the epoch J2000, once for the start of the day and once for the
    // current instant. The linear term uses t0, because the hours since midnight are already added
    // through the h term.
    const double t0 = (julianDate(now, true) - 2451545.0) / 36525.0;
    const double t = (julianDate(now, false) - 2451545.0) / 36525.0;
    const double h = now.hours();
    return h * 3600.0 * 1.002737909350795 + (24110.54841 + 8640184.812866 * t0) + 0.093104 * t * t - 6.2e-6 * t * t * t;
}

// Longitude is x and latitude is y. The height passes through unscaled, and a false result leaves
// xyz as it was.
bool DegreeLLH2XYZ(const osgEarth::SpatialReference* srs, const osg::Vec3d& lonLatHeight, osg::Vec3d& xyz)
{
    return RadianLLH2XYZ(srs, osg::Vec3d(lonLatHeight.x() * kDegToRad, lonLatHeight.y() * kDegToRad, lonLatHeight.z()),
                         xyz);
}

bool RadianLLH2XYZ(const osgEarth::SpatialReference* srs, const osg::Vec3d& lonLatHeight, osg::Vec3d& xyz)
{
    if (!srs || !srs->getEllipsoid()) {
        return false;
    }
    // The ellipsoid takes latitude before longitude, so y goes in ahead of x. The other calls on
    // it in this group swap the pair in the same way.
    srs->getEllipsoid()->convertLatLongHeightToXYZ(lonLatHeight.y(), lonLatHeight.x(), lonLatHeight.z(), xyz.x(),
                                                   xyz.y(), xyz.z());
    return true;
}

bool XYZ2DegreeLLH(const osgEarth::SpatialReference* srs, const osg::Vec3d& xyz, osg::Vec3d& lonLatHeight)
{
    // The result goes through a local vector, so the caller's output stays unchanged when the
    // conversion fails.
    osg::Vec3d radians;
    if (!XYZ2RadianLLH(srs, xyz, radians)) {
        return false;
    }
    lonLatHeight.set(radians.x() * 180.0 / kPi, radians.y() * 180.0 / kPi, radians.z());
    return true;
}

bool XYZ2RadianLLH(const osgEarth::SpatialReference* srs, const osg::Vec3d& xyz, osg::Vec3d& lonLatHeight)
{
    if (!srs || !srs->getEllipsoid()) {
        return false;
    }
    double lat = 0.0, lon = 0.0, height = 0.0;
    srs->getEllipsoid()->convertXYZToLatLongHeight(xyz.x(), xyz.y(), xyz.z(), lat, lon, height);
    lonLatHeight.set(lon, lat, height);
    return true;
}

bool DegreeLLH2Matrix(const osgEarth::SpatialReference* srs, const osg::Vec3d& lonLatHeight, osg::Matrixd& frame)
{
    return RadiaLLH2Matrix(
        srs, osg::Vec3d(lonLatHeight.x() * kDegToRad, lonLatHeight.y() * kDegToRad, lonLatHeight.z()), frame);
}

// Builds the local-to-world matrix at the position: its axes point east, north and up, and its
// translation is the point itself. Angles are in radians, and frame is left alone on failure.
bool RadiaLLH2Matrix(const osgEarth::SpatialReference* srs, const osg::Vec3d& lonLatHeight, osg::Matrixd& frame)
{
    if (!srs || !srs->getEllipsoid()) {
        return false;
    }
    srs->getEllipsoid()->computeLocalToWorldTransformFromLatLongHeight(lonLatHeight.y(), lonLatHeight.x(),
                                                                       lonLatHeight.z(), frame);
    return true;
}

// Goes through geodetic coordinates, since the directions of east, north and up depend on the
// latitude and longitude of the point.
bool XYZ2Matrix(const osgEarth::SpatialReference* srs, const osg::Vec3d& xyz, osg::Matrixd& frame)
{
    osg::Vec3d lonLatHeight;
    if (!XYZ2RadianLLH(srs, xyz, lonLatHeight)) {
        return false;
    }
    return RadiaLLH2Matrix(srs, lonLatHeight, frame);
}

// Great-circle distance in metres on a sphere with the equatorial radius, so flattening and
// heights play no part; angles are in radians. A missing reference or ellipsoid yields 0.0, which
// callers can't tell from two coincident points.
double GetGeoDistance(const osgEarth::SpatialReference* srs, double lon1, double lat1, double lon2, double lat2)
{
    if (!srs || !srs->getEllipsoid()) {
        return 0.0;
    }
    return osgEarth::GeoMath::distance(lat1, lon1, lat2, lon2, srs->getEllipsoid()->getRadiusEquator());
}

double GetGeoDistanceDegree(const osgEarth::SpatialReference* srs, double lon1, double lat1, double lon2, double lat2)
{
    return GetGeoDistance(srs, lon1 * kDegToRad, lat1 * kDegToRad, lon2 * kDegToRad, lat2 * kDegToRad);
}

// Length of the path of constant bearing, which is at least as long as the great-circle path that
// GetGeoDistanceDegree measures between the same points.
double GetGeoRhumbDistanceDegree(const osgEarth::SpatialReference* srs, double lon1, double lat1, double lon2,
                                 double lat2)
{
    if (!srs || !srs->getEllipsoid()) {
        return 0.0;
    }
    return osgEarth::GeoMath::rhumbDistance(lat1 * kDegToRad, lon1 * kDegToRad, lat2 * kDegToRad, lon2 * kDegToRad,
                                            srs->getEllipsoid()->getRadiusEquator());
}

// Takes degrees, while longitude and latitude come back just as midpoint writes them, with no
// conversion here. The height is the plain mean, so 100 and 300 give 200.
osg::Vec3d GeoMidPointDegree(const osg::Vec3d& p1, const osg::Vec3d& p2)
{
    double lat = 0.0, lon = 0.0;
    osgEarth::GeoMath::midpoint(p1.y() * kDegToRad, p1.x() * kDegToRad, p2.y() * kDegToRad, p2.x() * kDegToRad, lat,
                                lon);
    return osg::Vec3d(lon, lat, (p1.z() + p2.z()) * 0.5);
}

double RhumbBearing(const osg::Vec3d& p1, const osg::Vec3d& p2)
{
    return osgEarth::GeoMath::rhumbBearing(p1.y() * kDegToRad, p1.x() * kDegToRad, p2.y() * kDegToRad,
                                           p2.x() * kDegToRad);
}

// Longitude (x) and latitude (y) are in radians here, whereas llaToPosAttit takes them in degrees;
// mixing up the two puts the point somewhere else without any error.
osg::Vec3d ZRCommon::llaToPos(const osg::Vec3d& lla)
{
    osg::Vec3d xyz;
    wgs84().convertLatLongHeightToXYZ(lla.y(), lla.x(), lla.z(), xyz.x(), xyz.y(), xyz.z());
    return xyz;
}

void ZRCommon::llaToPosAttit(const osg::Vec3d& lla, osg::Vec3d& pos, osg::Quat& attitude)
{
    osg::Matrixd frame;
    wgs84().computeLocalToWorldTransformFromLatLongHeight(lla.y() * kDegToRad, lla.x() * kDegToRad, lla.z(), frame);
    osg::Vec3d scale;
    osg::Quat scaleOrientation;
    // Splits the east-north-up frame into its origin and its orientation. The scale parts are
    // discarded because the frame is a pure rotation and translation.
    frame.decompose(pos, attitude, scale, scaleOrientation);
}

// Returns the rotation from the local east-north-up axes at this earth-centred point to world
// axes. The translation set on the frame has no influence on the returned quaternion.
osg::Quat ZRCommon::xyzToAtti(const osg::Vec3d& xyz)
{
    double lat = 0.0, lon = 0.0, height = 0.0;
    wgs84().convertXYZToLatLongHeight(xyz.x(), xyz.y(), xyz.z(), lat, lon, height);
    osg::Matrixd frame;
    wgs84().computeCoordinateFrame(lat, lon, frame);
    frame.setTrans(xyz);
    return frame.getRotate();
}

osg::Quat ZRCommon::flatToEarthRot(const osg::Quat& q, const osg::Vec3d& xyz)
{
    // With osg's product order the left factor acts first: q turns the object within its local
    // level frame, then the second factor tilts that frame into place on the globe.
    return q * xyzToAtti(xyz);
}

// Closed-form conversion without iteration, returning degrees and metres. It works in single
// precision, where neighbouring values near 6.4 million are half a metre apart, so results are
// coarser than those of XYZ2DegreeLLH. The point (6378137, 0, 0) gives longitude, latitude and
// height 0.
osg::Vec3d ZRCommon::xyz_to_lon_lat_height(const osg::Vec3d& xyz)
{
    const float x = float(xyz.x());
    const float y = float(xyz.y());
    const float z = float(xyz.z());
    const float p = std::sqrt(x * x + y * y);
    const float theta = std::atan2(z * 6378137.0f, p * 6356752.5f);
    const float st = std::sin(theta);
    const float ct = std::cos(theta);
    const float phi = std::atan2(z + 42840.707f * st * st * st, p - 42697.67f * ct * ct * ct);
    const float lambda = std::atan2(y, x);
    const float lon = lambda * 180.0f / 3.1415927f;
    const float lat = phi * 180.0f / 3.1415927f;
    const float sp = std::sin(phi);
    const float n = float(6378137.0 / std::sqrt(1.0 - double(0.0066943797f) * double(sp) * double(sp)));
    const float height = p / std::cos(phi) - n;
    return osg::Vec3d(lon, lat, height);
}

// Spherical Mercator in metres: longitude 180 maps to the half circumference. Latitude 0 gives
// log(tan(45 degrees)) = 0, and about 85.0511 gives the same extent as longitude 180. Latitude
// must lie strictly between the poles, where the projection runs to infinity.
osg::Vec2d ZRCommon::LonLat2Mercator(const osg::Vec2d& lonLat)
{
    const double half = 20037508.3427893;
    const double x = lonLat.x() * half / 180.0;
    double y = std::log(std::tan((lonLat.y() + 90.0) * kPi / 360.0)) / 0.017453292519943295;
    y = y * half / 180.0;
    return osg::Vec2d(x, y);
}

osg::Vec2d ZRCommon::Mercator2LonLat(const osg::Vec2d& mercator)
{
    const double half = 20037508.3427893;
    const double lon = mercator.x() / half * 180.0;
    double lat = mercator.y() / half * 180.0;
    // Undoes the logarithm and tangent of LonLat2Mercator. A y equal to half becomes 180, exp(pi)
    // is about 23.14, and the latitude comes out near 85.0511 degrees.
    lat = (2.0 * std::atan(std::exp(lat * kPi / 180.0)) - kPi / 2.0) * 57.29577951308232;
    return osg::Vec2d(lon, lat);
}

// A plain longitude and latitude box in degrees, with its edges counted as inside. Latitude 35.7,
// longitude 139.7 is outside because 139.7 exceeds 137.8347.
bool ZRCommon::outOfChina(double lat, double lon)
{
    return lon < 72.004 || lon > 137.8347 || lat < 0.8293 || lat > 55.8271;
}

// Northward offset in metres for x degrees east of longitude 105 and y degrees north of latitude
// 35. At x = y = 0 every sine vanishes and -100 remains. The absolute value under the root is
// needed because x is negative west of 105.
double ZRCommon::transformLat(double x, double y)
{
    double ret = -100.0 + 2.0 * x + 3.0 * y + 0.2 * y * y + 0.1 * x * y + 0.2 * std::sqrt(std::fabs(x));
    ret += (20.0 * std::sin(6.0 * x * kPi) + 20.0 * std::sin(2.0 * x * kPi)) * 2.0 / 3.0;
    ret += (20.0 * std::sin(y * kPi) + 40.0 * std::sin(y / 3.0 * kPi)) * 2.0 / 3.0;
    ret += (160.0 * std::sin(y / 12.0 * kPi) + 320.0 * std::sin(y / 30.0 * kPi)) * 2.0 / 3.0;
    return ret;
}

// Eastward counterpart of transformLat with the same arguments; at x = y = 0 it returns 300.
double ZRCommon::transformLon(double x, double y)
{
    double ret = 300.0 + x + 2.0 * y + 0.1 * x * x + 0.1 * x * y + 0.1 * std::sqrt(std::fabs(x));
    ret += (20.0 * std::sin(6.0 * x * kPi) + 20.0 * std::sin(2.0 * x * kPi)) * 2.0 / 3.0;
    ret += (20.0 * std::sin(x * kPi) + 40.0 * std::sin(x / 3.0 * kPi)) * 2.0 / 3.0;
    ret += (150.0 * std::sin(x / 12.0 * kPi) + 300.0 * std::sin(x / 30.0 * kPi)) * 2.0 / 3.0;
    return ret;
}

// Shifts WGS-84 degrees to GCJ-02. Positions outside the box come back unchanged, so the shift
// jumps at the box edge. Latitude comes before longitude in all of these datum methods, unlike the
// vector-based conversions above.
void ZRCommon::transform(double lat, double lon, double& outLat, double& outLon)
{
    if (outOfChina(lat, lon)) {
        outLat = lat;
        outLon = lon;
        return;
    }
    const double a = 6378137.0;
    const double ee = 0.0066943844420426415;
    double dLat = transformLat(lon - 105.0, lat - 35.0);
    double dLon = transformLon(lon - 105.0, lat - 35.0);
    const double radLat = lat / 180.0 * kPi;
    double magic = std::sin(radLat);
    magic = 1.0 - ee * magic * magic;
    const double sqrtMagic = std::sqrt(magic);
    // Converts metres to degrees with the local radii of curvature, along the meridian here and
    // along the parallel in the next line. At latitude 35, longitude 105, -100 m becomes about
    // -0.000901 degrees and 300 m about 0.003286.
    dLat = (dLat * 180.0) / (6335439.2988979835 / (magic * sqrtMagic) * kPi);
    dLon = (dLon * 180.0) / (a / sqrtMagic * std::cos(radLat) * kPi);
    outLat = lat + dLat;
    outLon = lon + dLon;
}

void ZRCommon::gcj2wgs(double lat, double lon, double& outLat, double& outLon)
{
    double tLat = 0.0, tLon = 0.0;
    transform(lat, lon, tLat, tLon);
    // Subtracts the forward shift, as 2 * lat - tLat equals lat - (tLat - lat). The shift is
    // evaluated at the already shifted point, so the inverse is a close approximation and a round
    // trip is not exact.
    outLat = 2.0 * lat - tLat;
    outLon = 2.0 * lon - tLon;
}

void ZRCommon::gcj02tobd09(double lat, double lon, double& outLat, double& outLon)
{
    // Treats longitude and latitude as plane coordinates, disturbs radius and angle slightly, then
    // adds a fixed shift. bd09togcj02 takes the steps back in reverse order, starting with the
    // fixed shift.
    const double z = std::sqrt(lon * lon + lat * lat) + 0.00002 * std::sin(lat * kPi);
    const double theta = std::atan2(lat, lon) + 0.000003 * std::cos(lon * kPi);
    outLon = z * std::cos(theta) + 0.0065;
    outLat = z * std::sin(theta) + 0.006;
}

void ZRCommon::bd09togcj02(double lat, double lon, double& outLat, double& outLon)
{
    const double x = lon - 0.0065;
    const double y = lat - 0.006;
    // The disturbance is computed from the shifted coordinates instead of the unknown originals,
    // which makes this inverse approximate too.
    const double z = std::sqrt(x * x + y * y) - 0.00002 * std::sin(y * kPi);
    const double theta = std::atan2(y, x) - 0.000003 * std::cos(x * kPi);
    outLon = z * std::cos(theta);
    outLat = z * std::sin(theta);
}

void ZRCommon::bd09towgs(double lat, double lon, double& outLat, double& outLon)
{
    double gLat = 0.0, gLon = 0.0;
    // The BD-09 step has to come first, because gcj2wgs expects GCJ-02 input. For a point outside
    // the box, this is the step that still changes it.
    bd09togcj02(lat, lon, gLat, gLon);
    gcj2wgs(gLat, gLon, outLat, outLon);
}

// Area on a sphere from the excess of the interior angles over (n - 2) * pi. Points are longitude
// and latitude in degrees, and the ring closes itself. Do not repeat the first point at the end or
// give equal neighbours: their tangent would be zero and the angle 0 / 0.
double ZRCommon::calcArea(const QList<osg::Vec3d>& points)
{
    const int n = points.size();
    if (n < 3) {
        return 0.0;
    }
    double sumPositive = 0.0, sumNegative = 0.0;
    int countPositive = 0, countNegative = 0;
    for (int i = 0; i < n; ++i) {
        const osg::Vec3d u = unitVector(points[i == 0 ? n - 1 : i - 1]);
        const osg::Vec3d v = unitVector(points[i]);
        const osg::Vec3d w = unitVector(points[i == n - 1 ? 0 : i + 1]);
        const double s = v * v;
        // Stretches the neighbour until it meets the tangent plane at v, so the angle between the
        // two tangents is the angle of the corner. This needs neighbours less than 90 degrees
        // apart as seen from the centre, where w * v stays positive.
        const osg::Vec3d tw = w * (s / (w * v)) - v;
        const osg::Vec3d tu = u * (s / (u * v)) - v;
        const double angle = std::acos((tw * tu) / (tw.length() * tu.length()));
        const osg::Vec3d cross = tw ^ tu;
        double orientation;
        // The cross product is parallel to v, so the ratio of one component tells whether it
        // points outward or inward. v has unit length, hence at least one component can serve as
        // divisor.
        if (v.x() != 0.0) {
            orientation = cross.x() / v.x();
        } else if (v.y() != 0.0) {
            orientation = cross.y() / v.y();
        } else {
            orientation = cross.z() / v.z();
        }
        if (orientation > 0.0) {
            sumPositive += angle;
            ++countPositive;
        } else {
            sumNegative += angle;
            ++countNegative;
        }
    }
    double angleSum;
    // Corners turning one way are convex and the others reflex; the group with the larger sum is
    // taken as convex. An L shape has five corners of about 90 degrees and one reflex corner
    // measured as 90, giving 450 + (360 - 90) = 720 degrees, which matches (6 - 2) * 180 before
    // the excess.
    if (sumPositive > sumNegative) {
        angleSum = sumPositive + (2.0 * kPi * countNegative - sumNegative);
    } else {
        angleSum = (2.0 * kPi * countPositive - sumPositive) + sumNegative;
    }
    return (angleSum - (n - 2) * kPi) * 6378137.0 * 6378137.0;
}

double ZRCommon::calcArea(const QList<osgEarth::GeoPoint>& points)
{
    return calcArea(toVec3dList(points));
}

double ZRCommon::computePolygonArea(const QList<osgEarth::GeoPoint>& points)
{
    return computePolygonArea(toVec3dList(points));
}

// Area on the ellipsoid, summed edge by edge from points in degrees. The walk starts at the last
// point, which closes the ring; a repeated first point is harmless because its edge has dx = 0.
double ZRCommon::computePolygonArea(const QList<osg::Vec3d>& points)
{
    const int n = points.size();
    if (n < 3) {
        return 0.0;
    }
    const double qp = seriesQ(kPi / 2.0);
    // Surface of the whole ellipsoid, the upper limit for the result below.
    const double e = std::fabs(4.0 * kPi * qp * AE);

    double x1 = points[n - 1].x() * kDegToRad;
    double y1 = points[n - 1].y() * kDegToRad;
    double qbar1 = seriesQbar(y1);
    double sum = 0.0;
    for (int i = 0; i < n; ++i) {
        double x2 = points[i].x() * kDegToRad;
        const double y2 = points[i].y() * kDegToRad;
        const double qbar2 = seriesQbar(y2);
        // Takes the short way across the date line. From 179 to -179 degrees the difference is
        // 358, so x2 becomes 181 and dx is 2 instead of -358. In the opposite direction x1 is
        // raised instead.
        if (x1 > x2) {
            while (x1 - x2 > kPi) {
                x2 += 2.0 * kPi;
            }
        } else if (x2 > x1) {
            while (x2 - x1 > kPi) {
                x1 += 2.0 * kPi;
            }
        }
        // An edge adds dx * (qp - (Qbar(y2) - Qbar(y1)) / dy); Qbar' = Q, so
        // for a nearly level edge the divided difference is Q at the
        // midpoint (error dy^2 / 24), where the quotient itself would lose
        // every digit to cancellation.
        const double dx = x2 - x1;
        const double dy = y2 - y1;
        const double slope = std::fabs(dy) < kLevelEdge ? seriesQ(0.5 * (y1 + y2)) : (qbar2 - qbar1) / dy;
        sum += dx * (qp - slope);
        x1 = x2;
        y1 = y2;
        qbar1 = qbar2;
    }
    // The sign of the sum depends on the direction of the ring, so dropping it makes clockwise and
    // counter-clockwise lists equal.
    double area = std::fabs(sum * AE);
    if (area > e) {
        area = e;
    }
    // A ring splits the surface into two regions; the smaller one is returned, so the result never
    // exceeds half of the whole surface.
    if (area > e / 2.0) {
        return e - area;
    }
    return area;
}

bool ZRCommon::PtInPolygon(osg::Vec3d point, std::vector<osg::Vec3d> polygon)
{
    // The test is two-dimensional: the z of the point is not passed on.
    return osgEarth::GeoMath::ringContains(polygon, point.x(), point.y(), osgEarth::GeoMath::BOUNDARY_UPPER_RIGHT);
}

// Angles are in radians: x about the Z axis, y about the X axis, z about the Y axis. The order of
// the three matters as soon as more than one of them is non-zero.
osg::Quat ZRCommon::HprToQuat(const osg::Vec3d& hpr)
{
    osg::Quat q;
    q.makeRotate(hpr.x(), osg::Vec3d(0.0, 0.0, 1.0), hpr.y(), osg::Vec3d(1.0, 0.0, 0.0), hpr.z(),
                 osg::Vec3d(0.0, 1.0, 0.0));
    return q;
}

void ZRCommon::QuatToHPR(const osg::Quat& q, double& heading, double& pitch, double& roll)
{
    const double x = q.x(), y = q.y(), z = q.z(), w = q.w();
    // For a unit quaternion this is half the sine of the pitch, so it ranges from -0.5 to 0.5. The
    // formulas below also assume unit length.
    const double c = x * w + y * z;
    // Past about 88.85 degrees of pitch, heading and roll turn about nearly the same axis and
    // can't be separated. The whole turn is then reported as heading, with roll set to 0.
    if (c > 0.4999) {
        heading = 2.0 * std::atan2(y, w);
        pitch = kPi / 2.0;
        roll = 0.0;
        return;
    }
    if (c < -0.4999) {
        heading = 2.0 * std::atan2(y, w);
        pitch = -kPi / 2.0;
        roll = 0.0;
        return;
    }
    heading = std::atan2(2.0 * z * w - 2.0 * y * x, 1.0 - 2.0 * z * z - 2.0 * x * x);
    pitch = std::asin(2.0 * c);
    roll = std::atan2(2.0 * y * w - 2.0 * z * x, 1.0 - 2.0 * y * y - 2.0 * x * x);
}

double ZRCommon::getHeading(double lon1, double lat1, double lon2, double lat2)
{
    const double ec = 6356752.3142 + 21384.685800000094 * (90.0 - lon1) / 90.0;
    const double dx = (lon2 - lon1) * kDegToRad * ec * std::cos(lat1 * kDegToRad);
    const double dy = (lat2 - lat1) * kDegToRad * ec;
    // Coincident points (both offsets below a nanometre) have no bearing. A point
    // due east or west still has one, so only the latitude offset alone does not
    // decide it.
    if (std::fabs(dx) < 1e-9) {
        if (dy >= 0.0 && dy < 1e-9) {
            return 0.0;
        }
        if (dy > -1e-9 && dy < 0.0) {
            return -180.0;
        }
    }
    // A due east or west course has dy = 0, so the quotient is infinite and the arctangent yields
    // 90 degrees.
    const double a = std::atan(std::fabs(dx / dy)) * 180.0 / kPi;
    const double dLon = lon2 - lon1;
    const double dLat = lat2 - lat1;
    // Places the acute angle in its quadrant, in degrees counted positive from north towards west:
    // north gives 0, west 90, east -90 and south -180. South-west continues below that, a = 45
    // giving -225, so callers that compare headings must normalise them first.
    if (dLon > 0.0 && dLat <= 0.0) {
        return a - 180.0;
    }
    if (dLon <= 0.0 && dLat < 0.0) {
        return -a - 180.0;
    }
    if (dLon < 0.0 && dLat >= 0.0) {
        return a;
    }
    return -a;
}

// The result is in radians from 0 to pi; perpendicular vectors give about 1.5708. Both vectors
// need a non-zero length.
double ZRCommon::getDegree(const osg::Vec3f& a, const osg::Vec3f& b)
{
    const float dot = a * b;
    const float lengths = b.length() * a.length();
    return std::acos(double(dot) / double(lengths));
}

double ZRCommon::getDis(osg::MatrixTransform* a, osg::MatrixTransform* b)
{
    // Compares the translations of the two local matrices, so parent transforms don't count and
    // both nodes should share one parent frame. Neither pointer may be null.
    return (a->getMatrix().getTrans() - b->getMatrix().getTrans()).length();
}

osg::Quat ZRCommon::getRot(osg::MatrixTransform* a, osg::MatrixTransform* b)
{
    const osg::Vec3d pa = a->getMatrix().getTrans();
    const osg::Vec3d pb = b->getMatrix().getTrans();
    // Coincident nodes define no direction, so the identity rotation is returned.
    if (pa == pb) {
        return osg::Quat(0.0, 0.0, 0.0, 1.0);
    }
    return rotationFromYTo(pb - pa);
}

// Keeps just the heading, in radians, of the rotation that turns +Y towards p2. With p2 one unit
// along -X from p1, the result is pi / 2.
float ZRCommon::getRot(const osg::Vec3d& p1, const osg::Vec3d& p2)
{
    if (p1 == p2) {
        return 0.0f;
    }
    double heading = 0.0, pitch = 0.0, roll = 0.0;
    QuatToHPR(rotationFromYTo(p2 - p1), heading, pitch, roll);
    return float(heading);
}

// Differences of the angles each vector makes with the Y, Z and X axes, in that order. For a = (1,
// 0, 0) and b = (0, 1, 0) the result is (pi/2, 0, -pi/2).
osg::Vec3d ZRCommon::getNormalHPRRadians(const osg::Vec3d& a, const osg::Vec3d& b)
{
    return osg::Vec3d(axisAngle(a, 1) - axisAngle(b, 1), axisAngle(a, 2) - axisAngle(b, 2),
                      axisAngle(a, 0) - axisAngle(b, 0));
}

osg::Vec3d ZRCommon::getNormalHPRDegrees(const osg::Vec3d& a, const osg::Vec3d& b)
{
    return getNormalHPRRadians(a, b) * (180.0 / kPi);
}

void ZRCommon::computeViewMatrix(osg::Camera* camera, const osg::Vec3d& position, const osg::Vec3d& rotation)
{
    if (!camera) {
        return;
    }
    osg::Matrixd m = osg::Matrixd::translate(position);
    // Each preMult places its rotation ahead of what is already in m, so a point is turned about Z
    // first, then X, then Y, and moved last. Note that rotation.x turns about the Y axis and
    // rotation.y about the X axis, both in radians.
    m.preMult(osg::Matrixd::rotate(rotation.x(), osg::Vec3d(0.0, 1.0, 0.0)));
    m.preMult(osg::Matrixd::rotate(rotation.y(), osg::Vec3d(1.0, 0.0, 0.0)));
    m.preMult(osg::Matrixd::rotate(rotation.z(), osg::Vec3d(0.0, 0.0, 1.0)));
    // m places the camera in the world, whereas a view matrix takes world points into camera
    // space, hence the inverse.
    camera->setViewMatrix(osg::Matrixd::inverse(m));
}

void ZRCommon::computeViewMatrixOnEarth(osg::Camera* camera, osg::Node*, const osg::Vec3d& lla, const osg::Vec3d& hpr)
{
    if (!camera) {
        return;
    }
    osg::Vec3d eye;
    // Here x is the latitude and y the longitude, both in radians, the reverse of llaToPos.
    wgs84().convertLatLongHeightToXYZ(lla.x(), lla.y(), lla.z(), eye.x(), eye.y(), eye.z());
    const osg::Matrixd r = osg::Matrixd::rotate(-hpr.x(), osg::Vec3d(1.0, 0.0, 0.0), -lla.x(),
                                                osg::Vec3d(0.0, 1.0, 0.0), lla.y(), osg::Vec3d(0.0, 0.0, 1.0));
    const osg::Vec3d dir = r * osg::Vec3d(0.0, 0.0, 1.0);
    // Up is the direction from the earth's centre through the eye, which differs slightly from the
    // ellipsoid normal. The length check avoids normalising a zero vector.
    osg::Vec3d up = eye;
    if (up.length() > 0.0) {
        up.normalize();
    }
    const osg::Vec3d side = up ^ dir;
    const osg::Matrixd m2 = osg::Matrixd::rotate(hpr.y(), side);
    // The line of sight has to be pitched before m3 is built, because the roll turns about the
    // pitched direction.
    const osg::Vec3d dir2 = m2 * dir;
    const osg::Matrixd m3 = osg::Matrixd::rotate(hpr.z(), dir2);
    const osg::Vec3d up2 = (m2 * m3) * up;
    camera->setViewMatrixAsLookAt(eye, eye + dir2, up2);
}
