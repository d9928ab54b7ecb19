// Line-of-sight nodes over a generated hill on the projected map and on the
// globe: blocked and clear lines, the hit on the hill, radial spokes behind
// the hill, recomputation when tiles arrive, the drawn colours, and the
// editors' draggers moving the points.
#include "LineOfSightFixtures.h"

#include <osgEarth/SpatialReference>
#include <osgEarthUtil/LinearLineOfSight>
#include <osgEarthUtil/RadialLineOfSight>

#include <gtest/gtest.h>

#include <osg/Geometry>
#include <osg/NodeVisitor>

#include <cmath>
#include <set>

using namespace osgEarth;
using namespace osgEarth::Util;
using los_test::HillMap;

namespace {

class CountingCallback : public LOSChangedCallback
{
public:
    void onChanged() override { ++count; }
    int count = 0;
};

// The colours of the lines and of the triangles drawn under a node.
struct DrawnColours : public osg::NodeVisitor
{
    DrawnColours() : osg::NodeVisitor(TRAVERSE_ALL_CHILDREN) {}
    void apply(osg::Drawable& drawable) override
    {
        osg::Geometry* geom = drawable.asGeometry();
        if (!geom || geom->getNumPrimitiveSets() == 0)
            return;
        const auto* colours = dynamic_cast<const osg::Vec4Array*>(geom->getColorArray());
        if (!colours)
            return;
        const GLenum mode = geom->getPrimitiveSet(0)->getMode();
        for (const osg::Vec4& c : *colours)
            (mode == GL_TRIANGLES ? triangles : lines).insert(key(c));
    }
    static std::string key(const osg::Vec4& c)
    {
        char buf[64];
        std::snprintf(buf, sizeof buf, "%.2f %.2f %.2f %.2f", c.r(), c.g(), c.b(), c.a());
        return buf;
    }
    std::set<std::string> lines, triangles;
};

DrawnColours colours(osg::Node* node)
{
    DrawnColours v;
    node->accept(v);
    return v;
}

class LineOfSight : public ::testing::TestWithParam<bool>
{
protected:
    LineOfSight() : hill(GetParam()) {}
    HillMap hill;
};

} // namespace

TEST_P(LineOfSight, LinearAcrossTheHillIsBlockedOnItsNearSide)
{
    osg::ref_ptr<LinearLineOfSightNode> los =
        new LinearLineOfSightNode(hill.mapNode.get(), hill.at(-8000, 0, 200), hill.at(8000, 0, 200));
    EXPECT_FALSE(los->getHasLOS());
    const GeoPoint hit = los->getHit();
    ASSERT_TRUE(hit.isValid());
    // The first hit from the west lies on the hill's western slope, where the
    // cone rises above 200 m (4 km from the top).
    const GeoPoint top = hill.at(0, 0, 0);
    EXPECT_LT(hit.x(), top.x());
    EXPECT_GT(hit.z(), 150.0);
    EXPECT_NEAR(hit.z(), hill.hillHeight(hit.x(), hit.y()), 40.0);
    const double fromTop = (hill.at(-4000, 0, 0).x() - top.x());
    EXPECT_NEAR(hit.x() - top.x(), fromTop, std::fabs(fromTop) * 0.1);
    // Its world point is on the segment.
    const osg::Vec3d a = los->getHitWorld() - los->getStartWorld();
    const osg::Vec3d b = los->getEndWorld() - los->getStartWorld();
    EXPECT_LT((a ^ b).length() / b.length(), 1.0);
}

TEST_P(LineOfSight, LinearBesideTheHillIsClear)
{
    struct Case
    {
        double e1, n1, alt1, e2, n2, alt2;
        AltitudeMode mode;
    } cases[] = {
        {-8000, 8000, 200, 8000, 8000, 200, ALTMODE_RELATIVE},
        // Over the top.
        {-8000, 0, 1500, 8000, 0, 1500, ALTMODE_ABSOLUTE},
        // Observer and target just above flat ground (the globe's bulge over
        // 2 km is 0.1 m).
        {-8000, 8000, 1.8, -6000, 7000, 1.0, ALTMODE_RELATIVE},
    };
    for (const Case& c : cases) {
        osg::ref_ptr<LinearLineOfSightNode> los = new LinearLineOfSightNode(
            hill.mapNode.get(), hill.at(c.e1, c.n1, c.alt1, c.mode), hill.at(c.e2, c.n2, c.alt2, c.mode));
        EXPECT_TRUE(los->getHasLOS()) << c.e1 << "," << c.n1 << " " << c.alt1;
        EXPECT_FALSE(los->getHit().isValid());
    }
}

