// Moving and copying a place mark as a user does it: held Alt (move) or
// Ctrl (copy) while dragging the mark, on the globe and on the 2D map alike.
#include "JourneyHost.h"

#include "AnnotationProperty.h"
#include "SceneWidget.h"
#include "ZRManip.h"

#include <osgEarth/MapNode>
#include <osgEarth/SpatialReference>
#include <osgEarth/Terrain>
#include <osgEarthQt/ViewWidget>

#include <QAbstractButton>
#include <QTest>
#include <gtest/gtest.h>
#include <osgViewer/View>

namespace {

// The geographic point under a widget position of the view (null point when
// the terrain is not under it).
osg::Vec2d lonLatUnder(const JourneyHost& host, int index, QPoint at)
{
    MainWindow* w = host.window();
    osgViewer::View* view = index == 0 ? w->view3d() : w->view2d();
    osgEarth::MapNode* mapNode = index == 0 ? w->sceneRecord()->_mapNode.get() : w->sceneRecord()->_mapNode2d.get();
    QWidget* widget = host.view(index);
    const osg::Viewport* vp = view->getCamera()->getViewport();
    const double scale = vp->width() / widget->width();
    osg::Vec3d world;
    if (!mapNode->getTerrain()->getWorldCoordsUnderMouse(view, float(at.x() * scale),
                                                         float(vp->height() - at.y() * scale), world))
        return osg::Vec2d(-999, -999);
    osgEarth::GeoPoint p;
    p.fromWorld(mapNode->getMapSRS(), world);
    const osgEarth::GeoPoint geo = p.transform(mapNode->getMapSRS()->getGeographicSRS());
    return osg::Vec2d(geo.x(), geo.y());
}

// The widget position of a longitude and latitude in the view.
QPoint onScreen(const JourneyHost& host, int index, const osg::Vec2d& lonLat)
{
    MainWindow* w = host.window();
    osgViewer::View* view = index == 0 ? w->view3d() : w->view2d();
    osgEarth::MapNode* mapNode = index == 0 ? w->sceneRecord()->_mapNode.get() : w->sceneRecord()->_mapNode2d.get();
    const osg::Camera* camera = view->getCamera();
    const osg::Matrixd toWindow =
        camera->getViewMatrix() * camera->getProjectionMatrix() * camera->getViewport()->computeWindowMatrix();
    osgEarth::GeoPoint point(osgEarth::SpatialReference::get("wgs84"), lonLat.x(), lonLat.y(), 0.0,
                             osgEarth::ALTMODE_ABSOLUTE);
    osg::Vec3d world;
    if (!point.transform(mapNode->getMapSRS()).toWorld(world))
        return QPoint(-1, -1);
    const osg::Vec3d win = world * toWindow;
    const double scale = host.view(index)->width() / camera->getViewport()->width();
    return QPoint(int(win.x() * scale), int((camera->getViewport()->height() - win.y()) * scale));
}

// Longitudes and latitudes of the document's place marks, in element order.
std::vector<osg::Vec2d> places(AnnotationProperty* panel)
{
    std::vector<osg::Vec2d> out;
    for (int i = 0; i < panel->getAnnotationNumber(); ++i) {
        const osgEarth::Config element = panel->annotationConfig(i);
        if (element.key() == "place")
            out.emplace_back(element.child("position").value<double>("long", -999.0),
                             element.child("position").value<double>("lat", -999.0));
    }
    return out;
}

} // namespace

