// Alt-drag moves and Ctrl-drag copies the annotation under the pointer, in
// the globe and in the 2D map, by the pointer's motion.
#include "AnnotatedMap.h"
#include "AnnotationProperty.h"
#include "BundledMapHost.h"
#include "MainWindow.h"
#include "SceneWidget.h"
#include "TestSupport.h"

#include <QApplication>
#include <QFile>
#include <QMouseEvent>
#include <gtest/gtest.h>
#include <osgEarth/Terrain>
#include <osgEarthQt/ViewWidget>
#include <osgGA/EventQueue>
#include <osgViewer/View>

namespace {

// The geographic point under a window position of the view, through the
// terrain of its map node.
bool lonLatUnder(osgViewer::View* view, osgEarth::MapNode* mapNode, float x, float y, osg::Vec2d& out)
{
    osg::Vec3d world;
    // Here y counts from the bottom of the viewport, which is why send below flips it for Qt. When
    // the pointer misses the terrain, out keeps its old value and the caller's ASSERT_TRUE stops
    // the test.
    if (!mapNode->getTerrain()->getWorldCoordsUnderMouse(view, x, y, world)) {
        return false;
    }
    osgEarth::GeoPoint p;
    p.fromWorld(mapNode->getMapSRS(), world);
    // The globe and the 2D map have different map systems. Going to the geographic one gives
    // degrees for both, the same unit firstCorner reads.
    const osgEarth::GeoPoint geo = p.transform(mapNode->getMapSRS()->getGeographicSRS());
    out.set(geo.x(), geo.y());
    return true;
}

// The first corner of the element's polygon, in degrees.
osg::Vec2d firstCorner(AnnotationProperty* panel, int index)
{
    const std::string wkt = panel->annotationConfig(index).value("geometry");
    double lon = 0, lat = 0;
    // The last opening bracket is the innermost one: for "POLYGON((10 20, 30 20" the scan starts
    // at "10 20" and gives lon 10, lat 20. If the polygon had holes, this would be the first point
    // of the last ring.
    const size_t open = wkt.rfind('(');
    if (open == std::string::npos || std::sscanf(wkt.c_str() + open + 1, "%lf %lf", &lon, &lat) != 2) {
        // No longitude or latitude can be -999, so an unreadable geometry stands out from a real
        // corner.
        return osg::Vec2d(-999, -999);
    }
    return osg::Vec2d(lon, lat);
}

} // namespace

