// The instrument windows: placement, dragging and the forwarding of every
// setter to the display.
#include "TransparentWidget.h"
#include "WidgetNAV.h"
#include "WidgetPFD.h"
#include "qfi_NAV.h"
#include "qfi_PFD.h"

#include <QApplication>
#include <QFrame>
#include <QGridLayout>
#include <QMouseEvent>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Exposes the protected movable area for the drag tests.
class DragWidget : public TransparentWidget
{
public:
    using TransparentWidget::setAreaMovable;
    using TransparentWidget::TransparentWidget;
};

// Sends a move with the left button held, straight to the widget and handled before the call
// returns. The position is local to the widget, and the global one is worked out from where the
// widget stands now, so a move after a drag step starts from the new place.
void moveMouse(QWidget* w, const QPoint& pos)
{
    QMouseEvent move(QEvent::MouseMove, pos, w->mapToGlobal(pos), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w, &move);
}

} // namespace

TEST(TransparentWidget, PlacesItselfAgainstItsParent)
{
    QWidget parent;
    parent.setGeometry(10, 20, 800, 600);
    using T = TransparentWidget;
    // One enum serves both axes, so the table also covers values meant for the other axis: these
    // fall back to the parent's left or top edge. Values outside the enum leave that coordinate at
    // 0, without the parent's offset.
    const struct
    {
        T::TWidgetPostion h, v;
        QRect expected;
    } cases[] = {
        {T::Right, T::Bottom, QRect(610, 520, 200, 100)},
        {T::Left, T::Top, QRect(10, 20, 200, 100)},
        {T::Center, T::Center, QRect(10 + 400 - 100, 20 + 300 - 50, 200, 100)},
        {T::Top, T::Left, QRect(10, 20, 200, 100)},
        {T::Bottom, T::Right, QRect(10, 20, 200, 100)},
        {static_cast<T::TWidgetPostion>(9), static_cast<T::TWidgetPostion>(-1), QRect(0, 0, 200, 100)},
    };
    for (const auto& c : cases) {
        // The widget is a tool window, so its geometry is in screen coordinates and includes the
        // parent's origin: right is 10 + 800 - 200 = 610 and bottom is 20 + 600 - 100 = 520. It is
        // destroyed at the end of each pass, before its parent.
        T w(200, 100, c.h, c.v, 0.5, QColor(1, 2, 3), &parent);
        EXPECT_EQ(w.geometry(), c.expected) << c.h << "," << c.v;
        EXPECT_NEAR(w.windowOpacity(), 0.5, 1.0 / 255); // Qt keeps it in 8 bits
        EXPECT_EQ(w.styleSheet(), "background-color: rgb(1,2,3)");
        EXPECT_TRUE(w.windowFlags().testFlag(Qt::Tool));
        EXPECT_TRUE(w.windowFlags().testFlag(Qt::FramelessWindowHint));
    }
    // The centre of an odd width uses integer division.
    parent.setGeometry(10, 20, 801, 600);
    // 801 / 2 is 400, so x is 310, the same as for a width of 800.
    EXPECT_EQ(T(200, 100, T::Center, T::Top, &parent).geometry().x(), 10 + 400 - 100);
}

TEST(TransparentWidget, OtherConstructorsAndANullParent)
{
    TransparentWidget plain(nullptr);
    // Without a size or position the widget is 300 x 300 at the origin, opaque and cyan.
    EXPECT_EQ(plain.geometry(), QRect(0, 0, 300, 300));
    EXPECT_EQ(plain.styleSheet(), "background-color: rgb(0,255,255)");
    EXPECT_DOUBLE_EQ(plain.windowOpacity(), 1.0);

    TransparentWidget orphan(200, 100, TransparentWidget::Right, TransparentWidget::Bottom, nullptr);
    // Right and bottom are worked out as 0 + 0 - 200 and 0 + 0 - 100, which puts the window left
    // of and above the screen origin.
    EXPECT_EQ(orphan.geometry(), QRect(-200, -100, 200, 100)); // as against a parent of (0, 0, 0, 0)

    TransparentWidget given(QRect(5, 6, 70, 80), 0.25, QColor(9, 8, 7), nullptr);
    // A given rectangle is taken as it is, with no placement against a parent.
    EXPECT_EQ(given.geometry(), QRect(5, 6, 70, 80));
    EXPECT_EQ(given.styleSheet(), "background-color: rgb(9,8,7)");
}

