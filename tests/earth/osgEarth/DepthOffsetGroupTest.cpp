// The depth offset group: its state set carries the polygon offset while
// depth offsetting is enabled, and loses it when disabled.
#include <osgEarth/DepthOffsetGroup>

#include <gtest/gtest.h>

#include <osg/PolygonOffset>

using namespace osgEarth;

namespace {

// Checks the attribute and the three modes together, because the offset works only with both and
// is fully gone only without both. An ASSERT that fails here leaves this helper, not the calling
// test.
void expectOffset(const osg::Group* group, bool on)
{
    const osg::StateSet* ss = group->getStateSet();
    ASSERT_NE(ss, nullptr);
    const osg::PolygonOffset* po =
        dynamic_cast<const osg::PolygonOffset*>(ss->getAttribute(osg::StateAttribute::POLYGONOFFSET));
    if (on) {
        ASSERT_NE(po, nullptr);
        // Negative factor and units move polygons towards the viewer in the depth test.
        EXPECT_LT(po->getFactor(), 0.0f);
        EXPECT_LT(po->getUnits(), 0.0f);
        for (GLenum mode : {GL_POLYGON_OFFSET_FILL, GL_POLYGON_OFFSET_LINE, GL_POLYGON_OFFSET_POINT})
            EXPECT_EQ(ss->getMode(mode) & osg::StateAttribute::ON, osg::StateAttribute::ON) << mode;
    } else {
        EXPECT_EQ(po, nullptr);
        // INHERIT means the mode is not set here at all. OFF would be different: it could switch
        // off an offset set further up.
        for (GLenum mode : {GL_POLYGON_OFFSET_FILL, GL_POLYGON_OFFSET_LINE, GL_POLYGON_OFFSET_POINT})
            EXPECT_EQ(ss->getMode(mode), osg::StateAttribute::INHERIT) << mode;
    }
}

} // namespace

TEST(DepthOffsetGroup, OffsetFollowsTheEnabledOption)
{
    osg::ref_ptr<DepthOffsetGroup> group = new DepthOffsetGroup();
    EXPECT_TRUE(group->getDepthOffsetOptions().enabled().get());
    expectOffset(group.get(), true);

    DepthOffsetOptions off;
    off.enabled() = false;
    group->setDepthOffsetOptions(off);
    EXPECT_EQ(group->getDepthOffsetOptions(), off);
    expectOffset(group.get(), false);

    // Enabled again, from a document's block; the children are untouched.
    group->addChild(new osg::Group());
    Config conf("depth_offset");
    conf.add("enabled", "true");
    group->setDepthOffsetOptions(DepthOffsetOptions(conf));
    expectOffset(group.get(), true);
    EXPECT_EQ(group->getNumChildren(), 1u);

    osg::ref_ptr<DepthOffsetGroup> disabled = new DepthOffsetGroup(off);
    expectOffset(disabled.get(), false);
}

TEST(DepthOffsetGroup, BiasFollowsTheCameraRange)
{
    Config conf("depth_offset");
    conf.add("min_bias", "10");
    conf.add("max_bias", "1000");
    conf.add("min_range", "1000");
    conf.add("max_range", "100000");
    osg::ref_ptr<DepthOffsetGroup> group = new DepthOffsetGroup(DepthOffsetOptions(conf));
    // Between the two ranges the bias grows linearly: at 50500 the share is (50500 - 1000) / 99000
    // = 0.5, so the bias is 10 + 0.5 * 990 = 505. Outside them it stays at 10 or 1000.
    struct Case
    {
        double range, bias;
    } cases[] = {{0, 10}, {1000, 10}, {50500, 505}, {100000, 1000}, {1.0e9, 1000}};
    for (const Case& c : cases)
        EXPECT_NEAR(group->getBias(c.range), c.bias, 1e-6) << c.range;

    // A range band of no width: the minimum bias up to it, the maximum beyond.
    Config flat = conf;
    // Both ranges are now 1000, where the linear formula would divide by zero. Only values to
    // either side are probed, not 1000 itself.
    flat.set("max_range", "1000");
    group->setDepthOffsetOptions(DepthOffsetOptions(flat));
    EXPECT_NEAR(group->getBias(999), 10, 1e-6);
    EXPECT_NEAR(group->getBias(1001), 1000, 1e-6);
}
