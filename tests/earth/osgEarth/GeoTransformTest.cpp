// Placement of geo transforms: the local frame of their point, and relative
// altitudes standing on the terrain, placed again as finer tiles load.
#include "TerrainFixtures.h"

#include <osgEarth/GeoTransform>
#include <osgEarth/MapNode>
#include <osgEarth/SpatialReference>

#include <gtest/gtest.h>

#include <cmath>

using namespace osgEarth;
using namespace terrain_test;

namespace {

// A cone 1000 m high and 10 km in radius, on a plane at 100 m, away from the
// posts of the coarse tiles.
const double kConeX = 6.0e5, kConeY = 6.0e5;
float cone(double x, double y)
{
    const double r = std::hypot(x - kConeX, y - kConeY);
    return static_cast<float>(100.0 + std::max(0.0, 1000.0 - r * 0.1));
}

void expectNear(const osg::Vec3d& a, const osg::Vec3d& b, double tolerance, const std::string& what)
{
    EXPECT_NEAR(a.x(), b.x(), tolerance) << what;
    EXPECT_NEAR(a.y(), b.y(), tolerance) << what;
    EXPECT_NEAR(a.z(), b.z(), tolerance) << what;
}

} // namespace

TEST(GeoTransform, MatrixIsTheLocalFrameOfThePoint)
{
    const struct
    {
        const char* srs;
        double x, y, z;
    } cases[] = {
        {"wgs84", 10.0, 45.0, 100.0},
        {"wgs84", -170.0, -80.0, 0.0},
        {"spherical-mercator", 1.0e6, -2.0e6, 250.0},
        {"spherical-mercator", 0.0, 0.0, 0.0},
    };
    for (const auto& c : cases) {
        const std::string what = std::string(c.srs) + " " + std::to_string(c.x) + "," + std::to_string(c.y);
        const SpatialReference* srs = SpatialReference::get(c.srs);
        ASSERT_NE(srs, nullptr) << what;
        const GeoPoint p(srs, c.x, c.y, c.z, ALTMODE_ABSOLUTE);
        osg::ref_ptr<GeoTransform> xf = new GeoTransform();
        ASSERT_TRUE(xf->setPosition(p)) << what;
        EXPECT_EQ(xf->getPosition(), p) << what;

        osg::Vec3d world;
        ASSERT_TRUE(p.toWorld(world)) << what;
        expectNear(xf->getMatrix().getTrans(), world, 1e-6, what);
        osg::Matrixd l2w;
        ASSERT_TRUE(p.createLocalToWorld(l2w));
        EXPECT_EQ(xf->getMatrix(), l2w) << what;
    }
    // A projected point has its world position as it stands.
    osg::ref_ptr<GeoTransform> xf = new GeoTransform();
    ASSERT_TRUE(xf->setPosition(GeoPoint(SpatialReference::get("spherical-mercator"), 5, 6, 7, ALTMODE_ABSOLUTE)));
    expectNear(xf->getMatrix().getTrans(), osg::Vec3d(5, 6, 7), 1e-9, "projected");

    // An invalid point leaves the transform where it was.
    EXPECT_FALSE(xf->setPosition(GeoPoint::INVALID));
    expectNear(xf->getMatrix().getTrans(), osg::Vec3d(5, 6, 7), 1e-9, "after an invalid point");
}

TEST(GeoTransform, RelativeAltitudeStandsOnTheTerrain)
{
    for (bool geocentric : {false, true}) {
        osg::ref_ptr<Map> map = makeMap(geocentric);
        map->addElevationLayer(
            makeElevationLayer("flat", map->getProfile(), [](double, double) { return 50.0f; }).get());
        osg::ref_ptr<MapNode> mapNode = new MapNode(map.get());
        const double x = geocentric ? 10.0 : 1000.0, y = geocentric ? 45.0 : 2000.0;
        pageInTowards(mapNode->getTerrainEngine(), x, y, 8);

        osg::ref_ptr<GeoTransform> xf = new GeoTransform();
        xf->setTerrain(mapNode->getTerrain());
        EXPECT_EQ(xf->getTerrain(), mapNode->getTerrain());
        ASSERT_TRUE(xf->setPosition(GeoPoint(map->getSRS(), x, y, 10.0, ALTMODE_RELATIVE)));
        EXPECT_TRUE(xf->getPosition().isRelative()) << "the position is kept as given";

        osg::Vec3d expected;
        ASSERT_TRUE(GeoPoint(map->getSRS(), x, y, 60.0, ALTMODE_ABSOLUTE).toWorld(expected));
        // The globe's tiles are chords of the ellipsoid: a little below it.
        expectNear(xf->getMatrix().getTrans(), expected, geocentric ? 0.5 : 1e-2,
                   geocentric ? "geocentric" : "projected");

        // Without the terrain the altitude stands on zero.
        xf->setTerrain(nullptr);
        ASSERT_TRUE(GeoPoint(map->getSRS(), x, y, 10.0, ALTMODE_ABSOLUTE).toWorld(expected));
        expectNear(xf->getMatrix().getTrans(), expected, 1e-2, "without terrain");
        EXPECT_EQ(mapNode->getTerrain()->getNumTerrainCallbacks(), 0u);
    }
}

TEST(GeoTransform, PlacedAgainWhenFinerTilesLoadUnderIt)
{
    osg::ref_ptr<Map> map = makeMap(false);
    map->addElevationLayer(makeElevationLayer("cone", map->getProfile(), cone).get());
    osg::ref_ptr<MapNode> mapNode = new MapNode(map.get());
    update(mapNode.get());

    osg::ref_ptr<GeoTransform> xf = new GeoTransform();
    xf->setTerrain(mapNode->getTerrain());
    ASSERT_TRUE(xf->setPosition(GeoPoint(map->getSRS(), kConeX + 3000.0, kConeY + 1500.0, 5.0, ALTMODE_RELATIVE)));
    // The root tiles are far coarser than the cone.
    EXPECT_LT(xf->getMatrix().getTrans().z(), 500.0);

    pageInTowards(mapNode->getTerrainEngine(), kConeX + 3000.0, kConeY + 1500.0, 14);
    update(mapNode.get());
    EXPECT_NEAR(xf->getMatrix().getTrans().z(), cone(kConeX + 3000.0, kConeY + 1500.0) + 5.0, 20.0);

    // A transform that is gone takes its callback off the terrain.
    xf = nullptr;
    EXPECT_EQ(mapNode->getTerrain()->getNumTerrainCallbacks(), 0u);
}
