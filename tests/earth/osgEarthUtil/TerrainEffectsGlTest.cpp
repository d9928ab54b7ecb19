// Terrain effects on the hill: the contour map colouring by height and the
// vertical scale raising the hill's silhouette.
#include "../osgEarth/HillFixture.h"

#include "TerrainEffectFixtures.h"
#include <osgEarth/TerrainEngineNode>

#include <osgEarthUtil/ContourMap>
#include <osgEarthUtil/LODBlending>
#include <osgEarthUtil/VerticalScale>

#include <gtest/gtest.h>

#include <OpenThreads/Thread>

#include <cmath>
#include <string>

using namespace osgEarth;
using namespace osgEarth::Util;
using namespace hill_test;

namespace {

float brightness(const osg::Vec3& c)
{
    return (c.x() + c.y() + c.z()) / 3.0f;
}

using effects_test::block;

} // namespace

TEST(TerrainEffectsGl, ContourMapColoursTheHillByHeight)
{
    HillMap scene = makeHillMap(true);
    HillView view(scene);
    if (!view.ok)
        GTEST_SKIP() << "no OpenGL context";
    view.lookAtHill(9000.0, 60.0);
    view.settle();
    TerrainEngineNode* engine = scene.mapNode->getTerrainEngine();

    osg::Vec3 base, top;
    ASSERT_TRUE(view.colourOf(kLon, kLat - 0.012, base));
    ASSERT_TRUE(view.colourOf(kLon, kLat, top));
    EXPECT_TRUE(isWhite(base) && isWhite(top)) << "the bare terrain is white";

    osg::ref_ptr<ContourMap> contour = new ContourMap(block("contour_map", {{"opacity", "1"}, {"grayscale", "false"}}));
    engine->addEffect(contour.get());
    view.frame();
    view.frame();
    ASSERT_TRUE(view.colourOf(kLon, kLat - 0.012, base));
    ASSERT_TRUE(view.colourOf(kLon, kLat, top));
    // Near sea level green, at 800 m yellow-green going ochre.
    EXPECT_GT(base.y(), base.x() + 0.2f) << text(base);
    EXPECT_GT(base.y(), base.z() + 0.2f) << text(base);
    EXPECT_LT(base.y(), 0.7f) << text(base);
    EXPECT_GT(top.x(), 0.6f) << text(top);
    EXPECT_GT(top.y(), 0.6f) << text(top);
    EXPECT_LT(top.z(), 0.45f) << text(top);
    // Half-way up the slope lies between the two.
    osg::Vec3 slope;
    ASSERT_TRUE(view.colourOf(kLon, kLat - 0.006, slope)); // about 390 m
    EXPECT_GT(slope.x(), base.x() + 0.15f) << text(slope);
    EXPECT_LT(slope.x(), top.x() - 0.1f) << text(slope);

    // Half opacity over the white terrain: halfway to white.
    contour->setOpacity(0.5f);
    view.frame();
    osg::Vec3 half;
    ASSERT_TRUE(view.colourOf(kLon, kLat - 0.012, half));
    EXPECT_NEAR(half.x(), (base.x() + 1.0f) / 2.0f, 0.06f) << text(half);
    EXPECT_NEAR(half.y(), (base.y() + 1.0f) / 2.0f, 0.06f) << text(half);

    // Rebuilt as the panels do: grayscale, darker below, brighter above.
    engine->removeEffect(contour.get());
    osg::ref_ptr<ContourMap> gray = new ContourMap(block("contour_map", {{"grayscale", "true"}}));
    engine->addEffect(gray.get());
    view.frame();
    view.frame();
    ASSERT_TRUE(view.colourOf(kLon, kLat - 0.012, base));
    ASSERT_TRUE(view.colourOf(kLon, kLat, top));
    EXPECT_LT(brightness(base), 0.05f) << text(base);
    EXPECT_NEAR(brightness(top), 0.2f, 0.06f) << text(top);
    EXPECT_NEAR(top.x(), top.y(), 0.02f) << text(top);
    EXPECT_NEAR(top.y(), top.z(), 0.02f) << text(top);

    // Taken away: white again.
    engine->removeEffect(gray.get());
    view.frame();
    ASSERT_TRUE(view.colourOf(kLon, kLat, top));
    EXPECT_TRUE(isWhite(top)) << text(top);
    EXPECT_EQ(engine->getNumEffects(), 0u);
}

namespace {

// The highest row (from the bottom) of terrain in a column: the silhouette.
int silhouette(const HillView& view, int x)
{
    for (int y = HillView::H - 1; y >= 0; --y) {
        if (brightness(view.rgb(x, y)) > 0.5f)
            return y;
    }
    return -1;
}

} // namespace

TEST(TerrainEffectsGl, VerticalScaleDoublesTheHillsSilhouette)
{
    onGlobeAndFlatMap([&](HillMap& scene, HillView& view) {
        // From the south and below the top, looking up at it: the top stands
        // in the middle column, the sky above it.
        view.lookAtHill(6000.0, -6.0);
        view.settle();
        const int x = HillView::W / 2;
        auto rowAt = [&](double height) {
            return int(std::lround(view.project(worldOf(scene.mapNode.get(), kLon, kLat, height)).y()));
        };
        const int top1 = silhouette(view, x);
        EXPECT_NEAR(top1, rowAt(kHeight), 3);

        osg::ref_ptr<VerticalScale> scale = new VerticalScale(block("vertical_scale", {{"scale", "2"}}));
        EXPECT_FLOAT_EQ(scale->getScale(), 2.0f);
        scene.mapNode->getTerrainEngine()->addEffect(scale.get());
        view.settle();
        const int top2 = silhouette(view, x);
        EXPECT_NEAR(top2, rowAt(2.0 * kHeight), 3) << "twice as high";
        EXPECT_GT(top2 - top1, 40);

        // The factor shows at once; zero flattens the hill.
        scale->setScale(0.5f);
        view.frame();
        EXPECT_NEAR(silhouette(view, x), rowAt(0.5 * kHeight), 3);
        scale->setScale(0.0f);
        view.frame();
        EXPECT_LT(silhouette(view, x), rowAt(0.3 * kHeight));
        scene.mapNode->getTerrainEngine()->removeEffect(scale.get());
        view.frame();
        EXPECT_NEAR(silhouette(view, x), top1, 1);
    });
}

TEST(TerrainEffectsGl, LODBlendingGrowsNewTilesAndScalesHeights)
{
    HillMap scene = makeHillMap(true);
    HillView view(scene);
    if (!view.ok)
        GTEST_SKIP() << "no OpenGL context";
    // Added before any tile is drawn: every tile blends in over 0.2 s.
    osg::ref_ptr<LODBlending> blending =
        new LODBlending(LODBlendingOptions(block("lod_blending", {{"duration", "0.2"}, {"vertical_scale", "1.5"}})));
    scene.mapNode->getTerrainEngine()->addEffect(blending.get());
    view.lookAtHill(6000.0, -6.0);
    view.settle();
    // Blended out: the heights times the vertical scale.
    OpenThreads::Thread::microSleep(300000);
    view.frame();
    view.frame();
    const int x = HillView::W / 2;
    const int row = int(std::lround(view.project(worldOf(scene.mapNode.get(), kLon, kLat, 1.5 * kHeight)).y()));
    EXPECT_NEAR(silhouette(view, x), row, 3);
}
