// Fog on the hill's white terrain: seen from low down, the distant slope is
// nearer the fog's colour than the near one; from high above, nothing
// changes; taken away, the terrain is white again.
#include "../osgEarth/HillFixture.h"

#include <osgEarth/VirtualProgram>
#include <osgEarthUtil/Fog>

#include <gtest/gtest.h>

#include <cmath>
#include <string>

using namespace osgEarth;
using namespace osgEarth::Util;
using namespace hill_test;

namespace {

// A blue fog, told apart from the white terrain and the black sky.
const osg::Vec4 kFogColour(0.1f, 0.3f, 0.9f, 1.0f);

// How far a colour has gone from white towards the fog (0 white, 1 the fog).
float towardsFog(const osg::Vec3& c)
{
    return (1.0f - c.x()) / (1.0f - kFogColour.r());
}

// The near point lies on the plain south of the hill, between the eye and
// the top, about 2.1 km from the low eye; the top is 4 km from it.
const double kNearLat = kLat - 0.0219;

// About 1.5 km above the plain, inside the fog, with a wide view that shows
// both the plain before the eye and the hill.
void lookFromLow(HillView& view)
{
    view.camera()->setProjectionMatrixAsPerspective(90.0, double(HillView::W) / HillView::H, 1.0, 1.0e8);
    view.lookAtHill(4000.0, 10.0);
}

} // namespace

TEST(FogGl, LowEyeFadesTheDistanceToTheFogColourInEachMode)
{
    HillMap scene = makeHillMap(true);
    HillView view(scene);
    if (!view.ok)
        GTEST_SKIP() << "no OpenGL context";
    lookFromLow(view);
    view.settle();
    osg::Vec3 nearBefore, farBefore;
    ASSERT_TRUE(view.colourOf(kLon, kNearLat, nearBefore));
    ASSERT_TRUE(view.colourOf(kLon, kLat, farBefore));
    ASSERT_TRUE(isWhite(nearBefore) && isWhite(farBefore)) << text(nearBefore) << " / " << text(farBefore);

    osg::ref_ptr<FogEffect> effect = new FogEffect();
    effect->attach(scene.mapNode.get());
    const struct
    {
        const char* name;
        osg::Fog::Mode mode;
        float density, start, end;
    } modes[] = {
        {"exp", osg::Fog::EXP, 0.0005f, 0.0f, 0.0f},
        {"exp2", osg::Fog::EXP2, 0.0004f, 0.0f, 0.0f},
        {"linear", osg::Fog::LINEAR, 0.0f, 0.0f, 5000.0f},
    };
    for (const auto& m : modes) {
        SCOPED_TRACE(m.name);
        osg::ref_ptr<osg::Fog> fog = new osg::Fog();
        fog->setMode(m.mode);
        fog->setDensity(m.density);
        fog->setStart(m.start);
        fog->setEnd(m.end);
        fog->setColor(kFogColour);
        effect->setFog(fog.get());
        view.frame();
        view.frame();
        EXPECT_LT(effect->getEyeHeight(view.camera()), 2000.0);
        osg::Vec3 nearFog, farFog;
        ASSERT_TRUE(view.colourOf(kLon, kNearLat, nearFog));
        ASSERT_TRUE(view.colourOf(kLon, kLat, farFog));
        EXPECT_GT(towardsFog(nearFog), 0.1f) << text(nearFog);
        EXPECT_GT(towardsFog(farFog), towardsFog(nearFog) + 0.1f) << text(nearFog) << " / " << text(farFog);
        // Blue, not merely darker.
        EXPECT_GT(farFog.z(), farFog.x() + 0.2f) << text(farFog);
    }

    // A fog changed in place shows at the next frame.
    osg::Vec3 thin, thick;
    osg::ref_ptr<osg::Fog> fog = new osg::Fog();
    fog->setMode(osg::Fog::EXP);
    fog->setDensity(0.0002f);
    fog->setColor(kFogColour);
    effect->setFog(fog.get());
    view.frame();
    ASSERT_TRUE(view.colourOf(kLon, kLat, thin));
    fog->setDensity(0.002f);
    view.frame();
    ASSERT_TRUE(view.colourOf(kLon, kLat, thick));
    EXPECT_GT(towardsFog(thick), towardsFog(thin) + 0.2f) << text(thin) << " / " << text(thick);

    // No fog: white again, and the map node keeps no program of the fog's.
    effect->setFog(nullptr);
    view.frame();
    osg::Vec3 after;
    ASSERT_TRUE(view.colourOf(kLon, kLat, after));
    EXPECT_TRUE(isWhite(after)) << text(after);
    EXPECT_EQ(VirtualProgram::get(scene.mapNode->getStateSet()), nullptr);
}

