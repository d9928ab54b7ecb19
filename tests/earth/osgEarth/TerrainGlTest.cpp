// The terrain on screen: a generated world image (west red, east blue, green
// at the poles) on the globe and on the flat map, rendered off screen and
// read back; layer switches, replaced layers and colour filters change the
// pixels without rebuilding tiles; lighting and horizon culling.
#include "OffscreenViewer.h"
#include "TerrainFixtures.h"

#include <osgEarth/MapNode>
#include <osgEarth/SpatialReference>
#include <osgEarth/VirtualProgram>

#include <osg/MatrixTransform>
#include <osg/Texture>

#include <gtest/gtest.h>

#include <osgDB/DatabasePager>

#include <map>
#include <vector>

using namespace osgEarth;
using namespace terrain_test;

namespace {

// Pixel positions in the tests, such as rimX = 18, depend on this size; the centre is (80, 60).
const int W = 160, H = 120;

class OffscreenView : public gl_test::OffscreenViewer
{
public:
    explicit OffscreenView(osg::Node* scene) : OffscreenViewer(scene, W, H, 1.0, 1.0e8, true)
    {
        // A scene that is not a map node leaves _engine empty, and settle then waits for the pager
        // alone.
        if (MapNode* mapNode = dynamic_cast<MapNode*>(scene))
            _engine = mapNode->getTerrainEngine();
    }

    // Renders until the pager and the texture reloads have nothing left to do.
    void settle(int maxFrames = 400)
    {
        for (int i = 0; i < maxFrames; ++i) {
            viewer().frame();
            osgDB::DatabasePager* pager = viewer().getDatabasePager();
            // The pager has no requests until frames have been culled, so empty queues in the
            // first frames mean nothing: the earliest exit is after the seventh frame. Reloads are
            // counted by the engine and not by the pager, hence the extra condition.
            if (i > 5 && pager && pager->getFileRequestListSize() == 0 && pager->getDataToMergeListSize() == 0 &&
                !pager->getRequestsInProgress() && (!_engine.valid() || _engine->getNumPendingReloads() == 0))
                break;
            // Gives the loading threads time to work between frames. With 400 frames this adds at
            // least 0.8 seconds, after which settle returns even if something is still pending.
            OpenThreads::Thread::microSleep(2000);
        }
        // Draws once more, so that the pixels read afterwards include what was merged last.
        viewer().frame();
    }

