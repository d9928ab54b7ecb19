// The 3D view's own overlays and effects as a user meets them: the minimap
// in the corner of the globe keeps its world picture when it is hidden and
// shown again or when the sky camera comes and goes; a long line clamped to
// hilly terrain shows along its whole length on the globe as on the 2D map;
// a particle effect placed with a click on the globe is seen drawn.
#include "JourneyHost.h"

#include "DriverFixtures.h"
#include "MainWindowView.h"
#include "Minimap.h"
#include "ParticleDialog.h"
#include "TestSupport.h"
#include "ZRManip.h"
#include "osgApp.h"

#include <osgEarth/GeoData>
#include <osgEarth/MapNode>
#include <osgEarth/SpatialReference>
#include <osgEarthQt/ViewWidget>

#include <QDoubleSpinBox>
#include <QFile>
#include <QImage>
#include <QTabBar>
#include <QTabWidget>
#include <cmath>
#include <gtest/gtest.h>

namespace {

// The minimap's strip at the bottom-right corner of the globe's picture.
QImage minimapStrip(const QImage& view)
{
    return view.copy(view.width() - Minimap::Width, view.height() - Minimap::Height, Minimap::Width, Minimap::Height);
}

// The share of the picture's pixels that are (nearly) white.
double whiteShare(const QImage& image)
{
    long white = 0;
    long n = 0;
    for (int y = 0; y < image.height(); y += 2) {
        for (int x = 0; x < image.width(); x += 2) {
            const QRgb p = image.pixel(x, y);
            if (qRed(p) > 235 && qGreen(p) > 235 && qBlue(p) > 235)
                ++white;
            ++n;
        }
    }
    return n ? double(white) / n : 0.0;
}

// Both views over the place (the 2D map looks straight down).
void lookAt(const JourneyHost& host, double lon, double lat, double pitch, double range)
{
    for (osgViewer::View* view : {host.window()->view3d(), host.window()->view2d()}) {
        auto* manip = dynamic_cast<ZRManip*>(view->getCameraManipulator());
        ASSERT_NE(manip, nullptr);
        manip->setViewpoint(
            osgEarth::Viewpoint("", lon, lat, 0, 0, view == host.window()->view3d() ? pitch : -90.0, range), 0);
    }
    host.waitSettled();
}

// Points of the great circle from a to b (longitude, latitude in degrees).
std::vector<osg::Vec2d> greatCircle(const osg::Vec2d& a, const osg::Vec2d& b, int count)
{
    const auto unit = [](const osg::Vec2d& p) {
        const double lon = osg::DegreesToRadians(p.x()), lat = osg::DegreesToRadians(p.y());
        return osg::Vec3d(std::cos(lat) * std::cos(lon), std::cos(lat) * std::sin(lon), std::sin(lat));
    };
    const osg::Vec3d u = unit(a), v = unit(b);
    const double angle = std::acos(std::clamp(u * v, -1.0, 1.0));
    std::vector<osg::Vec2d> out;
    for (int i = 0; i <= count; ++i) {
        const double t = double(i) / count;
        const osg::Vec3d p =
            u * (std::sin((1 - t) * angle) / std::sin(angle)) + v * (std::sin(t * angle) / std::sin(angle));
        out.emplace_back(osg::RadiansToDegrees(std::atan2(p.y(), p.x())),
                         osg::RadiansToDegrees(std::asin(std::clamp(p.z(), -1.0, 1.0))));
    }
    return out;
}

// The share of the points, seen in the view's picture, where a pixel of the
// line's colour (#0f57ff) lies within 3 pixels.
double shareOfPointsShown(const JourneyHost& host, int index, const QImage& image,
                          const std::vector<osg::Vec2d>& points)
{
    osgViewer::View* view = index == 0 ? host.window()->view3d() : host.window()->view2d();
    osgApp* scene = host.window()->sceneRecord();
    osgEarth::MapNode* mapNode = index == 0 ? scene->_mapNode.get() : scene->_mapNode2d.get();
    if (!view || !mapNode)
        return 0.0;
    const osg::Camera* camera = view->getCamera();
    const osg::Matrixd toWindow =
        camera->getViewMatrix() * camera->getProjectionMatrix() * camera->getViewport()->computeWindowMatrix();
    const osgEarth::SpatialReference* wgs84 = osgEarth::SpatialReference::get("wgs84");
    int samples = 0, found = 0;
    for (const osg::Vec2d& lonLat : points) {
        osgEarth::GeoPoint point(wgs84, lonLat.x(), lonLat.y(), 0.0, osgEarth::ALTMODE_ABSOLUTE);
        osg::Vec3d world;
        if (!point.transform(mapNode->getMapSRS()).toWorld(world))
            continue;
        const osg::Vec3d window = world * toWindow;
        const int x = int(window.x()), y = int(image.height() - window.y());
        if (x < 3 || y < 3 || x >= image.width() - 3 || y >= image.height() - 3)
            continue;
        // The compass (top right) and the minimap (bottom right) lie over the view.
        if (index == 0 && ((x > image.width() - 170 && y < 170) ||
                           (x > image.width() - Minimap::Width - 5 && y > image.height() - Minimap::Height - 5)))
            continue;
        ++samples;
        bool hit = false;
        for (int dy = -3; dy <= 3 && !hit; ++dy) {
            for (int dx = -3; dx <= 3 && !hit; ++dx) {
                const QRgb p = image.pixel(x + dx, y + dy);
                hit = qBlue(p) > 180 && qRed(p) < 100 && qBlue(p) - qGreen(p) > 70;
            }
        }
        found += hit ? 1 : 0;
    }
    return samples > 10 ? double(found) / samples : 0.0;
}

} // namespace

