/*
 * Checks spherical distance, bearing and destination formulas, horizon and line intersections, and
 * point-in-ring tests. The scalar functions take latitude before longitude in radians, whereas the
 * vector forms hold longitude in x and latitude in y, in degrees. Results are compared with
 * outside reference values, with arcs worked out from the radius, or by going out along a line and
 * arriving at the expected point. The ring tests fix which edges belong to a ring, so that
 * neighbouring rings can share them without gaps or double counting.
 */
#include <osgEarth/GeoMath>
#include <osgEarth/SpatialReference>

#include <gtest/gtest.h>

#include <osg/Math>
#include <osg/Vec2d>

#include <vector>

using namespace osgEarth;

namespace {
// Sphere radius in metres. Expected arcs are R times an angle in radians, so one degree is about
// 111319.49 m, and they hold only while the tested functions default to the same radius.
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
    // The result comes back in the last two arguments, in radians. The midpoint call below
    // overwrites the same two variables, so each pair must be checked before the next call.
    GeoMath::destination(rad(39.9087), rad(116.3975), rad(45), 1000000, lat, lon);
    EXPECT_NEAR(osg::RadiansToDegrees(lat), 45.9216489006, 1e-9);
    EXPECT_NEAR(osg::RadiansToDegrees(lon), 125.5299668948, 1e-9);
    GeoMath::midpoint(rad(39.9087), rad(116.3975), rad(40.7128), rad(-74.006), lat, lon);
    EXPECT_NEAR(osg::RadiansToDegrees(lat), 83.8872789540, 1e-7);
    EXPECT_NEAR(osg::RadiansToDegrees(lon), -162.5456965257, 1e-7);
    // A quarter turn along the equator is R times pi / 2.
    EXPECT_NEAR(GeoMath::distance(0, 0, 0, rad(90)), 10018754.171, 1e-3);
}

TEST(GeoMath, PolylineDistance)
{
    // Two legs of one degree, first along the equator and then up a meridian, so both have the
    // same length on the sphere.
    const std::vector<osg::Vec3d> line = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}};
    EXPECT_NEAR(GeoMath::distance(line), 2 * R * rad(1), 1e-6);
    EXPECT_NEAR(GeoMath::distance(line, SpatialReference::create("wgs84")), 2 * R * rad(1), 1e-6);
    // In a projected reference the same numbers are plain coordinates, so the two unit legs add up
    // to exactly 2.
    EXPECT_DOUBLE_EQ(GeoMath::distance(line, SpatialReference::create("spherical-mercator")), 2.0);
    EXPECT_DOUBLE_EQ(GeoMath::distance(std::vector<osg::Vec3d>()), 0.0);
    // The 4900 m difference in z adds nothing to the length, and a null reference is treated as
    // degrees on the sphere.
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
    // Two degrees across the antimeridian plus one degree northward give three. Going the long way
    // would add 358 degrees for the first leg.
    EXPECT_NEAR(GeoMath::rhumbDistance({{179, 0, 0}, {-179, 0, 0}, {-179, 1, 0}}), R * rad(3), 1e-6);

    // Bearings are radians clockwise from north and signed, so west is -pi / 2 rather than 3 pi /
    // 2. The last case heads east over the antimeridian.
    EXPECT_NEAR(GeoMath::rhumbBearing(0, 0, rad(1), 0), 0.0, 1e-12);
    EXPECT_NEAR(GeoMath::rhumbBearing(0, 0, 0, rad(1)), osg::PI_2, 1e-12);
    EXPECT_NEAR(GeoMath::rhumbBearing(0, 0, 0, rad(-1)), -osg::PI_2, 1e-12);
    EXPECT_NEAR(GeoMath::rhumbBearing(0, rad(179), 0, rad(-179)), osg::PI_2, 1e-12);

    // Going out and coming back along the line.
    const double start[2] = {rad(30), rad(100)};
    // Bearing and distance must come from the same pair of points, since together they have to
    // lead back to (35, 110).
    const double b = GeoMath::rhumbBearing(start[0], start[1], rad(35), rad(110));
    const double d = GeoMath::rhumbDistance(start[0], start[1], rad(35), rad(110));
    double lat, lon;
    GeoMath::rhumbDestination(start[0], start[1], b, d, lat, lon);
    EXPECT_NEAR(osg::RadiansToDegrees(lat), 35, 1e-9);
    EXPECT_NEAR(osg::RadiansToDegrees(lon), 110, 1e-9);
}

