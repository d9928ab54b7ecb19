// Measuring and drawing on the globe as a user does it: a polygon drawn with
// the Measure page's "Polygon" tool has its corners under the clicks, also
// right after a distance was measured with "Measure Distance".
#include "JourneyHost.h"

#include "MousePicker.h"
#include "ZRManip.h"

#include <osgEarth/MapNode>
#include <osgEarth/SpatialReference>

#include <QAction>
#include <QToolButton>
#include <gtest/gtest.h>
#include <osg/Geometry>
#include <osg/NodeVisitor>
#include <osg/PositionAttitudeTransform>
#include <osgEarthQt/ViewWidget>

namespace {

// The corners of the polygons the drawing tools drew (their "polygon"
// geometries under the draw root), as longitudes and latitudes.
std::vector<osg::Vec2d> drawnCorners(const JourneyHost& host)
{
    struct Finder : osg::NodeVisitor
    {
        Finder() : osg::NodeVisitor(TRAVERSE_ALL_CHILDREN) {}
        void apply(osg::Geometry& g) override
        {
            if (g.getName() != "polygon")
                return;
            const osg::Vec3d offset =
                getNodePath().empty() ? osg::Vec3d() : osg::computeLocalToWorld(getNodePath()).getTrans();
            if (auto* v = dynamic_cast<const osg::Vec3Array*>(g.getVertexArray()))
                for (const osg::Vec3f& p : *v)
                    world.push_back(osg::Vec3d(p) + offset);
        }
        std::vector<osg::Vec3d> world;
    } finder;
    if (MousePicker::_drawRoot.valid())
        MousePicker::_drawRoot->accept(finder);
    std::vector<osg::Vec2d> out;
    const osgEarth::SpatialReference* srs = host.window()->sceneRecord()->_mapNode->getMapSRS();
    for (const osg::Vec3d& w : finder.world) {
        osgEarth::GeoPoint p;
        p.fromWorld(srs, w);
        out.emplace_back(p.x(), p.y());
    }
    return out;
}

// Kilometres between two points near each other (degrees).
double kilometres(const osg::Vec2d& a, const osg::Vec2d& b)
{
    const double dx = (a.x() - b.x()) * std::cos(osg::DegreesToRadians(a.y())), dy = a.y() - b.y();
    return 111.2 * std::sqrt(dx * dx + dy * dy);
}

// Clicks as a hand does: the pointer comes to the point, then presses.
void clickAt(const JourneyHost& host, QPoint at)
{
    QWidget* view = host.view(0);
    host.moveMouse(view, at);
    host.waitFrames(2);
    host.click(view, at);
    host.waitFrames(2);
}

} // namespace

TEST(MeasureJourney, APolygonsCornersLieUnderItsClicksAlsoAfterADistanceWasMeasured)
{
    for (const bool afterDistance : {false, true}) {
        SCOPED_TRACE(afterDistance ? "after a distance" : "alone");
        JourneyHost host;
        ASSERT_NO_FATAL_FAILURE(host.start());
        auto* manip = dynamic_cast<ZRManip*>(host.window()->view3d()->getCameraManipulator());
        ASSERT_NE(manip, nullptr);
        ASSERT_NO_FATAL_FAILURE(host.lookDown(116.39, 39.91, 2000000));
        QWidget* view = host.view(0);
        const QPoint c = view->rect().center();
        const QString name = afterDistance ? "after-distance" : "alone";

        if (afterDistance) {
            QAction* distance = host.ribbonAction("Measure", "Measure Distance");
            ASSERT_NE(distance, nullptr);
            ASSERT_NO_FATAL_FAILURE(host.clickRibbon("Measure", "Measure Distance"));
            ASSERT_TRUE(distance->isChecked());
            clickAt(host, c + QPoint(-150, 60));
            clickAt(host, c + QPoint(100, 80));
            host.moveMouse(view, c + QPoint(160, -40));
            host.waitFrames(2);
            host.doubleClick(view, c + QPoint(160, -40));
            host.waitFrames(3);
            host.writeViewPngs(name + "-measured");
            host.click(view, c + QPoint(160, -40), Qt::RightButton);
            EXPECT_TRUE(host.waitFor([&] { return !distance->isChecked(); }, 5000)) << "the right click ended nothing";
            // The camera saw the right button go down and up: it lets go of
            // the frames and stays where it is.
            ASSERT_NO_FATAL_FAILURE(host.waitSettled());
            host.writeViewPngs(name + "-distance");
        }

        QAction* polygon = host.ribbonAction("Measure", "Polygon");
        ASSERT_NE(polygon, nullptr);
        ASSERT_NO_FATAL_FAILURE(host.clickRibbon("Measure", "Polygon"));
        ASSERT_TRUE(polygon->isChecked());
        const QList<QPoint> clicks = {c + QPoint(-120, -90), c + QPoint(130, -70), c + QPoint(40, 110)};
        const osgEarth::Viewpoint start = manip->getViewpoint();
        std::vector<osg::Vec2d> expected;
        for (const QPoint& p : clicks) {
            osg::Vec2d g;
            ASSERT_TRUE(host.lonLatUnder(0, p, g));
            expected.push_back(g);
            clickAt(host, p);
        }
        const QPoint last = c + QPoint(-60, 100);
        osg::Vec2d g;
        ASSERT_TRUE(host.lonLatUnder(0, last, g));
        expected.push_back(g);
        host.moveMouse(view, last);
        host.waitFrames(2);
        host.doubleClick(view, last);
        host.waitFrames(5);
        host.writeViewPngs(name + "-polygon");

        // The clicks drew; they did not move the camera.
        EXPECT_NEAR(manip->getViewpoint().focalPoint()->x(), start.focalPoint()->x(), 1e-6);
        EXPECT_NEAR(manip->getViewpoint().focalPoint()->y(), start.focalPoint()->y(), 1e-6);
        const std::vector<osg::Vec2d> corners = drawnCorners(host);
        ASSERT_GE(corners.size(), 3u);
        // Every corner lies under a click (a few kilometres at this range are
        // a few pixels), and every click has its corner.
        for (const osg::Vec2d& corner : corners) {
            double nearest = 1e9;
            for (const osg::Vec2d& e : expected)
                nearest = std::min(nearest, kilometres(corner, e));
            EXPECT_LT(nearest, 10.0) << "a corner at " << corner.x() << ", " << corner.y();
        }
        for (const osg::Vec2d& e : expected) {
            double nearest = 1e9;
            for (const osg::Vec2d& corner : corners)
                nearest = std::min(nearest, kilometres(corner, e));
            EXPECT_LT(nearest, 10.0) << "no corner at the click " << e.x() << ", " << e.y();
        }
        polygon->setChecked(false);
    }
}
