// The host's linked views on the bundled map: tiles report their level in
// the status bar, dragging the 2D map moves the globe with it, and a flight
// to a viewpoint lands both views on it.
#include "MainWindow.h"
#include "ResourceTreeView.h"
#include "SceneWidget.h"
#include "TestSupport.h"
#include "ZRManip.h"

#include <QStatusBar>
#include <QTreeWidgetItem>
#include <algorithm>
#include <gtest/gtest.h>
#include <osgDB/DatabasePager>
#include <osgEarth/SpatialReference>
#include <osgEarth/Viewpoint>
#include <osgGA/EventQueue>

namespace {

osg::Vec2d lonLatOf(ZRManip* m)
{
    const osgEarth::GeoPoint p = m->getViewpoint().focalPoint()->transform(osgEarth::SpatialReference::create("wgs84"));
    return osg::Vec2d(p.x(), p.y());
}

void frames(MainWindow& window, int n)
{
    for (int i = 0; i < n; ++i) {
        window.frame();
        quorvia_test::spin(5);
    }
}

// The bundled map in a window that renders only when asked, shown, both
// views ready.
void openBundledMap(MainWindow& window)
{
    window.setRendering(false);
    ASSERT_TRUE(window.openDocument(quorvia_test::dataDir() + "/demo_en_offline.earth"));
    window.show();
    ASSERT_TRUE(quorvia_test::waitUntil([&] { return window.viewsReady(); }, 10000));
}

// Straight down on 60W 20S from 5000 km.
osgEarth::Viewpoint awayView()
{
    return osgEarth::Viewpoint(
        osgEarth::GeoPoint(osgEarth::SpatialReference::create("wgs84"), -60.0, -20.0, 0.0, osgEarth::ALTMODE_ABSOLUTE),
        0.0, -90.0, 5.0e6);
}

} // namespace

TEST(MainWindowNavigationGl, TileLevelsInTheStatusBarAndTheGlobeFollowsTheMap)
{
    MainWindow window;
    ASSERT_NO_FATAL_FAILURE(openBundledMap(window));

    ASSERT_TRUE(quorvia_test::waitUntil(
        [&] {
            window.frame();
            return window.statusBar()->currentMessage().startsWith("Level:");
        },
        20000))
        << window.statusBar()->currentMessage().toStdString();
    EXPECT_TRUE(window.statusBar()->currentMessage().contains(",Precision:"));
    // The drag grabs the map's loaded surface: let both views' tiles arrive
    // first (on a busy machine they come well after the first one).
    auto pagerIdle = [](osgViewer::View* view) {
        const osgDB::DatabasePager* pager = view->getDatabasePager();
        return !pager || (pager->getFileRequestListSize() == 0 && pager->getDataToMergeListSize() == 0 &&
                          !pager->getRequestsInProgress());
    };
    int quiet = 0;
    ASSERT_TRUE(quorvia_test::waitUntil(
        [&] {
            window.frame();
            quiet = pagerIdle(window.view3d()) && pagerIdle(window.view2d()) ? quiet + 1 : 0;
            return quiet >= 5;
        },
        30000));

    auto* m3 = dynamic_cast<ZRManip*>(window.view3d()->getCameraManipulator());
    auto* m2 = dynamic_cast<ZRManip*>(window.view2d()->getCameraManipulator());
    ASSERT_NE(m3, nullptr);
    ASSERT_NE(m2, nullptr);
    // A release soon after the last motion would throw the map on; how soon
    // depends on the machine's load, so the drag here never throws.
    m2->getSettings()->setThrowingEnabled(false);
    m3->getSettings()->setThrowingEnabled(false);

    const osg::Viewport* vp = window.view2d()->getCamera()->getViewport();
    ASSERT_NE(vp, nullptr);
    const float x = float(vp->width() / 2), y = float(vp->height() / 2);
    osgGA::EventQueue* queue = window.view2d()->getEventQueue();
    queue->mouseButtonPress(x, y, 1);
    frames(window, 2);
    queue->mouseMotion(x + 40, y + 10);
    frames(window, 2);
    // The map has moved; the next drag takes the globe to where the map now is.
    const osg::Vec2d mapPlace = lonLatOf(m2);
    const osg::Vec2d globeBefore = lonLatOf(m3);
    queue->mouseMotion(x + 80, y + 20);
    frames(window, 2);
    queue->mouseButtonRelease(x + 80, y + 20, 1);
    frames(window, 2);

    // The globe takes the map's place as of the event before, or (when a
    // frame event mirrored in between, as happens on a busy machine) the
    // map's place now.
    const osg::Vec2d globe = lonLatOf(m3);
    const osg::Vec2d mapEnd = lonLatOf(m2);
    const double behind = (globe - mapPlace).length(), level = (globe - mapEnd).length();
    EXPECT_LT(std::min(behind, level), 0.05)
        << "globe " << globe.x() << " " << globe.y() << ", map before " << mapPlace.x() << " " << mapPlace.y()
        << ", map now " << mapEnd.x() << " " << mapEnd.y();
    EXPECT_GT((globe - globeBefore).length(), 0.1);
}

