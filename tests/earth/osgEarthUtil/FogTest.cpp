// The fog's share by the eye's height above the terrain, and what attaching
// and taking the fog away leave on the map node.
#include "../osgEarth/TerrainFixtures.h"

#include <osgEarth/VirtualProgram>
#include <osgEarthUtil/Fog>

#include <gtest/gtest.h>

using namespace osgEarth;
using namespace osgEarth::Util;

TEST(Fog, StrengthFadesOutBetweenTheFadeHeights)
{
    osg::ref_ptr<FogEffect> effect = new FogEffect();
    EXPECT_EQ(effect->getFullHeight(), 2000.0);
    EXPECT_EQ(effect->getClearHeight(), 6000.0);
    const struct
    {
        double height;
        float strength;
    } cases[] = {{-50.0, 1.0f}, {0.0, 1.0f}, {2000.0, 1.0f}, {4000.0, 0.5f}, {6000.0, 0.0f}, {400000.0, 0.0f}};
    for (const auto& c : cases) {
        EXPECT_NEAR(effect->strengthAt(c.height), c.strength, 1e-6) << c.height;
    }
    EXPECT_GT(effect->strengthAt(2500.0), effect->strengthAt(3500.0));
    EXPECT_GT(effect->strengthAt(4500.0), effect->strengthAt(5500.0));

    effect->setFadeHeights(100.0, 50.0); // a clear height below the full one is the full one
    EXPECT_EQ(effect->strengthAt(100.0), 1.0f);
    EXPECT_EQ(effect->strengthAt(100.5), 0.0f);
}

TEST(Fog, AttachingWithoutAFogLeavesTheMapNodeAlone)
{
    osg::ref_ptr<MapNode> mapNode = new MapNode(terrain_test::makeMap(true).get());
    osg::ref_ptr<FogEffect> effect = new FogEffect();
    effect->attach(mapNode.get());
    EXPECT_EQ(VirtualProgram::get(mapNode->getStateSet()), nullptr);
    EXPECT_EQ(mapNode->getCullCallback(), nullptr);

    osg::ref_ptr<osg::Fog> fog = new osg::Fog();
    effect->setFog(fog.get());
    ASSERT_NE(VirtualProgram::get(mapNode->getStateSet()), nullptr);
    EXPECT_NE(mapNode->getCullCallback(), nullptr);

    // Functions added to the program since keep it on the map node.
    VirtualProgram::get(mapNode->getStateSet())
        ->setFunction("own", "void own(inout vec4 c) {}\n", VirtualProgram::LOCATION_FRAGMENT_COLORING);
    effect->detach();
    VirtualProgram* vp = VirtualProgram::get(mapNode->getStateSet());
    ASSERT_NE(vp, nullptr);
    EXPECT_EQ(vp->getFunctionNames(), std::vector<std::string>{"own"});
    EXPECT_EQ(mapNode->getCullCallback(), nullptr);
    EXPECT_EQ(effect->getMapNode(), nullptr);
}
