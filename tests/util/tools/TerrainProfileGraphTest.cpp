// The profile graph from hand-made profiles, and the line handler.
#include "TerrainProfileGraph.h"
#include "DrawProfileEventHandler.h"
#include "ToolsFixture.h"

#include <gtest/gtest.h>

using namespace tools_test;

namespace {

// Each pair is the distance from the start of the line and the height there; the samples are added
// in the order given.
osgEarth::Util::TerrainProfile profileOf(std::vector<std::pair<double, double>> samples)
{
    osgEarth::Util::TerrainProfile p;
    for (const auto& s : samples) {
        p.addElevation(s.first, s.second);
    }
    return p;
}

// Distances 0 to 100 are stretched over the width of 200, and heights -3.9 to 12.7 over the height
// of 100. The labels cut toward zero, so -3.9 reads -3m and 12.7 reads 12m.
TEST(TerrainProfileGraphTest, CurveSpansTheGraphAndLabelsTruncateTheRange)
{
    // No calculator is needed as long as the profile is set by hand.
    osg::ref_ptr<TerrainProfileGraph> graph = new TerrainProfileGraph(nullptr, 200, 100);
    EXPECT_EQ(graph->getNumChildren(), 0u); // empty until a profile arrives
    graph->setTerrainProfile(profileOf({{0, 2.0}, {50, -3.9}, {100, 12.7}}));
    EXPECT_EQ(graph->minLabel()->getText().createUTF8EncodedString(), "-3m");
    EXPECT_EQ(graph->maxLabel()->getText().createUTF8EncodedString(), "12m");
    ASSERT_NE(graph->curve(), nullptr);
    auto* v = static_cast<osg::Vec3Array*>(graph->curve()->getVertexArray());
    ASSERT_EQ(v->size(), 3u);
    EXPECT_FLOAT_EQ((*v)[0].x(), 0.0f);
    EXPECT_FLOAT_EQ((*v)[2].x(), 200.0f);
    EXPECT_FLOAT_EQ((*v)[1].y(), 0.0f);
    EXPECT_FLOAT_EQ((*v)[2].y(), 100.0f);
    // Both labels sit 5 in from the right edge, at 200 - 5 = 195, and 5 from the bottom and the
    // top.
    EXPECT_EQ(graph->minLabel()->getPosition(), osg::Vec3(195, 5, 0));
    EXPECT_EQ(graph->maxLabel()->getPosition(), osg::Vec3(195, 95, 0));
}

// A flat profile has a height range of zero and a single sample a length of zero; neither may end
// up as a divisor.
TEST(TerrainProfileGraphTest, FlatAndZeroLengthProfilesDivideByNothing)
{
    osg::ref_ptr<TerrainProfileGraph> graph = new TerrainProfileGraph(nullptr, 200, 100);
    graph->setTerrainProfile(profileOf({{0, 7.0}, {60, 7.0}, {120, 7.0}}));
    ASSERT_NE(graph->curve(), nullptr);
    for (const osg::Vec3f& p : *static_cast<osg::Vec3Array*>(graph->curve()->getVertexArray())) {
        EXPECT_FLOAT_EQ(p.y(), 50.0f); // at mid height
    }
    // The same graph is used again, so this also shows that the earlier curve goes while the
    // labels still follow the new profile.
    graph->setTerrainProfile(profileOf({{0, 7.0}}));
    EXPECT_EQ(graph->curve(), nullptr);
    EXPECT_EQ(graph->maxLabel()->getText().createUTF8EncodedString(), "7m");
}

// The ground height is ten times the longitude, which gives the line two ends of different height.
// The graph is never called directly; it gets its profile through the calculator they share.
TEST(TerrainProfileGraphTest, TheHandlerHandsTheLineToTheCalculatorOnTheSecondClick)
{
    nav_test::Scene s = nav_test::makeScene(true, [](double lon, double) { return static_cast<float>(lon * 10); });
    nav_test::pageIn(s, 10, 45, 12);
    nav_test::pageIn(s, 10.02, 45, 12);
    osg::ref_ptr<osgViewer::View> view = nav_test::makeView(s.root.get());
    osg::ref_ptr<osgEarth::Util::TerrainProfileCalculator> calc =
        new osgEarth::Util::TerrainProfileCalculator(s.mapNode.get());
    osg::ref_ptr<TerrainProfileGraph> graph = new TerrainProfileGraph(calc.get(), 200, 100);
    osg::ref_ptr<DrawProfileEventHandler> handler =
        new DrawProfileEventHandler(s.mapNode.get(), s.root.get(), calc.get());
    const int left = osgGA::GUIEventAdapter::LEFT_MOUSE_BUTTON;
    // Moves the camera instead of the pointer: each event stays at the window centre, and the
    // longitude aimed at decides which ground is hit.
    auto at = [&](double lon) { lookDown(view.get(), nav_test::worldOf(s, lon, 45, lon * 10), 2000, true); };

    at(10.0);
    // A right press must not start a line.
    EXPECT_FALSE(send(handler.get(), view.get(), osgGA::GUIEventAdapter::PUSH, 400, 300,
                      osgGA::GUIEventAdapter::RIGHT_MOUSE_BUTTON));
    EXPECT_FALSE(handler->startValid());
    EXPECT_FALSE(send(handler.get(), view.get(), osgGA::GUIEventAdapter::PUSH, 400, 300, left));
    EXPECT_TRUE(handler->startValid());
    EXPECT_EQ(handler->featureNode(), nullptr); // the old line goes at once
    at(10.02);
    send(handler.get(), view.get(), osgGA::GUIEventAdapter::MOVE, 400, 300);
    EXPECT_NE(handler->featureNode(), nullptr);
    EXPECT_NEAR(calc->getEnd().x(), 0.0, 1e-9); // the calculator is not called while the line follows
    send(handler.get(), view.get(), osgGA::GUIEventAdapter::PUSH, 400, 300, left);
    EXPECT_FALSE(handler->startValid());
    EXPECT_GT(graph->getNumChildren(), 0u);
    // 0.02 degrees of longitude at latitude 45 is about 1577 m on the ellipsoid, within the
    // tolerance of 10.
    EXPECT_NEAR(calc->getProfile().getTotalDistance(), 1575.0, 10.0);
    handler->removeFeature();
    EXPECT_EQ(handler->featureNode(), nullptr);
}

} // namespace
