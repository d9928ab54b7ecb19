// The free geodesy and astronomy functions, against PROJ's geod and cs2cs on
// WGS-84 and on the sphere of the equatorial radius.
#include "ZRCommon.h"

#include <QDateTime>
#include <cmath>
#include <gtest/gtest.h>
#include <osgEarth/GeoPoint>
#include <osgEarth/SpatialReference>

namespace {

const double kPi = 3.141592653589793;
double rad(double deg)
{
    return deg * kPi / 180.0;
}

const osgEarth::SpatialReference* wgs84()
{
    return osgEarth::SpatialReference::create("wgs84");
}

} // namespace

TEST(GeodesyFunctions, ConversionsThroughASpatialReference)
{
    const osgEarth::SpatialReference* srs = wgs84();
    // Every conversion below needs the reference, and with a null one they would all just return
    // false, so the test stops here.
    ASSERT_NE(srs, nullptr);
    // cs2cs +proj=longlat +datum=WGS84 +to +proj=geocent +datum=WGS84
    const osg::Vec3d xyz(-2178674.138156, 4388910.591494, 4069537.820463);
    osg::Vec3d out;
    ASSERT_TRUE(DegreeLLH2XYZ(srs, osg::Vec3d(116.4, 39.9, 100), out));
    // The length of the difference bounds the error on all three axes at once, here to a
    // millimetre.
    EXPECT_NEAR((out - xyz).length(), 0, 1e-3);
    ASSERT_TRUE(RadianLLH2XYZ(srs, osg::Vec3d(rad(116.4), rad(39.9), 100), out));
    EXPECT_NEAR((out - xyz).length(), 0, 1e-3);

    osg::Vec3d lla;
    ASSERT_TRUE(XYZ2DegreeLLH(srs, xyz, lla));
    // 1e-9 degrees is about 0.1 mm on the ground; the 1e-11 radians used below is of the same
    // order.
    EXPECT_NEAR(lla.x(), 116.4, 1e-9);
    EXPECT_NEAR(lla.y(), 39.9, 1e-9);
    EXPECT_NEAR(lla.z(), 100, 1e-3);
    ASSERT_TRUE(XYZ2RadianLLH(srs, xyz, lla));
    EXPECT_NEAR(lla.x(), rad(116.4), 1e-11);
    EXPECT_NEAR(lla.y(), rad(39.9), 1e-11);

    // The same frame is built from degrees, from radians and from geocentric coordinates, and the
    // three results are compared with each other.
    osg::Matrixd a, b, c;
    ASSERT_TRUE(DegreeLLH2Matrix(srs, osg::Vec3d(116.4, 39.9, 100), a));
    ASSERT_TRUE(RadiaLLH2Matrix(srs, osg::Vec3d(rad(116.4), rad(39.9), 100), b));
    ASSERT_TRUE(XYZ2Matrix(srs, xyz, c));
    EXPECT_NEAR((a.getTrans() - xyz).length(), 0, 1e-3);
    // OSG multiplies row vectors from the left, so this maps the local z axis into the world,
    // translation included. Subtracting the translation leaves the direction alone.
    const osg::Vec3d up = osg::Vec3d(0, 0, 1) * a - a.getTrans();
    // The ellipsoid normal at a geodetic latitude and longitude, about (-0.341, 0.687, 0.641)
    // here. The frame's up must follow it and not the line from the earth's centre, which differs
    // at this latitude.
    const osg::Vec3d normal(std::cos(rad(39.9)) * std::cos(rad(116.4)), std::cos(rad(39.9)) * std::sin(rad(116.4)),
                            std::sin(rad(39.9)));
    EXPECT_NEAR((up - normal).length(), 0, 1e-9);
    // Compares the rotation as well as the translation, so the horizontal axes must agree too, not
    // just the up direction.
    for (int i = 0; i < 16; ++i) {
        EXPECT_NEAR(a.ptr()[i], b.ptr()[i], 1e-6);
        EXPECT_NEAR(a.ptr()[i], c.ptr()[i], 1e-6);
    }
}

