// The ribbon as a user reads it: each command in one place, a command that
// does nothing disabled with a word why.
#include "JourneyHost.h"

#include "RibbonBar.h"
#include <QAction>
#include <QToolButton>
#include <gtest/gtest.h>

TEST(RibbonJourney, TheImageAdjustmentsAppearOnceAndTheNightImageSaysWhyItIsOff)
{
    JourneyHost host;
    ASSERT_NO_FATAL_FAILURE(host.start());
    int brightness = 0;
    for (const JourneyHost::RibbonEntry& e : host.ribbonEntries())
        brightness +=
            QString(e.text).replace('_', ' ').compare("brightness contrast", Qt::CaseInsensitive) == 0 ? 1 : 0;
    EXPECT_EQ(brightness, 1);

    QAction* night = host.ribbonAction("Image", "night image");
    ASSERT_NE(night, nullptr);
    EXPECT_FALSE(night->isEnabled());
    EXPECT_FALSE(night->toolTip().isEmpty());
    EXPECT_NE(night->toolTip(), night->text());
}

namespace {

// Labels that do not fit their buttons, or buttons that overlap or lie
// beyond the ribbon, on the page shown now.
QStringList labelProblems(JourneyHost& host, const QString& page)
{
    QStringList problems;
    QList<QToolButton*> buttons;
    for (const JourneyHost::RibbonEntry& e : host.ribbonEntries()) {
        if (e.page != page || !e.button || !e.button->isVisible())
            continue;
        QToolButton* b = e.button;
        buttons << b;
        if (b->toolButtonStyle() != Qt::ToolButtonIconOnly) {
            // Every line of a wrapped label fits the button's width.
            for (const QString& line : b->text().split('\n')) {
                const int need = b->fontMetrics().horizontalAdvance(line);
                if (need > b->width() - 4)
                    problems << QString("\"%1\" needs %2 px, its button is %3 px").arg(line).arg(need).arg(b->width());
            }
        }
        // A page wider than the window scrolls to each of its buttons.
        JourneyHost::scrollTo(b);
        const QRect r(b->mapTo(host.window(), QPoint(0, 0)), b->size());
        if (r.left() < 0 || r.right() >= host.window()->width())
            problems << QString("\"%1\" cannot be brought into the window").arg(e.text);
    }
    for (int i = 0; i < buttons.size(); ++i)
        for (int j = i + 1; j < buttons.size(); ++j) {
            QWidget* page = buttons[i]->window();
            const QRect a(buttons[i]->mapTo(page, QPoint(0, 0)), buttons[i]->size());
            const QRect b(buttons[j]->mapTo(page, QPoint(0, 0)), buttons[j]->size());
            if (a.intersects(b))
                problems << QString("\"%1\" overlaps \"%2\"").arg(buttons[i]->text(), buttons[j]->text());
        }
    return problems;
}

} // namespace

TEST(RibbonJourney, EveryLabelFitsItsButtonAt1600PixelsAndAtTheDefaultSize)
{
    JourneyHost host;
    ASSERT_NO_FATAL_FAILURE(host.start());
    // The window's own size fits a 1600x1000 screen.
    EXPECT_LE(host.defaultWindowSize().width(), JourneyHost::windowWidth);
    EXPECT_LE(host.defaultWindowSize().height(), JourneyHost::windowHeight);
    for (const QSize size : {QSize(JourneyHost::windowWidth, JourneyHost::windowHeight), host.defaultWindowSize()}) {
        host.window()->resize(size);
        ASSERT_TRUE(host.waitFor([&] { return host.window()->size() == size; }, 5000));
        const QString at = QString("%1x%2").arg(size.width()).arg(size.height());
        for (const QString& page : host.pageTitles()) {
            ASSERT_NO_FATAL_FAILURE(host.showPage(page));
            host.writePng(host.window()->ribbon(), "ribbon-" + page + "-" + at);
            const QStringList problems = labelProblems(host, page);
            EXPECT_TRUE(problems.isEmpty()) << page.toStdString() << " at " << at.toStdString() << ":\n"
                                            << problems.join("\n").toStdString();
        }
    }
}
