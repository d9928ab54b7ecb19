// Working with documents from the keyboard and the scene dock: Save As by
// its keys, and the region tab after a second document.
#include "JourneyHost.h"

#include <QDockWidget>
#include <QFileDialog>
#include <QTreeWidget>
#include <gtest/gtest.h>

// Sends the keys to the main window instead of triggering the action, so a lost or doubly assigned
// shortcut fails here. The temporary folder belongs to this host, so the file can only come from
// this save.
TEST(DocumentJourney, CtrlShiftSOpensSaveAs)
{
    JourneyHost host;
    ASSERT_NO_FATAL_FAILURE(host.start());
    const QString path = host.tempPath("by-keys.earth");
    const QString title = host.expectDialog([&] { host.shortcut(QKeySequence("Ctrl+Shift+S")); },
                                            [&](QWidget* d) { JourneyHost::chooseFile(d, path); });
    EXPECT_EQ(title, "Save map as");
    EXPECT_TRUE(host.waitFor([&] { return QFileInfo::exists(path); }, 20000));
}

// Saves the open document and opens the copy, so both hold the same regions. Top-level items are
// counted over the dock's trees: 2 would mean the first document's entry stayed, 0 that it was
// lost.
TEST(DocumentJourney, TheRegionTabListsEachRegionOnceAfterASecondDocument)
{
    JourneyHost host;
    ASSERT_NO_FATAL_FAILURE(host.start());
    const QString copy = host.tempPath("second.earth");
    ASSERT_FALSE(host.saveAs(copy).isEmpty());
    ASSERT_NO_FATAL_FAILURE(host.openThroughRibbon(copy));
    int regions = 0;
    for (QTreeWidget* tree : host.window()->sceneDock()->findChildren<QTreeWidget*>())
        for (int i = 0; i < tree->topLevelItemCount(); ++i)
            regions += tree->topLevelItem(i)->text(0) == "china region" ? 1 : 0;
    EXPECT_EQ(regions, 1);
}
