// Rain and snow as a user starts them from the View page: near the ground
// the distant land fades into the weather's fog, from space the globe keeps
// its colours, and Stop takes the fog away.
#include "JourneyHost.h"

#include "MainWindowView.h"
#include "PrecipitationEffect_zr.h"
#include "TestSupport.h"
#include "ZRManip.h"

#include <osgEarthQt/ViewWidget>
#include <osgEarthUtil/Fog>

#include <QAction>
#include <QMenu>
#include <QToolButton>
#include <gtest/gtest.h>

#include <cmath>

namespace {

ZRManip* globeManipulator(const JourneyHost& host)
{
    return dynamic_cast<ZRManip*>(host.window()->view3d()->getCameraManipulator());
}

void goTo(const JourneyHost& host, const osgEarth::Viewpoint& vp)
{
    globeManipulator(host)->setViewpoint(vp, 0.0);
    host.waitSettled();
}

// Mean distance of a band of rows (fractions of the height from the top)
// from a grey level, over the pixels that show land in `land`; the left
// part of the view only, clear of the compass and the minimap.
double distanceFromGrey(const QImage& image, const QImage& land, double top, double bottom, int grey)
{
    double sum = 0.0;
    long n = 0;
    for (int y = int(top * image.height()); y < int(bottom * image.height()); y += 4) {
        for (int x = 0; x < image.width() * 6 / 10; x += 4) {
            const QRgb l = land.pixel(x, y);
            if (qRed(l) + qGreen(l) + qBlue(l) < 30)
                continue; // sky
            const QRgb p = image.pixel(x, y);
            sum += std::abs(qRed(p) - grey) + std::abs(qGreen(p) - grey) + std::abs(qBlue(p) - grey);
            ++n;
        }
    }
    return n ? sum / (3.0 * n) : 0.0;
}

// Starts the weather of that button at that level through its menu.
void startWeather(const JourneyHost& host, const QString& kind, const char* level)
{
    QAction* button = host.ribbonAction("View", kind);
    ASSERT_NE(button, nullptr) << kind.toStdString();
    ASSERT_NE(button->menu(), nullptr);
    QAction* entry = nullptr;
    for (QAction* a : button->menu()->actions()) {
        if (a->objectName().endsWith(level))
            entry = a;
    }
    ASSERT_NE(entry, nullptr) << level;
    host.showPage("View");
    entry->trigger();
}

} // namespace

TEST(WeatherJourney, RainFogsTheDistanceNearTheGroundOnlyAndStopTakesItAway)
{
    JourneyHost host;
    ASSERT_NO_FATAL_FAILURE(host.start());
    MainWindowView* effects = host.window()->viewEffects();
    ASSERT_NE(effects, nullptr);

    // From space (the bundled map's own viewpoint) heavy rain leaves the
    // globe's colours as they are.
    ASSERT_NO_FATAL_FAILURE(host.waitSettled());
    const QImage space = host.viewImage(0);
    ASSERT_NO_FATAL_FAILURE(startWeather(host, "Rain", "Heavy"));
    ASSERT_NE(effects->fog()->getFog(), nullptr);
    host.waitFrames(5);
    const QImage spaceRain = host.viewImage(0);
    host.writePng(spaceRain, "space-rain");
    EXPECT_LT(JourneyHost::meanDifference(space, spaceRain), 2.0);
    host.clickRibbon("View", "Stop");
    EXPECT_EQ(effects->fog()->getFog(), nullptr);

    // About 170 m above the plain, looking out towards the horizon: the
    // ground at the foot of the view a few hundred metres away.
    ASSERT_NO_FATAL_FAILURE(goTo(host, osgEarth::Viewpoint("", 110.0, 30.0, 0.0, 0.0, -20.0, 500.0)));
    const QImage clear = host.viewImage(0);
    host.writePng(clear, "low-clear");
    const struct
    {
        const char* kind;
        const char* level;
    } weathers[] = {{"Rain", "Light"}, {"Snow", "Light"}};
    for (const auto& w : weathers) {
        SCOPED_TRACE(w.kind);
        ASSERT_NO_FATAL_FAILURE(startWeather(host, w.kind, w.level));
        const int fogLevel = int(std::lround(effects->precipitation()->getFog()->getColor().r() * 255.0));
        host.waitFrames(5);
        const QImage wet = host.viewImage(0);
        host.writePng(wet, QString("low-%1").arg(w.kind).toLower());
        // The far band (below the horizon) goes most of the way to the fog's
        // grey, the band nearest the eye much less.
        const double farClear = distanceFromGrey(clear, clear, 0.25, 0.4, fogLevel);
        const double farWet = distanceFromGrey(wet, clear, 0.25, 0.4, fogLevel);
        const double nearClear = distanceFromGrey(clear, clear, 0.9, 1.0, fogLevel);
        const double nearWet = distanceFromGrey(wet, clear, 0.9, 1.0, fogLevel);
        EXPECT_LT(farWet, farClear * 0.5) << farClear << " -> " << farWet;
        EXPECT_GT(nearWet / nearClear, farWet / farClear + 0.2)
            << "near " << nearClear << " -> " << nearWet << ", far " << farClear << " -> " << farWet;

        // Stop: the land shows as before.
        host.clickRibbon("View", "Stop");
        host.waitFrames(5);
        const QImage after = host.viewImage(0);
        EXPECT_LT(JourneyHost::meanDifference(clear, after), 2.0);
    }
}