    // A single frame without waiting, for checks on what shows before the pager has had time to
    // deliver.
    void frame() { viewer().frame(); }
    osg::Vec4 pixel(int x, int y) const { return osg::Vec4(rgb(x, y), 1.f); }
    osg::Vec4 centre() const { return pixel(W / 2, H / 2); }

private:
    osg::observer_ptr<TerrainEngineNode> _engine;
};

// The texture of each image slot on every tile surface in the scene.
struct TileTextures : public osg::NodeVisitor
{
    // Visiting all children reaches tiles at every loaded level, including those that the level of
    // detail hides at the moment.
    TileTextures() : osg::NodeVisitor(TRAVERSE_ALL_CHILDREN) {}
    void apply(osg::Transform& node) override
    {
        // User data together with a state set is what marks a transform as a tile surface here.
        if (node.getUserData() && node.getStateSet()) {
            auto& slots = surfaces[&node];
            // A slot without a texture is stored as null, so the vector has three entries and can
            // be indexed by slot when compared.
            for (unsigned slot = 0; slot < 3; ++slot)
                slots.push_back(node.getStateSet()->getTextureAttribute(slot, osg::StateAttribute::TEXTURE));
        }
        traverse(node);
    }
    // The references keep nodes and textures alive between two snapshots. With bare pointers, a
    // freed texture's address could be taken by a new one, and the two would compare as the same
    // object.
    std::map<osg::ref_ptr<osg::Node>, std::vector<osg::ref_ptr<osg::StateAttribute>>> surfaces;
};

::testing::AssertionResult near(const osg::Vec4& actual, const osg::Vec4& expected, float tol = 0.03f)
{
    // Alpha is left out, as pixel() sets it to 1 anyway. The default tolerance of 0.03 is about 7
    // steps of an 8-bit channel.
    for (int i = 0; i < 3; ++i) {
        if (std::fabs(actual[i] - expected[i]) > tol)
            return ::testing::AssertionFailure()
                   << "got (" << actual.r() << ", " << actual.g() << ", " << actual.b() << "), expected ("
                   << expected.r() << ", " << expected.g() << ", " << expected.b() << ")";
    }
    return ::testing::AssertionSuccess();
}

// Geocentric position of a point h metres above the ellipsoid, used for the eyes and targets of
// views on the globe.
osg::Vec3d ecef(double lon, double lat, double h)
{
    osg::Vec3d w;
    GeoPoint(SpatialReference::create("wgs84"), lon, lat, h).toWorld(w);
    return w;
}

// Builds a filter's configuration: block("gamma", {{"rgb", "2.0"}}) is a gamma element with one
// child, rgb = 2.0.
Config block(const std::string& key, std::initializer_list<std::pair<const char*, const char*>> values)
{
    Config c(key);
    for (const auto& v : values)
        c.add(v.first, v.second);
    return c;
}

const osg::Vec4 red(1, 0, 0, 1), blue(0, 0, 1, 1), green(0, 1, 0, 1), white(1, 1, 1, 1);

// A globe of one image layer, red in the west and blue in the east.
struct RedBlueGlobe
{
    explicit RedBlueGlobe(const char* name)
        : map(makeMap(true)), layer(makeImageLayer(name, map->getProfile(), westRedEastBlue))
    {
        map->addImageLayer(layer.get());
        mapNode = new MapNode(map.get());
    }
    // map has to stay declared before layer: members are initialised in this order, and the
    // layer's initialiser reads the map's profile.
    osg::ref_ptr<Map> map;
    osg::ref_ptr<ImageLayer> layer;
    osg::ref_ptr<MapNode> mapNode;
};

// Looks at the western (red) hemisphere from 15,000 km.
void lookWest(OffscreenView& view)
{
    view.lookAt(ecef(-90, 0, 1.5e7), osg::Vec3d(0, 0, 0), osg::Vec3d(0, 0, 1));
}

// A view that draws, on the western hemisphere with its tiles loaded: red,
// where the layer's changes then show.
void showWest(OffscreenView& view)
{
    // A fatal failure here returns from this helper and not from the test, so callers wrap the
    // call in ASSERT_NO_FATAL_FAILURE.
    ASSERT_TRUE(view.ok);
    lookWest(view);
    view.settle();
    ASSERT_TRUE(near(view.centre(), red));
}

} // namespace

// One view visits both hemispheres and both poles, settling at each stop, so the tiles for a new
// direction are loaded before its pixel is read.
TEST(TerrainRender, GlobeShowsTheWorldImage)
{
    RedBlueGlobe globe("world");
    osg::ref_ptr<MapNode> mapNode = globe.mapNode;
    OffscreenView view(mapNode.get());
    ASSERT_TRUE(view.ok);

    struct Case
    {
        double lon, lat;
        // Over the poles the view runs along the z axis, so z cannot serve as the up direction
        // there and x is used instead.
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

// Runs the same checks for both layer profiles, with a new map and view for each, so that no tile
// of the first run can serve the second.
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
            // Metres in spherical Mercator: 1.0e7 is close to 90 degrees of longitude and 5.0e5
            // about 4.5 degrees. A y of 3.0e6 is about 26 degrees of latitude, well short of the
            // green caps.
            double x, y;
            osg::Vec4 expected;
        } cases[] = {{-1.0e7, 0, red}, {1.0e7, 0, blue}, {-5.0e5, 3.0e6, red}, {5.0e5, -3.0e6, blue}};
        for (const Case& c : cases) {
            // The eye looks straight down the z axis onto the plane, so north, the y axis, has to
            // be up.
            view.lookAt(osg::Vec3d(c.x, c.y, 3.0e6), osg::Vec3d(c.x, c.y, 0), osg::Vec3d(0, 1, 0));
            view.settle();
            EXPECT_TRUE(near(view.centre(), c.expected)) << c.x << "," << c.y;
        }
        // Across the prime meridian: red on the left, blue on the right.
        view.lookAt(osg::Vec3d(0, 0, 1.0e6), osg::Vec3d(0, 0, 0), osg::Vec3d(0, 1, 0));
        view.settle();
        // Columns 40 and 120 lie equally far from column 80, which is on the meridian, so blending
        // along the seam does not reach them.
        EXPECT_TRUE(near(view.pixel(W / 4, H / 2), red));
        EXPECT_TRUE(near(view.pixel(3 * W / 4, H / 2), blue));
    }
}