TEST(ViewsJourney, MinimapKeepsItsWorldPictureWhenShownAgainAndAfterTheSkyCamera)
{
    JourneyHost host;
    ASSERT_NO_FATAL_FAILURE(host.start());
    MainWindowView* effects = host.window()->viewEffects();
    ASSERT_NE(effects, nullptr);
    ASSERT_TRUE(effects->minimapShown());
    ASSERT_NO_FATAL_FAILURE(host.waitSettled());
    host.writeViewPngs("start");
    const QImage map = host.viewImage(1);
    const QImage first = minimapStrip(host.viewImage(0));
    host.writePng(first, "minimap-start");
    // The world picture: land and sea, hardly any white.
    ASSERT_LT(whiteShare(first), 0.2);

    const struct
    {
        const char* button;
        const char* name;
    } toggles[] = {{"Minimap", "minimap"}, {"Sky", "sky"}, {"Minimap", "minimap-again"}};
    for (const auto& t : toggles) {
        SCOPED_TRACE(t.name);
        host.clickRibbon("View", t.button);
        ASSERT_NO_FATAL_FAILURE(host.waitSettled());
        host.writeViewPngs(QString("%1-toggled").arg(t.name));
        host.clickRibbon("View", t.button);
        ASSERT_NO_FATAL_FAILURE(host.waitSettled());
        ASSERT_TRUE(effects->minimapShown());
        ASSERT_FALSE(effects->skyManipulator());
        host.writeViewPngs(QString("%1-back").arg(t.name));
        const QImage again = minimapStrip(host.viewImage(0));
        host.writePng(again, QString("minimap-after-%1").arg(t.name));
        EXPECT_LT(whiteShare(again), 0.2);
        EXPECT_LT(JourneyHost::meanDifference(first, again), 8.0);
        // The 2D map has no minimap and keeps its picture.
        EXPECT_LT(JourneyHost::meanDifference(map, host.viewImage(1)), 2.0);
    }
}