TEST_P(LineOfSight, LinearKeepsAltitudeModesAndTellsOfChanges)
{
    osg::ref_ptr<LinearLineOfSightNode> los = new LinearLineOfSightNode(hill.mapNode.get());
    osg::ref_ptr<CountingCallback> cb = new CountingCallback();
    los->addChangedCallback(cb.get());
    // The observer 50 m over the hill's top, the target absolute.
    los->setStart(hill.at(0, 0, 50, ALTMODE_RELATIVE));
    los->setEnd(hill.at(8000, 0, 10, ALTMODE_ABSOLUTE));
    EXPECT_EQ(cb->count, 2);
    EXPECT_EQ(los->getStart().altitudeMode(), ALTMODE_RELATIVE);
    EXPECT_EQ(los->getEnd().altitudeMode(), ALTMODE_ABSOLUTE);
    GeoPoint startWorld;
    ASSERT_TRUE(startWorld.fromWorld(hill.map->getSRS(), los->getStartWorld()));
    double ground = 0.0;
    ASSERT_TRUE(hill.mapNode->getTerrain()->getHeight(hill.map->getSRS(), startWorld.x(), startWorld.y(), &ground));
    EXPECT_GT(ground, 900.0);
    EXPECT_NEAR(startWorld.z(), ground + 50.0, 1e-3);
    GeoPoint endWorld;
    ASSERT_TRUE(endWorld.fromWorld(hill.map->getSRS(), los->getEndWorld()));
    EXPECT_NEAR(endWorld.z(), 10.0, 1e-3);
    // Downhill from the top the target is seen.
    EXPECT_TRUE(los->getHasLOS());
    los->removeChangedCallback(cb.get());
    los->setEnd(hill.at(9000, 0, 10, ALTMODE_ABSOLUTE));
    EXPECT_EQ(cb->count, 2);
}

TEST_P(LineOfSight, ComputedAgainWhenTheHillsTilesArrive)
{
    HillMap coarse(GetParam(), false);
    osg::ref_ptr<osg::Group> root = new osg::Group();
    root->addChild(coarse.mapNode.get());
    osg::ref_ptr<LinearLineOfSightNode> los =
        new LinearLineOfSightNode(coarse.mapNode.get(), coarse.at(-8000, 0, 200), coarse.at(8000, 0, 200));
    root->addChild(los.get());
    osg::ref_ptr<CountingCallback> cb = new CountingCallback();
    los->addChangedCallback(cb.get());
    // The root tiles are far too coarse to show the hill.
    EXPECT_TRUE(los->getHasLOS());
    terrain_test::update(root.get());
    coarse.pageIn();
    // The first pass reports the new tiles, the node computes in the next.
    terrain_test::update(root.get());
    terrain_test::update(root.get());
    EXPECT_FALSE(los->getHasLOS());
    EXPECT_FALSE(los->isTerrainDirty());
    EXPECT_GE(cb->count, 1);
    // Tiles elsewhere leave the node alone.
    const int heard = cb->count;
    const GeoPoint far = coarse.at(0, 0, 0);
    terrain_test::pageInTowards(coarse.mapNode->getTerrainEngine(), far.x() + (GetParam() ? -90.0 : -1.5e7),
                                far.y() + (GetParam() ? -60.0 : -1.0e7), 4);
    terrain_test::update(root.get());
    terrain_test::update(root.get());
    EXPECT_EQ(cb->count, heard);
}

