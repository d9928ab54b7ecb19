/*
 * Checks geographic and projected extents, above all where longitude wraps at 180 degrees. A
 * geographic extent whose east is less than its west runs eastward over the antimeridian, and
 * containment, splitting, intersection, union and transformation all have to respect that reading.
 * Projected extents have no wrap and use plain minimum and maximum. The last tests cover the
 * simpler Bounds box and the optional levels of DataExtent.
 */
#include <osgEarth/GeoData>

#include <gtest/gtest.h>

using namespace osgEarth;

namespace {

const SpatialReference* wgs84()
{
    return SpatialReference::create("wgs84");
}

// Arguments run west, south, east, north. Passing east below west is deliberate in many tests and
// means a crossing, not an error.
GeoExtent geo(double w, double s, double e, double n)
{
    return GeoExtent(wgs84(), w, s, e, n);
}

void expectExtent(const GeoExtent& ex, double w, double s, double e, double n)
{
    // A fatal assertion inside a helper returns only from the helper, so an invalid extent skips
    // the four comparisons while the calling test goes on.
    ASSERT_TRUE(ex.isValid());
    EXPECT_NEAR(ex.west(), w, 1e-9);
    EXPECT_NEAR(ex.south(), s, 1e-9);
    EXPECT_NEAR(ex.east(), e, 1e-9);
    EXPECT_NEAR(ex.north(), n, 1e-9);
}

} // namespace

TEST(GeoExtent, DefaultAndReversedAreInvalid)
{
    EXPECT_FALSE(GeoExtent().isValid());
    EXPECT_FALSE(GeoExtent(wgs84()).isValid());
    // For degrees only a reversed south and north is invalid, since a reversed west and east is a
    // crossing. In a projected reference a reversed x range is invalid as well.
    EXPECT_FALSE(geo(0, 10, 10, 0).isValid());
    EXPECT_FALSE(GeoExtent(SpatialReference::create("spherical-mercator"), 10, 0, 0, 10).isValid());
    EXPECT_FALSE(GeoExtent(nullptr, 0, 0, 1, 1).isValid());
}