TEST(ViewsJourney, ALongLineClampedToHillsShowsAlongItsLengthOnTheGlobeAndTheMap)
{
    JourneyHost host;
    // The bundled picture over a hill of about 2480 m at 110.5E 35N, and
    // the line as the drawing tool styles it, 101E 24N to 120E 46N.
    const QString dem = host.tempPath("hill.tif");
    ASSERT_TRUE(quorvia_test::writeHeightTiff(dem.toStdString(), 256, 256, 95, 15, 125, 50, [](double lon, double lat) {
        const double d2 = (lon - 110.5) * (lon - 110.5) + (lat - 35.0) * (lat - 35.0);
        return float(2480.0 * std::exp(-d2 / 18.0));
    }));
    const QString document = host.tempPath("hill.earth");
    {
        QFile out(document);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(QString(R"(<map name="Hill" type="geocentric" version="2">
    <options><profile>global-geodetic</profile><terrain min_lod="0" max_lod="8"/></options>
    <image name="Blue Marble" driver="gdal"><url>%1/bluemarble.vrt</url><is2d3d>map_2d_3d</is2d3d></image>
    <elevation name="hill" driver="gdal"><url>%2</url></elevation>
    <annotations>
        <feature>
            <name>arrow</name>
            <srs>wgs84</srs>
            <geometry>LINESTRING(101 24 0, 120 46 0)</geometry>
            <style type="text/css">stroke:#0f57ff;stroke-width:3px;stroke-tessellation-segments:5;altitude-clamping:terrain-gpu;render-depth-offset:true;render-depth-offset-auto:true;render-lighting:false;</style>
        </feature>
    </annotations>
</map>
)")
                      .arg(quorvia_test::dataDir(), dem)
                      .toUtf8());
    }
    ASSERT_NO_FATAL_FAILURE(host.start(document));
    const std::vector<osg::Vec2d> path = greatCircle({101, 24}, {120, 46}, 600);
    const struct
    {
        const char* name;
        double lon, lat, pitch, range;
    } views[] = {{"space", 110.5, 35.0, -90.0, 6.0e6}, {"near", 110.5, 35.0, -60.0, 1.5e6}};
    for (const auto& v : views) {
        SCOPED_TRACE(v.name);
        ASSERT_NO_FATAL_FAILURE(lookAt(host, v.lon, v.lat, v.pitch, v.range));
        host.writeViewPngs(v.name);
        const double globe = shareOfPointsShown(host, 0, host.viewImage(0), path);
        EXPECT_GT(globe, 0.95) << "the line shows at " << globe << " of its points on the globe";
        const double map = shareOfPointsShown(host, 1, host.viewImage(1), path);
        EXPECT_GT(map, 0.95) << "the line shows at " << map << " of its points on the 2D map";
    }
}

TEST(ViewsJourney, AParticleEffectPlacedWithAClickIsSeenOnTheGlobe)
{
    JourneyHost host;
    ASSERT_NO_FATAL_FAILURE(host.start());
    ASSERT_NO_FATAL_FAILURE(lookAt(host, 110.0, 30.0, -60.0, 1500.0));
    host.clickRibbon("View", "Particle Effects");
    ParticleDialog* dialog = nullptr;
    ASSERT_TRUE(JourneyHost::waitFor([&] {
        for (QWidget* w : host.openWindows())
            if ((dialog = qobject_cast<ParticleDialog*>(w)))
                return true;
        return false;
    }));
    auto* tabs = dialog->findChild<QTabWidget*>("particleTabWidget");
    ASSERT_NE(tabs, nullptr);
    host.click(tabs->tabBar(), tabs->tabBar()->tabRect(0).center());
    ASSERT_EQ(tabs->currentIndex(), 0);
    host.writePng(dialog, "dialog");

    osgEarth::QtGui::ViewWidget* globe = host.view(0);
    const QImage before = host.viewImage(0);
    host.click(globe, globe->rect().center());
    ASSERT_TRUE(JourneyHost::waitFor([&] { return dialog->getEffectCount() == 1; }, 10000))
        << "the click placed no effect";
    const auto centre = [](const QImage& image) {
        return image.copy(image.width() / 2 - 100, image.height() / 2 - 100, 200, 200);
    };
    // A bigger effect, as the user tunes it after placing it.
    dialog->findChild<QDoubleSpinBox*>("scaleSpinBox")->setValue(40.0);
    // The explosion flashes, fire and smoke burn for a while: one of the
    // next frames shows them where the click was.
    double most = 0.0;
    for (int i = 0; i < 8 && most <= 3.0; ++i) {
        ASSERT_TRUE(host.waitFrames(1));
        const QImage burning = host.viewImage(0);
        const double change = JourneyHost::meanDifference(centre(before), centre(burning));
        if (change > most) {
            host.writePng(burning, "placed-3d");
            most = change;
        }
    }
    host.writePng(dialog, "dialog-placed");
    EXPECT_GT(most, 3.0) << "nothing was drawn where the effect was placed";
}
