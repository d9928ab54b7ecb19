// The program as it starts: the bundled map in both views, the ribbon's
// pages, and a document saved through the ribbon that opens again.
#include "JourneyHost.h"

#include "TestSupport.h"
#include <osgEarthQt/ViewWidget>

#include <QFileInfo>
#include <gtest/gtest.h>

namespace {

// The share of sampled pixels that are not (nearly) black.
double litShare(const QImage& image)
{
    long lit = 0, n = 0;
    for (int y = 0; y < image.height(); y += 8) {
        for (int x = 0; x < image.width(); x += 8) {
            const QRgb p = image.pixel(x, y);
            lit += qRed(p) + qGreen(p) + qBlue(p) > 60 ? 1 : 0;
            ++n;
        }
    }
    return n ? double(lit) / n : 0.0;
}

} // namespace

TEST(StartJourney, BothViewsShowTheBundledMapAndASavedCopyOpensAgain)
{
    JourneyHost host;
    ASSERT_NO_FATAL_FAILURE(host.start());
    ASSERT_NO_FATAL_FAILURE(host.waitSettled());
    host.writePng(host.window(), "window");
    host.writeViewPngs("bundled-map");

    EXPECT_EQ(host.window()->size(), QSize(JourneyHost::windowWidth, JourneyHost::windowHeight));
    EXPECT_TRUE(host.pageTitles().contains("Home")) << host.pageTitles().join(", ").toStdString();
    // The globe fills part of the 3D view; the 2D map fills most of its view.
    EXPECT_GT(litShare(host.viewImage(0)), 0.15);
    EXPECT_GT(litShare(host.viewImage(1)), 0.3);
    EXPECT_FALSE(host.treeTexts().filter("Blue Marble").isEmpty()) << host.treeTexts().join("\n").toStdString();

    // Saved elsewhere through the file dialog, the document keeps its image
    // layer and opens again through the ribbon.
    const QString copy = host.tempPath("copy.earth");
    const QString text = host.saveAs(copy);
    EXPECT_TRUE(text.contains("Blue Marble")) << text.toStdString();
    ASSERT_NO_FATAL_FAILURE(host.openThroughRibbon(copy));
    ASSERT_NO_FATAL_FAILURE(host.waitSettled());
    EXPECT_TRUE(host.window()->layerFailures().isEmpty()) << host.window()->layerFailures().join("\n").toStdString();
    EXPECT_GT(litShare(host.viewImage(1)), 0.3);
    host.writeViewPngs("reopened");
}
