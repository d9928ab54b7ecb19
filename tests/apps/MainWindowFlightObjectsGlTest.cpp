// "Save screen capture..." on the host's 3D view writes the frame the view
// shows.
#include "MainWindow.h"
#include "MainWindowView.h"
#include "ScreenCaptureCallback.h"
#include "TestSupport.h"
#include <osgEarthQt/ViewWidget>

#include <QTemporaryDir>
#include <gtest/gtest.h>

TEST(MainWindowFlightObjectsGl, ScreenCaptureMatchesTheView)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    MainWindow window;
    window.setRendering(false);
    window.resize(1200, 800);
    ASSERT_TRUE(window.openDocument(quorvia_test::dataDir() + "/demo_en_offline.earth"));
    window.show();
    ASSERT_TRUE(quorvia_test::waitUntil([&] { return window.viewsReady(); }, 10000));
    // The capture is the main camera's picture: the overlays drawn after it
    // (compass, minimap) are left out of the comparison.
    window.viewEffects()->setCompassShown(false);
    window.viewEffects()->setMinimapShown(false);
    for (int i = 0; i < 30; ++i) {
        ASSERT_TRUE(window.frame());
        quorvia_test::spin(10);
    }

    QStringList reports;
    ScreenCaptureCallback::setNotifier(
        [&](const QString& file, bool written) { reports << QString("%1 %2").arg(file).arg(written); });
    const QString file = window.saveScreenCapture(dir.path() + "/view");
    EXPECT_EQ(file, dir.path() + "/view.png");
    ASSERT_TRUE(window.frame());
    ASSERT_TRUE(quorvia_test::waitUntil([&] { return !reports.isEmpty(); }, 5000));
    EXPECT_EQ(reports, QStringList{file + " 1"});
    ScreenCaptureCallback::setNotifier(nullptr);

    QImage saved(file);
    ASSERT_FALSE(saved.isNull());
    const QImage shown = window.viewWidget3d()->grabFramebuffer();
    ASSERT_EQ(saved.size(), shown.size());
    // The saved rows run bottom up like the frame buffer: the file shows the
    // frame as the view does.
    long long diff = 0;
    int samples = 0;
    for (int y = 0; y < shown.height(); y += 7) {
        for (int x = 0; x < shown.width(); x += 7) {
            const QColor a = saved.pixelColor(x, y), b = shown.pixelColor(x, y);
            diff += std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue());
            ++samples;
        }
    }
    EXPECT_LT(double(diff) / samples, 6.0);
    // Not a blank picture.
    EXPECT_NE(saved.pixelColor(saved.width() / 2, saved.height() / 2), QColor(0, 0, 0));
    window.view3d()->getCamera()->setFinalDrawCallback(nullptr);
}
