#include <osgEarth/GeoMath>
#include <osgEarth/SpatialReference>

#include <gtest/gtest.h>

#include <osg/Math>

using namespace osgEarth;

namespace {
const double R = 6378137.0;
double rad(double deg)
{
    return osg::DegreesToRadians(deg);
}
} // namespace

// Oracle values from PROJ's geod on the sphere +a=6378137 +b=6378137.
TEST(GeoMath, GreatCircleAgreesWithGeod)
{
    EXPECT_NEAR(GeoMath::distance(rad(39.9087), rad(116.3975), rad(40.7128), rad(-74.006)), 11001021.498, 1e-3);
    EXPECT_NEAR(osg::RadiansToDegrees(GeoMath::bearing(rad(39.9087), rad(116.3975), rad(40.7128), rad(-74.006))),
                7.9620058415, 1e-9);
    double lat, lon;
    GeoMath::destination(rad(39.9087), rad(116.3975), rad(45), 1000000, lat, lon);
    EXPECT_NEAR(osg::RadiansToDegrees(lat), 45.9216489006, 1e-9);
    EXPECT_NEAR(osg::RadiansToDegrees(lon), 125.5299668948, 1e-9);
    GeoMath::midpoint(rad(39.9087), rad(116.3975), rad(40.7128), rad(-74.006), lat, lon);
    EXPECT_NEAR(osg::RadiansToDegrees(lat), 83.8872789540, 1e-7);
    EXPECT_NEAR(osg::RadiansToDegrees(lon), -162.5456965257, 1e-7);
    EXPECT_NEAR(GeoMath::distance(0, 0, 0, rad(90)), 10018754.171, 1e-3);
}

TEST(GeoMath, PolylineDistance)
{
    const std::vector<osg::Vec3d> line = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}};
    EXPECT_NEAR(GeoMath::distance(line), 2 * R * rad(1), 1e-6);
    EXPECT_NEAR(GeoMath::distance(line, SpatialReference::create("wgs84")), 2 * R * rad(1), 1e-6);
    EXPECT_DOUBLE_EQ(GeoMath::distance(line, SpatialReference::create("spherical-mercator")), 2.0);
    EXPECT_DOUBLE_EQ(GeoMath::distance(std::vector<osg::Vec3d>()), 0.0);
    EXPECT_NEAR(GeoMath::distance(osg::Vec3d(0, 0, 100), osg::Vec3d(0, 1, 5000), nullptr), R * rad(1), 1e-6);
}

TEST(GeoMath, RhumbLines)
{
    // Along the equator and along a meridian the rhumb line is the great circle.
    EXPECT_NEAR(GeoMath::rhumbDistance(0, 0, 0, rad(10)), R * rad(10), 1e-6);
    EXPECT_NEAR(GeoMath::rhumbDistance(rad(10), rad(5), rad(30), rad(5)), R * rad(20), 1e-6);
    // Along a parallel it is the parallel's arc.
    EXPECT_NEAR(GeoMath::rhumbDistance(rad(60), 0, rad(60), rad(10)), R * rad(10) * 0.5, 1e-6);
    // The short way across the antimeridian.
    EXPECT_NEAR(GeoMath::rhumbDistance(0, rad(179), 0, rad(-179)), R * rad(2), 1e-6);
    EXPECT_NEAR(GeoMath::rhumbDistance({{179, 0, 0}, {-179, 0, 0}, {-179, 1, 0}}), R * rad(3), 1e-6);

    EXPECT_NEAR(GeoMath::rhumbBearing(0, 0, rad(1), 0), 0.0, 1e-12);
    EXPECT_NEAR(GeoMath::rhumbBearing(0, 0, 0, rad(1)), osg::PI_2, 1e-12);
    EXPECT_NEAR(GeoMath::rhumbBearing(0, 0, 0, rad(-1)), -osg::PI_2, 1e-12);
    EXPECT_NEAR(GeoMath::rhumbBearing(0, rad(179), 0, rad(-179)), osg::PI_2, 1e-12);

    // Going out and coming back along the line.
    const double start[2] = {rad(30), rad(100)};
    const double b = GeoMath::rhumbBearing(start[0], start[1], rad(35), rad(110));
    const double d = GeoMath::rhumbDistance(start[0], start[1], rad(35), rad(110));
    double lat, lon;
    GeoMath::rhumbDestination(start[0], start[1], b, d, lat, lon);
    EXPECT_NEAR(osg::RadiansToDegrees(lat), 35, 1e-9);
    EXPECT_NEAR(osg::RadiansToDegrees(lon), 110, 1e-9);
}

TEST(GeoMath, HorizonVisibility)
{
    const osg::Vec3d eye(2 * R, 0, 0);
    EXPECT_TRUE(GeoMath::isPointVisible(eye, osg::Vec3d(R, 0, 0), R));
    EXPECT_FALSE(GeoMath::isPointVisible(eye, osg::Vec3d(-R, 0, 0), R));
    EXPECT_FALSE(GeoMath::isPointVisible(eye, osg::Vec3d(0, -R * 0.9, -R * 0.4), R));
    EXPECT_TRUE(GeoMath::isPointVisible(eye, osg::Vec3d(R * 0.6, R * 0.8, 0), R));
    // A target slightly under the sphere on the near side stays visible.
    EXPECT_TRUE(GeoMath::isPointVisible(eye, osg::Vec3d(R - 50, 0, 0), R));
}

TEST(GeoMath, LineIntersections)
{
    osg::Vec3d i0, i1;
    ASSERT_EQ(GeoMath::interesectLineWithSphere(osg::Vec3d(3 * R, 0, 0), osg::Vec3d(2 * R, 0, 0), R, i0, i1), 2u);
    EXPECT_NEAR(i0.x(), R, 1e-6);
    EXPECT_NEAR(i1.x(), -R, 1e-6);
    EXPECT_EQ(GeoMath::interesectLineWithSphere(osg::Vec3d(2 * R, 2 * R, 0), osg::Vec3d(3 * R, 2 * R, 0), R, i0, i1),
              0u);
    EXPECT_EQ(GeoMath::interesectLineWithSphere(osg::Vec3d(-5, 1, 0), osg::Vec3d(5, 1, 0), 1, i0, i1), 1u);
    EXPECT_NEAR(i0.x(), 0, 1e-9);

    osg::Vec3d p;
    ASSERT_TRUE(
        GeoMath::intersectLineWithPlane(osg::Vec3d(10, 20, 100), osg::Vec3d(11, 20, 99), osg::Plane(0, 0, 1, 0), p));
    EXPECT_NEAR(p.x(), 110, 1e-9);
    EXPECT_NEAR(p.z(), 0, 1e-9);
    EXPECT_FALSE(GeoMath::intersectLineWithPlane(osg::Vec3d(0, 0, 1), osg::Vec3d(1, 0, 1), osg::Plane(0, 0, 1, 0), p));
}
