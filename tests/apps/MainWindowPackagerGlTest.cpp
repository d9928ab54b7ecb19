// A map document written by "Export Tiles" opens in the host with its
// exported imagery in the globe and in the 2D map.
#include "MainWindow.h"
#include "TestSupport.h"
#include "WorldDocument.h"

#include <osgEarthQt/ViewWidget>

#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// The middle of the view shows the orange world: neither the background,
// nor an untextured surface, nor another colour.
bool showsOrange(osgEarth::QtGui::ViewWidget* w)
{
    const QImage image = w->grabFramebuffer();
    const QColor c = quorvia_test::meanColor(image, image.width() / 2, image.height() / 2, 4);
    return c.red() > 120 && c.red() > c.green() + 40 && c.green() > c.blue() + 20;
}

} // namespace

TEST(MainWindowPackagerGl, GeneratedEarthFileOpensWithImageryInBothViews)
{
    QTemporaryDir dir;
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, dir.path() + "/settings");
    {
        MainWindow window;
        window.setRendering(false);
        ASSERT_TRUE(window.openDocument(quorvia_test::writeWorldDocument(dir.path(), QColor(230, 140, 40))));
        const QString out = dir.path() + "/out";
        quorvia_test::answerExportDialog(out, 2, "copy");
        ASSERT_TRUE(window.exportTiles());
        ASSERT_TRUE(quorvia_test::waitUntil([&] { return !window.exportRunning(); }, 60000));
    }
    const QString copy = dir.path() + "/out/copy.earth";
    ASSERT_TRUE(QFileInfo::exists(copy));

    MainWindow window;
    window.resize(1200, 800);
    window.setRendering(false);
    QString error;
    ASSERT_TRUE(window.openDocument(copy, &error)) << error.toStdString();
    window.show();
    ASSERT_TRUE(quorvia_test::waitUntil([&] { return window.viewsReady(); }, 10000));
    ASSERT_TRUE(quorvia_test::waitUntil(
        [&] {
            window.frame();
            return showsOrange(window.viewWidget3d()) && showsOrange(window.viewWidget2d());
        },
        30000));
}
