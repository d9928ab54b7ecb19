// The tool family: event mapping, picking through the shared state, the
// scene binding and the anchors.
#include "PluginInterface.h"
#include "DrawLine.h"
#include "MeasureModelToolbar.h"
#include "ToolsFixture.h"

#include <gtest/gtest.h>

using namespace tools_test;
using GEA = osgGA::GUIEventAdapter;

namespace {

// Counts the hooks the event mapping calls.
class HookCounter : public PluginInterface
{
public:
    // Hands both arguments to the base unchanged, so the events run through PluginInterface's own
    // mapping and only the hooks are replaced.
    HookCounter(osg::Group* root, osgEarth::MapNode* mapNode) : PluginInterface(root, mapNode) {}
    void onLeftButton() override { ++left; }
    void onRightButton() override { ++right; }
    void onReleaseButton() override { ++release; }
    void onDoubleClick() override { ++dbl; }
    void onMouseMove() override { ++moves; }
    void onArrowKeyUp() override { ++up; }
    void onArrowKeyDown() override { ++down; }
    int left = 0, right = 0, release = 0, dbl = 0, moves = 0, up = 0, down = 0;
};

// Each test gets a flat scene seen from 400 m above the origin and one model plate at z = 10. In
// the 800 by 600 window, (400, 300) is the centre and looks straight down on the origin.
class PluginInterfaceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        scene = makeToolScene(false);
        scene.models->addChild(quad({-50, -50, 10}, {50, -50, 10}, {50, 50, 10}, {-50, 50, 10}).get());
        // The time is static and outlives a test. At -100 the first release used here, at 10.3,
        // comes 110.3 s later, far outside the half second of a double click.
        MousePicker::_lastDoubleClickTime = -100.0;
    }
    // The picker's nodes are static too; taking them out lets the next test bind to its own scene.
    void TearDown() override { MousePicker::removeNode(); }
    ToolScene scene;
};

// Nine events go in and each is left unconsumed, so other handlers would still get them.
TEST_F(PluginInterfaceTest, EventMappingCallsTheHooks)
{
    osg::ref_ptr<HookCounter> tool = new HookCounter(scene.map.root.get(), scene.map.mapNode.get());
    osgViewer::View* v = scene.view.get();
    EXPECT_FALSE(send(tool.get(), v, GEA::PUSH, 400, 300, GEA::LEFT_MOUSE_BUTTON, 10.0));
    EXPECT_FALSE(send(tool.get(), v, GEA::PUSH, 400, 300, GEA::RIGHT_MOUSE_BUTTON, 10.1));
    // The middle button belongs to no hook: left and right must both still be 1 at the end.
    EXPECT_FALSE(send(tool.get(), v, GEA::PUSH, 400, 300, GEA::MIDDLE_MOUSE_BUTTON, 10.2));
    EXPECT_FALSE(send(tool.get(), v, GEA::RELEASE, 400, 300, GEA::LEFT_MOUSE_BUTTON, 10.3));
    EXPECT_FALSE(send(tool.get(), v, GEA::MOVE, 410, 300, 0, 10.4));
    // 0xFF52 is the up arrow and 0xFF54 the down arrow; the two sideways arrows after them must
    // raise neither count.
    EXPECT_FALSE(send(tool.get(), v, GEA::KEYDOWN, 400, 300, 0, 10.5, 0xFF52));
    EXPECT_FALSE(send(tool.get(), v, GEA::KEYDOWN, 400, 300, 0, 10.6, 0xFF54));
    EXPECT_FALSE(send(tool.get(), v, GEA::KEYDOWN, 400, 300, 0, 10.7, 0xFF51)); // left arrow
    EXPECT_FALSE(send(tool.get(), v, GEA::KEYDOWN, 400, 300, 0, 10.8, 0xFF53)); // right arrow
    EXPECT_EQ(tool->left, 1);
    EXPECT_EQ(tool->right, 1);
    EXPECT_EQ(tool->release, 1);
    EXPECT_EQ(tool->moves, 1);
    EXPECT_EQ(tool->up, 1);
    EXPECT_EQ(tool->down, 1);
    EXPECT_EQ(tool->dbl, 0);
}

