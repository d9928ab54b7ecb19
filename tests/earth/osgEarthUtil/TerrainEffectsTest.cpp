// Options of the terrain effects, read as the panels write their blocks.
#include "../osgEarth/TerrainFixtures.h"

#include "TerrainEffectFixtures.h"
#include <osgEarth/TerrainEngineNode>
#include <osgEarth/VirtualProgram>

#include <osgEarthUtil/ContourMap>
#include <osgEarthUtil/LODBlending>
#include <osgEarthUtil/VerticalScale>

#include <gtest/gtest.h>

#include <osg/Geode>
#include <osg/Geometry>
#include <osg/MatrixTransform>
#include <osg/NodeVisitor>

#include <cmath>

using namespace osgEarth;
using namespace osgEarth::Util;

namespace {

using effects_test::block;

} // namespace

TEST(TerrainEffects, OptionsReadAsThePanelsWriteThem)
{
    struct Case
    {
        const char* scale;
        float expected;
    } cases[] = {{"2", 2.0f}, {"0.29", 0.29f}, {"", 1.0f}, {"abc", 0.0f}};
    for (const Case& c : cases) {
        osg::ref_ptr<VerticalScale> v =
            new VerticalScale(*c.scale ? block("vertical_scale", {{"scale", c.scale}}) : block("vertical_scale", {}));
        EXPECT_FLOAT_EQ(v->getScale(), c.expected) << c.scale;
    }
    osg::ref_ptr<ContourMap> plain = new ContourMap();
    EXPECT_FLOAT_EQ(plain->getOpacity(), 1.0f);
    EXPECT_FALSE(plain->getGrayscale());
    osg::ref_ptr<ContourMap> set = new ContourMap(block("contour_map", {{"opacity", "0.55"}, {"grayscale", "true"}}));
    EXPECT_FLOAT_EQ(set->getOpacity(), 0.55f);
    EXPECT_TRUE(set->getGrayscale());
    EXPECT_EQ(set->getOptions().getConfig().value("opacity"), "0.55");
    osg::ref_ptr<ContourMap> bad = new ContourMap(block("contour_map", {{"opacity", "x"}}));
    EXPECT_FLOAT_EQ(bad->getOpacity(), 0.0f);
}

TEST(TerrainEffects, LODBlendingOptionsOverTheirDefaults)
{
    LODBlendingOptions defaults;
    EXPECT_FLOAT_EQ(defaults.delay().get(), 0.0f);
    EXPECT_FLOAT_EQ(defaults.duration().get(), 0.25f);
    EXPECT_FLOAT_EQ(defaults.verticalScale().get(), 1.0f);
    EXPECT_TRUE(defaults.blendImagery().get());
    EXPECT_TRUE(defaults.blendElevation().get());

    LODBlendingOptions read(block("lod_blending", {{"delay", "1.5"},
                                                   {"duration", "2"},
                                                   {"vertical_scale", "3"},
                                                   {"blend_imagery", "false"},
                                                   {"blend_elevation", "false"},
                                                   {"extra", "kept"}}));
    EXPECT_FLOAT_EQ(read.delay().get(), 1.5f);
    EXPECT_FLOAT_EQ(read.duration().get(), 2.0f);
    EXPECT_FLOAT_EQ(read.verticalScale().get(), 3.0f);
    EXPECT_FALSE(read.blendImagery().get());
    EXPECT_FALSE(read.blendElevation().get());
    EXPECT_EQ(read.getConfig().value("extra"), "kept");
}

namespace {

// The tile surfaces (transforms holding the grid) below a node.
struct SurfaceFinder : public osg::NodeVisitor
{
    SurfaceFinder() : osg::NodeVisitor(TRAVERSE_ALL_CHILDREN) {}
    void apply(osg::Geode& geode) override
    {
        for (unsigned i = 0; i < geode.getNumDrawables(); ++i) {
            osg::Geometry* g = geode.getDrawable(i)->asGeometry();
            if (g && g->getName() != "oe_terrain_skirt")
                grids.push_back({g, getNodePath()});
        }
    }
    struct Grid
    {
        osg::Geometry* geometry;
        osg::NodePath path;
    };
    std::vector<Grid> grids;
};

} // namespace

