// The line and polygon drawing tools and the model measuring tools on a
// flat map with a plate, a roof and a raised box.
#include "DrawLine.h"
#include "DrawPolygon.h"
#include "DrawSurfaceLine.h"
#include "DrawSurfacePolygon.h"
#include "MeasureModelAreaTool.h"
#include "MeasureModelDistanceTool.h"
#include "MeasureModelHeightTool.h"
#include "MeasureModelSurfaceAreaTool.h"
#include "MeasureModelToolbar.h"
#include "ToolsFixture.h"

#include <osg/Depth>

#include <gtest/gtest.h>

using namespace tools_test;

namespace {

// Each test gets a fresh scene, but the picker and the toolbar flag are static and outlive it.
// They are therefore reset around every test, so that the order of the tests does not matter.
class DrawToolsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        scene = makeToolScene(false, osg::Vec3d(0, 0, 0), 600.0);
        // The plate at height 10, a 20 x 30 m roof at 25.5 and a raised box.
        scene.models->addChild(quad({-100, -100, 10}, {100, -100, 10}, {100, 100, 10}, {-100, 100, 10}).get());
        // The roof covers 20 x 30 = 600 square metres and lies 15.5 above the plate. The area and
        // height tests rely on these numbers.
        scene.models->addChild(quad({40, 40, 25.5f}, {60, 40, 25.5f}, {60, 70, 25.5f}, {40, 70, 25.5f}).get());
        scene.models->addChild(box({-60, 20, 10}, {-40, 40, 30}).get());
        // A time left over from an earlier test could lie close to the new event times. This value
        // lies well before the first of them, 101.0.
        MousePicker::_lastDoubleClickTime = -100.0;
        MeasureModelToolbar::isMeasureModelCancel = false;
    }
    void TearDown() override
    {
        MousePicker::removeNode();
        MeasureModelToolbar::isMeasureModelCancel = false;
    }
    ToolScene scene;
    double t = 100.0;
    // Increments before returning, so events are stamped 101.0, 102.0 and so on, and no two events
    // of a test share a time.
    double next() { return t += 1.0; }
};

// Texts come in the order of the drawables, so back() is the label added last. Drawables of other
// kinds are skipped, and a null geode gives an empty list.
std::vector<std::string> labelTexts(osg::Geode* geode)
{
    std::vector<std::string> out;
    for (unsigned i = 0; geode && i < geode->getNumDrawables(); ++i) {
        if (auto* text = dynamic_cast<osgText::Text*>(geode->getDrawable(i))) {
            out.push_back(text->getText().createUTF8EncodedString());
        }
    }
    return out;
}

TEST_F(DrawToolsTest, DrawLineKeepsAFollowingLastVertexAndDrawsOverEverything)
{
    osg::ref_ptr<DrawLine> tool = new DrawLine(scene.map.root.get(), scene.map.mapNode.get());
    click(tool.get(), scene.view.get(), {-20, 0, 10}, next());
    ASSERT_NE(tool->vertices(), nullptr);
    ASSERT_EQ(tool->vertices()->size(), 2u);
    // The first click stores the point twice: one copy is fixed and the other follows the pointer
    // until the next click.
    EXPECT_EQ((*tool->vertices())[0], (*tool->vertices())[1]);
    move(tool.get(), scene.view.get(), {0, 30, 10}, next());
    // The move shifts only the following vertex, from (-20, 0) to (0, 30), which gives a length of
    // about 36.06.
    EXPECT_NEAR(((*tool->vertices())[1] - (*tool->vertices())[0]).length(), std::sqrt(20.0 * 20 + 30 * 30), 1e-3);
    click(tool.get(), scene.view.get(), {20, 0, 10}, next());
    click(tool.get(), scene.view.get(), {20, 20, 10}, next());
    EXPECT_EQ(tool->vertices()->size(), 4u); // k clicks: k + 1 vertices
    auto* depth = dynamic_cast<osg::Depth*>(tool->line()->getStateSet()->getAttribute(osg::StateAttribute::DEPTH));
    ASSERT_NE(depth, nullptr);
    // With the depth function ALWAYS the line passes the depth test everywhere, so models in front
    // of it do not hide it.
    EXPECT_EQ(depth->getFunction(), osg::Depth::ALWAYS);

    // A right click clears and raises the model toolbar's flag, drawing or not.
    tool->onRightButton();
    EXPECT_EQ(tool->drawing(), nullptr);
    EXPECT_TRUE(MeasureModelToolbar::isMeasureModelCancel);
}

