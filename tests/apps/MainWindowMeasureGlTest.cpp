// The globe distance tool on the host's 3D view draws its line and label.
#include "MainWindow.h"
#include "MeasureHost.h"
#include "MeasureToolbar.h"
#include "ProgramFolder.h"
#include "TestSupport.h"
#include <osgEarthQt/ViewWidget>

#include <QAction>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <osgGA/EventQueue>

namespace {

void frames(MainWindow& window, int n)
{
    for (int i = 0; i < n; ++i) {
        window.frame();
        quorvia_test::spin(5);
    }
}

// Pixels of the band around row y between x0 and x1 whose colour changed
// into one accepted by the test.
template <class Accept>
int changed(const QImage& before, const QImage& after, int x0, int x1, int y, int band, Accept accept)
{
    int n = 0;
    for (int yy = std::max(0, y - band); yy < std::min(after.height(), y + band); ++yy) {
        for (int x = std::max(0, x0); x < std::min(after.width(), x1); ++x) {
            const QColor a = after.pixelColor(x, yy);
            if (a != before.pixelColor(x, yy) && accept(a)) {
                ++n;
            }
        }
    }
    return n;
}

} // namespace

TEST(MainWindowMeasureGl, TheGlobeDistanceToolShowsItsLineAndLabel)
{
    QTemporaryDir settings;
    ProgramFolder::setPath(settings.path());
    MainWindow window;
    window.setRendering(false);
    ASSERT_TRUE(window.openDocument(quorvia_test::dataDir() + "/demo_en_offline.earth"));
    window.show();
    ASSERT_TRUE(quorvia_test::waitUntil([&] { return window.viewsReady(); }, 10000));
    frames(window, 60);
    const QImage before = window.viewWidget3d()->grabFramebuffer();

    window.measureHost()->measureToolbar()->measureActions()[0]->setChecked(true);
    const osg::Viewport* vp = window.view3d()->getCamera()->getViewport();
    const float cx = float(vp->width() / 2), cy = float(vp->height() / 2);
    const float xa = cx - 90, xb = cx + 90;
    osgGA::EventQueue* queue = window.view3d()->getEventQueue();
    queue->mouseMotion(xa, cy);
    queue->mouseButtonPress(xa, cy, 1);
    queue->mouseButtonRelease(xa, cy, 1);
    frames(window, 3);
    queue->mouseMotion(xb, cy);
    frames(window, 3);
    queue->mouseButtonPress(xb, cy, 1);
    queue->mouseButtonRelease(xb, cy, 1);
    frames(window, 3);
    queue->mouseDoubleButtonPress(xb, cy, 1);
    queue->mouseButtonRelease(xb, cy, 1);
    frames(window, 30);
    const QImage after = window.viewWidget3d()->grabFramebuffer();
    ASSERT_FALSE(after.isNull());

    // Image rows count from the top; the scale maps view pixels to image pixels.
    const double s = after.width() / vp->width();
    const int y = int(after.height() - cy * s);
    const int yellow = changed(before, after, int((xa + 10) * s), int((xb - 10) * s), y, 6,
                               [](const QColor& c) { return c.redF() > 0.6 && c.greenF() > 0.6 && c.blueF() < 0.4; });
    EXPECT_GT(yellow, 20);
    const int red = changed(before, after, int((xb - 120) * s), int((xb + 120) * s), y, 40,
                            [](const QColor& c) { return c.redF() > 0.6 && c.greenF() < 0.35 && c.blueF() < 0.35; });
    EXPECT_GT(red, 5);
    window.measureHost()->measureToolbar()->measureActions()[0]->setChecked(false);
    ProgramFolder::setPath(QString());
}
