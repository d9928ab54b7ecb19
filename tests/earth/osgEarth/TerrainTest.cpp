// Heights, points under the mouse and tile callbacks of the live terrain,
// over generated elevation grids, with tiles paged in without a viewer.
#include "TerrainFixtures.h"

#include <osgEarth/MapNode>
#include <osgEarth/SpatialReference>
#include <osgEarth/Terrain>

#include <gtest/gtest.h>

#include <osg/MatrixTransform>
#include <osg/PagedLOD>
#include <osg/ShapeDrawable>
#include <osgDB/ReadFile>
#include <osgViewer/View>

#include <cmath>

using namespace osgEarth;
using namespace terrain_test;

namespace {

// A cone 1000 m high and 10 km in radius around the origin, on a plane at 100 m.
float cone(double x, double y)
{
    const double r = std::sqrt(x * x + y * y);
    return static_cast<float>(100.0 + std::max(0.0, 1000.0 - r * 0.1));
}

// A tilted plane in degrees of a geographic profile.
float plane(double lon, double lat)
{
    return static_cast<float>(500.0 + 100.0 * lon - 20.0 * lat);
}

} // namespace

TEST(TerrainHeight, ProjectedConeWithinGridResolution)
{
    osg::ref_ptr<Map> map = makeMap(false);
    map->addElevationLayer(makeElevationLayer("cone", map->getProfile(), cone).get());
    osg::ref_ptr<MapNode> mapNode = new MapNode(map.get());
    const unsigned lod = 14;
    // Grid spacing at that level: the tile width over 16 cells.
    const double cell = map->getProfile()->getExtent().width() / (1u << lod) / 16.0;

    struct Case
    {
        double x, y;
    } cases[] = {{3000, 1}, {1, -5000}, {-4000, 4000}, {20000, 20000}, {7500, -2500}};
    for (const Case& c : cases) {
        pageInTowards(mapNode->getTerrainEngine(), c.x, c.y, lod);
        double hamsl = -1, hae = -1;
        ASSERT_TRUE(mapNode->getTerrain()->getHeight(map->getSRS(), c.x, c.y, &hamsl, &hae)) << c.x << "," << c.y;
        // The cone's slope is 0.1: one grid cell of error at most.
        EXPECT_NEAR(hamsl, cone(c.x, c.y), 0.1 * cell + 0.01) << c.x << "," << c.y;
        EXPECT_DOUBLE_EQ(hamsl, hae);
    }
}

TEST(TerrainHeight, GeocentricPlaneAndOtherSRS)
{
    osg::ref_ptr<Map> map = makeMap(true);
    map->addElevationLayer(makeElevationLayer("plane", map->getProfile(), plane).get());
    osg::ref_ptr<MapNode> mapNode = new MapNode(map.get());
    pageInTowards(mapNode->getTerrainEngine(), 10.0, 45.0, 12);

    double h = 0;
    ASSERT_TRUE(mapNode->getTerrain()->getHeight(map->getSRS(), 10.0, 45.0, &h));
    EXPECT_NEAR(h, plane(10.0, 45.0), 0.5);
    ASSERT_TRUE(mapNode->getTerrain()->getHeight(nullptr, 10.0001, 44.9999, &h));
    EXPECT_NEAR(h, plane(10.0001, 44.9999), 0.5);

    // The same point asked in spherical Mercator metres.
    const SpatialReference* merc = SpatialReference::create("spherical-mercator");
    osg::Vec3d m;
    ASSERT_TRUE(map->getSRS()->transform(osg::Vec3d(10.0, 45.0, 0), merc, m));
    ASSERT_TRUE(mapNode->getTerrain()->getHeight(merc, m.x(), m.y(), &h));
    EXPECT_NEAR(h, plane(10.0, 45.0), 0.5);
}

TEST(TerrainHeight, CoarseGlobeTilesGiveTheGroundNotTheirChords)
{
    // Only the root tiles: their cells span several degrees, so their flat
    // triangles pass kilometres below the ground their posts stand on.
    osg::ref_ptr<Map> map = makeMap(true);
    map->addElevationLayer(makeElevationLayer("plane", map->getProfile(), plane).get());
    osg::ref_ptr<MapNode> mapNode = new MapNode(map.get());
    for (const osg::Vec2d& p : {osg::Vec2d(10.0, 45.0), osg::Vec2d(-123.4, -33.3), osg::Vec2d(2.8, 2.8)}) {
        double h = 0;
        ASSERT_TRUE(mapNode->getTerrain()->getHeight(map->getSRS(), p.x(), p.y(), &h)) << p.x() << "," << p.y();
        // Between posts the ground varies linearly; the plane does too.
        EXPECT_NEAR(h, plane(p.x(), p.y()), 50.0) << p.x() << "," << p.y();
    }
}