// The counts taken once the first picture has settled are the baseline for the steps that follow.
// A change that rebuilt the tree would show the right colour too, so the colours alone would not
// tell the two apart.
TEST(TerrainRender, VisibilityAndOpacityWithoutRebuilding)
{
    RedBlueGlobe globe("world");
    osg::ref_ptr<Map> map = globe.map;
    osg::ref_ptr<ImageLayer> world = globe.layer;
    osg::ref_ptr<MapNode> mapNode = globe.mapNode;
    OffscreenView view(mapNode.get());
    ASSERT_NO_FATAL_FAILURE(showWest(view));
    TerrainEngineNode* engine = mapNode->getTerrainEngine();
    const unsigned built = engine->getNumTilesBuilt();
    const unsigned rebuilds = engine->getNumRebuilds();

    world->setVisible(false);
    view.settle();
    EXPECT_TRUE(near(view.centre(), white)); // the terrain's own colour

    world->setVisible(true);
    world->setOpacity(0.5f);
    view.settle();
    // Half red over the white terrain: red is 0.5 * 1 + 0.5 * 1 = 1, green and blue are 0.5 * 0 +
    // 0.5 * 1 = 0.5.
    EXPECT_TRUE(near(view.centre(), osg::Vec4(1, 0.5f, 0.5f, 1), 0.04f));

    world->setOpacity(1.0f);
    view.settle();
    EXPECT_TRUE(near(view.centre(), red));
    // Checked before the layer is disabled, since enabling it again reads images and the later
    // steps compare rebuilds alone.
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
    EXPECT_EQ(engine->getNumRebuilds(), rebuilds);

    // A second layer over the first hides it where it is opaque (on the
    // tiles present: the tree stays).
    map->addImageLayer(
        makeImageLayer("green", map->getProfile(), [](double, double) { return osg::Vec4(0, 1, 0, 1); }).get());
    view.settle();
    EXPECT_EQ(engine->getNumRebuilds(), rebuilds);
    EXPECT_TRUE(near(view.centre(), green));
}

