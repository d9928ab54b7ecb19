// The region sampling of the flood and cut-and-fill analyses, with heights
// from a fixed surface instead of the terrain.
#include "RegionSampling.h"

#include <gtest/gtest.h>
#include <osgEarth/GeoMath>
#include <osgEarth/SpatialReference>

namespace {
// Builds a polygon from x, y pairs with every height at 0, so tests that need heights set z
// afterwards. The first point isn't repeated at the end; the polygon closes itself.
QList<osg::Vec3d> ring(std::initializer_list<std::pair<double, double>> xy)
{
    QList<osg::Vec3d> out;
    for (const auto& p : xy) {
        out << osg::Vec3d(p.first, p.second, 0);
    }
    return out;
}
} // namespace

TEST(RegionSampling, PointInPolygonByTheEvenOddRule)
{
    const QList<osg::Vec3d> concave = ring({{0, 0}, {4, 0}, {4, 4}, {2, 1}, {0, 4}});
    const QList<osg::Vec3d> bowtie = ring({{0, 0}, {4, 4}, {4, 0}, {0, 4}});
    const struct
    {
        const char* what;
        // A reference may bind to the temporary polygons from ring() because brace initialisation
        // of an aggregate extends their life to that of the cases array. Giving this struct a
        // constructor would end that and leave them dangling.
        const QList<osg::Vec3d>& polygon;
        double x, y;
        bool inside;
    } cases[] = {
        {"concave inside", concave, 1, 0.5, true},
        {"concave notch", concave, 2, 3, false},
        {"bow-tie left lobe", bowtie, 0.5, 2, true},
        {"bow-tie centre column top", bowtie, 2, 3.5, false},
        {"on the bottom edge", concave, 2, 0, true},
        {"on the top horizontal edge", ring({{0, 0}, {4, 0}, {4, 4}, {0, 4}}), 2, 4, false},
        {"crossing exactly at x", ring({{0, 0}, {4, 0}, {4, 4}, {0, 4}}), 0, 2, true},
        {"crossing exactly at the right edge", ring({{0, 0}, {4, 0}, {4, 4}, {0, 4}}), 4, 2, false},
        {"outside", concave, 5, 1, false},
    };
    // The edge cases pin a half-open rule: bottom and left edges count as inside, top and right
    // edges as outside. The notch point (2, 3) has crossings at x = 3.33 and 4 on its right, an
    // even number, so it is outside.
    for (const auto& c : cases) {
        EXPECT_EQ(RegionSampling::pointInPolygon(c.x, c.y, c.polygon), c.inside) << c.what;
    }
}

TEST(RegionSampling, GridOfTwentyStepsAndTheCellArea)
{
    const osgEarth::SpatialReference* wgs = osgEarth::SpatialReference::get("wgs84");
    QList<osg::Vec3d> square = ring({{10, 45}, {10.1, 45}, {10.1, 45.1}, {10, 45.1}});
    square[1].z() = 50; // a vertex higher than the surface
    // The surface runs from 0 at (10, 45) to 11 at (10.1, 45.1), so the vertex raised to 50 must
    // be the highest point.
    const auto surface = [](double lon, double lat) { return (lon - 10) * 100 + (lat - 45) * 10; };
    const RegionSampling::Result r = RegionSampling::getRegionMaxAndMin(square, surface, wgs);
    // Rounding of the step may or may not add a position at the far edge, hence 20 or 21.
    EXPECT_TRUE(r.columns == 20 || r.columns == 21) << r.columns;
    EXPECT_TRUE(r.rows == 20 || r.rows == 21) << r.rows;
    EXPECT_GE(r.samples.size(), 19 * 19);
    EXPECT_LE(r.samples.size(), r.columns * r.rows);
    for (const osg::Vec3d& s : r.samples) {
        EXPECT_TRUE(RegionSampling::pointInPolygon(s.x(), s.y(), square));
        EXPECT_DOUBLE_EQ(s.z(), surface(s.x(), s.y()));
    }
    const double north = osgEarth::GeoMath::distance(osg::Vec3d(10, 45.1, 0), osg::Vec3d(10.1, 45.1, 0), wgs);
    const double east = osgEarth::GeoMath::distance(osg::Vec3d(10.1, 45, 0), osg::Vec3d(10.1, 45.1, 0), wgs);
    // The divisor is 20 * 20 cells, whatever the number of sample columns and rows turned out to
    // be.
    EXPECT_NEAR(r.cellArea, north * east / 400.0, 1e-6);
    EXPECT_EQ(r.highest, square[1]);
    EXPECT_DOUBLE_EQ(r.lowest.z(), 0.0); // the first vertex; equal samples do not replace it
    EXPECT_EQ(r.lowest, square[0]);
}

TEST(RegionSampling, TiesKeepTheEarlierAndAHigherSampleWins)
{
    QList<osg::Vec3d> tri = ring({{0, 0}, {1, 0}, {0.5, 1}});
    tri[1].z() = 5;
    tri[2].z() = 5;
    RegionSampling::Result r = RegionSampling::getRegionMaxAndMin(
        tri, [](double, double) { return 1.0; }, nullptr);
    // Vertices 1 and 2 tie at 5 but differ in x and y, so comparing the whole vector shows which
    // one was kept.
    EXPECT_EQ(r.highest, tri[1]);
    r = RegionSampling::getRegionMaxAndMin(
        tri, [](double, double) { return 9.0; }, nullptr);
    EXPECT_DOUBLE_EQ(r.highest.z(), 9.0);
}

TEST(RegionSampling, ARegionAlongOneMeridianEnds)
{
    // All longitudes are equal, so the column step is zero; a loop that only waits to pass the far
    // edge would not finish.
    const QList<osg::Vec3d> line = ring({{10, 45}, {10, 45.1}, {10, 45.05}});
    const RegionSampling::Result r = RegionSampling::getRegionMaxAndMin(
        line, [](double, double) { return 0.0; }, nullptr);
    EXPECT_EQ(r.columns, 1);
    EXPECT_TRUE(r.samples.isEmpty()); // nothing lies inside a region without area
}

TEST(RegionSampling, WallsHaveFourVerticesPerEdge)
{
    const QList<osg::Vec3d> tri = {{0, 0, 1}, {1, 0, 2}, {0, 1, 3}};
    const QList<osg::Vec3d> walls = RegionSampling::getGroundList(tri, 10);
    // Each edge gives start, raised start, raised end, end, so edge i begins at index 4 * i.
    // Vertex 0 at height 1 is raised by 10 to 11.
    ASSERT_EQ(walls.size(), 12);
    EXPECT_EQ(walls[0], tri[0]);
    EXPECT_EQ(walls[1], osg::Vec3d(0, 0, 11));
    EXPECT_EQ(walls[2], osg::Vec3d(1, 0, 12));
    EXPECT_EQ(walls[3], tri[1]);
    EXPECT_EQ(walls[8], tri[2]); // the closing edge last
    EXPECT_EQ(walls[11], tri[0]);
    const QList<osg::Vec3d> flat = RegionSampling::getGroundList(tri, 0);
    EXPECT_EQ(flat[1], flat[0]);
}