TEST_F(DrawToolsTest, DrawPolygonSharesItsCornersWithTheFill)
{
    osg::ref_ptr<DrawPolygon> tool = new DrawPolygon(scene.map.root.get(), scene.map.mapNode.get());
    click(tool.get(), scene.view.get(), {-20, -20, 10}, next());
    move(tool.get(), scene.view.get(), {20, -20, 10}, next());
    ASSERT_NE(tool->polygon(), nullptr);
    // The fill uses the very same array object as the tool, not a copy, so a moved corner needs no
    // second update.
    EXPECT_EQ(tool->polygon()->getVertexArray(), tool->vertices());
    EXPECT_EQ(tool->vertices()->size(), 2u);
    EXPECT_EQ(tool->drawing()->getNumDrawables(), 2u); // one point, one fill
    click(tool.get(), scene.view.get(), {20, -20, 10}, next());
    move(tool.get(), scene.view.get(), {20, 20, 10}, next());
    move(tool.get(), scene.view.get(), {0, 20, 10}, next());
    // The second click added a point, while the two moves after it only shifted the following
    // corner and added nothing.
    EXPECT_EQ(tool->drawing()->getNumDrawables(), 3u); // two points, one fill
    osg::Geometry* shown = tool->polygon();
    // This has to be a copy of the value. A reference would change together with the corner, and
    // the comparison below would fail.
    const osg::Vec3f before = tool->vertices()->back();
    tool->vertices()->back() += osg::Vec3f(1, 0, 0);
    EXPECT_NE(static_cast<osg::Vec3Array*>(shown->getVertexArray())->back(), before);
}

TEST_F(DrawToolsTest, LineSmoothingCases)
{
    osg::ref_ptr<DrawSurfaceLine> tool = new DrawSurfaceLine(scene.map.root.get(), scene.map.mapNode.get());
    // Wraps the points in a new array for each call, so no case sees the result of another.
    auto run = [&](std::vector<osg::Vec3f> pts) {
        osg::ref_ptr<osg::Vec3Array> a = new osg::Vec3Array(pts.begin(), pts.end());
        return tool->lineSmoothing(a.get());
    };
    EXPECT_EQ(run({{0, 0, 0}, {1, 0, 0}})->size(), 2u);                       // two points: unchanged
    EXPECT_EQ(run({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 0, 0}})->size(), 4u); // a closed ring: unchanged
    EXPECT_LE(run({{0, 0, 0}, {1, 0, 2}, {2, 0, 0}})->size(), 2u);            // three: at most the first two
    // A dip 10.5 below the mean of its reference and follower is dropped;
    // one 9.5 below passes the dip test and is kept by the second test.
    osg::ref_ptr<osg::Vec3Array> dropped = run({{0, 0, 20}, {1, 0, 9.5f}, {2, 0, 20}, {3, 0, 20}});
    // The reference and the follower are both at 20, so their mean is 20 and the point at 9.5 lies
    // 10.5 below it. The 9.5 case further down passes, so the limit lies between these two depths.
    EXPECT_EQ(dropped->size(), 2u);
    osg::ref_ptr<osg::Vec3Array> kept = run({{0, 0, 20}, {1, 0, 10.5f}, {2, 0, 20}, {3, 0, 20}});
    ASSERT_GE(kept->size(), 2u);
    EXPECT_EQ((*kept)[1], osg::Vec3f(1, 0, 10.5f));
}

