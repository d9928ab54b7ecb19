// Draggers: callbacks on every move, the pick colour while hovered, and a
// drag step moving the dragger to a terrain point of a projected map.
#include "../osgEarth/TerrainFixtures.h"

#include <osgEarth/MapNode>
#include <osgEarth/SpatialReference>
#include <osgEarthAnnotation/Draggers>

#include <gtest/gtest.h>

#include <vector>

using namespace osgEarth;
using namespace osgEarth::Annotation;

namespace {

// Keeps two parallel lists, so entry i of both describes the same call. The sender is a bare
// pointer that holds no reference: it is only good for comparing with a dragger the test still
// owns.
class RecordingCallback : public Dragger::PositionChangedCallback
{
public:
    void onPositionChanged(const Dragger* sender, const GeoPoint& position) override
    {
        senders.push_back(sender);
        positions.push_back(position);
    }
    std::vector<const Dragger*> senders;
    std::vector<GeoPoint> positions;
};

class DraggerTest : public ::testing::Test
{
protected:
    // Both callbacks are added once the dragger exists and nothing moves it here, so each test
    // starts with empty records and can check exact counts.
    void SetUp() override
    {
        map = terrain_test::makeMap(false);
        mapNode = new MapNode(map.get());
        terrain_test::update(mapNode.get());
        dragger = new SphereDragger(mapNode.get());
        first = new RecordingCallback();
        second = new RecordingCallback();
        dragger->addPositionChangedCallback(first.get());
        dragger->addPositionChangedCallback(second.get());
    }

    osg::ref_ptr<Map> map;
    osg::ref_ptr<MapNode> mapNode;
    osg::ref_ptr<SphereDragger> dragger;
    osg::ref_ptr<RecordingCallback> first, second;
};

TEST_F(DraggerTest, SetPositionTellsEveryCallback)
{
    dragger->setPosition(GeoPoint(map->getSRS(), 1000.0, 2000.0, 30.0));
    for (RecordingCallback* cb : {first.get(), second.get()}) {
        ASSERT_EQ(cb->positions.size(), 1u);
        EXPECT_EQ(cb->senders[0], dragger.get());
        EXPECT_DOUBLE_EQ(cb->positions[0].x(), 1000.0);
        EXPECT_DOUBLE_EQ(cb->positions[0].y(), 2000.0);
        EXPECT_DOUBLE_EQ(cb->positions[0].z(), 30.0);
    }
    // A removed callback hears no more; a quiet move tells nobody.
    dragger->removePositionChangedCallback(second.get());
    dragger->setPosition(GeoPoint(map->getSRS(), 5.0, 6.0, 0.0));
    dragger->setPosition(GeoPoint(map->getSRS(), 7.0, 8.0, 0.0), false);
    // The first callback has the opening move and the one to 5, 6, the second only the opening
    // move. The move to 7, 8 is in neither list, yet the dragger must stand there.
    EXPECT_EQ(first->positions.size(), 2u);
    EXPECT_EQ(second->positions.size(), 1u);
    EXPECT_DOUBLE_EQ(dragger->getPosition().x(), 7.0);
}

TEST_F(DraggerTest, PositionInDegreesIsKeptInTheMapSrs)
{
    osg::ref_ptr<const SpatialReference> wgs84 = SpatialReference::create("wgs84");
    // Longitude 0 lies on x 0 of the map, so the SRS comparison is what shows that the point was
    // converted; the tolerance on x leaves room for rounding in the transform.
    dragger->setPosition(GeoPoint(wgs84.get(), 0.0, 0.0, 0.0));
    ASSERT_EQ(first->positions.size(), 1u);
    EXPECT_TRUE(first->positions[0].getSRS()->isEquivalentTo(map->getSRS()));
    EXPECT_NEAR(first->positions[0].x(), 0.0, 1e-6);
}

TEST_F(DraggerTest, HoverShowsThePickColour)
{
    dragger->setSize(6.0f);
    dragger->setColor(osg::Vec4f(0.8f, 0.0f, 0.0f, 0.3f));
    dragger->setPickColor(osg::Vec4f(0.0f, 1.0f, 0.0f, 1.0f));
    EXPECT_FLOAT_EQ(dragger->getSize(), 6.0f);
    EXPECT_EQ(dragger->getShownColor(), osg::Vec4f(0.8f, 0.0f, 0.0f, 0.3f));
    // Hover is set by hand, so no viewer or mouse event is needed. Switching it off must bring the
    // first colour back, so the pick colour may not overwrite it.
    dragger->setHover(true);
    EXPECT_TRUE(dragger->getHovered());
    EXPECT_EQ(dragger->getShownColor(), osg::Vec4f(0.0f, 1.0f, 0.0f, 1.0f));
    dragger->setHover(false);
    EXPECT_EQ(dragger->getShownColor(), osg::Vec4f(0.8f, 0.0f, 0.0f, 0.3f));
}

TEST_F(DraggerTest, DragStepMovesToTheTerrainPoint)
{
    // A quiet start, so that the single entry expected in each record below can only come from the
    // drag step.
    dragger->setPosition(GeoPoint(map->getSRS(), 0.0, 0.0, 0.0), false);
    // On a projected map world coordinates are the map's own.
    ASSERT_TRUE(dragger->updatePositionFromWorld(osg::Vec3d(12000.0, -3000.0, 25.0)));
    EXPECT_NEAR(dragger->getPosition().x(), 12000.0, 1e-6);
    EXPECT_NEAR(dragger->getPosition().y(), -3000.0, 1e-6);
    EXPECT_NEAR(dragger->getPosition().z(), 25.0, 1e-6);
    ASSERT_EQ(first->positions.size(), 1u);
    EXPECT_NEAR(first->positions[0].x(), 12000.0, 1e-6);
    EXPECT_EQ(second->positions.size(), 1u);
}

} // namespace

TEST(DraggerAltitude, DragStepKeepsTheAltitudeMode)
{
    osg::ref_ptr<Map> map = terrain_test::makeMap(false);
    map->addElevationLayer(
        terrain_test::makeElevationLayer("flat", map->getProfile(), [](double, double) { return 250.0f; }).get());
    osg::ref_ptr<MapNode> mapNode = new MapNode(map.get());
    // Tiles are paged in around the point the drag step uses, so that the flat 250 m ground is
    // there before any dragger moves.
    terrain_test::pageInTowards(mapNode->getTerrainEngine(), 12000.0, -3000.0, 8);

    // The same world point gives a different z by mode: relative to the ground it is 250 - 250 =
    // 0, absolute it stays 250.
    struct Case
    {
        AltitudeMode mode;
        double expectedZ;
    } cases[] = {{ALTMODE_RELATIVE, 0.0}, {ALTMODE_ABSOLUTE, 250.0}};
    for (const Case& c : cases) {
        // A new dragger for each case, so no mode or position carries over from the one before.
        osg::ref_ptr<SphereDragger> dragger = new SphereDragger(mapNode.get());
        // The starting z of 10 equals neither expected result, so a drag step that merely kept the
        // old height would fail in both cases.
        dragger->setPosition(GeoPoint(map->getSRS(), 0.0, 0.0, 10.0, c.mode), false);
        // The terrain point under the mouse, 250 m up.
        ASSERT_TRUE(dragger->updatePositionFromWorld(osg::Vec3d(12000.0, -3000.0, 250.0)));
        EXPECT_EQ(dragger->getPosition().altitudeMode(), c.mode);
        EXPECT_NEAR(dragger->getPosition().x(), 12000.0, 1e-6);
        EXPECT_NEAR(dragger->getPosition().z(), c.expectedZ, 1e-3);
    }
}