TEST(TerrainEffects, TilesCarryParentHeightsAndLODBlendingDatesNewTiles)
{
    osg::ref_ptr<Map> map = terrain_test::makeMap(true);
    // A ridge along the meridians: heights vary from post to post.
    map->addLayer(terrain_test::makeElevationLayer("ridge", map->getProfile(), [](double x, double y) {
                      return float(1000.0 * std::sin(x * 0.7) * std::cos(y * 0.3));
                  }).get());
    osg::ref_ptr<MapNode> mapNode = new MapNode(map.get());
    TerrainEngineNode* engine = mapNode->getTerrainEngine();
    osg::ref_ptr<LODBlending> blending =
        new LODBlending(LODBlendingOptions(block("lod_blending", {{"duration", "1"}})));
    engine->addEffect(blending.get());
    EXPECT_TRUE(VirtualProgram::get(engine->getSurfaceStateSet())->hasFunction("oe_lodblend_vertex"));

    terrain_test::pageInTowards(engine, 10.0, 45.0, 2);
    terrain_test::update(mapNode.get());
    SurfaceFinder finder;
    engine->accept(finder);
    unsigned checked = 0, dated = 0;
    for (const auto& grid : finder.grids) {
        const auto* heights = dynamic_cast<const osg::Vec4Array*>(grid.geometry->getTexCoordArray(1));
        const auto* parents = dynamic_cast<const osg::FloatArray*>(grid.geometry->getTexCoordArray(3));
        const auto* lonLat = dynamic_cast<const osg::Vec2Array*>(grid.geometry->getTexCoordArray(2));
        ASSERT_TRUE(heights && parents && lonLat);
        ASSERT_EQ(parents->size(), heights->size());
        const unsigned n = static_cast<unsigned>(std::lround(std::sqrt(double(heights->size()))));
        ASSERT_EQ(n * n, heights->size());
        // The up vector is a unit vector, the longitude that of the post.
        EXPECT_NEAR(osg::Vec3((*heights)[0].x(), (*heights)[0].y(), (*heights)[0].z()).length(), 1.0f, 1e-4f);
        const bool root = grid.geometry->getName().rfind("0/", 0) == 0;
        for (unsigned r = 0; r < n; ++r) {
            for (unsigned c = 0; c < n; ++c) {
                const unsigned i = r * n + c;
                float expected = (*heights)[i].w();
                if (!root && r % 2 == 0 && c % 2 == 1)
                    expected = 0.5f * ((*heights)[i - 1].w() + (*heights)[i + 1].w());
                else if (!root && r % 2 == 1 && c % 2 == 0)
                    expected = 0.5f * ((*heights)[i - n].w() + (*heights)[i + n].w());
                else if (!root && r % 2 == 1 && c % 2 == 1)
                    expected = 0.5f * ((*heights)[i - n - 1].w() + (*heights)[i + n + 1].w());
                EXPECT_NEAR((*parents)[i], expected, 1e-3f) << grid.geometry->getName() << " " << r << "," << c;
            }
        }
        ++checked;
        // Tiles that entered after the effect came are dated when first drawn.
        for (osg::Node* node : grid.path) {
            if (node->getStateSet() && node->getStateSet()->getUniform("oe_lodblend_birth")) {
                ++dated;
                break;
            }
        }
    }
    EXPECT_GT(checked, 2u);
    EXPECT_GT(dated, 0u);

    engine->removeEffect(blending.get());
    EXPECT_FALSE(VirtualProgram::get(engine->getSurfaceStateSet())->hasFunction("oe_lodblend_vertex"));
    EXPECT_EQ(engine->getSurfaceStateSet()->getUniform("oe_lodblend_duration"), nullptr);
}
