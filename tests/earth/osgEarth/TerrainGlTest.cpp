// The terrain on screen: a generated world image (west red, east blue, green
// at the poles) on the globe and on the flat map, rendered off screen and
// read back; layer switches and colour filters change the pixels without
// rebuilding tiles.
#include "OffscreenViewer.h"
#include "TerrainFixtures.h"

#include <osgEarth/MapNode>
#include <osgEarth/SpatialReference>

#include <gtest/gtest.h>

#include <osgDB/DatabasePager>

using namespace osgEarth;
using namespace terrain_test;

namespace {

const int W = 160, H = 120;

class OffscreenView : public gl_test::OffscreenViewer
{
public:
    explicit OffscreenView(osg::Node* scene) : OffscreenViewer(scene, W, H, 1.0, 1.0e8, true) {}

    // Renders until the pager has nothing left to do.
    void settle(int maxFrames = 400)
    {
        for (int i = 0; i < maxFrames; ++i) {
            viewer().frame();
            osgDB::DatabasePager* pager = viewer().getDatabasePager();
            if (i > 5 && pager && pager->getFileRequestListSize() == 0 && pager->getDataToMergeListSize() == 0 &&
                !pager->getRequestsInProgress())
                break;
            OpenThreads::Thread::microSleep(2000);
        }
        viewer().frame();
    }

    osg::Vec4 pixel(int x, int y) const { return osg::Vec4(rgb(x, y), 1.f); }
    osg::Vec4 centre() const { return pixel(W / 2, H / 2); }
};

::testing::AssertionResult near(const osg::Vec4& actual, const osg::Vec4& expected, float tol = 0.03f)
{
    for (int i = 0; i < 3; ++i) {
        if (std::fabs(actual[i] - expected[i]) > tol)
            return ::testing::AssertionFailure()
                   << "got (" << actual.r() << ", " << actual.g() << ", " << actual.b() << "), expected ("
                   << expected.r() << ", " << expected.g() << ", " << expected.b() << ")";
    }
    return ::testing::AssertionSuccess();
}

osg::Vec3d ecef(double lon, double lat, double h)
{
    osg::Vec3d w;
    GeoPoint(SpatialReference::create("wgs84"), lon, lat, h).toWorld(w);
    return w;
}

Config block(const std::string& key, std::initializer_list<std::pair<const char*, const char*>> values)
{
    Config c(key);
    for (const auto& v : values)
        c.add(v.first, v.second);
    return c;
}

const osg::Vec4 red(1, 0, 0, 1), blue(0, 0, 1, 1), green(0, 1, 0, 1), white(1, 1, 1, 1);

} // namespace

TEST(TerrainRender, GlobeShowsTheWorldImage)
{
    osg::ref_ptr<Map> map = makeMap(true);
    osg::ref_ptr<ImageLayer> world = makeImageLayer("world", map->getProfile(), westRedEastBlue);
    map->addImageLayer(world.get());
    osg::ref_ptr<MapNode> mapNode = new MapNode(map.get());
    OffscreenView view(mapNode.get());
    ASSERT_TRUE(view.ok);

    struct Case
    {
        double lon, lat;
        osg::Vec3d up;
        osg::Vec4 expected;
    } cases[] = {
        {-90, 0, {0, 0, 1}, red},    {90, 0, {0, 0, 1}, blue},  {-30, 40, {0, 0, 1}, red},
        {150, -40, {0, 0, 1}, blue}, {0, 90, {1, 0, 0}, green}, {0, -90, {1, 0, 0}, green},
    };
    for (const Case& c : cases) {
        view.lookAt(ecef(c.lon, c.lat, 1.5e7), osg::Vec3d(0, 0, 0), c.up);
        view.settle();
        EXPECT_TRUE(near(view.centre(), c.expected)) << c.lon << "," << c.lat;
        // Space around the globe stays black.
        EXPECT_TRUE(near(view.pixel(0, 0), osg::Vec4(0, 0, 0, 1)));
    }
    // Close to the ground the pager brings finer tiles in.
    view.lookAt(ecef(-60, 20, 2.0e5), ecef(-60, 20, 0), osg::Vec3d(0, 0, 1));
    view.settle();
    EXPECT_TRUE(near(view.centre(), red));
    EXPECT_GT(mapNode->getTerrainEngine()->getNumTilesBuilt(), 20u);
}

TEST(TerrainRender, FlatMapShowsTheWorldImage)
{
    // The layer on the map's own profile, and on the geodetic profile (resampled).
    for (const char* layerProfile : {Profile::SPHERICAL_MERCATOR.c_str(), Profile::GLOBAL_GEODETIC.c_str()}) {
        SCOPED_TRACE(layerProfile);
        osg::ref_ptr<Map> map = makeMap(false);
        map->addImageLayer(makeImageLayer("world", Profile::createNamed(layerProfile), westRedEastBlue).get());
        osg::ref_ptr<MapNode> mapNode = new MapNode(map.get());
        OffscreenView view(mapNode.get());
        ASSERT_TRUE(view.ok);

        struct Case
        {
            double x, y;
            osg::Vec4 expected;
        } cases[] = {{-1.0e7, 0, red}, {1.0e7, 0, blue}, {-5.0e5, 3.0e6, red}, {5.0e5, -3.0e6, blue}};
        for (const Case& c : cases) {
            view.lookAt(osg::Vec3d(c.x, c.y, 3.0e6), osg::Vec3d(c.x, c.y, 0), osg::Vec3d(0, 1, 0));
            view.settle();
            EXPECT_TRUE(near(view.centre(), c.expected)) << c.x << "," << c.y;
        }
        // Across the prime meridian: red on the left, blue on the right.
        view.lookAt(osg::Vec3d(0, 0, 1.0e6), osg::Vec3d(0, 0, 0), osg::Vec3d(0, 1, 0));
        view.settle();
        EXPECT_TRUE(near(view.pixel(W / 4, H / 2), red));
        EXPECT_TRUE(near(view.pixel(3 * W / 4, H / 2), blue));
    }
}

