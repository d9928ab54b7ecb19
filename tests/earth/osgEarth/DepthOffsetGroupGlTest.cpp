// The depth offset group on screen: a red square a little behind a blue one
// shows through it once the camera is far enough for the range-based bias
// to pull it past, and stays hidden from close by.
#include "OffscreenViewer.h"

#include <osgEarth/DepthOffsetGroup>

#include <gtest/gtest.h>

#include <osg/Geode>
#include <osg/Geometry>

using namespace osgEarth;

namespace {

osg::ref_ptr<osg::Geode> square(double z, const osg::Vec4& colour)
{
    const float h = 1.0e5f;
    osg::ref_ptr<osg::Vec3Array> v = new osg::Vec3Array();
    v->push_back(osg::Vec3(-h, -h, z));
    v->push_back(osg::Vec3(h, -h, z));
    v->push_back(osg::Vec3(h, h, z));
    v->push_back(osg::Vec3(-h, h, z));
    osg::ref_ptr<osg::Vec4Array> c = new osg::Vec4Array();
    c->push_back(colour);
    osg::ref_ptr<osg::Geometry> g = new osg::Geometry();
    g->setVertexArray(v.get());
    g->setColorArray(c.get(), osg::Array::BIND_OVERALL);
    g->addPrimitiveSet(new osg::DrawArrays(GL_QUADS, 0, 4));
    osg::ref_ptr<osg::Geode> geode = new osg::Geode();
    geode->addDrawable(g.get());
    geode->getOrCreateStateSet()->setMode(GL_LIGHTING, osg::StateAttribute::OFF);
    return geode;
}

using View = gl_test::OffscreenViewer;

} // namespace

TEST(DepthOffsetGroupRender, RangeBasedBiasPullsTheChildrenForward)
{
    Config conf("depth_offset");
    conf.add("min_bias", "10");
    conf.add("max_bias", "1000");
    conf.add("min_range", "1000");
    conf.add("max_range", "100000");
    osg::ref_ptr<DepthOffsetGroup> group = new DepthOffsetGroup(DepthOffsetOptions(conf));
    group->addChild(square(-300.0, osg::Vec4(1, 0, 0, 1)).get());
    osg::ref_ptr<osg::Group> root = new osg::Group();
    root->addChild(square(0.0, osg::Vec4(0, 0, 1, 1)).get());
    root->addChild(group.get());

    View view(root.get(), 64, 48, 1.0, 1.0e7, true);
    ASSERT_TRUE(view.ok);
    struct Case
    {
        double distance; // of the eye above the blue square
        bool enabled;
        osg::Vec3 expected;
    } cases[] = {
        {90000.0, true, {1, 0, 0}},  // bias about 900 m: red in front
        {2000.0, true, {0, 0, 1}},   // bias about 20 m: red stays behind
        {90000.0, false, {0, 0, 1}}, // no offset at all
    };
    for (const Case& c : cases) {
        DepthOffsetOptions options(conf);
        options.enabled() = c.enabled;
        group->setDepthOffsetOptions(options);
        view.lookAt(osg::Vec3d(0, 0, c.distance), osg::Vec3d(0, 0, 0), osg::Vec3d(0, 1, 0));
        view.frame();
        const osg::Vec3 px = view.rgb(32, 24);
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(px[k], c.expected[k], 0.02f) << c.distance << (c.enabled ? " on" : " off");
    }
}
