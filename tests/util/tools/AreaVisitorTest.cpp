// The surface-area visitor: the two-corners rule, and models on the globe
// measured in the tangent plane of the polygon in double precision.
#include "AreaVisitor.h"
#include "ToolsFixture.h"

#include <osg/CoordinateSystemNode>

#include <gtest/gtest.h>

using namespace tools_test;

namespace {

osg::ref_ptr<osg::Vec2dArray> polygon(std::vector<osg::Vec2d> points)
{
    return new osg::Vec2dArray(points.begin(), points.end());
}

TEST(AreaVisitorTest, TrianglesCountWhenTwoCornersAreInside)
{
    osg::ref_ptr<osg::Geode> geode = new osg::Geode;
    // One triangle with two corners inside the unit-ish square, one with one.
    osg::ref_ptr<osg::Geometry> g = new osg::Geometry;
    osg::ref_ptr<osg::Vec3Array> v = new osg::Vec3Array;
    for (const osg::Vec3& p : {osg::Vec3(1, 1, 0), osg::Vec3(3, 1, 0), osg::Vec3(1, 20, 0),     // two inside
                               osg::Vec3(2, 2, 0), osg::Vec3(20, 2, 0), osg::Vec3(2, 20, 0)}) { // one inside
        v->push_back(p);
    }
    g->setVertexArray(v.get());
    g->addPrimitiveSet(new osg::DrawArrays(GL_TRIANGLES, 0, 6));
    geode->addDrawable(g.get());
    AreaVisitor visitor(polygon({{0, 0}, {10, 0}, {10, 10}, {0, 10}}));
    geode->accept(visitor);
    EXPECT_NEAR(visitor.total(), 0.5 * 2 * 19, 1e-9);

    AreaVisitor far(polygon({{100, 100}, {110, 100}, {110, 110}}));
    geode->accept(far);
    EXPECT_EQ(far.total(), 0.0);
}

TEST(AreaVisitorTest, ARoofOnTheGlobeReadsItsAreaToTheSquareCentimetre)
{
    // A 20 x 30 m roof 25 m up, in the local frame at 30 N, 120 E, and a
    // polygon around it in the tangent plane there.
    osg::EllipsoidModel em;
    osg::Matrixd frame;
    em.computeLocalToWorldTransformFromLatLongHeight(osg::DegreesToRadians(30.0), osg::DegreesToRadians(120.0), 0.0,
                                                     frame);
    osg::ref_ptr<osg::MatrixTransform> xf = new osg::MatrixTransform(frame);
    xf->addChild(quad({0, 0, 25}, {20, 0, 25}, {20, 30, 25}, {0, 30, 25}).get());
    osg::ref_ptr<osg::Group> root = new osg::Group;
    root->addChild(xf.get());
    AreaVisitor visitor(polygon({{-1, -1}, {21, -1}, {21, 31}, {-1, 31}}), osg::Matrixd::inverse(frame));
    root->accept(visitor);
    EXPECT_NEAR(visitor.total(), 600.0, 0.01);
}

} // namespace
