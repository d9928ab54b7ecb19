// Moving and copying a place mark as a user does it: held Alt (move) or
// Ctrl (copy) while dragging the mark, on the globe and on the 2D map alike.
#include "JourneyHost.h"

#include "AnnotationProperty.h"
#include "SceneWidget.h"

#include <QAbstractButton>
#include <QTest>
#include <gtest/gtest.h>
#include <osgEarthQt/ViewWidget>

namespace {

// Longitudes and latitudes of the document's place marks, in element order.
std::vector<osg::Vec2d> places(AnnotationProperty* panel)
{
    std::vector<osg::Vec2d> out;
    for (int i = 0; i < panel->getAnnotationNumber(); ++i) {
        const osgEarth::Config element = panel->annotationConfig(i);
        if (element.key() == "place")
            out.emplace_back(element.child("position").value<double>("long", -999.0),
                             element.child("position").value<double>("lat", -999.0));
    }
    return out;
}

} // namespace

TEST(MoveJourney, AltDragMovesAndCtrlDragCopiesAPlaceMarkOnTheGlobeAndTheMap)
{
    const struct
    {
        int make; // the view the mark is placed in
        int view; // the view it is dragged in
        Qt::KeyboardModifier modifier;
        const char* name;
    } cases[] = {{0, 0, Qt::AltModifier, "globe-alt"},
                 {0, 0, Qt::ControlModifier, "globe-ctrl"},
                 {1, 0, Qt::AltModifier, "map-made-globe-alt"},
                 {1, 0, Qt::ControlModifier, "map-made-globe-ctrl"},
                 {1, 1, Qt::AltModifier, "map-alt"},
                 {1, 1, Qt::ControlModifier, "map-ctrl"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        JourneyHost host;
        ASSERT_NO_FATAL_FAILURE(host.start());
        // Both views over the same land.
        ASSERT_NO_FATAL_FAILURE(host.lookDown(106.0, 17.0, 6000000));
        AnnotationProperty* panel = host.window()->sceneWidget()->getAnnotationProperty();
        ASSERT_NE(panel, nullptr);

        QWidget* made = host.view(c.make);
        host.expectDialog([&] { host.clickRibbon("Plotting", "point"); },
                          [&](QWidget* dialog) {
                              host.writePng(dialog, QString(c.name) + "-dialog");
                              host.click(made, made->rect().center());
                              host.waitFrames(5);
                              QAbstractButton* ok = JourneyHost::buttonByText(dialog, "OK");
                              ASSERT_NE(ok, nullptr);
                              host.click(ok);
                          });
        ASSERT_FALSE(HasFatalFailure());
        // The mark joins the document as the drawing ends.
        EXPECT_TRUE(host.waitFor([&] { return places(panel).size() == 1; }, 20000));
        ASSERT_EQ(places(panel).size(), 1u);
        ASSERT_NO_FATAL_FAILURE(host.waitSettled());
        const osg::Vec2d before = places(panel)[0];
        host.writeViewPngs(QString(c.name) + "-placed");

        // Grab the mark's icon (centred on its point) and drag it.
        QWidget* view = host.view(c.view);
        const QPoint from = host.widgetPoint(c.view, before.x(), before.y());
        ASSERT_TRUE(view->rect().contains(from));
        const QPoint to = from + QPoint(90, 50);
        osg::Vec2d a, b;
        ASSERT_TRUE(host.lonLatUnder(c.view, from, a));
        ASSERT_TRUE(host.lonLatUnder(c.view, to, b));
        host.moveMouse(view, from);
        host.waitFrames(3);
        // The key goes down before the button and comes up after it, as a
        // hand holds it.
        const Qt::Key key = c.modifier == Qt::AltModifier ? Qt::Key_Alt : Qt::Key_Control;
        QTest::keyPress(view, key, c.modifier);
        host.waitFrames(2);
        host.drag(view, from, to, Qt::LeftButton, c.modifier);
        host.waitFrames(2);
        QTest::keyRelease(view, key, Qt::NoModifier);
        host.waitFrames(5);
        ASSERT_NO_FATAL_FAILURE(host.waitSettled());
        host.writeViewPngs(QString(c.name) + "-dragged");

        const std::vector<osg::Vec2d> after = places(panel);
        const bool copy = c.modifier == Qt::ControlModifier;
        ASSERT_EQ(after.size(), copy ? 2u : 1u);
        // The moved mark (or the copy, the last element) followed the pointer.
        const osg::Vec2d moved = after.back();
        EXPECT_NEAR(moved.x() - before.x(), b.x() - a.x(), 0.15 * std::abs(b.x() - a.x()) + 0.01);
        EXPECT_NEAR(moved.y() - before.y(), b.y() - a.y(), 0.15 * std::abs(b.y() - a.y()) + 0.01);
        if (copy) {
            EXPECT_NEAR(after.front().x(), before.x(), 1e-9); // the original stays
            EXPECT_NEAR(after.front().y(), before.y(), 1e-9);
        }
    }
}