TEST_P(LineOfSight, RadialSpokesBehindTheHillAreBlocked)
{
    osg::ref_ptr<RadialLineOfSightNode> los = new RadialLineOfSightNode(hill.mapNode.get());
    los->setCenter(hill.at(-8000, 0, 200));
    los->setNumSpokes(36);
    los->setRadius(15000.0);
    ASSERT_EQ(los->getSpokes().size(), 36u);
    // Spokes run clockwise from north: 9 points east at the hill, 27 west,
    // 0 north and 18 south pass far beside it.
    EXPECT_FALSE(los->getSpokes()[9].hasLOS);
    for (int i : {0, 18, 27})
        EXPECT_TRUE(los->getSpokes()[i].hasLOS) << i;
    // Each spoke ends on the ground at the radius.
    const RadialLineOfSightNode::Spoke& west = los->getSpokes()[27];
    GeoPoint end;
    ASSERT_TRUE(end.fromWorld(hill.map->getSRS(), west.end));
    EXPECT_NEAR(end.z(), 0.0, 1.0);
    EXPECT_NEAR((west.end - los->getCenterWorld()).length(), 15000.0, 15.0);

    // A heading of 90 turns the fan: spoke 0 now points east.
    los->setHeading(90.0);
    EXPECT_FALSE(los->getSpokes()[0].hasLOS);
    EXPECT_TRUE(los->getSpokes()[18].hasLOS);
    // Pitched up by 10 degrees the heading's spoke clears the hill's top.
    los->setPitch(10.0);
    const osg::Vec3d e = los->getSpokes()[0].end;
    GeoPoint raised;
    ASSERT_TRUE(raised.fromWorld(hill.map->getSRS(), e));
    EXPECT_GT(raised.z(), 2000.0);
    EXPECT_TRUE(los->getSpokes()[0].hasLOS);
}

TEST_P(LineOfSight, RadiusZeroAndSpokeCountEdges)
{
    osg::ref_ptr<RadialLineOfSightNode> los = new RadialLineOfSightNode(hill.mapNode.get());
    los->setCenter(hill.at(-8000, 0, 1.8));
    los->setNumSpokes(100);
    los->setRadius(0.0);
    EXPECT_TRUE(los->getSpokes().empty());
    EXPECT_EQ(los->getNumChildren(), 0u);
    los->setNumSpokes(0);
    EXPECT_EQ(los->getNumSpokes(), 1);
    los->setRadius(1000.0);
    EXPECT_EQ(los->getSpokes().size(), 1u);
}

TEST_P(LineOfSight, ColoursReachTheDrawing)
{
    const osg::Vec4f good(0, 1, 0, 0.5f), bad(1, 0, 0, 0.5f), fill(0, 0, 1, 0.5f), outline(1, 1, 1, 0.5f);
    osg::ref_ptr<LinearLineOfSightNode> linear =
        new LinearLineOfSightNode(hill.mapNode.get(), hill.at(-8000, 0, 200), hill.at(8000, 0, 200));
    linear->setGoodColor(good);
    linear->setBadColor(bad);
    EXPECT_EQ(colours(linear.get()).lines, (std::set<std::string>{DrawnColours::key(good), DrawnColours::key(bad)}));
    // A clear line is all good.
    linear->setEnd(hill.at(-8000, 4000, 200));
    EXPECT_EQ(colours(linear.get()).lines, (std::set<std::string>{DrawnColours::key(good)}));

    osg::ref_ptr<RadialLineOfSightNode> radial = new RadialLineOfSightNode(hill.mapNode.get());
    radial->setGoodColor(good);
    radial->setBadColor(bad);
    radial->setFillColor(fill);
    radial->setOutlineColor(outline);
    radial->setFill(true);
    radial->setCenter(hill.at(-8000, 0, 200));
    radial->setNumSpokes(24);
    radial->setRadius(15000.0);
    DrawnColours drawn = colours(radial.get());
    EXPECT_EQ(drawn.lines,
              (std::set<std::string>{DrawnColours::key(good), DrawnColours::key(bad), DrawnColours::key(outline)}));
    EXPECT_EQ(drawn.triangles, (std::set<std::string>{DrawnColours::key(fill)}));
    radial->setFill(false);
    EXPECT_TRUE(colours(radial.get()).triangles.empty());
    EXPECT_EQ(radial->getFillColor(), fill);
    EXPECT_EQ(radial->getOutlineColor(), outline);
}