TEST(GeodesyFunctions, NullSpatialReferenceLeavesOutputsAlone)
{
    // Distinct starting values, so that any write to the outputs would show in the comparisons
    // after the calls.
    osg::Vec3d out(1, 2, 3);
    osg::Matrixd frame = osg::Matrixd::translate(4, 5, 6);
    EXPECT_FALSE(DegreeLLH2XYZ(nullptr, osg::Vec3d(1, 1, 1), out));
    EXPECT_FALSE(RadianLLH2XYZ(nullptr, osg::Vec3d(1, 1, 1), out));
    EXPECT_FALSE(XYZ2DegreeLLH(nullptr, osg::Vec3d(1, 1, 1), out));
    EXPECT_FALSE(XYZ2RadianLLH(nullptr, osg::Vec3d(1, 1, 1), out));
    EXPECT_FALSE(DegreeLLH2Matrix(nullptr, osg::Vec3d(1, 1, 1), frame));
    EXPECT_FALSE(RadiaLLH2Matrix(nullptr, osg::Vec3d(1, 1, 1), frame));
    EXPECT_FALSE(XYZ2Matrix(nullptr, osg::Vec3d(1, 1, 1), frame));
    EXPECT_EQ(out, osg::Vec3d(1, 2, 3));
    EXPECT_TRUE(frame == osg::Matrixd::translate(4, 5, 6));
    // The distance functions have no separate success flag: a null reference gives 0, the same
    // value as two coinciding points.
    EXPECT_EQ(GetGeoDistance(nullptr, 0, 0, 1, 1), 0.0);
    EXPECT_EQ(GetGeoDistanceDegree(nullptr, 0, 0, 1, 1), 0.0);
    EXPECT_EQ(GetGeoRhumbDistanceDegree(nullptr, 0, 0, 1, 1), 0.0);
}

TEST(GeodesyFunctions, DistancesOnTheEquatorialSphere)
{
    struct Case
    {
        double lon1, lat1, lon2, lat2;
        double greatCircle; // geod +a=6378137 +b=6378137 -I
        double rhumb;       // closed form of the rhumb line on that sphere
        // In radians clockwise from north: 2.698 is about 154.6 degrees, roughly south-east.
        double rhumbBearing;
    };
    // The second row runs along the equator, where both lines coincide: 6378137 * pi / 2 =
    // 10018754.171 and the bearing is pi / 2. The third crosses the antimeridian: the longitude
    // difference of -225.18 degrees has to be taken as +134.82, which gives an eastward bearing of
    // about 59 degrees.
    const Case cases[] = {
        {116.4, 39.9, 121.47, 31.23, 1068272.848, 1068391.246662, 2.698332413130},
        {0, 0, 90, 0, 10018754.171, 10018754.171395, 1.570796326795},
        {151.2, -33.87, -73.98, 40.75, 16009976.816, 16168977.266740, 1.031257225978},
    };
    const osgEarth::SpatialReference* srs = wgs84();
    for (const Case& c : cases) {
        EXPECT_NEAR(GetGeoDistanceDegree(srs, c.lon1, c.lat1, c.lon2, c.lat2), c.greatCircle, 1e-3);
        EXPECT_NEAR(GetGeoDistance(srs, rad(c.lon1), rad(c.lat1), rad(c.lon2), rad(c.lat2)), c.greatCircle, 1e-3);
        EXPECT_NEAR(GetGeoRhumbDistanceDegree(srs, c.lon1, c.lat1, c.lon2, c.lat2), c.rhumb, 1e-2);
        // The bearing takes its points in degrees but returns radians, and needs no spatial
        // reference.
        EXPECT_NEAR(RhumbBearing(osg::Vec3d(c.lon1, c.lat1, 0), osg::Vec3d(c.lon2, c.lat2, 0)), c.rhumbBearing, 1e-9);
    }
}

