// The host's "Tools" and "Help" pages open the conversion and utility dialogs.
#include "AboutDialog.h"
#include "LocationDlg.h"
#include "MainWindow.h"
#include "OsgConvDlg.h"
#include "PushButton.h"
#include "QSimpleUpdater.h"
#include "SceneWidget.h"
#include "TemporaryHost.h"
#include "VectorCuttingDlg.h"

#include <QAction>
#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// Searches the window's whole child tree by object name and gives null when nothing matches.
QAction* action(MainWindow& w, const char* name)
{
    return w.findChild<QAction*>(QLatin1String(name));
}

} // namespace

// The dialog is modeless, so the first trigger returns with it still open and the second must
// create another instead of raising the first. Both are found below the dock, which as their
// ancestor also deletes them.
TEST(MainWindowConvert, PlaceSearchOpensANewModelessDialogUnderTheDockEachTime)
{
    TemporaryHost host;
    MainWindow& window = host.window;
    ASSERT_NE(action(window, "actionLocation"), nullptr);
    action(window, "actionLocation")->trigger();
    action(window, "actionLocation")->trigger();
    const QList<LocationDlg*> dialogs = window.sceneWidget()->findChildren<LocationDlg*>();
    ASSERT_EQ(dialogs.size(), 2);
    EXPECT_TRUE(dialogs[0]->isVisible());
    EXPECT_FALSE(dialogs[0]->isModal());
}

TEST(MainWindowConvert, AboutOpensTheAboutBox)
{
    MainWindow window;
    ASSERT_NE(action(window, "actionAbout"), nullptr);
    bool seen = false;
    // Has to be queued before the trigger, which does not return until the box is closed. The
    // timer then fires in the box's own event loop and closes it.
    QTimer::singleShot(0, [&seen] {
        if (auto* about = qobject_cast<AboutDialog*>(QApplication::activeModalWidget())) {
            seen = true;
            about->close();
        }
    });
    action(window, "actionAbout")->trigger();
    EXPECT_TRUE(seen);
}

// Collects everything from the open box into locals, since the checks run after the trigger has
// returned and the box is closed.
TEST(MainWindowConvert, AboutShowsTheBuildsVersionTheLogoAndAWorkingCloseButton)
{
    MainWindow window;
    // Wants at least two numeric parts: "1.2" and "1.2.3" match, "1" and "1.2b" do not.
    EXPECT_TRUE(QRegularExpression("^\\d+(\\.\\d+)+$").match(MainWindow::programVersion()).hasMatch())
        << MainWindow::programVersion().toStdString();
    EXPECT_EQ(QCoreApplication::applicationVersion(), MainWindow::programVersion());
    QString version;
    QImage logo;
    QSize closeSize;
    bool closedByTitleBar = false;
    QTimer::singleShot(0, [&] {
        if (auto* about = qobject_cast<AboutDialog*>(QApplication::activeModalWidget())) {
            version = about->findChild<QLabel*>("_versionlabel")->text();
            // Grabbing the label gives what it really paints, so a logo that exists as a resource
            // but is not shown would still fail the colour counts.
            logo = about->findChild<QLabel*>("label_2")->grab().toImage();
            // The title bar's close button has its pictures and closes the box.
            if (auto* close = about->findChild<PushButton*>()) {
                closeSize = close->size();
                close->click();
                // Read straight after the click, so the button has to close the box at once and
                // not through a later event.
                closedByTitleBar = !about->isVisible();
            }
            // Covers a missing or idle close button; the box would otherwise stay open and the
            // trigger would never return.
            about->close();
        }
    });
    action(window, "actionAbout")->trigger();
    // Without a close button the size keeps its invalid default of -1 by -1 and fails here.
    EXPECT_EQ(closeSize, QSize(28, 28));
    EXPECT_TRUE(closedByTitleBar);
    for (const char* state : {":/sysButton/close", ":/sysButton/close_hover", ":/sysButton/close_pressed"})
        EXPECT_FALSE(QPixmap(state).isNull()) << state;
    EXPECT_EQ(version, AboutDialog::productName() + MainWindow::programVersion() + "_64bit");
    // The logo is the program's own picture: blue globe, orange orbit, no
    // blank square.
    const QImage picture(":/img/halvane_logo");
    ASSERT_FALSE(picture.isNull());
    EXPECT_EQ(picture.size(), QSize(128, 128));
    ASSERT_FALSE(logo.isNull());
    int blue = 0, orange = 0;
    for (int y = 0; y < logo.height(); ++y)
        for (int x = 0; x < logo.width(); ++x) {
            const QColor c = logo.pixelColor(x, y);
            // Blue must beat red by more than 60: (40, 90, 200) counts, while white does not, as
            // 255 is not above 315. White fails the orange test too, through its high blue.
            blue += c.blue() > c.red() + 60;
            orange += c.red() > 200 && c.green() > 100 && c.blue() < 100;
        }
    // A tenth of the area scales with the label: 1638 pixels for one of 128 by 128.
    EXPECT_GT(blue, logo.width() * logo.height() / 10);
    EXPECT_GT(orange, 100);
}

TEST(MainWindowConvert, ConversionToolsOpenModallyUnderTheDock)
{
    TemporaryHost host;
    MainWindow& window = host.window;
    for (const char* name : {"actionModelConv", "actionImageConv", "actionVectorCutting"}) {
        ASSERT_NE(action(window, name), nullptr) << name;
        QWidget* seen = nullptr;
        // A fresh timer is needed in each round, as a single shot serves one dialog only.
        QTimer::singleShot(0, [&seen] {
            seen = QApplication::activeModalWidget();
            if (seen) {
                seen->close();
            }
        });
        action(window, name)->trigger();
        ASSERT_TRUE(qobject_cast<OsgConvDlg*>(seen) || qobject_cast<VectorCuttingDlg*>(seen)) << name;
        // The parent is the widget inside the dock, not the SceneWidget itself.
        EXPECT_EQ(seen->parentWidget(), window.sceneWidget()->widget()) << name;
    }
}

TEST(MainWindowConvert, CheckForUpdatesNeedsAConfiguredServer)
{
    TemporaryHost host;
    MainWindow& window = host.window;
    ASSERT_NE(action(window, "actionCheckUpdates"), nullptr);
    // With no server address stored, the check must give null instead of an updater.
    EXPECT_EQ(window.checkForUpdates(), nullptr);
    // The temporary settings object stores the address where checkForUpdates can read it. It
    // points at the local machine, so no outside server is contacted.
    QSettings("Quorvia", "Update").setValue("referenceUrl", "http://127.0.0.1:1/ref");
    QSimpleUpdater* updater = window.checkForUpdates();
    ASSERT_NE(updater, nullptr);
    updater->setSilent(true);
}