TEST_P(LineOfSight, LinearEditorDraggersMoveAndFollowThePoints)
{
    osg::ref_ptr<LinearLineOfSightNode> los =
        new LinearLineOfSightNode(hill.mapNode.get(), hill.at(-8000, 0, 1.8), hill.at(8000, 0, 50, ALTMODE_ABSOLUTE));
    osg::ref_ptr<LinearLineOfSightEditor> editor = new LinearLineOfSightEditor(los.get());
    ASSERT_EQ(editor->getNumChildren(), 2u);
    const SpatialReference* srs = hill.map->getSRS();
    EXPECT_NEAR(editor->getStartDragger()->getPosition().x(), los->getStart().transform(srs).x(), 1e-9);
    EXPECT_NEAR(editor->getEndDragger()->getPosition().y(), los->getEnd().transform(srs).y(), 1e-9);

    // Dragging the start onto the hill's eastern slope keeps it 1.8 m above
    // the ground: from there the target is seen.
    const GeoPoint top = hill.at(1000, 0, 800, ALTMODE_ABSOLUTE);
    editor->getStartDragger()->setPosition(top);
    EXPECT_NEAR(los->getStart().x(), top.x(), 1e-9);
    EXPECT_EQ(los->getStart().altitudeMode(), ALTMODE_RELATIVE);
    EXPECT_DOUBLE_EQ(los->getStart().z(), 1.8);
    EXPECT_TRUE(los->getHasLOS());

    // The absolute end dragged to other ground keeps its 50 m above it.
    editor->getEndDragger()->setPosition(hill.at(2500, 0, 500, ALTMODE_ABSOLUTE));
    EXPECT_EQ(los->getEnd().altitudeMode(), ALTMODE_ABSOLUTE);
    EXPECT_NEAR(los->getEnd().z(), 550.0, 1.0);

    // Points set on the node move the draggers.
    los->setEnd(hill.at(-3000, 3000, 5));
    EXPECT_NEAR(editor->getEndDragger()->getPosition().x(), los->getEnd().transform(srs).x(), 1e-9);
    EXPECT_NEAR(editor->getEndDragger()->getPosition().y(), los->getEnd().transform(srs).y(), 1e-9);
}

TEST_P(LineOfSight, RadialEditorDraggersMoveTheCentreAndSetTheRadius)
{
    osg::ref_ptr<RadialLineOfSightNode> los = new RadialLineOfSightNode(hill.mapNode.get());
    los->setCenter(hill.at(-8000, 0, 1.8));
    los->setRadius(3000.0);
    osg::ref_ptr<RadialLineOfSightEditor> editor = new RadialLineOfSightEditor(los.get());
    // The radius dragger is on the ground north of the centre (heading 0).
    osg::Vec3d radiusWorld;
    ASSERT_TRUE(LineOfSightNode::toWorld(hill.mapNode.get(), editor->getRadiusDragger()->getPosition(), radiusWorld));
    osg::Vec3d northWorld;
    ASSERT_TRUE(LineOfSightNode::toWorld(hill.mapNode.get(), hill.at(-8000, 3000, 0), northWorld));
    EXPECT_LT((radiusWorld - northWorld).length(), 30.0);

    // Dragged 5 km west of the centre, the radius becomes 5 km.
    editor->getRadiusDragger()->setPosition(hill.at(-13000, 0, 0, ALTMODE_ABSOLUTE));
    EXPECT_NEAR(los->getRadius(), 5000.0, 50.0);
    // The dragger goes back to the heading's direction at the new radius.
    ASSERT_TRUE(LineOfSightNode::toWorld(hill.mapNode.get(), editor->getRadiusDragger()->getPosition(), radiusWorld));
    ASSERT_TRUE(LineOfSightNode::toWorld(hill.mapNode.get(), hill.at(-8000, 5000, 0), northWorld));
    EXPECT_LT((radiusWorld - northWorld).length(), 60.0);

    // The centre dragged elsewhere keeps its height above the ground.
    editor->getCenterDragger()->setPosition(hill.at(-9000, -2000, 0, ALTMODE_ABSOLUTE));
    EXPECT_NEAR(los->getCenter().x(), hill.at(-9000, -2000, 0).x(), 1e-9);
    EXPECT_DOUBLE_EQ(los->getCenter().z(), 1.8);
    EXPECT_EQ(los->getCenter().altitudeMode(), ALTMODE_RELATIVE);
    // And follows a centre set on the node.
    los->setCenter(hill.at(-7000, 1000, 1.8));
    EXPECT_NEAR(editor->getCenterDragger()->getPosition().y(), hill.at(-7000, 1000, 0).y(), 1e-9);
}