// The DOUBLECLICK event itself returns true and calls no hook. The release that follows calls
// onDoubleClick if it comes soon enough.
TEST_F(PluginInterfaceTest, DoubleClickIsConsumedAndReachesTheToolOnTheNextReleaseWithinHalfASecond)
{
    osg::ref_ptr<HookCounter> tool = new HookCounter(scene.map.root.get(), scene.map.mapNode.get());
    osgViewer::View* v = scene.view.get();
    EXPECT_TRUE(send(tool.get(), v, GEA::DOUBLECLICK, 400, 300, GEA::LEFT_MOUSE_BUTTON, 20.0));
    EXPECT_EQ(tool->left, 0); // the second press of a double click is no push
    // Seconds from double click to release, the button released, and the expected hook calls. 0.49
    // and 0.51 stand on either side of the limit; the last row shows that the button released does
    // not matter.
    const struct
    {
        double dt;
        int button;
        int calls;
    } cases[] = {
        {0.49, GEA::LEFT_MOUSE_BUTTON, 1},
        {0.51, GEA::LEFT_MOUSE_BUTTON, 0},
        {0.3, GEA::RIGHT_MOUSE_BUTTON, 1},
    };
    for (const auto& c : cases) {
        // One tool serves all rows, so the count starts again at zero for each.
        tool->dbl = 0;
        send(tool.get(), v, GEA::DOUBLECLICK, 400, 300, GEA::LEFT_MOUSE_BUTTON, 30.0);
        send(tool.get(), v, GEA::RELEASE, 400, 300, c.button, 30.0 + c.dt);
        EXPECT_EQ(tool->dbl, c.calls) << c.dt;
    }
}

// The ray comes down from z = 400 and meets the tool drawing at 60, the glass at 30 and the model
// at 10. Only the model may answer.
TEST_F(PluginInterfaceTest, PicksSkipNodesWithoutThePickableBitAndNeverTheDrawRoot)
{
    osg::ref_ptr<HookCounter> tool = new HookCounter(scene.map.root.get(), scene.map.mapNode.get());
    // A transparent plate above the model, and a tool drawing above both.
    osg::ref_ptr<osg::Geode> glass = quad({-50, -50, 30}, {50, -50, 30}, {50, 50, 30}, {-50, 50, 30});
    // Clears the pickable bit alone and leaves the other mask bits set, so it is this bit that
    // decides.
    glass->setNodeMask(~MousePicker::PickableBit);
    scene.models->addChild(glass.get());
    tool->group()->addChild(quad({-50, -50, 60}, {50, -50, 60}, {50, 50, 60}, {-50, 50, 60}).get());

    send(tool.get(), scene.view.get(), GEA::MOVE, 400, 300, 0, 40.0);
    EXPECT_TRUE(tool->pointValid());
    EXPECT_NEAR(MousePicker::_currentWorldPos.z(), 10.0, 1e-6);
    EXPECT_NEAR(MousePicker::_currentWorldPos.x(), 0.0, 1e-6);

    // Only skipped hits: the state stays, the pick is not valid.
    scene.models->removeChildren(0, scene.models->getNumChildren());
    scene.models->addChild(glass.get());
    // Without the ground, only the glass and the tool drawing are left under the pointer.
    scene.map.mapNode->getTerrainEngine()->setNodeMask(0);
    send(tool.get(), scene.view.get(), GEA::MOVE, 420, 300, 0, 40.1);
    EXPECT_FALSE(tool->pointValid());
    // Still the height of the earlier pick: a hit on the glass would have given 30, one on the
    // drawing 60.
    EXPECT_NEAR(MousePicker::_currentWorldPos.z(), 10.0, 1e-6);
}

// The binding lives in static members shared by all tools, while the draw root is made anew for
// each tool.
TEST_F(PluginInterfaceTest, BindsToTheHostSceneAndEveryToolMakesADrawRoot)
{
    osg::ref_ptr<HookCounter> a = new HookCounter(scene.map.root.get(), scene.map.mapNode.get());
    // Kept aside because making the second tool replaces _drawRoot; the scene root still holds
    // this first one.
    osg::Group* firstRoot = MousePicker::_drawRoot.get();
    osg::ref_ptr<HookCounter> b = new HookCounter(scene.map.root.get(), scene.map.mapNode.get());
    EXPECT_EQ(MousePicker::_overlayNode.get(), scene.overlay.get());
    EXPECT_EQ(MousePicker::_dataRoot.get(), scene.dataRoot.get());
    EXPECT_EQ(MousePicker::_subgraph.get(), scene.overlay->getOverlaySubgraph());
    EXPECT_TRUE(scene.dataRoot->containsNode(scene.map.mapNode->getLayerNodeGroup()));
    EXPECT_EQ(scene.dataRoot->getNumChildren(), 1u); // bound once, however many tools
    // With no bit in common with PickMask, a traversal that uses that mask passes over the whole
    // draw root.
    EXPECT_EQ(MousePicker::_drawRoot->getNodeMask() & MousePicker::PickMask, 0u);
    EXPECT_TRUE(scene.map.root->containsNode(firstRoot));
    // Takes out the current draw root and empties the data root again, as the checks below show.
    MousePicker::removeNode();
    EXPECT_TRUE(scene.map.root->containsNode(firstRoot)); // only the newest goes
    EXPECT_FALSE(scene.map.root->containsNode(MousePicker::_drawRoot.get()));
    EXPECT_EQ(scene.dataRoot->getNumChildren(), 0u);
    EXPECT_NE(std::string(MousePicker::_globalWKT), std::string());
}

