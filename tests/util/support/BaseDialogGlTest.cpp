// The dialog base on a real X server without a compositing manager: the window
// stays opaque and what the screen shows is what the dialog painted.
#include "BaseDialog.h"
#include "TranslucencySupport.h"

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "TestSupport.h"

namespace {
class PlainDialog : public BaseDialog
{
public:
    PlainDialog()
    {
        auto* layout = new QVBoxLayout(this);
        addTitleRow(QString(), layout, 10, 5);
    }
};
} // namespace

TEST(BaseDialogOnScreen, WithoutCompositorTheDialogIsOpaque)
{
    if (QGuiApplication::platformName() != "xcb") {
        GTEST_SKIP() << "needs an X server";
    }
    // Xvfb runs no compositing manager.
    EXPECT_FALSE(TranslucencySupport::available());
    PlainDialog dialog;
    EXPECT_FALSE(dialog.testAttribute(Qt::WA_TranslucentBackground));
    dialog.resize(300, 200);
    dialog.move(50, 50);
    dialog.show();
    ASSERT_TRUE(quorvia_test::waitUntil([&] { return dialog.isVisible(); }, 3000));
    quorvia_test::spin(300);
    const QImage painted = dialog.grab().toImage();
    const QPoint points[] = {QPoint(1, 1), QPoint(7, 100), QPoint(150, 120)};
    auto differences = [&](const QImage& screen) {
        int worst = 0;
        for (const QPoint p : points) {
            const QColor a = quorvia_test::meanColor(painted, p.x(), p.y(), 0);
            const QColor b = quorvia_test::meanColor(screen, p.x(), p.y(), 0);
            worst = std::max(
                {worst, std::abs(a.red() - b.red()), std::abs(a.green() - b.green()), std::abs(a.blue() - b.blue())});
        }
        return worst;
    };
    // The window system shows the window some time after show(): wait for
    // the screen to catch up before comparing.
    QImage screen;
    quorvia_test::waitUntil(
        [&] {
            screen = QGuiApplication::primaryScreen()->grabWindow(dialog.winId()).toImage();
            return !screen.isNull() && differences(screen) <= 3;
        },
        5000);
    ASSERT_FALSE(screen.isNull());
    // Corner (outside the shadow), shadow and body look on screen as painted.
    for (const QPoint p : points) {
        const QColor a = quorvia_test::meanColor(painted, p.x(), p.y(), 0);
        const QColor b = quorvia_test::meanColor(screen, p.x(), p.y(), 0);
        EXPECT_NEAR(a.red(), b.red(), 3) << p.x() << "," << p.y();
        EXPECT_NEAR(a.green(), b.green(), 3) << p.x() << "," << p.y();
        EXPECT_NEAR(a.blue(), b.blue(), 3) << p.x() << "," << p.y();
    }
}
