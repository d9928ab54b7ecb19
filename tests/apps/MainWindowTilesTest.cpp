// The host's "Tile stores" group opens each tile store tool modally under the scene dock.
#include "MainWindow.h"
#include "MapTilerDlg.h"
#include "OsgEarthConvDlg.h"
#include "SceneWidget.h"
#include "ScreenPlacement.h"
#include "TFSPackagerDlg.h"
#include "TemporaryHost.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QTimer>
#include <gtest/gtest.h>

TEST(MainWindowTiles, EveryTileStoreCommandOpensItsToolModallyUnderTheDock)
{
    TemporaryHost host;
    MainWindow& window = host.window;
    const struct
    {
        const char* action;
        const char* title;
    } rows[] = {
        {"actionTmsToMbtiles", "TMS To MBTiles"},  {"actionTfsToMbtiles", "TFS To MBTiles"},
        {"actionMbtilesToTms", "MBTiles To TMS"},  {"actionMbtilesToBigTif", "MBTiles To BigTif"},
        {"actionMbtilesToTfs", "MBTiles To TFS"},  {"actionMbtilesMerge", "MBTiles Merge"},
        {"actionTileStitching", "Tile Stitching"}, {"actionMapTiler", "MapTiler"},
        {"actionTfsPackager", "Vector Tiler"},
    };
    for (const auto& r : rows) {
        QAction* action = window.findChild<QAction*>(QLatin1String(r.action));
        ASSERT_NE(action, nullptr) << r.action;
        // Reset for each row, so a command that opens nothing fails the casts below instead of
        // passing on the previous tool.
        QWidget* seen = nullptr;
        bool modal = false;
        // Queued before trigger(), which does not return while a modal tool runs. The zero timer
        // fires inside the tool's own event loop, notes the dialog and closes it, and so lets
        // trigger() return.
        QTimer::singleShot(0, [&] {
            seen = QApplication::activeModalWidget();
            if (seen) {
                // Read while the tool is open, because QDialog::exec() puts the modal flag back
                // when it ends.
                modal = seen->isModal();
                seen->close();
            }
        });
        action->trigger();
        // The tool must outlive its closing, as everything from here on still reads it. A null
        // pointer fails all three casts.
        ASSERT_TRUE(qobject_cast<OsgEarthConvDlg*>(seen) || qobject_cast<MapTilerDlg*>(seen) ||
                    qobject_cast<TFSPackagerDlg*>(seen))
            << r.action;
        EXPECT_TRUE(modal) << r.action;
        EXPECT_EQ(seen->parentWidget(), window.sceneWidget()->widget()) << r.action;
        QLabel* title = seen->findChild<QLabel*>("whiteLabel");
        ASSERT_NE(title, nullptr);
        EXPECT_EQ(title->text(), r.title) << r.action;
        // A top-level window's pos() is in screen coordinates, so the dock's point (530, 5) is
        // mapped to the screen first.
        EXPECT_EQ(seen->pos(), quorvia_test::onScreen(seen, window.sceneWidget()->mapToGlobal(QPoint(530, 5))))
            << r.action;
    }
}
