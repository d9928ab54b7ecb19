// The host's 3D view on the bundled map shows the compass at the top right and
// the minimap at the bottom right; the View page hides them again.
#include "BundledMapHost.h"
#include "MainWindow.h"
#include "MainWindowView.h"
#include "TestSupport.h"

#include <QAction>
#include <QImage>
#include <cstdlib>
#include <gtest/gtest.h>
#include <osgEarthQt/ViewWidget>

namespace {

void frames(MainWindow& window, int n)
{
    for (int i = 0; i < n; ++i) {
        window.frame();
        quorvia_test::spin(5);
    }
}

// Share of pixels of the rectangle (top-left origin) that differ from black.
double litShare(const QImage& image, const QRect& r)
{
    int lit = 0;
    for (int y = r.top(); y <= r.bottom(); ++y) {
        for (int x = r.left(); x <= r.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            lit += c.red() + c.green() + c.blue() > 40 ? 1 : 0;
        }
    }
    return double(lit) / (r.width() * r.height());
}

// Share of pixels of the rectangle that differ between two pictures.
double changedShare(const QImage& a, const QImage& b, const QRect& r)
{
    int changed = 0;
    for (int y = r.top(); y <= r.bottom(); ++y) {
        for (int x = r.left(); x <= r.right(); ++x) {
            const QColor p = a.pixelColor(x, y), q = b.pixelColor(x, y);
            changed +=
                std::abs(p.red() - q.red()) + std::abs(p.green() - q.green()) + std::abs(p.blue() - q.blue()) > 30;
        }
    }
    return double(changed) / (r.width() * r.height());
}

} // namespace

TEST(MainWindowViewGl, CompassAndMinimapOnTheGlobe)
{
    BundledMapHost host;
    ASSERT_NO_FATAL_FAILURE(host.open());
    ASSERT_NO_FATAL_FAILURE(host.show(60));
    MainWindow& window = *host.window;

    osgEarth::QtGui::ViewWidget* widget = window.viewWidget3d();
    const int w = widget->width(), h = widget->height();
    // The compass square 30 pixels from the top and right edges, the minimap's
    // strip in the bottom-right corner.
    const QRect compass(w - 130 + 20, 30 + 20, 60, 60);
    const QRect minimap(w - 200 + 10, h - 100 + 10, 180, 80);
    QImage shot = widget->grabFramebuffer();
    ASSERT_EQ(shot.width(), w);
    EXPECT_GT(litShare(shot, compass), 0.8);
    ASSERT_TRUE(quorvia_test::waitUntil(
        [&] {
            window.frame();
            shot = widget->grabFramebuffer();
            return litShare(shot, minimap) > 0.8;
        },
        20000))
        << litShare(shot, minimap);

    window.findChild<QAction*>("actionCompass")->trigger();
    window.findChild<QAction*>("actionMinimap")->trigger();
    frames(window, 3);
    const QImage without = widget->grabFramebuffer();
    EXPECT_GT(changedShare(shot, without, compass), 0.3);
    EXPECT_GT(changedShare(shot, without, minimap), 0.3);
}
