// A line drawn with the "Plotting" page's line command on the host's 3D view:
// its preview shows on the globe and the next click stores it.
#include "AnnotationProperty.h"
#include "BundledMapHost.h"
#include "HandleSolts.h"
#include "MainWindow.h"
#include "SceneWidget.h"
#include "ShapeDialog.h"
#include "TestSupport.h"
#include "osgApp.h"
#include <osgEarthQt/ViewWidget>

#include <gtest/gtest.h>
#include <osgGA/EventQueue>

namespace {

// Queued input reaches the view's event handlers only when a frame runs, so the test calls this
// after each batch of events.
void frames(MainWindow& window, int n)
{
    for (int i = 0; i < n; ++i) {
        window.frame();
        quorvia_test::spin(5);
    }
}

// Only queues the events; nothing reacts until frames() runs. The motion comes first so that the
// pointer is already at the spot when the button goes down.
void click(osgGA::EventQueue* queue, float x, float y)
{
    queue->mouseMotion(x, y);
    queue->mouseButtonPress(x, y, 1);
    queue->mouseButtonRelease(x, y, 1);
}

} // namespace

TEST(MainWindowPlottingGl, ALineDrawnOnTheGlobeShowsAndIsStored)
{
    BundledMapHost host;
    // A fatal failure inside a helper returns only from that helper, so each step is wrapped to
    // end the test too.
    ASSERT_NO_FATAL_FAILURE(host.ownProgramFolder());
    ASSERT_NO_FATAL_FAILURE(host.open());
    ASSERT_NO_FATAL_FAILURE(host.show(60));
    MainWindow& window = *host.window;
    AnnotationProperty* panel = window.sceneWidget()->getAnnotationProperty();
    const int stored = panel->getAnnotationNumber();
    // Taken before drawing starts, as the baseline for the pixel comparison below.
    const QImage before = window.viewWidget3d()->grabFramebuffer();

    ASSERT_TRUE(QMetaObject::invokeMethod(window.commands(), "on_drawLine"));
    ShapeDialog* dialog = window.sceneWidget()->getShapeDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->isHandlerInstalled(true));
    const osg::Viewport* vp = window.view3d()->getCamera()->getViewport();
    const float cx = float(vp->width() / 2), cy = float(vp->height() / 2);
    const float xa = cx - 100, xb = cx + 100;
    osgGA::EventQueue* queue = window.view3d()->getEventQueue();
    click(queue, xa, cy);
    frames(window, 3);
    click(queue, xb, cy);
    frames(window, 3);
    // Moves without a click, so the drawn points stay at two.
    queue->mouseMotion(xb, cy + 60);
    frames(window, 20);
    EXPECT_EQ(dialog->getDrawnPoints().size(), 2u);
    const QImage after = window.viewWidget3d()->grabFramebuffer();
    ASSERT_FALSE(after.isNull());

    // The preview's stroke (#0f57ff) along the row between the two clicks.
    const double s = after.width() / vp->width();
    // Image rows count down from the top, so the height is scaled and flipped: a 600 high viewport
    // in an image at s = 2 gives 1200 - 300 * 2 = 600.
    const int y = int(after.height() - cy * s);
    int blue = 0;
    for (int yy = y - 6; yy <= y + 6; ++yy) {
        for (int x = int((xa + 10) * s); x < int((xb - 10) * s); ++x) {
            const QColor a = after.pixelColor(x, yy);
            // The pixel must have changed as well as be blue, so blue already on the globe does
            // not count. The stroke colour is about 0.06, 0.34, 1.0, within all three limits.
            if (a != before.pixelColor(x, yy) && a.blueF() > 0.6 && a.redF() < 0.35 && a.greenF() < 0.5) {
                ++blue;
            }
        }
    }
    EXPECT_GT(blue, 20);
    EXPECT_EQ(panel->getAnnotationNumber(), stored);

    // A double click ends the line; the next click stores it and begins anew.
    queue->mouseDoubleButtonPress(xb, cy + 60, 1);
    queue->mouseButtonRelease(xb, cy + 60, 1);
    frames(window, 10);
    quorvia_test::spin(120);
    click(queue, cx, cy - 80);
    frames(window, 5);
    // Fatal on a mismatch, because back() below needs a list that is not empty.
    ASSERT_EQ(panel->getAnnotationNumber(), stored + 1);
    const osgEarth::Config element =
        AnnotationProperty::annotationElements(
            window.sceneWidget()->getAnnotationProperty()->getOsgApp()->_mapNode->getDocumentConfig())
            .back();
    EXPECT_EQ(element.value("militarytype"), "polyline");
    EXPECT_EQ(dialog->getDrawnPoints().size(), 1u);
    // The window closes over a dialog still drawing.
    ASSERT_TRUE(QMetaObject::invokeMethod(window.commands(), "on_drawLine"));
    // The restarted command drops the point left from before: one click gives one point, not two.
    click(queue, cx, cy);
    frames(window, 5);
    EXPECT_EQ(window.sceneWidget()->getShapeDialog()->getDrawnPoints().size(), 1u);
}