TEST(MoveJourney, AltDragMovesAndCtrlDragCopiesAPlaceMarkOnTheGlobeAndTheMap)
{
    const struct
    {
        int make; // the view the mark is placed in
        int view; // the view it is dragged in
        Qt::KeyboardModifier modifier;
        const char* name;
    } cases[] = {{0, 0, Qt::AltModifier, "globe-alt"},
                 {0, 0, Qt::ControlModifier, "globe-ctrl"},
                 {1, 0, Qt::AltModifier, "map-made-globe-alt"},
                 {1, 0, Qt::ControlModifier, "map-made-globe-ctrl"},
                 {1, 1, Qt::AltModifier, "map-alt"},
                 {1, 1, Qt::ControlModifier, "map-ctrl"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        JourneyHost host;
        ASSERT_NO_FATAL_FAILURE(host.start());
        // Both views over the same land.
        for (osgViewer::View* v : {host.window()->view3d(), host.window()->view2d()}) {
            auto* manip = dynamic_cast<ZRManip*>(v->getCameraManipulator());
            ASSERT_NE(manip, nullptr);
            manip->setViewpoint(osgEarth::Viewpoint("", 106.0, 17.0, 0, 0, -89, 6000000), 0);
        }
        ASSERT_NO_FATAL_FAILURE(host.waitSettled());
        AnnotationProperty* panel = host.window()->sceneWidget()->annotationProperty;
        ASSERT_NE(panel, nullptr);

        QWidget* made = host.view(c.make);
        host.expectDialog([&] { host.clickRibbon("Plotting", "point"); },
                          [&](QWidget* dialog) {
                              host.writePng(dialog, QString(c.name) + "-dialog");
                              host.click(made, made->rect().center());
                              host.waitFrames(5);
                              QAbstractButton* ok = JourneyHost::buttonByText(dialog, "OK");
                              ASSERT_NE(ok, nullptr);
                              host.click(ok);
                          });
        ASSERT_FALSE(HasFatalFailure());
        // The mark joins the document as the drawing ends.
        EXPECT_TRUE(host.waitFor([&] { return places(panel).size() == 1; }, 20000));
        ASSERT_EQ(places(panel).size(), 1u);
        ASSERT_NO_FATAL_FAILURE(host.waitSettled());
        const osg::Vec2d before = places(panel)[0];
        host.writeViewPngs(QString(c.name) + "-placed");

        // Grab the mark's icon (centred on its point) and drag it.
        QWidget* view = host.view(c.view);
        const QPoint from = onScreen(host, c.view, before);
        ASSERT_TRUE(view->rect().contains(from));
        const QPoint to = from + QPoint(90, 50);
        const osg::Vec2d a = lonLatUnder(host, c.view, from), b = lonLatUnder(host, c.view, to);
        ASSERT_GT(a.x(), -999);
        ASSERT_GT(b.x(), -999);
        host.moveMouse(view, from);
        host.waitFrames(3);
        // The key goes down before the button and comes up after it, as a
        // hand holds it.
        const Qt::Key key = c.modifier == Qt::AltModifier ? Qt::Key_Alt : Qt::Key_Control;
        QTest::keyPress(view, key, c.modifier);
        host.waitFrames(2);
        host.drag(view, from, to, Qt::LeftButton, c.modifier);
        host.waitFrames(2);
        QTest::keyRelease(view, key, Qt::NoModifier);
        host.waitFrames(5);
        ASSERT_NO_FATAL_FAILURE(host.waitSettled());
        host.writeViewPngs(QString(c.name) + "-dragged");

        const std::vector<osg::Vec2d> after = places(panel);
        const bool copy = c.modifier == Qt::ControlModifier;
        ASSERT_EQ(after.size(), copy ? 2u : 1u);
        // The moved mark (or the copy, the last element) followed the pointer.
        const osg::Vec2d moved = after.back();
        EXPECT_NEAR(moved.x() - before.x(), b.x() - a.x(), 0.15 * std::abs(b.x() - a.x()) + 0.01);
        EXPECT_NEAR(moved.y() - before.y(), b.y() - a.y(), 0.15 * std::abs(b.y() - a.y()) + 0.01);
        if (copy) {
            EXPECT_NEAR(after.front().x(), before.x(), 1e-9); // the original stays
            EXPECT_NEAR(after.front().y(), before.y(), 1e-9);
        }
    }
}
