// Plotting symbols as a user draws them: an attack arrow clicked on the 2D
// map (three clicks and a double click that ends it) is drawn as an arrow in
// both views and its outline is an arrow's, not the clicked polyline.
#include "JourneyHost.h"

#include "AnnotationProperty.h"
#include "FeatureNodeStruct.h"
#include "SceneWidget.h"
#include "TestSupport.h"

#include <QAbstractButton>
#include <QStringList>
#include <gtest/gtest.h>
#include <osgEarthQt/ViewWidget>

namespace {

// Whether a pixel has the colour plotting lines are drawn in (#0f57ff).
bool isLineColour(QRgb p)
{
    return qBlue(p) > 200 && qRed(p) < 100 && qBlue(p) - qGreen(p) > 80;
}

// The number of line-coloured pixels in a rectangle of the image.
int lineColoured(const QImage& image, const QRect& r)
{
    int n = 0;
    for (int y = std::max(0, r.top()); y <= std::min(image.height() - 1, r.bottom()); ++y)
        for (int x = std::max(0, r.left()); x <= std::min(image.width() - 1, r.right()); ++x)
            n += isLineColour(image.pixel(x, y));
    return n;
}

// Longitude and latitude of each vertex of a WKT text.
std::vector<osg::Vec2d> wktPoints(const std::string& wkt)
{
    std::vector<osg::Vec2d> out;
    QString text = QString::fromStdString(wkt);
    text.remove("POLYGON").remove("LINESTRING").remove('(').remove(')');
    for (const QString& part : text.split(',', Qt::SkipEmptyParts)) {
        const QStringList n = part.simplified().split(' ');
        if (n.size() >= 2)
            out.emplace_back(n[0].toDouble(), n[1].toDouble());
    }
    return out;
}

} // namespace

TEST(PlottingJourney, AnAttackArrowClickedOnTheMapIsAnArrowInBothViews)
{
    // The double click that ends the drawing either adds the tip or lands on
    // the last click again (its press then repeats that point).
    for (const bool onLastClick : {false, true}) {
        SCOPED_TRACE(onLastClick ? "double click on the last click" : "double click at the tip");
        const QString name = onLastClick ? "on-last-click" : "at-tip";
        JourneyHost host;
        ASSERT_NO_FATAL_FAILURE(host.start());
        // Both views over the same land, looking straight down.
        ASSERT_NO_FATAL_FAILURE(host.lookDown(116.39, 39.91, 3000000));
        AnnotationProperty* panel = host.window()->sceneWidget()->getAnnotationProperty();
        ASSERT_NE(panel, nullptr);
        const int before = panel->getAnnotationNumber();

        // The two tail corners, a bend, then the tip.
        QWidget* map = host.view(1);
        const QPoint c = map->rect().center();
        QList<QPoint> clicks = {c + QPoint(-90, 120), c + QPoint(90, 120), c + QPoint(-20, 20)};
        const QPoint tip = c + QPoint(10, -130);
        if (onLastClick)
            clicks << tip;
        host.expectDialog([&] { host.clickRibbon("Plotting", "attack arrow"); },
                          [&](QWidget* dialog) {
                              host.writePng(dialog, "attack-arrow-dialog");
                              for (const QPoint& p : clicks) {
                                  host.moveMouse(map, p);
                                  host.waitFrames(2);
                                  host.click(map, p);
                                  host.waitFrames(2);
                              }
                              host.moveMouse(map, tip);
                              host.waitFrames(2);
                              host.doubleClick(map, tip);
                              host.waitFrames(5);
                              QAbstractButton* ok = JourneyHost::buttonByText(dialog, "OK");
                              ASSERT_NE(ok, nullptr);
                              host.click(ok);
                          });
        ASSERT_FALSE(HasFatalFailure());
        // The symbol joins the document as the drawing ends.
        EXPECT_TRUE(host.waitFor([&] { return panel->getAnnotationNumber() > before; }, 20000));
        ASSERT_GT(panel->getAnnotationNumber(), before);
        const osgEarth::Config element = panel->annotationConfig(panel->getAnnotationNumber() - 1);
        ASSERT_EQ(element.value("militarytype"), "arraw_attack");

        // The outline the symbol is drawn and exported with: an arrow around
        // the clicked points, many more vertices than clicks, every one a
        // number.
        const std::vector<osg::Vec2d> control = wktPoints(element.value("geometry"));
        const std::vector<osg::Vec2d> outline = wktPoints(FeatureNodeStruct::getGeomConf(element).value());
        ASSERT_GE(control.size(), 4u) << element.value("geometry");
        EXPECT_GE(outline.size(), 20u) << element.value("geometry");
        for (const osg::Vec2d& p : outline)
            EXPECT_TRUE(std::isfinite(p.x()) && std::isfinite(p.y()));

        ASSERT_NO_FATAL_FAILURE(host.waitSettled());
        host.writeViewPngs(name);
        // In each view: the bone from the bend to the tip runs inside the
        // arrow (no line on it half way up), while the arrow's two sides
        // stand to its left and right.
        for (int v = 0; v < 2; ++v) {
            SCOPED_TRACE(v == 0 ? "globe" : "2D map");
            const QImage image = host.viewImage(v);
            const osg::Vec2d bend = control[2], end = control.back();
            const QPoint a = host.widgetPoint(v, bend.x(), bend.y());
            const QPoint b = host.widgetPoint(v, end.x(), end.y());
            const QPoint mid = (a + b) / 2;
            const int reach = std::max(12, (b - a).manhattanLength() / 3);
            host.writePng(image.copy(mid.x() - 2 * reach, mid.y() - 2 * reach, 4 * reach, 4 * reach),
                          QString("%1-%2").arg(name).arg(v));
            EXPECT_EQ(lineColoured(image, QRect(mid - QPoint(2, 2), QSize(5, 5))), 0) << "a line on the bone";
            EXPECT_GT(lineColoured(image, QRect(mid.x() - reach, mid.y() - 2, reach - 3, 5)), 0) << "no left side";
            EXPECT_GT(lineColoured(image, QRect(mid.x() + 4, mid.y() - 2, reach - 3, 5)), 0) << "no right side";
        }
    }
}