TEST_F(PluginInterfaceTest, FindNodeInNodeIsDepthFirstPreorder)
{
    EXPECT_EQ(MousePicker::findNodeInNode("x", nullptr), nullptr);
    osg::ref_ptr<osg::Group> top = new osg::Group;
    osg::ref_ptr<osg::Group> a = new osg::Group;
    osg::ref_ptr<osg::Group> deep = new osg::Group;
    deep->setName("x");
    osg::ref_ptr<osg::Group> later = new osg::Group;
    later->setName("x");
    a->addChild(deep.get());
    top->addChild(a.get());
    top->addChild(later.get());
    // The search goes down through the first child before it looks at the second. A breadth-first
    // search would return later, which lies nearer to the top.
    EXPECT_EQ(MousePicker::findNodeInNode("x", top.get()), deep.get());
    // Now the start node matches as well, and it is tested before its children.
    top->setName("x");
    EXPECT_EQ(MousePicker::findNodeInNode("x", top.get()), top.get());
    EXPECT_EQ(MousePicker::findNodeInNode("none", top.get()), nullptr);
}

// Truncation is toward zero and z plays no part: (12.3, -4.6) and (12.9, -4.1) both give the key
// (12, -4), while 13.1 gives 13 and so a new anchor.
TEST_F(PluginInterfaceTest, AnchorsAreKeyedByTruncatedWorldXAndY)
{
    osg::ref_ptr<HookCounter> tool = new HookCounter(scene.map.root.get(), scene.map.mapNode.get());
    osg::PositionAttitudeTransform* origin = tool->getNearestAnchorPoint(osg::Vec3f(0.2f, 0.7f, 0));
    EXPECT_EQ(origin->getPosition(), osg::Vec3d(0, 0, 0)); // made by init
    osg::PositionAttitudeTransform* a = tool->getNearestAnchorPoint(osg::Vec3f(12.3f, -4.6f, 5));
    EXPECT_EQ(tool->getNearestAnchorPoint(osg::Vec3f(12.9f, -4.1f, 5000)), a);
    EXPECT_NE(tool->getNearestAnchorPoint(osg::Vec3f(13.1f, -4.1f, 5)), a);
    // The anchor stands at the point that first asked for it, not at the truncated key. The
    // tolerance covers the rounding of 12.3f.
    EXPECT_NEAR(a->getPosition().x(), 12.3, 1e-5);
    // One anchor for each of the keys (0, 0), (12, -4) and (13, -4).
    EXPECT_EQ(tool->group()->getNumChildren(), 3u);
}

// Labels are red and raised 5 above the given point, so z = 3 becomes 8; points are green. The
// non-ASCII text checks that UTF-8 input survives the way through osgText.
TEST_F(PluginInterfaceTest, LabelsAndPointsFollowTheStyle)
{
    osg::ref_ptr<HookCounter> tool = new HookCounter(scene.map.root.get(), scene.map.mapNode.get());
    osg::ref_ptr<osgText::Text> t = tool->createTextGeode("高度 12.5m", osg::Vec3f(1, 2, 3));
    EXPECT_EQ(t->getText().createUTF8EncodedString(), "高度 12.5m");
    EXPECT_EQ(t->getPosition(), osg::Vec3(1, 2, 8));
    EXPECT_EQ(t->getColor(), osg::Vec4(1, 0, 0, 1));
    osg::ref_ptr<osg::Geometry> p = tool->createPointGeode(osg::Vec3f(1, 2, 3), osg::Vec3f(0, 0, 1));
    EXPECT_EQ(p->getName(), "point");
    EXPECT_EQ(static_cast<osg::Vec4Array*>(p->getColorArray())->front(), osg::Vec4(0, 1, 0, 1));
}

} // namespace
