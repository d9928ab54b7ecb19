#include <osgEarth/GeoData>

#include <gtest/gtest.h>

using namespace osgEarth;

namespace {

// Terrain of constant height, counting its queries.
struct FlatTerrain : public TerrainResolver
{
    explicit FlatTerrain(double h, bool answers = true) : height(h), answers(answers) {}
    bool getHeight(const SpatialReference*, double, double, double* msl, double* hae) const override
    {
        ++queries;
        if (!answers)
            return false;
        *msl = height;
        if (hae)
            *hae = height;
        return true;
    }
    double height;
    bool answers;
    mutable int queries = 0;
};

const SpatialReference* wgs84()
{
    return SpatialReference::create("wgs84");
}

} // namespace

TEST(GeoPoint, DefaultIsInvalid)
{
    GeoPoint p;
    EXPECT_FALSE(p.isValid());
    osg::Vec3d world;
    EXPECT_FALSE(p.toWorld(world));
    EXPECT_FALSE(p.transform(wgs84()).isValid());
    EXPECT_TRUE(GeoPoint(wgs84(), 1, 2, 3).isValid());
    EXPECT_EQ(GeoPoint(wgs84(), 1, 2, 3).altitudeMode(), ALTMODE_ABSOLUTE);
    EXPECT_EQ(GeoPoint(wgs84(), 1, 2).altitudeMode(), ALTMODE_RELATIVE);
}

TEST(GeoPoint, WorldRoundTrip)
{
    const GeoPoint p(wgs84(), 116.3975, 39.9087, 50, ALTMODE_ABSOLUTE);
    osg::Vec3d world;
    ASSERT_TRUE(p.toWorld(world));
    EXPECT_NEAR(world.x(), -2178190.067130, 1e-6);
    EXPECT_NEAR(world.z(), 4070246.777032, 1e-6);
    GeoPoint back;
    ASSERT_TRUE(back.fromWorld(wgs84(), world));
    EXPECT_NEAR(back.x(), 116.3975, 1e-9);
    EXPECT_NEAR(back.y(), 39.9087, 1e-9);
    EXPECT_NEAR(back.alt(), 50, 1e-6);
    EXPECT_TRUE(back.isAbsolute());
}

TEST(GeoPoint, RelativeAltitudeNeedsTheTerrain)
{
    const GeoPoint p(wgs84(), 10, 20, 5, ALTMODE_RELATIVE);
    osg::Vec3d world, expected;
    EXPECT_FALSE(p.toWorld(world));
    FlatTerrain terrain(100);
    ASSERT_TRUE(p.toWorld(world, &terrain));
    GeoPoint(wgs84(), 10, 20, 105).toWorld(expected);
    EXPECT_NEAR((world - expected).length(), 0.0, 1e-6);
    EXPECT_EQ(terrain.queries, 1);

    FlatTerrain silent(0, false);
    EXPECT_FALSE(p.toWorld(world, &silent));

    GeoPoint q = p;
    ASSERT_TRUE(q.makeAbsolute(&terrain));
    EXPECT_DOUBLE_EQ(q.z(), 105);
    ASSERT_TRUE(q.makeRelative(&terrain));
    EXPECT_DOUBLE_EQ(q.z(), 5);
}

TEST(GeoPoint, TransformKeepsModeAndHeight)
{
    const GeoPoint p(wgs84(), 116.3975, 39.9087, 50, ALTMODE_RELATIVE);
    const GeoPoint m = p.transform(SpatialReference::create("spherical-mercator"));
    ASSERT_TRUE(m.isValid());
    EXPECT_NEAR(m.x(), 12957310.429610, 1e-6);
    EXPECT_NEAR(m.y(), 4852683.668737, 1e-6);
    EXPECT_DOUBLE_EQ(m.z(), 50);
    EXPECT_TRUE(m.isRelative());
    EXPECT_FALSE(GeoPoint(wgs84(), 0, 90, 0).transform(SpatialReference::create("spherical-mercator")).isValid());
}

TEST(GeoPoint, LocalFrames)
{
    const GeoPoint p(wgs84(), 0, 0, 0);
    osg::Matrixd l2w, w2l;
    ASSERT_TRUE(p.createLocalToWorld(l2w));
    ASSERT_TRUE(p.createWorldToLocal(w2l));
    const osg::Vec3d up = osg::Vec3d(0, 0, 1) * l2w - l2w.getTrans();
    EXPECT_NEAR(up.x(), 1.0, 1e-9);
    const osg::Vec3d local = osg::Vec3d(6378137 + 10, 0, 0) * w2l;
    EXPECT_NEAR(local.z(), 10, 1e-6);
    osg::Vec3d worldUp;
    ASSERT_TRUE(p.createWorldUpVector(worldUp));
    EXPECT_NEAR(worldUp.x(), 1.0, 1e-9);
}

TEST(GeoPoint, ConfigRoundTrip)
{
    const GeoPoint p(wgs84(), 116.5, 39.25, 12.5, ALTMODE_ABSOLUTE);
    const Config conf = p.getConfig();
    EXPECT_EQ(conf.value("long"), "116.5");
    EXPECT_EQ(conf.value("lat"), "39.25");
    EXPECT_EQ(conf.value("alt"), "12.5");
    EXPECT_EQ(GeoPoint(conf), p);

    const GeoPoint rel(wgs84(), 1, 2, 3, ALTMODE_RELATIVE);
    EXPECT_EQ(rel.getConfig().value("hat"), "3");
    EXPECT_EQ(GeoPoint(rel.getConfig()), rel);

    Config xy;
    xy.add("x", "1");
    xy.add("y", "2");
    EXPECT_FALSE(GeoPoint(xy).isValid()); // no reference
    const GeoPoint withDefault(xy, wgs84());
    ASSERT_TRUE(withDefault.isValid());
    EXPECT_DOUBLE_EQ(withDefault.x(), 1);
    Config broken = xy;
    broken.set("x", "east");
    EXPECT_FALSE(GeoPoint(broken, wgs84()).isValid());
}