TEST(GeoExtent, AntimeridianCrossing)
{
    const GeoExtent across = geo(170, -10, -170, 10);
    EXPECT_TRUE(across.crossesAntimeridian());
    // The width is measured eastward: -170 - 170 = -340, plus 360 gives 20.
    EXPECT_DOUBLE_EQ(across.width(), 20.0);
    EXPECT_DOUBLE_EQ(across.east(), -170.0);
    // Both edges name the same meridian, yet this is the full 360 degrees and not a crossing. East
    // must stay 180, because wrapping it to -180 would leave no width.
    EXPECT_FALSE(geo(-180, -90, 180, 90).crossesAntimeridian());
    EXPECT_TRUE(geo(-180, -90, 180, 90).isWholeEarth());
    EXPECT_DOUBLE_EQ(geo(-180, -90, 180, 90).east(), 180.0);
    EXPECT_FALSE(geo(10, 0, 20, 10).crossesAntimeridian());
    // Written past 180 it is the same extent.
    expectExtent(geo(170, -10, 190, 10), 170, -10, -170, 10);

    struct Case
    {
        double x, y;
        bool inside;
    };
    // Edges and corners count as inside, and both spellings of the 180th meridian are accepted.
    // The last case is wrapped before the test: 535 - 360 = 175.
    const Case cases[] = {{175, 0, true},     {-175, 0, true},    {180, 0, true}, {-180, 0, true},
                          {170, 10, true},    {-170, -10, true},  {0, 0, false},  {169.9, 0, false},
                          {-169.9, 0, false}, {175, 10.1, false}, {535, 0, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        EXPECT_EQ(across.contains(c.x, c.y), c.inside);
    }

    // The first part ends at 180 and the second starts at -180, so neither part crosses. An extent
    // that does not cross returns false.
    GeoExtent west, east;
    ASSERT_TRUE(across.splitAcrossAntimeridian(west, east));
    expectExtent(west, 170, -10, 180, 10);
    expectExtent(east, -180, -10, -170, 10);
    EXPECT_FALSE(geo(0, 0, 1, 1).splitAcrossAntimeridian(west, east));

    double cx, cy;
    ASSERT_TRUE(across.getCentroid(cx, cy));
    // The middle of 170 and -170 may be written as 180 or -180, hence the absolute value. In the
    // second case 160 plus half of the 60 degree width is 190, which wraps to -170.
    EXPECT_NEAR(std::fabs(cx), 180.0, 1e-9);
    EXPECT_NEAR(cy, 0.0, 1e-9);
    EXPECT_NEAR(geo(160, 0, -140, 10).getCentroid().x(), -170.0, 1e-9);
}

TEST(GeoExtent, IntersectsAcrossTheAntimeridian)
{
    const GeoExtent across = geo(170, -10, -170, 10);
    struct Case
    {
        GeoExtent other;
        bool meets;
    };
    // The last case spans 338 degrees the other way round and still misses, stopping one degree
    // short of either edge. The test runs in both directions because intersection must be
    // symmetric.
    const Case cases[] = {
        {geo(-175, 0, -160, 5), true},   {geo(160, 0, 175, 5), true},    {geo(0, 0, 10, 5), false},
        {geo(-180, -90, 180, 90), true}, {geo(175, 20, 178, 30), false}, {geo(179, -1, -179, 1), true},
        {geo(-169, 0, 169, 5), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.other.toString());
        EXPECT_EQ(across.intersects(c.other), c.meets);
        EXPECT_EQ(c.other.intersects(across), c.meets);
    }
}

TEST(GeoExtent, UnionGrowsTheShorterWayRound)
{
    GeoExtent e = geo(170, 0, 175, 5);
    // Reaching -175 takes 10 degrees eastward from 175 but 345 westward from 170, so the east edge
    // moves and the extent begins to cross.
    ASSERT_TRUE(e.expandToInclude(-175, 8));
    expectExtent(e, 170, 0, -175, 8);
    EXPECT_TRUE(e.crossesAntimeridian());

    GeoExtent u = geo(170, 0, 175, 5);
    ASSERT_TRUE(u.expandToInclude(geo(-178, -5, -170, 2)));
    expectExtent(u, 170, -5, -170, 5);

    GeoExtent plain = geo(0, 0, 10, 10);
    plain.expandToInclude(geo(20, -5, 30, 5));
    expectExtent(plain, 0, -5, 30, 10);

    GeoExtent covered = geo(-10, 0, 10, 10);
    covered.expandToInclude(geo(-5, 2, 5, 8));
    expectExtent(covered, -10, 0, 10, 10);

    // With a reference but no area yet, the first point becomes a valid extent of zero size
    // instead of being merged with made-up edges.
    GeoExtent fromPoint(wgs84());
    ASSERT_TRUE(fromPoint.expandToInclude(5, 6));
    expectExtent(fromPoint, 5, 6, 5, 6);

    GeoExtent merc(SpatialReference::create("spherical-mercator"), 0, 0, 10, 10);
    merc.expandToInclude(-5, 20);
    expectExtent(merc, -5, 0, 10, 20);
}

TEST(GeoExtent, Intersection)
{
    expectExtent(geo(0, 0, 10, 10).intersectionSameSRS(geo(5, 5, 20, 20)), 5, 5, 10, 10);
    expectExtent(geo(170, -10, -170, 10).intersectionSameSRS(geo(-180, -5, -175, 5)), -180, -5, -175, 5);
    // Clipping by the whole earth keeps the crossing form rather than cutting the result at 180.
    // The disjoint pair below gives an invalid extent, so validity is the test for an empty
    // result.
    expectExtent(geo(170, -10, -170, 10).intersectionSameSRS(geo(-180, -90, 180, 90)), 170, -10, -170, 10);
    EXPECT_FALSE(geo(0, 0, 10, 10).intersectionSameSRS(geo(20, 20, 30, 30)).isValid());
}

TEST(GeoExtent, TransformToMercatorAndBack)
{
    const SpatialReference* merc = SpatialReference::create("spherical-mercator");
    // Mercator cannot show the poles, so latitude 90 has to be limited to the edge of the square
    // plane, about 20037508 m.
    const GeoExtent world = geo(-180, -90, 180, 90).transform(merc);
    ASSERT_TRUE(world.isValid());
    EXPECT_NEAR(world.west(), -20037508.342789244, 1e-6);
    EXPECT_NEAR(world.north(), 20037508.342789244, 1e-3);

    // The x value is 10 degrees at about 111319.49 m each. The y value for the same 10 degrees is
    // larger because Mercator stretches away from the equator.
    const GeoExtent back = GeoExtent(merc, 0, 0, 1113194.907932736, 1118889.974857959).transform(wgs84());
    expectExtent(back, 0, 0, 10, 10);

    // An extent across the antimeridian covers both ends of the Mercator plane.
    const GeoExtent across = geo(170, -10, -170, 10).transform(merc);
    ASSERT_TRUE(across.isValid());
    EXPECT_NEAR(across.west(), -20037508.342789244, 1e-6);
    EXPECT_NEAR(across.east(), 20037508.342789244, 1e-6);

    EXPECT_TRUE(geo(170, -10, -170, 10).contains(-175, 0, wgs84()));

    // A projected extent over the antimeridian comes back across it, not
    // around the world.
    const GeoExtent utm =
        GeoExtent(SpatialReference::create("epsg:32601"), 100000, 0, 300000, 100000).transform(wgs84());
    // This zone is centred on 177 W at easting 500000. The west edge lies 400 km further west,
    // about 3.59 degrees, so -180.59 wraps to 179.41, while the east edge remains at -178.8.
    ASSERT_TRUE(utm.isValid());
    EXPECT_TRUE(utm.crossesAntimeridian());
    EXPECT_NEAR(utm.west(), 179.41, 0.01);
    EXPECT_NEAR(utm.east(), -178.8, 0.01);
    EXPECT_LT(utm.width(), 2.0);
    // The whole Mercator plane still spans every longitude.
    EXPECT_DOUBLE_EQ(world.transform(wgs84()).width(), 360.0);
    EXPECT_TRUE(world.contains(GeoPoint(wgs84(), 116, 39, 0)));
}

TEST(GeoExtent, NormalizeX)
{
    // Values outside the range wrap by whole turns, 190 - 360 = -170, and both 180 and -180 are
    // kept as they are. Projected x values pass through unchanged.
    EXPECT_DOUBLE_EQ(geo(0, 0, 1, 1).normalizeX(190), -170);
    EXPECT_DOUBLE_EQ(geo(0, 0, 1, 1).normalizeX(180), 180);
    EXPECT_DOUBLE_EQ(geo(0, 0, 1, 1).normalizeX(-540), -180);
    EXPECT_DOUBLE_EQ(GeoExtent(SpatialReference::create("spherical-mercator"), 0, 0, 1, 1).normalizeX(190), 190);
}

TEST(Bounds, ValidityAndSetOperations)
{
    EXPECT_FALSE(Bounds().isValid());
    // A box of zero size is valid, so validity does not imply an area.
    EXPECT_TRUE(Bounds(0, 0, 0, 0).isValid());
    EXPECT_FALSE(Bounds(1, 0, 0, 1).isValid());
    const Bounds a(0, 0, 10, 10), b(5, 5, 20, 20);
    EXPECT_TRUE(a.intersects(b));
    const Bounds i = a.intersectionWith(b);
    EXPECT_DOUBLE_EQ(i.xMin(), 5);
    EXPECT_DOUBLE_EQ(i.xMax(), 10);
    const Bounds u = a.unionWith(b);
    EXPECT_DOUBLE_EQ(u.width(), 20);
    EXPECT_FALSE(a.intersectionWith(Bounds(11, 11, 12, 12)).isValid());
    EXPECT_EQ(a.center2d(), osg::Vec2d(5, 5));
    EXPECT_TRUE(a.contains(10, 10));
}

TEST(DataExtent, KeepsLevels)
{
    DataExtent d(geo(0, 0, 1, 1), 2, 12);
    EXPECT_TRUE(d.isValid());
    EXPECT_EQ(d.minLevel().get(), 2u);
    EXPECT_EQ(d.maxLevel().get(), 12u);
    EXPECT_TRUE(d.maxLevel().isSet());
    // Levels that were not given stay unset, which is different from level zero.
    EXPECT_FALSE(DataExtent(geo(0, 0, 1, 1)).minLevel().isSet());
}
