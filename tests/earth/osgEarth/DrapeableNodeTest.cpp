// Draped nodes and the draping technique of a map node: installed once, on
// the first update traversal that meets a draped node; later nodes join at
// once; disabled or destroyed nodes leave it.
#include <osgEarth/DrapeableNode>
#include <osgEarth/DrapingTechnique>

#include "TerrainFixtures.h"

#include <osgEarth/MapNode>
#include <osgEarth/VirtualProgram>

#include <gtest/gtest.h>

using namespace osgEarth;

TEST(DrapeableNode, TheFirstUpdateInstallsOneTechniquePerMapNode)
{
    osg::ref_ptr<MapNode> mapNode = new MapNode(terrain_test::makeMap(true).get());
    osg::ref_ptr<DrapeableNode> given = new DrapeableNode(mapNode.get());
    osg::ref_ptr<DrapeableNode> found = new DrapeableNode(); // finds the map node above it
    osg::ref_ptr<osg::Group> group = new osg::Group();
    group->addChild(found.get());
    mapNode->addChild(given.get());
    mapNode->addChild(group.get());
    EXPECT_EQ(DrapingTechnique::get(mapNode.get()), nullptr);
    EXPECT_FALSE(given->isDraped());

    terrain_test::update(mapNode.get());
    DrapingTechnique* technique = DrapingTechnique::get(mapNode.get());
    ASSERT_NE(technique, nullptr);
    EXPECT_TRUE(given->isDraped());
    EXPECT_TRUE(found->isDraped());
    EXPECT_EQ(technique->getNumNodes(), 2u);
    EXPECT_EQ(mapNode->getTerrainEngine()->getNumEffects(), 1u);
    VirtualProgram* vp = VirtualProgram::get(mapNode->getTerrainEngine()->getSurfaceStateSet());
    ASSERT_NE(vp, nullptr);
    EXPECT_TRUE(vp->hasFunction("oe_drape_vertex"));
    EXPECT_TRUE(vp->hasFunction("oe_drape_fragment"));
    // Nothing more to do in later updates.
    EXPECT_EQ(given->getNumChildrenRequiringUpdateTraversal(), 0u);

    // With the technique in place a new node joins at once (from any thread).
    osg::ref_ptr<DrapeableNode> late = new DrapeableNode(mapNode.get());
    EXPECT_TRUE(late->isDraped());
    EXPECT_EQ(technique->getNumNodes(), 3u);

    late->setDrapingEnabled(false);
    EXPECT_FALSE(late->isDraped());
    EXPECT_EQ(technique->getNumNodes(), 2u);
    late->setDrapingEnabled(true);
    EXPECT_TRUE(late->isDraped());
    late = nullptr;
    EXPECT_EQ(technique->getNumNodes(), 2u);

    // Another map node gets a technique of its own.
    osg::ref_ptr<MapNode> other = new MapNode(terrain_test::makeMap(false).get());
    given->setMapNode(other.get());
    EXPECT_FALSE(given->isDraped());
    EXPECT_EQ(technique->getNumNodes(), 1u);
    terrain_test::update(mapNode.get());
    ASSERT_NE(DrapingTechnique::get(other.get()), nullptr);
    EXPECT_NE(DrapingTechnique::get(other.get()), technique);
    EXPECT_TRUE(given->isDraped());
}

TEST(DrapeableNode, WithoutAMapNodeNothingIsInstalled)
{
    osg::ref_ptr<osg::Group> root = new osg::Group();
    osg::ref_ptr<DrapeableNode> node = new DrapeableNode();
    root->addChild(node.get());
    terrain_test::update(root.get());
    EXPECT_FALSE(node->isDraped());
    EXPECT_EQ(node->getMapNode(), nullptr);
}