TEST(FogGl, HighEyeSeesTheTerrainUnchanged)
{
    HillMap scene = makeHillMap(true);
    HillView view(scene);
    if (!view.ok)
        GTEST_SKIP() << "no OpenGL context";
    // About 17 km above the hill.
    view.lookAtHill(20000.0, 60.0);
    view.settle();
    osg::Vec3 nearBefore, farBefore;
    ASSERT_TRUE(view.colourOf(kLon, kLat - 0.012, nearBefore));
    ASSERT_TRUE(view.colourOf(kLon, kLat, farBefore));

    osg::ref_ptr<FogEffect> effect = new FogEffect();
    osg::ref_ptr<osg::Fog> fog = new osg::Fog();
    fog->setMode(osg::Fog::EXP);
    fog->setDensity(0.005f); // the heaviest rain's
    fog->setColor(kFogColour);
    effect->setFog(fog.get());
    effect->attach(scene.mapNode.get());
    view.frame();
    view.frame();
    EXPECT_GT(effect->getEyeHeight(view.camera()), 6000.0);
    osg::Vec3 nearFog, farFog;
    ASSERT_TRUE(view.colourOf(kLon, kLat - 0.012, nearFog));
    ASSERT_TRUE(view.colourOf(kLon, kLat, farFog));
    EXPECT_LT((nearFog - nearBefore).length(), 0.02f) << text(nearBefore) << " / " << text(nearFog);
    EXPECT_LT((farFog - farBefore).length(), 0.02f) << text(farBefore) << " / " << text(farFog);

    // Coming down to 1.5 km the same fog greys the view.
    lookFromLow(view);
    view.settle();
    ASSERT_TRUE(view.colourOf(kLon, kLat, farFog));
    EXPECT_GT(towardsFog(farFog), 0.5f) << text(farFog);
}

TEST(FogGl, ModelsDrawnWithComposedShadersFadeToo)
{
    HillMap scene = makeHillMap(true);
    HillView view(scene);
    if (!view.ok)
        GTEST_SKIP() << "no OpenGL context";
    // A red board standing 1 km high beside the top (north of it, facing the
    // eye), coloured by a shader function of its own.
    const osg::Vec3d foot = worldOf(scene.mapNode.get(), kLon, kLat + 0.004, 0.0);
    const osg::Vec3d head = worldOf(scene.mapNode.get(), kLon, kLat + 0.004, 1500.0);
    const osg::Vec3d east = worldOf(scene.mapNode.get(), kLon + 0.02, kLat + 0.004, 0.0) - foot;
    osg::ref_ptr<osg::Geometry> board = osg::createTexturedQuadGeometry(foot - east, east * 2.0, head - foot);
    board->setUseDisplayList(false);
    VirtualProgram::getOrCreate(board->getOrCreateStateSet())
        ->setFunction("board_red", "void board_red(inout vec4 color) { color = vec4(1.0, 0.0, 0.0, 1.0); }\n",
                      VirtualProgram::LOCATION_FRAGMENT_COLORING);
    scene.mapNode->addChild(board.get());
    lookFromLow(view);
    view.settle();
    const osg::Vec2d at = view.project(worldOf(scene.mapNode.get(), kLon + 0.01, kLat + 0.004, 1200.0));
    const osg::Vec3 before = view.rgb(int(at.x()), int(at.y()));
    ASSERT_TRUE(isRed(before)) << text(before);

    osg::ref_ptr<FogEffect> effect = new FogEffect();
    osg::ref_ptr<osg::Fog> fog = new osg::Fog();
    fog->setMode(osg::Fog::EXP);
    fog->setDensity(0.0005f);
    fog->setColor(kFogColour);
    effect->setFog(fog.get());
    effect->attach(scene.mapNode.get());
    view.frame();
    view.frame();
    const osg::Vec3 fogged = view.rgb(int(at.x()), int(at.y()));
    EXPECT_LT(fogged.x(), 0.6f) << text(fogged);
    EXPECT_GT(fogged.z(), 0.4f) << text(fogged);
}