TEST_F(DrawToolsTest, SurfaceLineFollowsTheModelsInOrderAlongAnyDirection)
{
    osg::ref_ptr<DrawSurfaceLine> tool = new DrawSurfaceLine(scene.map.root.get(), scene.map.mapNode.get());
    // North to south across the raised box: x does not grow along it.
    click(tool.get(), scene.view.get(), {-50, 60, 10}, next());
    // The drawn line keeps x at -50 while y falls from 60 to 0. Sorting the hit points by x would
    // give no usable order here.
    move(tool.get(), scene.view.get(), {-50, 0, 10}, next());
    ASSERT_NE(tool->segment(), nullptr);
    auto* v = dynamic_cast<osg::Vec3Array*>(tool->segment()->getVertexArray());
    ASSERT_NE(v, nullptr);
    ASSERT_GE(v->size(), 2u);
    for (size_t i = 1; i < v->size(); ++i) {
        // Points may share a y value where the line climbs a wall of the box, so y only must not
        // grow, apart from a small rounding margin.
        EXPECT_LE((*v)[i].y(), (*v)[i - 1].y() + 1e-3) << i; // in order from the start
    }
    float top = -1e9f;
    for (const osg::Vec3f& p : *v) {
        top = std::max(top, p.z());
    }
    EXPECT_NEAR(top, 20.0f, 0.5f); // over the box roof at 30, relative to the start at 10
    // The lift sits in the transform and not in the vertices, which is why the top measured above
    // does not contain it.
    EXPECT_NEAR(tool->lift()->getPosition().z(), 0.5, 1e-9);
    // The right button while not drawing does nothing.
    tool->endDrawing();
    tool->onRightButton();
    EXPECT_NE(tool->drawing(), nullptr);
    // DrawLine raises this flag on a right click even when idle; this tool does not.
    EXPECT_FALSE(MeasureModelToolbar::isMeasureModelCancel);
}

TEST_F(DrawToolsTest, SurfacePolygonFillsGoToTheOverlayWithIndicesAndBaseHeight)
{
    osg::ref_ptr<DrawSurfacePolygon> tool = new DrawSurfacePolygon(scene.map.root.get(), scene.map.mapNode.get());
    // The counter is static and keeps growing over all polygons, so the test notes its start
    // instead of expecting a fixed number.
    const int first = DrawSurfacePolygon::_numSubDraw;
    click(tool.get(), scene.view.get(), {0, 12.5, 10}, next());
    // Has to be read right after the first click, because the next pick overwrites the shared
    // position.
    const osg::Vec3d anchor = MousePicker::_currentWorldPos;
    click(tool.get(), scene.view.get(), {10, -3, 10}, next());
    click(tool.get(), scene.view.get(), {-10, 40, 10}, next());
    ASSERT_EQ(tool->polygonVertices()->size(), 3u);
    for (const osg::Vec3f& p : *tool->polygonVertices()) {
        // The corners were picked at height 10, but the polygon keeps all of them at one constant
        // height.
        EXPECT_EQ(p.z(), 1000.0f);
    }
    doubleClick(tool.get(), scene.view.get(), {-10, 40, 10}, next());
    // Local y is relative to the anchor at the first click.
    EXPECT_NEAR(tool->minY(), -3.0 - anchor.y(), 1e-3);
    EXPECT_NEAR(scene.overlay->getOverlayBaseHeight(), -13.0 - anchor.y(), 1e-3);
    ASSERT_NE(tool->overlay(), nullptr);
    int index = -1;
    tool->overlay()->getUserValue("index", index);
    // The start value cancels out, so the expected index is the current counter minus one.
    EXPECT_EQ(index, first + 0 + (DrawSurfacePolygon::_numSubDraw - first - 1));
    EXPECT_TRUE(static_cast<osg::Group*>(scene.overlay->getOverlaySubgraph())->containsNode(tool->overlay()));
    auto* geode = tool->overlay()->getChild(0)->asGeode();
    auto* fill = geode->getDrawable(0)->asGeometry();
    EXPECT_FLOAT_EQ(static_cast<osg::Vec4Array*>(fill->getColorArray())->front().a(), 0.92f);
    // The fill is slightly see-through, so it belongs in the transparent bin, which is drawn after
    // the opaque geometry.
    EXPECT_EQ(fill->getStateSet()->getRenderingHint(), osg::StateSet::TRANSPARENT_BIN);
    EXPECT_GT(fill->getNumPrimitiveSets(), 0u);
}