TEST(TransparentWidget, LeftDragMovesTheWidgetWithinItsMovableArea)
{
    DragWidget w(QRect(100, 100, 200, 150), 1.0, Qt::black, nullptr);
    w.show();
    // The position is read only after the window is exposed, since the window system may still
    // place it while it is being shown.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    // Unless told otherwise, the whole widget can be grabbed.
    EXPECT_EQ(w.movableArea(), w.rect());

    const QPoint start = w.pos();
    QTest::mousePress(&w, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    EXPECT_TRUE(w.isMoving());
    moveMouse(&w, QPoint(40, 30));
    QTest::mouseRelease(&w, Qt::LeftButton, Qt::NoModifier, QPoint(40, 30));
    EXPECT_FALSE(w.isMoving());
    // The widget moves by the distance from the press point, (40, 30) - (10, 10), not to the
    // pointer itself.
    EXPECT_EQ(w.pos(), start + QPoint(30, 20));

    // A press outside a smaller movable area does not drag; the next one does.
    const QPoint before = w.pos();
    // Covers pixels 0 to 19 in each direction, so the press at (100, 100) falls outside.
    w.setAreaMovable(QRect(0, 0, 20, 20));
    QTest::mousePress(&w, Qt::LeftButton, Qt::NoModifier, QPoint(100, 100));
    EXPECT_FALSE(w.isMoving());
    moveMouse(&w, QPoint(120, 120));
    QTest::mouseRelease(&w, Qt::LeftButton, Qt::NoModifier, QPoint(120, 120));
    EXPECT_EQ(w.pos(), before);
    QTest::mousePress(&w, Qt::LeftButton, Qt::NoModifier, QPoint(100, 100));
    // The point refused a moment ago now starts a drag, so the smaller area does not outlast the
    // refused press.
    EXPECT_TRUE(w.isMoving());
    QTest::mouseRelease(&w, Qt::LeftButton, Qt::NoModifier, QPoint(100, 100));

    // Other buttons start no drag.
    QTest::mousePress(&w, Qt::RightButton, Qt::NoModifier, QPoint(10, 10));
    EXPECT_FALSE(w.isMoving());
    QTest::mouseRelease(&w, Qt::RightButton, Qt::NoModifier, QPoint(10, 10));
}

TEST(WidgetPFD, FormHoldsTheDisplayInASquareFrame)
{
    WidgetPFD w;
    EXPECT_EQ(w.objectName(), "WidgetPFD");
    EXPECT_EQ(w.size(), QSize(400, 400));
    auto* frame = w.findChild<QFrame*>("framePFD");
    ASSERT_NE(frame, nullptr);
    // The selector limits the style to the frame itself; a plain rule would pass down to the
    // display inside it.
    EXPECT_TRUE(frame->styleSheet().startsWith("#framePFD"));
    auto* display = w.findChild<qfi_PFD*>("graphicsPFD");
    // The accessor and the named child must be the same object, as the setter tests read their
    // results through display().
    ASSERT_EQ(display, w.display());
    // The display only shows values: it is disabled, takes no focus, does not scroll and is not
    // interactive.
    EXPECT_FALSE(display->isEnabled());
    EXPECT_EQ(display->focusPolicy(), Qt::NoFocus);
    EXPECT_EQ(display->frameShape(), QFrame::NoFrame);
    EXPECT_EQ(display->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    EXPECT_EQ(display->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    EXPECT_FALSE(display->isInteractive());
    EXPECT_TRUE(display->optimizationFlags().testFlag(QGraphicsView::IndirectPainting));

    // The square layout keeps the frame square and centred.
    w.resize(500, 300);
    // The window is never shown, so the layout is run by hand rather than left to a later event.
    w.layout()->activate();
    // The side is the smaller dimension, 300, and the spare width is split evenly: (500 - 300) / 2
    // = 100.
    EXPECT_EQ(frame->geometry(), QRect(100, 0, 300, 300));

    QWidget parent;
    parent.setGeometry(0, 0, 1000, 800);
    WidgetNAV nav(300, 300, TransparentWidget::Right, TransparentWidget::Bottom, &parent);
    EXPECT_EQ(nav.objectName(), "WidgetNAV");
    // The placement comes from the transparent base window: 1000 - 300 = 700 and 800 - 300 = 500.
    EXPECT_EQ(nav.geometry(), QRect(700, 500, 300, 300));
    EXPECT_NE(nav.findChild<QFrame*>("frameNAV"), nullptr);
    EXPECT_EQ(nav.findChild<qfi_NAV*>("graphicsNAV"), nav.display());
}

TEST(WidgetPFD, EverySetterReachesTheDisplay)
{
    WidgetPFD w;
    // The pointer belongs to the window and is valid only as long as w is.
    qfi_PFD* d = w.display();
    // Each setter gets its own value, so a call forwarded to the wrong property shows up as a
    // wrong number.
    w.setRoll(11);
    w.setPitch(12);
    // One call feeds two properties, angle of attack first and sideslip second, and also turns the
    // marker on.
    w.setFlightPathMarker(13, 14);
    w.setSlipSkid(0.15f);
    w.setTurnRate(1.6f);
    w.setDevH(0.17f);
    w.setDevV(-0.18f);
    w.setHeading(190);
    w.setAirspeed(200);
    w.setMachNo(0.21f);
    w.setAltitude(2200);
    w.setPressure(29.92f);
    w.setClimbRate(2.3f);
    w.setIdentifier("ABC", true);
    w.setDistance(24.5f, true);
    w.update();
    EXPECT_FLOAT_EQ(d->roll(), 11);
    EXPECT_FLOAT_EQ(d->pitch(), 12);
    EXPECT_FLOAT_EQ(d->angleOfAttack(), 13);
    EXPECT_FLOAT_EQ(d->sideslip(), 14);
    EXPECT_TRUE(d->flightPathMarkerVisible());
    EXPECT_FLOAT_EQ(d->slipSkid(), 0.15f);
    EXPECT_FLOAT_EQ(d->turnRate(), 1.6f);
    // A single deviation value moves both the bar and the dot of its axis and makes both visible.
    EXPECT_FLOAT_EQ(d->barH(), 0.17f);
    EXPECT_FLOAT_EQ(d->dotH(), 0.17f);
    EXPECT_TRUE(d->barHVisible() && d->dotHVisible());
    EXPECT_FLOAT_EQ(d->barV(), -0.18f);
    EXPECT_FLOAT_EQ(d->dotV(), -0.18f);
    EXPECT_TRUE(d->barVVisible() && d->dotVVisible());
    EXPECT_FLOAT_EQ(d->heading(), 190);
    EXPECT_FLOAT_EQ(d->airspeed(), 200);
    EXPECT_FLOAT_EQ(d->machNo(), 0.21f);
    EXPECT_FLOAT_EQ(d->altitude(), 2200);
    EXPECT_FLOAT_EQ(d->pressure(), 29.92f);
    // The setter takes only the value; the window itself supplies the unit code.
    EXPECT_EQ(d->pressureUnit(), 2);
    EXPECT_FLOAT_EQ(d->climbRate(), 2.3f);
    EXPECT_EQ(d->identifier(), "ABC");
    EXPECT_TRUE(d->identifierVisible());
    EXPECT_FLOAT_EQ(d->distance(), 24.5f);
    EXPECT_TRUE(d->distanceVisible());
    w.setIdentifier("X", false);
    w.setDistance(1, false);
    // No update() comes in between, so the visibility flags reach the display as soon as the
    // setter is called.
    EXPECT_FALSE(d->identifierVisible());
    EXPECT_FALSE(d->distanceVisible());
}

TEST(WidgetNAV, EverySetterReachesTheDisplay)
{
    WidgetNAV w;
    qfi_NAV* d = w.display();
    w.setHeading(31);
    w.setHeadingBug(32);
    w.setCourse(33);
    // For bearing, deviation and distance the second argument controls visibility, while heading,
    // heading bug and course have no such switch here.
    w.setBearing(34, true);
    w.setDeviation(0.35f, true);
    w.setDistance(36, true);
    w.update();
    EXPECT_FLOAT_EQ(d->heading(), 31);
    EXPECT_FLOAT_EQ(d->headingBug(), 32);
    EXPECT_FLOAT_EQ(d->course(), 33);
    EXPECT_FLOAT_EQ(d->bearing(), 34);
    EXPECT_TRUE(d->bearingVisible());
    EXPECT_FLOAT_EQ(d->deviation(), 0.35f);
    EXPECT_TRUE(d->deviationVisible());
    EXPECT_FLOAT_EQ(d->distance(), 36);
    EXPECT_TRUE(d->distanceVisible());
    w.setBearing(1, false);
    w.setDeviation(1, false);
    w.setDistance(1, false);
    // All three flags must be off; a single one left on makes the expression true and fails the
    // check.
    EXPECT_FALSE(d->bearingVisible() || d->deviationVisible() || d->distanceVisible());
}