// Each case fills the whole map with one source colour, so the centre pixel is the filter's result
// wherever the view looks.
TEST(TerrainRender, ColorFiltersFollowTheirFormulas)
{
    struct Case
    {
        const char* name;
        // The glsl case swizzles: color.gbr of (1, 0, 0) is (0, 0, 1), so red turns blue. The
        // chroma key equals the source, which makes the layer transparent and lets the white
        // terrain through.
        Config filter;
        osg::Vec4 source;
        // Worked by hand: rgb adds its offsets, 0 + 0.5 and 0 + 0.25; brightness 0.5 halves white;
        // gamma 2 takes the square root, 0.25 to 0.5; hsl lowers the lightness of red from 0.5 to
        // 0.25, which is (0.5, 0, 0); cmyk with half black turns white into mid grey.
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
        // The filter is nested as image, color_filters, then the filter's own element.
        filters.add(c.filter);
        extra.add(filters);
        // Copied so that the lambda holds its own colour: the tile source keeps the function and
        // calls it later, while tiles load.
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

TEST(TerrainRender, ReplacedLayerReloadsOnlyItsOwnTextures)
{
    osg::ref_ptr<Map> map = makeMap(true);
    Config source("image");
    // The tile source is set directly and computes its pixels, so the url is not opened. It makes
    // the options of the two layers named base differ.
    source.set("url", "first");
    osg::ref_ptr<ImageLayer> base = makeImageLayer("base", map->getProfile(), westRedEastBlue, source);
    // The layer above is clear in the west and yellow in the east.
    osg::ref_ptr<ImageLayer> top = makeImageLayer("top", map->getProfile(), [](double lon, double) {
        return lon < 0.0 ? osg::Vec4(0, 0, 0, 0) : osg::Vec4(1, 1, 0, 1);
    });
    map->addImageLayer(base.get());
    map->addImageLayer(top.get());
    osg::ref_ptr<MapNode> mapNode = new MapNode(map.get());
    OffscreenView view(mapNode.get());
    ASSERT_NO_FATAL_FAILURE(showWest(view));
    TerrainEngineNode* engine = mapNode->getTerrainEngine();
    const unsigned built = engine->getNumTilesBuilt();
    const unsigned rebuilds = engine->getNumRebuilds();
    // Layers fill the texture slots in map order: slot 0 is base and slot 1 is top.
    TileTextures before;
    engine->accept(before);
    ASSERT_FALSE(before.surfaces.empty());

    // The panel's road: a layer made anew from changed options at its index.
    Config changed("image");
    changed.set("url", "second");
    osg::ref_ptr<ImageLayer> rebuilt = makeImageLayer(
        "base", map->getProfile(), [](double, double) { return osg::Vec4(1, 1, 1, 1); }, changed);
    // The index has to be read before the removal, while base is still in the map. It is 0: top
    // slides down to 0 for a moment and returns to 1 when the new layer is inserted.
    const unsigned index = map->getIndexOfLayer(base.get());
    map->removeLayer(base.get());
    map->insertLayer(rebuilt.get(), index);
    view.settle();

    EXPECT_TRUE(near(view.centre(), white));
    // Equal counts show that the new images went into the existing tiles and that no tile was
    // built again.
    EXPECT_EQ(engine->getNumTilesBuilt(), built);
    EXPECT_EQ(engine->getNumRebuilds(), rebuilds);
    TileTextures after;
    engine->accept(after);
    // Counts the tiles found in both snapshots. If they had all expired, the loop would check
    // nothing and still pass.
    unsigned compared = 0;
    for (const auto& s : before.surfaces) {
        auto found = after.surfaces.find(s.first);
        if (found == after.surfaces.end())
            continue; // expired meanwhile
        ++compared;
        EXPECT_NE(found->second[0], s.second[0]) << "the changed layer's texture is read anew";
        EXPECT_EQ(found->second[1], s.second[1]) << "the other layer's texture stays the same object";
    }
    EXPECT_GT(compared, 0u);

    // The other layer still shows in the east.
    view.lookAt(ecef(90, 0, 1.5e7), osg::Vec3d(0, 0, 0), osg::Vec3d(0, 0, 1));
    view.settle();
    EXPECT_TRUE(near(view.centre(), osg::Vec4(1, 1, 0, 1)));

    // Moved below the opaque layer, it is hidden there; the tree stays.
    map->moveLayer(top.get(), 0);
    view.settle();
    EXPECT_TRUE(near(view.centre(), white));
    EXPECT_EQ(engine->getNumRebuilds(), rebuilds);
    map->moveLayer(top.get(), 1);
    view.settle();
    EXPECT_TRUE(near(view.centre(), osg::Vec4(1, 1, 0, 1)));
    EXPECT_EQ(engine->getNumRebuilds(), rebuilds);
}

// Follows the roots from waiting to loaded: nothing is built with the map node, the first frame
// draws placeholders, and the images appear once the pager has delivered.
TEST(TerrainRender, RootTilesArriveFromThePagerOverTheTerrainColour)
{
    RedBlueGlobe globe("world");
    osg::ref_ptr<MapNode> mapNode = globe.mapNode;
    TerrainEngineNode* engine = mapNode->getTerrainEngine();
    EXPECT_EQ(engine->getNumTilesBuilt(), 0u) << "making the map node reads no layer";
    // The geodetic profile has two tiles at level 0, one for each hemisphere.
    EXPECT_EQ(engine->getNumWaitingRoots(), 2u);
    OffscreenView view(mapNode.get());
    ASSERT_TRUE(view.ok);
    lookWest(view);
    // The first frame asks the pager for the roots and draws their placeholders.
    view.frame();
    EXPECT_EQ(engine->getNumWaitingRoots(), 2u) << "the first frame waits for no tile";
    EXPECT_TRUE(near(view.centre(), white));
    view.settle();
    EXPECT_EQ(engine->getNumWaitingRoots(), 0u);
    EXPECT_TRUE(near(view.centre(), red));
}

// Follows the base layer's texture through the slots while layers come and go around it. Finding
// the same texture object at the expected slot shows that it was moved there and not read again.
TEST(TerrainRender, AddedAndRemovedLayersChangeTheTilesPresent)
{
    RedBlueGlobe globe("base");
    osg::ref_ptr<Map> map = globe.map;
    osg::ref_ptr<ImageLayer> base = globe.layer;
    osg::ref_ptr<MapNode> mapNode = globe.mapNode;
    OffscreenView view(mapNode.get());
    ASSERT_NO_FATAL_FAILURE(showWest(view));
    TerrainEngineNode* engine = mapNode->getTerrainEngine();
    const unsigned rebuilds = engine->getNumRebuilds();
    TileTextures before;
    engine->accept(before);
    ASSERT_FALSE(before.surfaces.empty());

    // Compares the tiles present with those before: the same tiles, and the
    // base layer's texture the same object at its slot.
    auto expectKept = [&](unsigned baseSlot, const char* when) {
        TileTextures now;
        engine->accept(now);
        unsigned kept = 0;
        for (const auto& s : before.surfaces) {
            auto found = now.surfaces.find(s.first);
            if (found == now.surfaces.end())
                continue; // expired meanwhile
            ++kept;
            // The first snapshot has base as the sole layer, so its texture is in slot 0 there;
            // baseSlot is where it should be now.
            EXPECT_EQ(found->second[baseSlot], s.second[0]) << when;
        }
        // Some tiles may expire between snapshots, but more than half must remain: of 10 tiles at
        // least 6.
        EXPECT_GT(kept, before.surfaces.size() / 2) << when;
        EXPECT_EQ(engine->getNumRebuilds(), rebuilds) << when;
    };

    // A layer added on top shows over the tiles present.
    osg::ref_ptr<ImageLayer> over =
        makeImageLayer("over", map->getProfile(), [](double, double) { return osg::Vec4(0, 1, 0, 1); });
    // Added at the end of the layer order: base stays in slot 0 and over takes slot 1.
    map->addImageLayer(over.get());
    view.settle();
    EXPECT_TRUE(near(view.centre(), green));
    expectKept(0, "a layer added on top");

    // One inserted below moves the base up a slot with its textures.
    osg::ref_ptr<ImageLayer> under =
        makeImageLayer("under", map->getProfile(), [](double, double) { return osg::Vec4(1, 1, 0, 1); });
    // Inserted at base's index 0, so the order becomes under, base, over, and these fill the three
    // slots that TileTextures reads.
    map->insertLayer(under.get(), map->getIndexOfLayer(base.get()));
    view.settle();
    EXPECT_TRUE(near(view.centre(), green));
    expectKept(1, "a layer inserted below");

    // Removing the top layer shows the base again, removing the base the one below.
    map->removeLayer(over.get());
    // Removing the last layer shifts no other, so base stays in slot 1.
    view.settle();
    EXPECT_TRUE(near(view.centre(), red));
    expectKept(1, "the top layer removed");
    // With base gone there is no slot left to follow, so just the colour and the rebuild count are
    // checked: under is now alone and shows yellow.
    map->removeLayer(base.get());
    view.settle();
    EXPECT_TRUE(near(view.centre(), osg::Vec4(1, 1, 0, 1)));
    EXPECT_EQ(engine->getNumRebuilds(), rebuilds);
}

// Swaps a filter's value twice, first by replacing the layer and then by editing its options, and
// allows one frame for each change to show.
TEST(TerrainRender, ColorFilterValuesChangeThePixelsAtTheNextFrame)
{
    struct Case
    {
        const char* name;
        Config first, second;
        // The source stays the same in both layers, so a difference between the expected colours
        // comes from the filter alone. With chroma_key the first key matches red and clears it to
        // the white terrain; the second is green, so red stays.
        osg::Vec4 source, expectedFirst, expectedSecond;
    } cases[] = {
        {"gamma",
         block("gamma", {{"rgb", "1.0"}}),
         block("gamma", {{"rgb", "2.0"}}),
         {0.25f, 0.25f, 0.25f, 1},
         {0.25f, 0.25f, 0.25f, 1},
         {0.5f, 0.5f, 0.5f, 1}},
        {"brightness_contrast",
         block("brightness_contrast", {{"b", "1.0"}, {"c", "1.0"}}),
         block("brightness_contrast", {{"b", "0.5"}, {"c", "1.0"}}),
         {1, 1, 1, 1},
         {1, 1, 1, 1},
         {0.5f, 0.5f, 0.5f, 1}},
        {"hsl",
         block("hsl", {{"l", "0"}}),
         block("hsl", {{"l", "-0.25"}}),
         {1, 0, 0, 1},
         {1, 0, 0, 1},
         {0.5f, 0, 0, 1}},
        {"rgb", block("rgb", {{"g", "0"}}), block("rgb", {{"g", "0.5"}}), {1, 0, 0, 1}, {1, 0, 0, 1}, {1, 0.5f, 0, 1}},
        {"cmyk",
         block("cmyk", {{"k", "0"}}),
         block("cmyk", {{"k", "0.5"}}),
         {1, 1, 1, 1},
         {1, 1, 1, 1},
         {0.5f, 0.5f, 0.5f, 1}},
        {"chroma_key",
         block("chroma_key", {{"r", "1"}, {"g", "0"}, {"b", "0"}, {"distance", "0.1"}}),
         block("chroma_key", {{"r", "0"}, {"g", "1"}, {"b", "0"}, {"distance", "0.1"}}),
         {1, 0, 0, 1},
         white,
         {1, 0, 0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Makes layers that differ in nothing but the filter block: name, profile and colour
        // function are the same for both.
        auto layerWith = [&](const Config& filter, Map* map) {
            Config extra("image");
            Config filters("color_filters");
            filters.add(filter);
            extra.add(filters);
            const osg::Vec4 source = c.source;
            return makeImageLayer(
                "l", map->getProfile(), [source](double, double) { return source; }, extra);
        };
        osg::ref_ptr<Map> map = makeMap(false);
        osg::ref_ptr<ImageLayer> layer = layerWith(c.first, map.get());
        map->addImageLayer(layer.get());
        osg::ref_ptr<MapNode> mapNode = new MapNode(map.get());
        OffscreenView view(mapNode.get());
        ASSERT_TRUE(view.ok);
        view.lookAt(osg::Vec3d(0, 0, 1.0e7), osg::Vec3d(0, 0, 0), osg::Vec3d(0, 1, 0));
        view.settle();
        EXPECT_TRUE(near(view.centre(), c.expectedFirst));
        TerrainEngineNode* engine = mapNode->getTerrainEngine();
        // Compared after both changes: an unchanged pointer shows that the new value reached the
        // pixels through the program already in place.
        const osg::Program* program = VirtualProgram::get(engine->getSurfaceStateSet())->getProgram();
        TileTextures before;
        engine->accept(before);

        // The filter dialog's road: the layer rebuilt at its index with the new value.
        osg::ref_ptr<ImageLayer> rebuilt = layerWith(c.second, map.get());
        map->removeLayer(layer.get());
        map->insertLayer(rebuilt.get(), 0);
        // One frame and not settle(): waiting here would also let a change pass that had to go
        // through the pager.
        view.frame();
        EXPECT_TRUE(near(view.centre(), c.expectedSecond));
        EXPECT_EQ(VirtualProgram::get(engine->getSurfaceStateSet())->getProgram(), program);
        EXPECT_EQ(engine->getNumPendingReloads(), 0u) << "the images stay";
        TileTextures after;
        engine->accept(after);
        // Compares the whole maps: the same surface nodes, with the same texture objects in their
        // three slots.
        EXPECT_EQ(after.surfaces, before.surfaces);

        // Edited in place, the layer's filter block is followed as well.
        Config back("color_filters");
        back.add(c.first);
        // The accessor returns the general layer options, so the cast is needed to reach
        // colorFilters(); it holds because rebuilt is an ImageLayer. The map is not told of this
        // edit, so the engine has to notice it by itself before the next frame is drawn.
        static_cast<ImageLayerOptions&>(rebuilt->mutableLayerOptions()).colorFilters() = back;
        view.frame();
        EXPECT_TRUE(near(view.centre(), c.expectedFirst));
        EXPECT_EQ(VirtualProgram::get(engine->getSurfaceStateSet())->getProgram(), program);
    }
}

// Compares the same two pixels with lighting off and on, so the unlit run serves as the reference
// for the lit one.
TEST(TerrainRender, LightingShadesTheGlobeTowardsItsRim)
{
    // Left of the centre of a globe seen from above 90 W: red ground.
    const int rimX = 18;
    for (bool lit : {false, true}) {
        SCOPED_TRACE(lit ? "lit" : "unlit");
        osg::ref_ptr<Map> map = makeMap(true);
        map->addImageLayer(makeImageLayer("world", map->getProfile(), westRedEastBlue).get());
        MapNodeOptions options;
        TerrainOptions terrain;
        terrain.enableLighting() = lit;
        // The options are complete before the map node is made from them, as its constructor takes
        // them.
        options.terrainOptions() = terrain;
        osg::ref_ptr<MapNode> mapNode = new MapNode(map.get(), options);
        EXPECT_EQ(mapNode->getTerrainEngine()->isLightingEnabled(), lit);
        OffscreenView view(mapNode.get());
        ASSERT_TRUE(view.ok);
        lookWest(view);
        view.settle();
        const osg::Vec4 centre = view.centre(), rim = view.pixel(rimX, H / 2);
        // Red ground has almost no green or blue. A larger sum would mean bare white terrain or
        // the blue half, and the brightness checks below would then compare the wrong surface.
        EXPECT_LT(centre.g() + centre.b(), 0.05f);
        EXPECT_LT(rim.g() + rim.b(), 0.05f);
        if (lit) {
            // Facing the view's head light the ground is nearly as bright as
            // its image; towards the rim it turns away and darkens.
            EXPECT_GT(centre.r(), 0.8f);
            EXPECT_LT(rim.r(), centre.r() - 0.15f);
        } else {
            EXPECT_TRUE(near(centre, red));
            // Also proves that column 18 lies on the globe, so a darker pixel there in the lit run
            // is shading and not black space.
            EXPECT_TRUE(near(rim, red));
        }
    }
}

// Flies the same view with and without culling, each time on a new map, so that the counters of
// the two runs can be compared.
TEST(TerrainRender, TilesBehindTheHorizonAreNeitherDrawnNorRefined)
{
    struct Run
    {
        unsigned drawn = 0, culled = 0, built = 0;
        osg::Vec4 ground;
    };
    auto fly = [](bool culling) {
        Run run;
        osg::ref_ptr<Map> map = makeMap(true);
        map->addImageLayer(makeImageLayer("world", map->getProfile(), westRedEastBlue).get());
        osg::ref_ptr<MapNode> mapNode = new MapNode(map.get());
        TerrainEngineNode* engine = mapNode->getTerrainEngine();
        // Set before the first frame, so that no tile is requested under the other setting.
        engine->setHorizonCulling(culling);
        OffscreenView view(mapNode.get());
        // The run then keeps its zero counts, and the check that tiles were drawn fails in the
        // test body.
        if (!view.ok)
            return run;
        // 2 km above the ground at 60 W, looking east along the equator.
        view.lookAt(ecef(-60, 0, 2000), ecef(-59, 0, 2000), ecef(-60, 0, 1.0e7) - ecef(-60, 0, 0));
        // From 2 km up the horizon is about sqrt(2 * 6378137 * 2000) = 160 km away, or 1.4
        // degrees. The ground in view therefore ends near 58.6 W, far inside the red half.
        view.settle();
        run.drawn = engine->getNumTilesDrawn();
        run.culled = engine->getNumTilesHorizonCulled();
        run.built = engine->getNumTilesBuilt();
        // Row 15 is well away from the middle of the picture, where the horizon runs.
        run.ground = view.pixel(W / 2, H / 8);
        return run;
    };
    const Run with = fly(true), without = fly(false);
    ASSERT_GT(with.drawn, 0u);
    EXPECT_GT(with.culled, 0u);
    EXPECT_EQ(without.culled, 0u);
    // Both runs use the same view, so tiles past the horizon that are within it are drawn in one
    // and skipped in the other.
    EXPECT_LT(with.drawn, without.drawn);
    // Skipped tiles ask for no finer ones, so culling should not build more; an equal count is
    // accepted.
    EXPECT_LE(with.built, without.built);
    // The ground in front looks the same either way.
    EXPECT_TRUE(near(with.ground, red));
    // Equal colours in both runs show that culling did not remove ground that can be seen.
    EXPECT_TRUE(near(without.ground, red));
}