TEST(TerrainRender, VisibilityAndOpacityWithoutRebuilding)
{
    osg::ref_ptr<Map> map = makeMap(true);
    osg::ref_ptr<ImageLayer> world = makeImageLayer("world", map->getProfile(), westRedEastBlue);
    map->addImageLayer(world.get());
    osg::ref_ptr<MapNode> mapNode = new MapNode(map.get());
    OffscreenView view(mapNode.get());
    ASSERT_TRUE(view.ok);
    view.lookAt(ecef(-90, 0, 1.5e7), osg::Vec3d(0, 0, 0), osg::Vec3d(0, 0, 1));
    view.settle();
    ASSERT_TRUE(near(view.centre(), red));
    TerrainEngineNode* engine = mapNode->getTerrainEngine();
    const unsigned built = engine->getNumTilesBuilt();
    const unsigned rebuilds = engine->getNumRebuilds();

    world->setVisible(false);
    view.settle();
    EXPECT_TRUE(near(view.centre(), white)); // the terrain's own colour

    world->setVisible(true);
    world->setOpacity(0.5f);
    view.settle();
    EXPECT_TRUE(near(view.centre(), osg::Vec4(1, 0.5f, 0.5f, 1), 0.04f));

    world->setOpacity(1.0f);
    view.settle();
    EXPECT_TRUE(near(view.centre(), red));
    EXPECT_EQ(engine->getNumTilesBuilt(), built);
    EXPECT_EQ(engine->getNumRebuilds(), rebuilds);

    // Disabling hides the layer at once; enabling it again reads its images anew.
    world->setEnabled(false);
    view.settle();
    EXPECT_TRUE(near(view.centre(), white));
    EXPECT_EQ(engine->getNumRebuilds(), rebuilds);
    world->setEnabled(true);
    view.settle();
    EXPECT_TRUE(near(view.centre(), red));
    EXPECT_EQ(engine->getNumRebuilds(), rebuilds + 1);

    // A second layer over the first hides it where it is opaque.
    map->addImageLayer(
        makeImageLayer("green", map->getProfile(), [](double, double) { return osg::Vec4(0, 1, 0, 1); }).get());
    view.settle();
    EXPECT_EQ(engine->getNumRebuilds(), rebuilds + 2);
    EXPECT_TRUE(near(view.centre(), green));
}

TEST(TerrainRender, ColorFiltersFollowTheirFormulas)
{
    struct Case
    {
        const char* name;
        Config filter;
        osg::Vec4 source;
        osg::Vec4 expected;
    } cases[] = {
        {"rgb", block("rgb", {{"g", "0.5"}, {"b", "0.25"}}), {1, 0, 0, 1}, {1, 0.5f, 0.25f, 1}},
        {"brightness_contrast",
         block("brightness_contrast", {{"b", "0.5"}, {"c", "1.0"}}),
         {1, 1, 1, 1},
         {0.5f, 0.5f, 0.5f, 1}},
        {"gamma", block("gamma", {{"rgb", "2.0"}}), {0.25f, 0.25f, 0.25f, 1}, {0.5f, 0.5f, 0.5f, 1}},
        {"chroma_key",
         block("chroma_key", {{"r", "1"}, {"g", "0"}, {"b", "0"}, {"distance", "0.1"}}),
         {1, 0, 0, 1},
         white},
        {"hsl", block("hsl", {{"l", "-0.25"}}), {1, 0, 0, 1}, {0.5f, 0, 0, 1}},
        {"cmyk", block("cmyk", {{"k", "0.5"}}), {1, 1, 1, 1}, {0.5f, 0.5f, 0.5f, 1}},
        {"glsl", block("glsl", {{"code_segment", "color.rgb = color.gbr;"}}), {1, 0, 0, 1}, {0, 0, 1, 1}},
    };
    for (const Case& c : cases) {
        osg::ref_ptr<Map> map = makeMap(false);
        Config extra("image");
        Config filters("color_filters");
        filters.add(c.filter);
        extra.add(filters);
        const osg::Vec4 source = c.source;
        map->addImageLayer(makeImageLayer(
                               "l", map->getProfile(), [source](double, double) { return source; }, extra)
                               .get());
        osg::ref_ptr<MapNode> mapNode = new MapNode(map.get());
        OffscreenView view(mapNode.get());
        ASSERT_TRUE(view.ok);
        view.lookAt(osg::Vec3d(0, 0, 1.0e7), osg::Vec3d(0, 0, 0), osg::Vec3d(0, 1, 0));
        view.settle();
        EXPECT_TRUE(near(view.centre(), c.expected)) << c.name;
    }
}
