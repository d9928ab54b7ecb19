// A KML imported into the host on the bundled map: a polygon's PolyStyle
// fill is drawn in its colour, and a placemark shows its icon's picture.
#include "BundledMapHost.h"
#include "MainWindow.h"
#include "SceneWidget.h"
#include "TestSupport.h"

#include <QFile>
#include <QImage>
#include <gtest/gtest.h>
#include <osgEarthQt/ViewWidget>

TEST(MainWindowKmlGl, APolygonIsFilledInItsPolyStyleColourAndAPlaceShowsItsIcon)
{
    BundledMapHost host;
    ASSERT_NO_FATAL_FAILURE(host.open());
    ASSERT_NO_FATAL_FAILURE(host.show(20));
    const QString folder = host.stores.path();
    // A 24 x 24 icon, plainly red, and a green half-transparent square about
    // the home viewpoint (110E 30N) with a white outline.
    QImage icon(24, 24, QImage::Format_RGBA8888);
    icon.fill(QColor(255, 0, 0));
    ASSERT_TRUE(icon.save(folder + "/red.png", "PNG"));
    ASSERT_NO_FATAL_FAILURE(quorvia_test::writeFile(
        folder + "/field.kml",
        "<kml><Document><Style id=\"field\"><LineStyle><color>ffffffff</color></LineStyle>"
        "<PolyStyle><color>7f00ff00</color></PolyStyle></Style>"
        "<Style id=\"pin\"><IconStyle><Icon><href>red.png</href></Icon></IconStyle></Style>"
        "<Placemark><name>field</name><styleUrl>#field</styleUrl><Polygon><outerBoundaryIs><LinearRing>"
        "<coordinates>95,15 125,15 125,45 95,45 95,15</coordinates></LinearRing></outerBoundaryIs></Polygon>"
        "</Placemark>"
        "<Placemark><styleUrl>#pin</styleUrl><Point><coordinates>100,52</coordinates></Point></Placemark>"
        "</Document></kml>"));
    MainWindow& window = *host.window;
    SceneWidget* dock = window.sceneWidget();
    const QImage before = window.viewWidget3d()->grabFramebuffer();
    dock->addNewLayer((folder + "/field.kml").toStdString());
    ASSERT_TRUE(quorvia_test::waitUntil([&] { return !dock->kmlImportRunning(); }, 20000));
    ASSERT_TRUE(dock->getKmlNode().valid());
    ASSERT_NO_FATAL_FAILURE(host.render(20));

    const QImage after = window.viewWidget3d()->grabFramebuffer();
    const QColor plain = quorvia_test::meanColor(before, before.width() / 2, before.height() / 2, 4);
    const QColor filled = quorvia_test::meanColor(after, after.width() / 2, after.height() / 2, 4);
    // Half green over the globe: green rises well over red and blue.
    EXPECT_GT(filled.green() - plain.green(), 40) << plain.name().toStdString() << " " << filled.name().toStdString();
    EXPECT_GT(filled.green(), filled.red() + 30) << filled.name().toStdString();

    // The place's icon shows its picture: plainly red pixels in the left
    // half (a square of the quad's white colour before).
    int red = 0;
    for (int y = 0; y < after.height(); ++y) {
        for (int x = 0; x < after.width() / 2; ++x) {
            const QColor c = after.pixelColor(x, y);
            red += c.red() > 200 && c.green() < 60 && c.blue() < 60;
        }
    }
    EXPECT_GT(red, 100);
}