TEST(GeoMath, HorizonVisibility)
{
    // Seen from two radii out, the horizon on the sphere lies at x = R * R / (2 * R) = R / 2. The
    // surface point with x = 0.6 R is just in front of it and visible, while the points at x = 0
    // and x = -R are hidden by the sphere.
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
    // The two points define an endless line: both hits lie beyond the second point. The hit nearer
    // to the start comes first, so i0 is at R and i1 at -R.
    ASSERT_EQ(GeoMath::interesectLineWithSphere(osg::Vec3d(3 * R, 0, 0), osg::Vec3d(2 * R, 0, 0), R, i0, i1), 2u);
    EXPECT_NEAR(i0.x(), R, 1e-6);
    EXPECT_NEAR(i1.x(), -R, 1e-6);
    EXPECT_EQ(GeoMath::interesectLineWithSphere(osg::Vec3d(2 * R, 2 * R, 0), osg::Vec3d(3 * R, 2 * R, 0), R, i0, i1),
              0u);
    // The line touches the unit sphere at y = 1, so the two solutions fall together and are
    // reported as one.
    EXPECT_EQ(GeoMath::interesectLineWithSphere(osg::Vec3d(-5, 1, 0), osg::Vec3d(5, 1, 0), 1, i0, i1), 1u);
    EXPECT_NEAR(i0.x(), 0, 1e-9);

    osg::Vec3d p;
    // Each step moves x by 1 and z by -1, so falling from 100 to the plane takes 100 steps and
    // ends at x = 110, far beyond the second point. A line parallel to the plane returns false.
    ASSERT_TRUE(
        GeoMath::intersectLineWithPlane(osg::Vec3d(10, 20, 100), osg::Vec3d(11, 20, 99), osg::Plane(0, 0, 1, 0), p));
    EXPECT_NEAR(p.x(), 110, 1e-9);
    EXPECT_NEAR(p.z(), 0, 1e-9);
    EXPECT_FALSE(GeoMath::intersectLineWithPlane(osg::Vec3d(0, 0, 1), osg::Vec3d(1, 0, 1), osg::Plane(0, 0, 1, 0), p));
}

namespace {
std::vector<osg::Vec3d> ringOf(std::initializer_list<std::pair<double, double>> xy, bool closed = false)
{
    std::vector<osg::Vec3d> out;
    for (const auto& p : xy)
        out.emplace_back(p.first, p.second, 7.0); // z is never read
    // The emptiness check matters because front() on an empty vector is undefined.
    if (closed && !out.empty())
        out.push_back(out.front());
    return out;
}
} // namespace

TEST(GeoMath, RingContainsByTheEvenOddRuleUnderEitherBoundaryRule)
{
    const std::vector<osg::Vec3d> square = ringOf({{0, 0}, {10, 0}, {10, 10}, {0, 10}});
    // The right vertex (10, 5) sits at the height of the test points.
    const std::vector<osg::Vec3d> triangle = ringOf({{0, 0}, {10, 5}, {0, 10}});
    // The vertex (2, 1) cuts a notch from above, so (2, 3) is outside although it is within the
    // ring's bounding box.
    const std::vector<osg::Vec3d> concave = ringOf({{0, 0}, {4, 0}, {4, 4}, {2, 1}, {0, 4}});
    // Its diagonals cross at (2, 2), leaving a left and a right lobe. At (2, 3.5) a ray to the
    // right meets edges at x = 3.5 and x = 4, an even count, so the point is outside.
    const std::vector<osg::Vec3d> bowtie = ringOf({{0, 0}, {4, 4}, {4, 0}, {0, 4}});
    const struct
    {
        const char* what;
        const std::vector<osg::Vec3d>& ring;
        double x, y;
        // For the square, the lower left rule amounts to 0 <= x < 10 and 0 <= y < 10, and the
        // upper right rule to 0 < x <= 10 and 0 < y <= 10. That is why the corners (10, 0) and (0,
        // 10) fail under both: each lies on one owned edge and one that is not.
        bool lowerLeft, upperRight; // inside under each rule
    } cases[] = {
        {"square centre", square, 5, 5, true, true},
        {"right of the square", square, 15, 5, false, false},
        {"left of the square", square, -1, 5, false, false},
        {"below the square", square, 5, -1, false, false},
        {"above the square", square, 5, 11, false, false},
        {"bottom edge", square, 5, 0, true, false},
        {"top edge", square, 5, 10, false, true},
        {"left edge", square, 0, 5, true, false},
        {"right edge", square, 10, 5, false, true},
        {"lower left corner", square, 0, 0, true, false},
        {"upper right corner", square, 10, 10, false, true},
        {"lower right corner", square, 10, 0, false, false},
        {"upper left corner", square, 0, 10, false, false},
        {"on the bottom line, left of the square", square, -5, 0, false, false},
        {"on the bottom line, right of the square", square, 15, 0, false, false},
        {"on the top line, left of the square", square, -5, 10, false, false},
        {"level with a vertex, inside", triangle, 5, 5, true, true},
        {"level with a vertex, right of it", triangle, 12, 5, false, false},
        {"level with a vertex, left of the ring", triangle, -5, 5, false, false},
        {"on the right vertex", triangle, 10, 5, false, true},
        {"concave body", concave, 1, 0.5, true, true},
        {"concave notch", concave, 2, 3, false, false},
        {"bow-tie lobe", bowtie, 0.5, 2, true, true},
        {"bow-tie between the lobes", bowtie, 2, 3.5, false, false},
    };
    for (const auto& c : cases) {
        // Repeating the first vertex adds only an edge of zero length, which must not change the
        // count, so each case runs with both spellings of the ring.
        std::vector<osg::Vec3d> closed = c.ring;
        closed.push_back(closed.front());
        const std::vector<osg::Vec3d>* forms[] = {&c.ring, &closed};
        for (const std::vector<osg::Vec3d>* ring : forms) {
            const char* form = ring == &closed ? "closed" : "open";
            EXPECT_EQ(GeoMath::ringContains(*ring, c.x, c.y, GeoMath::BOUNDARY_LOWER_LEFT), c.lowerLeft)
                << c.what << ", " << form << ", lower left rule";
            EXPECT_EQ(GeoMath::ringContains(*ring, c.x, c.y, GeoMath::BOUNDARY_UPPER_RIGHT), c.upperRight)
                << c.what << ", " << form << ", upper right rule";
        }
    }
    // The corner (0, 0) is a telling point for the default, because the two rules disagree on it.
    EXPECT_EQ(GeoMath::ringContains(square, 0, 0), true) << "the lower left rule is the default";
}

