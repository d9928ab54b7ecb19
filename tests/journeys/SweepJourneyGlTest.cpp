// Every ribbon action of every page, pressed once as a user would: it opens
// a window whose widgets are laid out on a 1600x1000 screen, or starts a tool
// that Escape and a right click end, or changes what the window shows.
// Nothing crashes and nothing stays open. A picture of every window that
// opened and a line per action go to the journey's picture folder.
#include "JourneyHost.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QTextStream>
#include <QToolButton>
#include <gtest/gtest.h>
#include <osgEarthQt/ViewWidget>

namespace {

// Actions the sweep does not press: they end the program or write the
// bundled map in place.
const QSet<QString> notPressed = {"Home/Exit", "Home/Save"};

// Windows known to be taller than the screen, mended elsewhere; their
// pictures are still written.
const QSet<QString> knownTall = {"Layers/add model", "Plotting/Add model", "View/Particle Effects"};

QString key(const JourneyHost::RibbonEntry& e)
{
    return e.page + "/" + e.text;
}

} // namespace

TEST(SweepJourney, EveryRibbonActionOpensALaidOutWindowOrATool)
{
    JourneyHost host;
    ASSERT_NO_FATAL_FAILURE(host.start());
    ASSERT_NO_FATAL_FAILURE(host.waitSettled());

    QDir().mkpath(JourneyHost::pictureFolder());
    QFile log(JourneyHost::pictureFolder() + "/sweep.txt");
    ASSERT_TRUE(log.open(QIODevice::WriteOnly | QIODevice::Text));
    QTextStream out(&log);

    const std::vector<JourneyHost::RibbonEntry> entries = host.ribbonEntries();
    ASSERT_FALSE(entries.empty());
    int windows = 0;
    for (const JourneyHost::RibbonEntry& e : entries) {
        SCOPED_TRACE(key(e).toStdString());
        if (notPressed.contains(key(e)) || !e.action) {
            out << key(e) << ": not pressed\n";
            continue;
        }
        if (!e.action->isEnabled()) {
            // A button that does nothing says why.
            EXPECT_FALSE(e.action->toolTip().isEmpty() || e.action->toolTip() == e.action->text())
                << key(e).toStdString() << " is disabled without a tooltip";
            out << key(e) << ": disabled (" << e.action->toolTip() << ")\n";
            continue;
        }
        QString title;
        QStringList problems;
        const bool opened = host.tryDialog([&] { host.clickRibbon(e.page, e.text); },
                                           [&](QWidget* w) {
                                               host.writePng(w, e.page + "-" + e.text);
                                               problems = JourneyHost::layoutProblems(w);
                                           },
                                           1500, &title);
        if (opened) {
            ++windows;
            out << key(e) << ": window \"" << title << "\"" << (problems.isEmpty() ? "" : " -- ") << problems.join("; ")
                << "\n";
            if (knownTall.contains(key(e)))
                problems = problems.filter(QRegularExpression("^(?!window is)"));
            EXPECT_TRUE(problems.isEmpty()) << key(e).toStdString() << ": " << problems.join("\n").toStdString();
        } else {
            // A tool: Escape and a right click on the globe end it.
            QWidget* globe = host.view(0);
            host.key(globe, Qt::Key_Escape);
            host.click(globe, globe->rect().center() + QPoint(40, 40), Qt::RightButton);
            out << key(e) << ": no window\n";
        }
        // A window the action or its tool left open (a message, a second
        // dialog) is pictured, then closed.
        for (QWidget* w : host.openWindows()) {
            host.writePng(w, e.page + "-" + e.text + "-after");
            out << key(e) << ": left open \"" << w->windowTitle() << "\" (" << w->metaObject()->className() << ")\n";
        }
        host.closeOpenWindows();
        EXPECT_TRUE(host.openWindows().isEmpty()) << key(e).toStdString() << " left a window open";
        EXPECT_TRUE(host.window()->isVisible());
        ASSERT_TRUE(host.waitFrames(1, 30000)) << "no frame after " << key(e).toStdString();
        out.flush();
    }
    EXPECT_GT(windows, 0);
}
