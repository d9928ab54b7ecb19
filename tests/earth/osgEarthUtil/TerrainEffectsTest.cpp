// Options of the terrain effects, read as the panels write their blocks.
#include <osgEarthUtil/ContourMap>
#include <osgEarthUtil/VerticalScale>

#include <gtest/gtest.h>

using namespace osgEarth;
using namespace osgEarth::Util;

namespace {

// Turns pairs of key and text into an options block and checks the numbers and flags that the two
// effects read from it. The block goes to an effect's constructor, and its getters then show the
// value that was understood, the default, or 0 for text that is no number.
ConfigOptions block(const std::string& key, const std::vector<std::pair<std::string, std::string>>& values)
{
    Config conf(key);
    for (const auto& kv : values)
        conf.add(kv.first, kv.second);
    return ConfigOptions(conf);
}

} // namespace

TEST(TerrainEffects, OptionsReadAsThePanelsWriteThem)
{
    struct Case
    {
        const char* scale;
        float expected;
    } cases[] = {{"2", 2.0f}, {"0.29", 0.29f}, {"", 1.0f}, {"abc", 0.0f}};
    for (const Case& c : cases) {
        // An empty scale leaves the key out of the block altogether, so that row checks the
        // default of 1 and not the reading of an empty text.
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