TEST(MainWindowNavigationGl, ADoubleClickedViewpointLandsBothViewsOnIt)
{
    MainWindow window;
    ASSERT_NO_FATAL_FAILURE(openBundledMap(window));
    auto* m3 = dynamic_cast<ZRManip*>(window.view3d()->getCameraManipulator());
    auto* m2 = dynamic_cast<ZRManip*>(window.view2d()->getCameraManipulator());
    ASSERT_NE(m3, nullptr);
    ASSERT_NE(m2, nullptr);
    // Both views somewhere else first.
    m3->setViewpoint(awayView(), 0.0);
    m2->setViewpoint(awayView(), 0.0);
    ASSERT_TRUE(quorvia_test::waitUntil(
        [&] {
            window.frame();
            return (lonLatOf(m3) - osg::Vec2d(-60, -20)).length() < 0.01 &&
                   (lonLatOf(m2) - osg::Vec2d(-60, -20)).length() < 0.01;
        },
        20000));

    // The bundled map's viewpoint "World" looks at 110E 30N.
    QTreeWidgetItem* viewpoints = window.sceneWidget()->getTypeItem(10);
    ASSERT_NE(viewpoints, nullptr);
    ASSERT_GT(viewpoints->childCount(), 0);
    emit window.sceneWidget()->getResourceTree()->mouseDoubleClickItem(viewpoints->child(0));
    ASSERT_TRUE(quorvia_test::waitUntil(
        [&] {
            window.frame();
            return !m3->isSettingViewpoint() && !m2->isSettingViewpoint();
        },
        30000));
    for (ZRManip* m : {m3, m2}) {
        const osg::Vec2d at = lonLatOf(m);
        EXPECT_NEAR(at.x(), 110.0, 0.01) << (m == m3 ? "globe" : "map");
        EXPECT_NEAR(at.y(), 30.0, 0.01) << (m == m3 ? "globe" : "map");
    }
}

TEST(MainWindowNavigationGl, AFlightAskedForAtOnceLandsInItsTime)
{
    // Right after the views appear, before they have drawn two frames.
    MainWindow window;
    ASSERT_NO_FATAL_FAILURE(openBundledMap(window));
    auto* m3 = dynamic_cast<ZRManip*>(window.view3d()->getCameraManipulator());
    ASSERT_NE(m3, nullptr);
    m3->setViewpoint(awayView(), 1.0);
    EXPECT_TRUE(quorvia_test::waitUntil(
        [&] {
            window.frame();
            return !m3->isSettingViewpoint();
        },
        20000));
    EXPECT_NEAR(lonLatOf(m3).x(), -60.0, 0.01);
    EXPECT_NEAR(lonLatOf(m3).y(), -20.0, 0.01);
}