TEST(GeodesyFunctions, MidpointIsInRadians)
{
    // geod +a=6378137 +b=6378137 +lat_1=39.9 +lon_1=116.4 +lat_2=31.23 +lon_2=121.47 +n_S=2
    const osg::Vec3d mid = GeoMidPointDegree(osg::Vec3d(116.4, 39.9, 100), osg::Vec3d(121.47, 31.23, 300));
    // The inputs are in degrees, the result in radians. Plain averages would give 118.935 and
    // 35.565 degrees, far outside the tolerance, so this separates the great-circle midpoint from
    // a mean of coordinates. Only the height is averaged: (100 + 300) / 2 = 200.
    EXPECT_NEAR(mid.x(), rad(119.072488596), 1e-9);
    EXPECT_NEAR(mid.y(), rad(35.591467486), 1e-9);
    EXPECT_EQ(mid.z(), 200.0);
}

TEST(GeodesyFunctions, JulianDateAndSiderealTimeOfNow)
{
    // 2440587.5 is the Julian date of the Unix epoch and 86400000 the milliseconds in a day.
    // Readings before and after the calls bracket the time they may have used.
    const double before = QDateTime::currentMSecsSinceEpoch() / 86400000.0 + 2440587.5;
    const double jd = ComputeJD();
    const double jd0 = ComputeJD0h();
    const double after = QDateTime::currentMSecsSinceEpoch() / 86400000.0 + 2440587.5;
    // Whole seconds of the clock at most.
    EXPECT_GE(jd, before - 2.0 / 86400);
    EXPECT_LE(jd, after + 2.0 / 86400);
    // Julian days begin at noon, so midnight falls on a half: 2460000.7 gives 2460000.5, and
    // 2460000.3 gives 2459999.5.
    EXPECT_DOUBLE_EQ(jd0, std::floor(jd - 0.5) + 0.5);

    // Sidereal time by the IAU formula in degrees, reduced to one day, against
    // the unreduced seconds.
    const double gmst = UT12GMST();
    // Days since the J2000 epoch; dividing by 36525 below turns them into Julian centuries.
    const double d = ComputeJD() - 2451545.0;
    const double t = d / 36525.0;
    double degrees = 280.46061837 + 360.98564736629 * d + 0.000387933 * t * t;
    degrees = std::fmod(degrees, 360.0);
    // 15 degrees make one sidereal hour, so a full turn of 360 degrees becomes 86400 seconds.
    const double expected = degrees / 15.0 * 3600.0;
    double reduced = std::fmod(gmst, 86400.0);
    double diff = std::fabs(reduced - expected);
    // Takes the shorter way round the day: 86399 against 1 differs by 86398 directly, but by only
    // 2 across the wrap.
    diff = std::min(diff, 86400.0 - diff);
    EXPECT_LT(diff, 5.0);
    // The function returns the running total of seconds, so callers that want a time of day must
    // reduce it themselves.
    EXPECT_GT(gmst, 86400.0);
}

TEST(GeodesyFunctions, GeoPointAreasReadRawCoordinates)
{
    const osgEarth::SpatialReference* srs = wgs84();
    // The ring is left open, without repeating its first corner. The plain vectors below hold the
    // same longitudes and latitudes in degrees, so both overloads must agree.
    const QList<osgEarth::GeoPoint> ring{osgEarth::GeoPoint(srs, 116, 39, 0), osgEarth::GeoPoint(srs, 117, 39, 0),
                                         osgEarth::GeoPoint(srs, 117, 40, 0), osgEarth::GeoPoint(srs, 116, 40, 0)};
    const QList<osg::Vec3d> same{osg::Vec3d(116, 39, 0), osg::Vec3d(117, 39, 0), osg::Vec3d(117, 40, 0),
                                 osg::Vec3d(116, 40, 0)};
    EXPECT_DOUBLE_EQ(ZRCommon::computePolygonArea(ring), ZRCommon::computePolygonArea(same));
    EXPECT_DOUBLE_EQ(ZRCommon::calcArea(ring), ZRCommon::calcArea(same));
    // Comparing the ratio makes the tolerance relative: one part in a million of this one-degree
    // cell.
    EXPECT_NEAR(ZRCommon::computePolygonArea(ring) / 9549520094.031, 1.0, 1e-6);
}