TEST(GeoMath, DegenerateRingsContainNothing)
{
    // None of these rings encloses an area: too few vertices, all on one line, or one point
    // repeated. Several test points lie exactly on a vertex or edge and must still be outside
    // under both rules.
    const std::vector<std::vector<osg::Vec3d>> rings = {
        {},
        ringOf({{3, 3}}),
        ringOf({{0, 0}, {10, 10}}),
        ringOf({{0, 0}, {5, 5}, {10, 10}}),
        ringOf({{0, 0}, {10, 0}, {5, 0}}),
        ringOf({{3, 3}, {3, 3}, {3, 3}}),
    };
    const osg::Vec2d points[] = {{3, 3}, {5, 5}, {2, 5}, {5, 0}, {-1, 0}};
    for (std::size_t r = 0; r < rings.size(); ++r) {
        for (const osg::Vec2d& p : points) {
            for (GeoMath::PointOnBoundary rule : {GeoMath::BOUNDARY_LOWER_LEFT, GeoMath::BOUNDARY_UPPER_RIGHT}) {
                EXPECT_FALSE(GeoMath::ringContains(rings[r], p.x(), p.y(), rule))
                    << "ring " << r << ", point " << p.x() << ", " << p.y() << ", rule " << rule;
            }
        }
    }
}

// Rings that tile the plane share their edges: every point of a shared edge
// or corner belongs to exactly one of them, so nothing is counted twice or
// lost between neighbours.
TEST(GeoMath, RingsSharingEdgesClaimEachPointOnThemOnce)
{
    // Four squares meet at (10, 10), the hardest point, as it is a corner of every one of them.
    const std::vector<std::vector<osg::Vec3d>> quarters = {
        ringOf({{0, 0}, {10, 0}, {10, 10}, {0, 10}}),
        ringOf({{10, 0}, {20, 0}, {20, 10}, {10, 10}}),
        ringOf({{0, 10}, {10, 10}, {10, 20}, {0, 20}}),
        ringOf({{10, 10}, {20, 10}, {20, 20}, {10, 20}}),
    };
    // The two triangles share a sloping edge, which shows that ownership also works where an edge
    // is neither level nor upright.
    const std::vector<std::vector<osg::Vec3d>> halves = {
        ringOf({{0, 0}, {10, 0}, {10, 10}}),
        ringOf({{0, 0}, {10, 10}, {0, 10}}),
    };
    const struct
    {
        const std::vector<std::vector<osg::Vec3d>>& tiles;
        double x, y;
    } points[] = {
        {quarters, 10, 10},   {quarters, 10, 5},  {quarters, 10, 15}, {quarters, 5, 10},  {quarters, 15, 10},
        {quarters, 10, 0.25}, {halves, 2.5, 2.5}, {halves, 5, 5},     {halves, 7.5, 7.5},
    };
    for (const auto& p : points) {
        for (GeoMath::PointOnBoundary rule : {GeoMath::BOUNDARY_LOWER_LEFT, GeoMath::BOUNDARY_UPPER_RIGHT}) {
            // At (10, 10) the lower left rule picks the upper right square, whose lower left
            // corner it is, and the upper right rule picks the lower left square. A sum of 0 would
            // mean a gap, and 2 or more a double claim.
            int owners = 0;
            for (const std::vector<osg::Vec3d>& tile : p.tiles)
                owners += GeoMath::ringContains(tile, p.x, p.y, rule) ? 1 : 0;
            EXPECT_EQ(owners, 1) << p.x << ", " << p.y << ", rule " << rule;
        }
    }
}