TEST(MainWindowAnnotationMoveGl, AltDragMovesAndCtrlDragCopiesThePolygonUnderThePointer)
{
    const struct
    {
        bool is3d;
        bool copy;
        bool draped; // in the style the drawing dialog gives a new polygon
    } cases[] = {
        {true, false, false}, {false, false, false}, {true, true, false}, {false, true, false}, {false, false, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.is3d ? "globe" : "2D map") + (c.copy ? ", Ctrl" : ", Alt") +
                     (c.draped ? ", draped" : ""));
        // A host per case starts each drag from the same two annotations, with no polygon left
        // over from the case before.
        BundledMapHost host;
        ASSERT_NO_FATAL_FAILURE(host.open());
        const QString path = quorvia_test::writeAnnotatedMap(host.stores.path());
        if (c.draped) {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            QString text = QString::fromUtf8(file.readAll());
            file.close();
            // The searched text must match the style in the written map exactly. QString::replace
            // leaves the text alone when nothing matches, and the case would then run undraped.
            text.replace("fill:#ff00ff;altitude-clamping:none;",
                         "fill:#0f57ff;stroke:#0f57ff;stroke-width:2px;altitude-clamping:terrain-drape;"
                         "render-depth-offset:true;render-depth-offset-auto:true;render-lighting:false;");
            ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write(text.toUtf8());
        }
        MainWindow& window = *host.window;
        ASSERT_TRUE(window.openDocument(path));
        ASSERT_NO_FATAL_FAILURE(host.show(40));
        AnnotationProperty* panel = window.sceneWidget()->getAnnotationProperty();
        ASSERT_EQ(panel->getAnnotationNumber(), 2);
        const osg::Vec2d before = firstCorner(panel, 0);

        osgViewer::View* view = c.is3d ? window.view3d() : window.view2d();
        osgEarth::MapNode* mapNode =
            c.is3d ? window.sceneRecord()->_mapNode.get() : window.sceneRecord()->_mapNode2d.get();
        const osg::Viewport* vp = view->getCamera()->getViewport();
        const float x0 = float(vp->width() / 2), y0 = float(vp->height() / 2);
        const float x1 = x0 + 60, y1 = y0 - 40;
        osg::Vec2d from, to;
        // Both ends are measured before the drag, with the camera at rest, so that their
        // difference is the shift the polygon should make.
        ASSERT_TRUE(lonLatUnder(view, mapNode, x0, y0, from));
        ASSERT_TRUE(lonLatUnder(view, mapNode, x1, y1, to));

        // Real mouse events on the view's widget, as a user's hand makes them.
        QWidget* widget = c.is3d ? static_cast<QWidget*>(window.viewWidget3d()) : window.viewWidget2d();
        // Qt events use the widget's units and the viewport uses its own pixels. With a widget 400
        // wide over an 800 by 600 viewport, scale is 0.5 and y = 260 becomes (600 - 260) * 0.5 =
        // 170 from the top.
        const double scale = widget->width() / vp->width();
        const Qt::KeyboardModifiers mods = c.copy ? Qt::ControlModifier : Qt::AltModifier;
        const auto send = [&](QEvent::Type type, float x, float y, Qt::MouseButton button, Qt::MouseButtons buttons) {
            const QPointF at(x * scale, (vp->height() - y) * scale);
            QMouseEvent e(type, at, widget->mapToGlobal(at.toPoint()), button, buttons, mods);
            QApplication::sendEvent(widget, &e);
        };
        // A move with no button held puts the pointer on the polygon before the press, and the
        // frames in between let the view take in the events.
        send(QEvent::MouseMove, x0, y0, Qt::NoButton, Qt::NoButton);
        ASSERT_NO_FATAL_FAILURE(host.render(3));
        send(QEvent::MouseButtonPress, x0, y0, Qt::LeftButton, Qt::LeftButton);
        ASSERT_NO_FATAL_FAILURE(host.render(3));
        const int steps = 12;
        // Twelve small moves of 5 pixels across and about 3.3 down, the last ending exactly on x1,
        // y1. In a move event Qt reports the held button in buttons, while button stays NoButton.
        for (int i = 1; i <= steps; ++i) {
            send(QEvent::MouseMove, x0 + (x1 - x0) * i / steps, y0 + (y1 - y0) * i / steps, Qt::NoButton,
                 Qt::LeftButton);
            ASSERT_NO_FATAL_FAILURE(host.render(2));
        }
        send(QEvent::MouseButtonRelease, x1, y1, Qt::LeftButton, Qt::NoButton);
        ASSERT_NO_FATAL_FAILURE(host.render(5));

        ASSERT_EQ(panel->getAnnotationNumber(), c.copy ? 3 : 2);
        // The moved (or copied) polygon is the last element; a copy leaves
        // the first where it was.
        const osg::Vec2d moved = firstCorner(panel, panel->getAnnotationNumber() - 1);
        // The tolerance is a tenth of the expected shift plus 0.05 degrees. For a shift of 20
        // degrees, anything from 17.95 to 22.05 passes.
        EXPECT_NEAR(moved.x() - before.x(), to.x() - from.x(), 0.1 * std::abs(to.x() - from.x()) + 0.05);
        EXPECT_NEAR(moved.y() - before.y(), to.y() - from.y(), 0.1 * std::abs(to.y() - from.y()) + 0.05);
        if (c.copy) {
            const osg::Vec2d kept = firstCorner(panel, 0);
            EXPECT_NEAR(kept.x(), before.x(), 1e-6);
        }
        // Only the polygon under the pointer moved: the place stays at 0E 0N.
        for (int i = 0; i < panel->getAnnotationNumber(); ++i) {
            // Elements are told apart by key because a move changes their order. The default of -1
            // makes a place without a longitude fail instead of passing as 0.
            const osgEarth::Config element = panel->annotationConfig(i);
            if (element.key() == "place") {
                EXPECT_NEAR(element.child("position").value<double>("long", -1.0), 0.0, 1e-9);
            }
        }
    }
}