TEST_F(DrawToolsTest, ModelDistanceLabelsSegmentsAndTotal)
{
    osg::ref_ptr<MeasureModelDistanceTool> tool =
        new MeasureModelDistanceTool(scene.map.root.get(), scene.map.mapNode.get());
    click(tool.get(), scene.view.get(), {-30, -30, 10}, next());
    click(tool.get(), scene.view.get(), {20, -30, 10}, next()); // 50 m
    click(tool.get(), scene.view.get(), {20, 30, 10}, next());  // 60 m
    // The double click repeats the last point, which adds a length of zero and leaves the total at
    // 50 + 60 = 110.
    doubleClick(tool.get(), scene.view.get(), {20, 30, 10}, next());
    const std::vector<std::string> labels = labelTexts(tool->drawing());
    ASSERT_FALSE(labels.empty());
    // The total is the last label, after those of the single segments.
    EXPECT_EQ(labels.back(), "110.0m");
    EXPECT_NE(std::find(labels.begin(), labels.end(), "50.0m"), labels.end());
    EXPECT_NE(std::find(labels.begin(), labels.end(), "60.0m"), labels.end());
    EXPECT_EQ(MeasureModelDistanceTool::metresText(12.345), "12.3m");
}

TEST_F(DrawToolsTest, ModelAreaIsTheFanAreaInSpace)
{
    osg::ref_ptr<MeasureModelAreaTool> tool = new MeasureModelAreaTool(scene.map.root.get(), scene.map.mapNode.get());
    click(tool.get(), scene.view.get(), {42, 42, 25.5}, next());
    move(tool.get(), scene.view.get(), {52, 42, 25.5}, next());
    // One click and one move give only two corners, which span no area yet.
    EXPECT_EQ(labelTexts(tool->drawing()).back(), "0.0m2");
    click(tool.get(), scene.view.get(), {52, 42, 25.5}, next());
    click(tool.get(), scene.view.get(), {52, 52, 25.5}, next());
    click(tool.get(), scene.view.get(), {42, 52, 25.5}, next());
    doubleClick(tool.get(), scene.view.get(), {42, 52, 25.5}, next());
    // The square of 10 x 10 splits into two fan triangles of 50 each. The corner repeated by the
    // double click adds only an empty triangle.
    EXPECT_EQ(labelTexts(tool->drawing()).back(), "100.0m2");
}

TEST_F(DrawToolsTest, ModelHeightOnAFlatMap)
{
    osg::ref_ptr<MeasureModelHeightTool> tool =
        new MeasureModelHeightTool(scene.map.root.get(), scene.map.mapNode.get());
    click(tool.get(), scene.view.get(), {0, 0, 10}, next());
    move(tool.get(), scene.view.get(), {50, 50, 25.5}, next());
    // Only the difference in height counts, 25.5 - 10 = 15.5. The 50 m sideways in x and in y do
    // not enter.
    EXPECT_NEAR(tool->height(), 15.5, 1e-4);
    ASSERT_NE(tool->heightLabel(), nullptr);
    EXPECT_EQ(tool->heightLabel()->getText().createUTF8EncodedString(), "15.5m");
    click(tool.get(), scene.view.get(), {50, 50, 25.5}, next());
    // The second click ends the measurement, so the right click below arrives when the tool is
    // idle and still raises the flag.
    EXPECT_FALSE(tool->isDrawing());
    tool->onRightButton();
    EXPECT_TRUE(MeasureModelToolbar::isMeasureModelCancel);
}

TEST_F(DrawToolsTest, SurfaceAreaCountsModelTrianglesWithTwoCornersInside)
{
    osg::ref_ptr<MeasureModelSurfaceAreaTool> tool =
        new MeasureModelSurfaceAreaTool(scene.map.root.get(), scene.map.mapNode.get());
    // Around the roof (600 m2) only.
    click(tool.get(), scene.view.get(), {38, 38, 10}, next());
    // The clicks hit the plate at height 10 while the roof lies at 25.5, so a triangle counts by
    // its position in plan, whatever its height. The corners of the plate at 100 and the box at
    // negative x lie outside this polygon and add nothing.
    click(tool.get(), scene.view.get(), {62, 38, 10}, next());
    click(tool.get(), scene.view.get(), {62, 72, 10}, next());
    click(tool.get(), scene.view.get(), {38, 72, 10}, next());
    doubleClick(tool.get(), scene.view.get(), {38, 72, 10}, next());
    EXPECT_NEAR(tool->lastArea(), 600.0, 1e-6);
    float stored = 0;
    ASSERT_NE(tool->drawing(), nullptr);
    tool->drawing()->getUserValue("area", stored);
    // The area is stored with the drawing as a float, so it is compared in float precision, while
    // lastArea allows a much tighter check.
    EXPECT_FLOAT_EQ(stored, 600.0f);
    EXPECT_EQ(labelTexts(tool->drawing()).back(), "600.0m2");
}

} // namespace