TEST_P(LineOfSight, DraggedPointsKeepTheirHeightAboveTheGround)
{
    MapNode* mapNode = hill.mapNode.get();
    // The hill's western slope stands at 400 m 3 km from the top.
    const GeoPoint slope = hill.at(-3000, 0, 0, ALTMODE_ABSOLUTE);
    double slopeGround = 0.0;
    ASSERT_TRUE(mapNode->getTerrain()->getHeight(slope.getSRS(), slope.x(), slope.y(), &slopeGround));
    EXPECT_NEAR(slopeGround, 400.0, 40.0);
    const GeoPoint onSlope(slope.getSRS(), slope.x(), slope.y(), slopeGround, ALTMODE_ABSOLUTE);
    const GeoPoint onSlopeRelative(slope.getSRS(), slope.x(), slope.y(), 0.0, ALTMODE_RELATIVE);

    struct Case
    {
        GeoPoint old;
        GeoPoint dragged;
        AltitudeMode mode;
        double z;
    } cases[] = {
        // Relative: the same height above the new ground.
        {hill.at(-8000, 0, 1.8), onSlope, ALTMODE_RELATIVE, 1.8},
        {hill.at(-8000, 0, 1.8), onSlopeRelative, ALTMODE_RELATIVE, 1.8},
        // Absolute 50 m over flat ground: 50 m over the slope.
        {hill.at(-8000, 0, 50, ALTMODE_ABSOLUTE), onSlope, ALTMODE_ABSOLUTE, slopeGround + 50.0},
        {hill.at(-8000, 0, 50, ALTMODE_ABSOLUTE), onSlopeRelative, ALTMODE_ABSOLUTE, slopeGround + 50.0},
    };
    for (const Case& c : cases) {
        const GeoPoint moved = LineOfSightNode::moveOverTerrain(mapNode, c.old, c.dragged);
        EXPECT_EQ(moved.altitudeMode(), c.mode);
        EXPECT_NEAR(moved.x(), slope.x(), 1e-9);
        EXPECT_NEAR(moved.y(), slope.y(), 1e-9);
        EXPECT_NEAR(moved.z(), c.z, 1e-3);
    }

    // A dragger standing relative on the start hands over a relative point.
    osg::ref_ptr<LinearLineOfSightNode> los =
        new LinearLineOfSightNode(mapNode, hill.at(-8000, 0, 1.8), hill.at(8000, 0, 1.0));
    osg::ref_ptr<LinearLineOfSightEditor> editor = new LinearLineOfSightEditor(los.get());
    osg::Vec3d world;
    ASSERT_TRUE(onSlope.toWorld(world));
    ASSERT_TRUE(editor->getStartDragger()->updatePositionFromWorld(world));
    EXPECT_NEAR(los->getStart().x(), slope.x(), 1e-6);
    EXPECT_DOUBLE_EQ(los->getStart().z(), 1.8);
}

TEST_P(LineOfSight, NodesAndEditorsLetGoOfTheirCallbacks)
{
    Terrain* terrain = hill.mapNode->getTerrain();
    const unsigned before = terrain->getNumTerrainCallbacks();
    osg::ref_ptr<LinearLineOfSightNode> linear =
        new LinearLineOfSightNode(hill.mapNode.get(), hill.at(-8000, 0, 2), hill.at(8000, 0, 2));
    {
        osg::ref_ptr<RadialLineOfSightNode> radial = new RadialLineOfSightNode(hill.mapNode.get());
        EXPECT_EQ(terrain->getNumTerrainCallbacks(), before + 2);
    }
    EXPECT_EQ(terrain->getNumTerrainCallbacks(), before + 1);

    // A dropped editor no longer follows the node.
    osg::observer_ptr<LinearLineOfSightEditor> gone;
    {
        osg::ref_ptr<LinearLineOfSightEditor> editor = new LinearLineOfSightEditor(linear.get());
        gone = editor.get();
    }
    EXPECT_FALSE(gone.valid());
    osg::ref_ptr<CountingCallback> cb = new CountingCallback();
    linear->addChangedCallback(cb.get());
    linear->setEnd(hill.at(8000, 1000, 2));
    EXPECT_EQ(cb->count, 1);
    linear = nullptr;
    EXPECT_EQ(terrain->getNumTerrainCallbacks(), before);
}

INSTANTIATE_TEST_SUITE_P(BothMaps, LineOfSight, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Globe" : "Projected"; });