TEST(TerrainHeight, PatchIsTriedBeforeTheTerrain)
{
    osg::ref_ptr<Map> map = makeMap(false);
    map->addElevationLayer(makeElevationLayer("flat", map->getProfile(), [](double, double) { return 50.0f; }).get());
    osg::ref_ptr<MapNode> mapNode = new MapNode(map.get());

    // A box 300 m high on a transform, standing on the ground at (1000, 2000).
    osg::ref_ptr<osg::Geode> box = new osg::Geode();
    box->addDrawable(new osg::ShapeDrawable(new osg::Box(osg::Vec3(0, 0, 150), 200, 200, 300)));
    osg::ref_ptr<osg::MatrixTransform> xf = new osg::MatrixTransform(osg::Matrixd::translate(1000, 2000, 50));
    xf->addChild(box.get());
    mapNode->getLayerNodeGroup()->addChild(xf.get());

    double h = 0;
    ASSERT_TRUE(mapNode->getTerrain()->getHeight(mapNode->getLayerNodeGroup(), map->getSRS(), 1000, 2000, &h));
    EXPECT_NEAR(h, 350.0, 1e-3);
    // Beside the box the terrain answers.
    ASSERT_TRUE(mapNode->getTerrain()->getHeight(mapNode->getLayerNodeGroup(), map->getSRS(), 5000, 2000, &h));
    EXPECT_NEAR(h, 50.0, 1e-3);
    // Without the patch, the box is not seen.
    ASSERT_TRUE(mapNode->getTerrain()->getHeight(map->getSRS(), 1000, 2000, &h));
    EXPECT_NEAR(h, 50.0, 1e-3);
}

TEST(TerrainHeight, NoTerrainNoHeight)
{
    osg::ref_ptr<Map> map = makeMap(false);
    osg::ref_ptr<MapNode> mapNode = new MapNode(map.get());
    double h = 123;
    // Outside the profile no tile exists.
    EXPECT_FALSE(mapNode->getTerrain()->getHeight(map->getSRS(), 3.0e7, 0, &h));
    EXPECT_DOUBLE_EQ(h, 123);
    // Inside it the bare terrain stands at zero.
    ASSERT_TRUE(mapNode->getTerrain()->getHeight(map->getSRS(), 1000, 1000, &h));
    EXPECT_NEAR(h, 0.0, 1e-6);
}

TEST(TerrainMouse, ViewCentreLookingStraightDown)
{
    struct Case
    {
        bool geocentric;
        double x, y;
    } cases[] = {{true, 10.0, 45.0}, {true, -120.0, -30.0}, {false, 2.0e6, -1.0e6}};
    for (const Case& c : cases) {
        osg::ref_ptr<Map> map = makeMap(c.geocentric);
        map->addElevationLayer(
            makeElevationLayer("flat", map->getProfile(), [](double, double) { return 250.0f; }).get());
        osg::ref_ptr<MapNode> mapNode = new MapNode(map.get());
        pageInTowards(mapNode->getTerrainEngine(), c.x, c.y, 10);

        osg::Vec3d target, up;
        GeoPoint(map->getSRS(), c.x, c.y, 250.0).toWorld(target);
        GeoPoint(map->getSRS(), c.x, c.y, 250.0).createWorldUpVector(up);
        osg::Vec3d north = c.geocentric ? osg::Vec3d(0, 0, 1) ^ up ^ up * -1.0 : osg::Vec3d(0, 1, 0);

        osg::ref_ptr<osgViewer::View> view = new osgViewer::View();
        view->setSceneData(mapNode.get());
        view->getCamera()->setViewport(0, 0, 800, 600);
        view->getCamera()->setProjectionMatrixAsPerspective(30.0, 800.0 / 600.0, 10.0, 1.0e7);
        view->getCamera()->setViewMatrixAsLookAt(target + up * 5000.0, target, north);

        osg::Vec3d world, normal;
        ASSERT_TRUE(mapNode->getTerrain()->getWorldCoordsUnderMouse(view.get(), 400, 300, world, normal));
        EXPECT_LT((world - target).length(), 0.5) << c.x << "," << c.y;
        EXPECT_GT(normal * up, 0.999);
        // A corner of the window hits the ground farther away.
        ASSERT_TRUE(mapNode->getTerrain()->getWorldCoordsUnderMouse(view.get(), 10, 10, world));
        EXPECT_GT((world - target).length(), 1000.0);
    }
}

