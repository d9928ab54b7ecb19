// The globe measuring tools on the 3D globe (the camera straight down on
// each point, so the pick is exact) and on the flat 2D map.
#include "MeasureAngleTool.h"
#include "MeasureAreaTool.h"
#include "MeasureDistanceTool.h"
#include "MeasureHeightTool.h"
#include "MeasureModelHeightTool.h"
#include "MeasureModelToolbar.h"
#include "MeasureToolbar.h"
#include "ToolsFixture.h"

#include <gtest/gtest.h>

using namespace tools_test;
using GEA = osgGA::GUIEventAdapter;

namespace {

// Keeps the latest length the distance tool reported. It starts at -1, which no length can be, so
// a test that got no event fails its comparison instead of passing by chance.
struct LengthRecorder : public MeasureDistanceTool::MeasureToolEventHandler
{
    void distanceChanged(MeasureDistanceTool*, double d) override { last = d; }
    double last = -1;
};

class GlobeMeasureToolTest : public ::testing::Test
{
protected:
    // Builds the scene and view for one test. An empty height function is passed on as it is, for
    // the tests that need no relief. The terrain is paged in at two opposite corners of the square
    // that the area test measures, so the picks there have loaded tiles to hit.
    void make(bool geocentric, std::function<float(double, double)> height = nullptr)
    {
        scene.map = nav_test::makeScene(geocentric, std::move(height));
        for (const osg::Vec2d& p : {osg::Vec2d(10, 45), osg::Vec2d(10.05, 45.05)}) {
            nav_test::pageIn(scene.map, p.x(), p.y(), 14);
        }
        scene.view = nav_test::makeView(scene.map.root.get());
        // The flag is static and the distance test leaves it true, so it is cleared before a test
        // sends its first event.
        MeasureToolbar::isMeasureCancel = false;
    }
    osg::Vec3d world(double lon, double lat, double h = 0) { return nav_test::worldOf(scene.map, lon, lat, h); }
    // Looks down on the point and clicks there.
    void clickAt(osgGA::GUIEventHandler* tool, double lon, double lat, double h = 0)
    {
        // The camera has to be moved before the events are sent. With the point straight below it,
        // the fixed window position 400, 300 picks that point, which is why the helpers share one
        // pixel.
        lookDown(scene.view.get(), world(lon, lat, h), 2000.0, scene.map.map->isGeocentric());
        // Press and release use the same pixel because the tool commits a point on release, and a
        // release even one pixel away adds nothing.
        send(tool, scene.view.get(), GEA::PUSH, 400, 300, GEA::LEFT_MOUSE_BUTTON, 1.0);
        send(tool, scene.view.get(), GEA::RELEASE, 400, 300, GEA::LEFT_MOUSE_BUTTON, 1.1);
    }
    // Moves the pointer with no button held, which updates the live label without adding a vertex.
    void moveTo(osgGA::GUIEventHandler* tool, double lon, double lat, double h = 0)
    {
        lookDown(scene.view.get(), world(lon, lat, h), 2000.0, scene.map.map->isGeocentric());
        send(tool, scene.view.get(), GEA::MOVE, 400, 300, 0, 1.2);
    }
    // Sends the whole sequence of a double click: the first press and release act as a plain click
    // and add the point, then DOUBLECLICK ends the measurement. A caller need not click the last
    // point beforehand.
    void doubleClickAt(osgGA::GUIEventHandler* tool, double lon, double lat)
    {
        lookDown(scene.view.get(), world(lon, lat), 2000.0, scene.map.map->isGeocentric());
        send(tool, scene.view.get(), GEA::PUSH, 400, 300, GEA::LEFT_MOUSE_BUTTON, 2.0);
        send(tool, scene.view.get(), GEA::RELEASE, 400, 300, GEA::LEFT_MOUSE_BUTTON, 2.05);
        // The tool must report the double click as handled while a measurement is running. With
        // none running it returns false, as the distance test checks.
        EXPECT_TRUE(send(tool, scene.view.get(), GEA::DOUBLECLICK, 400, 300, GEA::LEFT_MOUSE_BUTTON, 2.1));
        send(tool, scene.view.get(), GEA::RELEASE, 400, 300, GEA::LEFT_MOUSE_BUTTON, 2.15);
    }
    static std::string text(osgEarth::Annotation::PlaceNode* label)
    {
        // A missing label becomes a readable string, so a failed comparison prints it instead of
        // dereferencing null.
        return label ? label->getText() : std::string("<none>");
    }
    ToolScene scene;
};

TEST(GlobeMeasureLabels, TextsPickTheirUnits)
{
    // The unit changes at exactly 1000 m: 999.9 stays in metres and 1000.0 becomes 1 km. Numbers
    // show six significant digits, so 1234.567 km is written as 1234.57.
    EXPECT_EQ(GlobeMeasureTool::lengthText("Distance: ", 999.9), "Distance: 999.9 m");
    EXPECT_EQ(GlobeMeasureTool::lengthText("Distance: ", 1000.0), "Distance: 1 km");
    EXPECT_EQ(GlobeMeasureTool::lengthText("Distance: ", 1234567.0), "Distance: 1234.57 km");
    EXPECT_EQ(MeasureAreaTool::areaText(999999.0), "Area: 999999 m^2");
    // The area switches at 1000000 m^2, the square of the length limit, so 999999 is the last
    // whole number shown in square metres.
    EXPECT_EQ(MeasureAreaTool::areaText(1000000.0), "Area: 1 km^2");
    EXPECT_EQ(MeasureAreaTool::areaText(21896539.58), "Area: 21.8965 km^2");
}

TEST(GlobeMeasureAngle, AnglesAtTheMiddlePointOnTheGround)
{
    const osgEarth::SpatialReference* wgs = osgEarth::SpatialReference::create("wgs84");
    // Takes longitude and latitude pairs. The second point is the vertex of the angle, and its
    // position in the list decides that.
    auto angle = [wgs](osg::Vec2d u, osg::Vec2d v, osg::Vec2d w) {
        QList<osgEarth::GeoPoint> p;
        for (const osg::Vec2d& q : {u, v, w}) {
            p.append(osgEarth::GeoPoint(wgs, q.x(), q.y(), 0, osgEarth::ALTMODE_ABSOLUTE));
        }
        return MeasureAngleTool::measureAngle(p);
    };
    EXPECT_NEAR(angle({0, 0.01}, {0, 0}, {0.01, 0}), 90.0, 1e-3); // north, then east: clockwise
    EXPECT_NEAR(angle({0, 0.01}, {0, 0}, {-0.01, 0}), -90.0, 1e-3);
    // A straight angle may come out as 180 or -180, since both describe the same direction, so the
    // sign is dropped.
    EXPECT_NEAR(std::fabs(angle({0, 0.01}, {0, 0}, {0, -0.01})), 180.0, 1e-3);
    // At 60 N a degree of longitude is half a degree of latitude on the ground.
    EXPECT_NEAR(angle({0, 60.01}, {0, 60}, {0.02, 60.01}), 45.0, 0.3);
}

TEST_F(GlobeMeasureToolTest, DistanceOnTheGlobeIsTheGreatCircleLength)
{
    make(true);
    osg::ref_ptr<MeasureDistanceTool> tool = new MeasureDistanceTool(scene.map.root.get(), scene.map.mapNode.get());
    // The line needs path mode because it has three vertices and is ended by a double click, not
    // by its second point.
    tool->setIsPath(true);
    osg::ref_ptr<LengthRecorder> rec = new LengthRecorder;
    tool->addEventHandler(rec.get());
    clickAt(tool.get(), 10, 45);
    EXPECT_TRUE(tool->inProgress());
    moveTo(tool.get(), 10.01, 45);
    EXPECT_EQ(tool->getLabelGroup()->getNumChildren(), 1u);
    moveTo(tool.get(), 10.005, 45);
    EXPECT_EQ(tool->getLabelGroup()->getNumChildren(), 1u); // one live label
    clickAt(tool.get(), 10.01, 45);
    doubleClickAt(tool.get(), 10.01, 45.01);
    EXPECT_FALSE(tool->inProgress());
    // The sum of two legs on a sphere of radius 6378137 m: 0.01 degrees of longitude at 45 N is
    // 787.148 m and 0.01 degrees of latitude is 1113.195 m, together 1900.343 m.
    EXPECT_NEAR(rec->last, 1900.3425756147751, 0.05);
    EXPECT_EQ(text(tool->getLabel()), "Distance: 1.90034 km");

    // A release away from its press commits nothing; a right release cancels
    // and goes on to the camera, which saw its press.
    const unsigned vertices = static_cast<unsigned>(tool->getFeature()->getGeometry()->size());
    send(tool.get(), scene.view.get(), GEA::PUSH, 400, 300, GEA::LEFT_MOUSE_BUTTON, 3.0);
    send(tool.get(), scene.view.get(), GEA::RELEASE, 401, 300, GEA::LEFT_MOUSE_BUTTON, 3.1);
    EXPECT_EQ(tool->getFeature()->getGeometry()->size(), vertices);
    EXPECT_FALSE(send(tool.get(), scene.view.get(), GEA::DOUBLECLICK, 400, 300, GEA::LEFT_MOUSE_BUTTON, 3.2));
    EXPECT_FALSE(send(tool.get(), scene.view.get(), GEA::RELEASE, 400, 300, GEA::RIGHT_MOUSE_BUTTON, 3.3));
    EXPECT_TRUE(MeasureToolbar::isMeasureCancel);

    // Rhumb lines: the same vertices, another length, no new label.
    const unsigned labels = tool->getLabelGroup()->getNumChildren();
    tool->setGeoInterpolation(osgEarth::GEOINTERP_RHUMB_LINE);
    EXPECT_GT(rec->last, 0.0);
    EXPECT_EQ(tool->getFeature()->geoInterp().get(), osgEarth::GEOINTERP_RHUMB_LINE);
    EXPECT_EQ(tool->getLabelGroup()->getNumChildren(), labels);
}

TEST_F(GlobeMeasureToolTest, AreaOnTheFlatMapIsTheEllipsoidalCellArea)
{
    make(false);
    osg::ref_ptr<MeasureAreaTool> tool = new MeasureAreaTool(scene.map.root.get(), scene.map.mapNode.get());
    tool->setIsPath(true);
    clickAt(tool.get(), 10, 45);
    clickAt(tool.get(), 10.05, 45);
    EXPECT_EQ(tool->getLabel(), nullptr); // two points: no area yet
    // The third point is the first that encloses an area, so the label appears here, before the
    // measurement is finished.
    clickAt(tool.get(), 10.05, 45.05);
    EXPECT_NE(tool->getLabel(), nullptr);
    clickAt(tool.get(), 10, 45.05);
    // The double click falls on the fourth corner again. Its extra press encloses nothing new, so
    // the result is still the area of the square.
    doubleClickAt(tool.get(), 10, 45.05);
    EXPECT_FALSE(tool->inProgress());
    const std::string label = text(tool->getLabel());
    ASSERT_EQ(label.rfind("Area: ", 0), 0u) << label;
    const double km2 = std::stod(label.substr(6));
    // stod stops at the blank before the unit, so the value is compared in square kilometres and
    // the unit is checked separately below.
    EXPECT_NEAR(km2, 21896539.584695697 / 1e6, 0.01) << label;
    EXPECT_NE(label.find(" km^2"), std::string::npos);
}

TEST_F(GlobeMeasureToolTest, HeightShowsTheDifferenceAtTheHigherPointWithItsCircle)
{
    // The ground rises 1250 m per degree eastwards from 100 m at longitude 10, so at 10.01 it is
    // 112.5 m high. The clicks pass the same heights, and the expected difference is 12.5 m.
    make(true, [](double lon, double) { return static_cast<float>(100.0 + (lon - 10.0) * 1250.0); });
    osg::ref_ptr<MeasureHeightTool> tool = new MeasureHeightTool(scene.map.root.get(), scene.map.mapNode.get());
    tool->setIsPath(true);
    clickAt(tool.get(), 10.0, 45.0, 100);
    clickAt(tool.get(), 10.01, 45.0, 112.5);
    // The second click ends a height measurement by itself, even with path mode set.
    EXPECT_FALSE(tool->inProgress());
    EXPECT_EQ(text(tool->getLabel()).rfind("Height: 12.5", 0), 0u) << text(tool->getLabel());
    ASSERT_NE(tool->getCircle(), nullptr);
    // The radius is the distance between the two points: 0.01 degrees of longitude at 45 N is
    // about 788.5 m on the ellipsoid.
    EXPECT_NEAR(tool->getCircle()->getRadius().as(osgEarth::Units::METERS), 788.6, 2.0);
    EXPECT_NEAR(tool->getCircle()->getPosition().z(), 112.5, 0.2);
    EXPECT_NEAR(tool->getLabel()->getPosition().x(), 10.0, 1e-9); // above the first point
    const auto* outline = tool->getFeature()->getGeometry();
    ASSERT_EQ(outline->size(), 4u);
    EXPECT_NEAR((*outline)[2].z(), 112.5, 0.2); // the corner at the higher altitude
    EXPECT_NEAR((*outline)[2].x(), 10.0, 1e-9);
}

TEST_F(GlobeMeasureToolTest, AngleToolEndsWithTheThirdPoint)
{
    make(true);
    osg::ref_ptr<MeasureAngleTool> tool = new MeasureAngleTool(scene.map.root.get(), scene.map.mapNode.get());
    tool->setIsPath(true);
    clickAt(tool.get(), 10.0, 45.01);
    clickAt(tool.get(), 10.0, 45.0);
    // South of the middle point the live angle is about 180 degrees, so a label that was not
    // updated by the third click would fail the check for 90 below.
    moveTo(tool.get(), 10.0, 44.99);
    EXPECT_EQ(text(tool->getLabel()).rfind("Angle: ", 0), 0u); // a live label
    // The first point lies north of the middle one and this one east of it, which makes a right
    // angle whatever the lengths of the legs.
    clickAt(tool.get(), 10.014, 45.0);
    EXPECT_FALSE(tool->inProgress());
    const std::string label = text(tool->getLabel());
    EXPECT_NEAR(std::stod(label.substr(7)), 90.0, 0.5) << label;
}

TEST_F(GlobeMeasureToolTest, ModelHeightOnTheGlobeLabelsTheUpperPoint)
{
    // The slope gives 100 m at longitude 10 and 100 + 0.01 * 2550 = 125.5 m at 10.01, hence the
    // label of 25.5 m.
    make(true, [](double lon, double) { return static_cast<float>(100.0 + (lon - 10.0) * 2550.0); });
    osg::ref_ptr<MeasureModelHeightTool> tool =
        new MeasureModelHeightTool(scene.map.root.get(), scene.map.mapNode.get());
    // The time is static and may hold a value from another test. It is set well before the event
    // times used here, which start at 1.0.
    MousePicker::_lastDoubleClickTime = -100.0;
    clickAt(tool.get(), 10.0, 45.0, 100);
    moveTo(tool.get(), 10.01, 45.0, 125.5);
    ASSERT_NE(tool->labelNode(), nullptr);
    EXPECT_EQ(tool->labelNode()->getText(), "Height: 25.5m");
    clickAt(tool.get(), 10.01, 45.0, 125.5);
    EXPECT_FALSE(tool->isDrawing());
    EXPECT_EQ(tool->labelNode()->getText(), "Height: 25.5m");
    EXPECT_NEAR(tool->labelNode()->getPosition().z(), 125.5, 0.05); // at the upper point
    EXPECT_NEAR(tool->labelNode()->getPosition().x(), 10.0, 1e-6);  // above the first
    ASSERT_NE(tool->circleNode(), nullptr);
    const auto* line = tool->lineFeature()->getGeometry();
    ASSERT_EQ(line->size(), 3u);
    // The middle vertex is the corner of the measured shape: longitude of the first point,
    // altitude of the upper one.
    EXPECT_NEAR((*line)[1].x(), 10.0, 1e-6); // up the vertical of the first point
    EXPECT_NEAR((*line)[1].z(), 125.5, 0.05);
    tool->onRightButton();
    EXPECT_TRUE(MeasureModelToolbar::isMeasureModelCancel);
    // Both the flag and the drawing node are static, so they are cleaned up here for the tests
    // that follow in the same process.
    MeasureModelToolbar::isMeasureModelCancel = false;
    MousePicker::removeNode();
}

} // namespace
