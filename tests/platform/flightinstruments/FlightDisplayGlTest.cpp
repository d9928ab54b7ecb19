// The instrument displays draw what they are given: pixels read back from
// the rendered widgets.
#include "TestSupport.h"
#include "qfi_NAV.h"
#include "qfi_PFD.h"

#include <QApplication>
#include <QColor>
#include <QImage>
#include <QTest>
#include <gtest/gtest.h>

namespace {

template <class Display>
QImage render(Display& d)
{
    d.resize(240, 240);
    d.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&d));
    d.update();
    quorvia_test::spin(50);
    return d.grab().toImage();
}

bool isSky(const QColor& c)
{
    return c.blue() > 150 && c.red() < 100;
}
bool isGround(const QColor& c)
{
    return c.red() > 100 && c.blue() < 80;
}

} // namespace

TEST(FlightDisplayGl, HorizonTurnsWithTheRoll)
{
    qfi_PFD pfd(nullptr);
    pfd.setRoll(0);
    const QImage level = render(pfd);
    pfd.setRoll(30);
    const QImage banked = render(pfd);
    ASSERT_EQ(level.size(), banked.size());

    // The attitude indicator is centred at (120, 105) of the 240 x 240 scene.
    // Right of the centre, just above the horizon: sky when level; with a
    // right bank the horizon rises on the right, so the same spot is ground.
    const QPoint rightAbove(120 + 60, 105 - 20);
    const QPoint leftBelow(120 - 60, 105 + 20);
    EXPECT_TRUE(isSky(quorvia_test::meanColor(level, rightAbove.x(), rightAbove.y())));
    EXPECT_TRUE(isGround(quorvia_test::meanColor(banked, rightAbove.x(), rightAbove.y())));
    EXPECT_TRUE(isGround(quorvia_test::meanColor(level, leftBelow.x(), leftBelow.y())));
    EXPECT_TRUE(isSky(quorvia_test::meanColor(banked, leftBelow.x(), leftBelow.y())));

    // Pitching up lowers the horizon: a spot just below it turns to sky.
    pfd.setRoll(0);
    pfd.setPitch(10);
    const QImage climbing = render(pfd);
    EXPECT_TRUE(isGround(quorvia_test::meanColor(level, 120 + 50, 105 + 15)));
    EXPECT_TRUE(isSky(quorvia_test::meanColor(climbing, 120 + 50, 105 + 15)));
}

TEST(FlightDisplayGl, CompassCardTurnsWithTheHeading)
{
    qfi_NAV nav(nullptr);
    nav.setHeading(0);
    const QImage north = render(nav);
    nav.setHeading(90);
    const QImage east = render(nav);
    ASSERT_EQ(north.size(), east.size());
    EXPECT_NE(north, east);
}