TEST(TerrainCallbacks, FireForTilesEnteringTheScene)
{
    struct Recorder : public TerrainCallback
    {
        std::vector<std::string> keys;
        bool removeAfterFirst = false;
        void onTileAdded(const TileKey& key, osg::Node* graph, TerrainCallbackContext& context) override
        {
            EXPECT_NE(graph, nullptr);
            EXPECT_NE(context.getTerrain(), nullptr);
            keys.push_back(key.str());
            if (removeAfterFirst)
                context.remove();
        }
    };
    osg::ref_ptr<Map> map = makeMap(true);
    osg::ref_ptr<MapNode> mapNode = new MapNode(map.get());
    osg::ref_ptr<Recorder> all = new Recorder();
    osg::ref_ptr<Recorder> once = new Recorder();
    once->removeAfterFirst = true;
    mapNode->getTerrain()->addTerrainCallback(all.get());
    mapNode->getTerrain()->addTerrainCallback(once.get());
    EXPECT_EQ(mapNode->getTerrain()->getNumTerrainCallbacks(), 2u);

    update(mapNode.get());
    std::sort(all->keys.begin(), all->keys.end());
    EXPECT_EQ(all->keys, (std::vector<std::string>{"0/0/0", "0/1/0"}));
    EXPECT_EQ(once->keys.size(), 1u);
    EXPECT_EQ(mapNode->getTerrain()->getNumTerrainCallbacks(), 1u);

    // A tile is reported once; paged-in children are reported when they enter.
    update(mapNode.get());
    EXPECT_EQ(all->keys.size(), 2u);
    pageInTowards(mapNode->getTerrainEngine(), 10.0, 10.0, 1);
    update(mapNode.get());
    ASSERT_EQ(all->keys.size(), 6u);
    std::vector<std::string> children(all->keys.begin() + 2, all->keys.end());
    std::sort(children.begin(), children.end());
    EXPECT_EQ(children, (std::vector<std::string>{"1/2/0", "1/2/1", "1/3/0", "1/3/1"}));

    mapNode->getTerrain()->removeTerrainCallback(all.get());
    EXPECT_EQ(mapNode->getTerrain()->getNumTerrainCallbacks(), 0u);
}

TEST(TerrainPaging, LoaderBuildsChildrenOfTheCurrentTreeOnly)
{
    osg::ref_ptr<Map> map = makeMap(true);
    osg::ref_ptr<MapNode> mapNode = new MapNode(map.get());
    TerrainEngineNode* engine = mapNode->getTerrainEngine();
    osg::PagedLOD* root = dynamic_cast<osg::PagedLOD*>(engine->getChild(0));
    ASSERT_NE(root, nullptr);
    const std::string name = root->getFileName(1);

    osg::ref_ptr<osg::Group> children = dynamic_cast<osg::Group*>(osgDB::readNodeFile(name));
    ASSERT_TRUE(children.valid());
    EXPECT_EQ(children->getNumChildren(), 4u);

    // After a rebuild (new elevation layers give other grids), requests of
    // the old tree give nothing.
    map->addElevationLayer(makeElevationLayer("flat", map->getProfile(), [](double, double) { return 5.0f; }).get());
    update(mapNode.get());
    EXPECT_EQ(engine->getNumRebuilds(), 2u);
    EXPECT_FALSE(osgDB::readNodeFile(name));
    // Malformed names and unknown engines give nothing either.
    EXPECT_FALSE(osgDB::readNodeFile("1_2_3.osgearth_quorvia_tile"));
    EXPECT_FALSE(osgDB::readNodeFile("999999_1_0_0_0.osgearth_quorvia_tile"));
}

TEST(TerrainOptionsLighting, TheTerrainsSettingWinsOverTheMaps)
{
    struct Case
    {
        const char* terrain; // "lighting" of the terrain options, null when unset
        const char* map;     // "lighting" of the map options
        bool lit;
    } cases[] = {
        {nullptr, nullptr, false}, {"true", nullptr, true},   {nullptr, "true", true},
        {"false", "true", false},  {nullptr, "false", false}, {"true", "false", true},
    };
    for (const Case& c : cases) {
        Config options("options");
        options.set("type", "geocentric");
        if (c.map)
            options.set("lighting", c.map);
        Config terrain("terrain");
        if (c.terrain)
            terrain.set("lighting", c.terrain);
        options.add(terrain);
        osg::ref_ptr<Map> map = new Map(MapOptions(ConfigOptions(options)));
        osg::ref_ptr<MapNode> mapNode = new MapNode(map.get());
        EXPECT_EQ(mapNode->getTerrainEngine()->isLightingEnabled(), c.lit)
            << (c.terrain ? c.terrain : "-") << " " << (c.map ? c.map : "-");
    }
    // The setting is written back only when it was given.
    EXPECT_FALSE(TerrainOptions().getConfig().hasValue("lighting"));
    TerrainOptions lit;
    lit.enableLighting() = true;
    EXPECT_EQ(lit.getConfig().value("lighting"), "true");
}
