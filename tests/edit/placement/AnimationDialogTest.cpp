// The camera path dialog: import and export, Front Add, the times shown, the
// key list buttons, and Play and Pause driving the player.
#include "AnimationDialog.h"
#include "AnimationThread.h"
#include "PlacementFakes.h"
#include "TestSupport.h"
#include "TimeLineWidget.h"

#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QMainWindow>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimeEdit>
#include <gtest/gtest.h>
#include <memory>

using quorvia_test::waitUntil;

namespace {

// Sets the dialog on a view whose manipulator records the flights it is asked for. Keys come in
// through files written to a temporary directory, and the tests then press the form's own buttons
// and read its texts.
class AnimationDialogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        manip = new RecordingManip;
        view = new osgViewer::View;
        // The false keeps the view from sending the new manipulator to its home position.
        view->setCameraManipulator(manip.get(), false);
        dialog = std::make_unique<AnimationDialog>(view);
    }

    // Writes a file for importKeys to read. The QFile closes at the end of the function, so the
    // text is flushed by the time the caller has the path.
    QString write(const QString& name, const QString& text)
    {
        const QString path = dir.filePath(name);
        QFile file(path);
        file.open(QIODevice::WriteOnly | QIODevice::Text);
        file.write(text.toUtf8());
        return path;
    }
    template <class T>
    T* find(const char* name)
    {
        return dialog->findChild<T*>(name);
    }
    QPushButton* buttonNamed(const char* name) { return find<QPushButton>(name); }
    // Reads the text and not the time, so that the display format is tested as well.
    QString shown(const char* edit) { return find<QTimeEdit>(edit)->text(); }
    // The longitudes serve as the identity of the keys: the test data gives each key its own, so
    // this list shows order and losses at a glance.
    QList<double> lons() const
    {
        QList<double> out;
        for (const auto& vp : dialog->keys()) {
            out << vp.focalPoint()->x();
        }
        return out;
    }

    QTemporaryDir dir;
    osg::ref_ptr<RecordingManip> manip;
    osg::ref_ptr<osgViewer::View> view;
    std::unique_ptr<AnimationDialog> dialog;
};

// Fields are longitude, latitude, height, heading, pitch, range and duration. The three durations
// differ, so a mix-up of keys shows in them too.
const char* const threeKeys = "1,0,0,0,-45,1000,3.5\n2,0,0,0,-45,1000,1\n3,0,0,0,-45,1000,0\n";

} // namespace

TEST_F(AnimationDialogTest, ExportedKeysImportAgainInTheSameOrder)
{
    dialog->importKeys(write("in.animation", threeKeys));
    ASSERT_EQ(lons(), (QList<double>{1, 2, 3}));
    const QString out = dir.filePath("out.animation");
    ASSERT_TRUE(dialog->exportKeys(out));
    dialog->importKeys(out);
    // Still three keys and not six: an import replaces the keys that are there.
    EXPECT_EQ(lons(), (QList<double>{1, 2, 3}));
    EXPECT_EQ(dialog->durations(), (QList<double>{3.5, 1, 0}));
    EXPECT_EQ(find<QComboBox>("keyListComboBox")->count(), 3);
    // No keys: an empty file.
    buttonNamed("deleteAllPushButton")->click();
    ASSERT_TRUE(dialog->exportKeys(out));
    // The file held three lines from the export above, so this also shows that exporting
    // overwrites what was there.
    EXPECT_EQ(QFile(out).size(), 0);
}

TEST_F(AnimationDialogTest, SuffixesAreComparedCaseSensitively)
{
    dialog->importKeys(write("in.animation", threeKeys));
    // The suffix in capitals is not recognised, so nothing is read from the file, although its
    // content is the same as that of the file before.
    dialog->importKeys(write("UPPER.ANIMATION", threeKeys));
    EXPECT_TRUE(dialog->keys().isEmpty()); // the present keys went first
    EXPECT_EQ(find<QComboBox>("keyListComboBox")->count(), 0);
    dialog->importKeys(write("doc.xml", "<viewpoints><viewpoint><long>7</long><lat>1</lat></viewpoint>"
                                        "<viewpoint><long>8</long><lat>1</lat><duration>2</duration></viewpoint>"
                                        "</viewpoints>"));
    EXPECT_EQ(lons(), (QList<double>{7, 8}));
    // The first viewpoint has no duration and gets the default of 5 seconds; the second brings its
    // own.
    EXPECT_EQ(dialog->durations(), (QList<double>{5, 2}));
}

// A bad line costs that line and not the import: keys 1 and 4 stay, in order, while 1e300 and inf
// are beyond what a duration may be.
TEST_F(AnimationDialogTest, KeysWithNumbersOutOfBoundsAreLeftOutAndTheUserIsTold)
{
    dialog->importKeys(write("bad.animation", "1,0,0,0,-45,1000,3.5\n2,0,0,0,-45,1000,1e300\n"
                                              "3,0,0,0,-45,1000,inf\n4,0,0,0,-45,1000,2\n"));
    EXPECT_EQ(lons(), (QList<double>{1, 4}));
    EXPECT_EQ(dialog->durations(), (QList<double>{3.5, 2}));
    // Found after importKeys has returned, so the message does not block the import while it waits
    // for the user.
    auto* message = dialog->findChild<QMessageBox*>(QStringLiteral("refusedKeysMessage"));
    ASSERT_NE(message, nullptr);
    // The text opens with the number of keys left out. The blank after the 2 keeps a number such
    // as 20 from passing.
    EXPECT_TRUE(message->text().startsWith("2 "));
    message->close();
}

// With Front Add on, each key read goes before those already there: 1, then 2 1, then 3 2 1.
TEST_F(AnimationDialogTest, FrontAddReversesAnImportAndSelectsTheNewFirstKey)
{
    find<QCheckBox>("frontAddCheckBox")->setChecked(true);
    dialog->importKeys(write("in.animation", threeKeys));
    EXPECT_EQ(lons(), (QList<double>{3, 2, 1}));
    // The last key read is now the first of the list and is selected, so there is a key to go
    // forward to but none to go back to.
    EXPECT_EQ(find<QComboBox>("keyListComboBox")->currentIndex(), 0);
    EXPECT_TRUE(buttonNamed("forwardPushButton")->isEnabled());
    EXPECT_FALSE(buttonNamed("rewindPushButton")->isEnabled());
}

TEST_F(AnimationDialogTest, TimesShownFollowTheStopTimeAndTheSelection)
{
    dialog->importKeys(write("in.animation", "1,0,0,0,-45,1000,3.5\n2,0,0,0,-45,1000,1\n"));
    // Each key takes the stop time plus its own duration. With the initial stop time of 2 seconds
    // that is (2 + 3.5) + (2 + 1) = 8.5.
    EXPECT_EQ(shown("durationTimeEdit"), "00:08.500");
    auto* keys = find<QComboBox>("keyListComboBox");
    keys->setCurrentIndex(0);
    // The time of a key includes its own hold, so the first key reads 2 + 3.5 and not 0.
    EXPECT_EQ(shown("currentTimeEdit"), "00:05.500");
    EXPECT_FALSE(buttonNamed("rewindPushButton")->isEnabled());
    EXPECT_TRUE(buttonNamed("forwardPushButton")->isEnabled());
    buttonNamed("forwardPushButton")->click();
    EXPECT_EQ(keys->currentIndex(), 1);
    EXPECT_FALSE(buttonNamed("forwardPushButton")->isEnabled());
    EXPECT_TRUE(buttonNamed("rewindPushButton")->isEnabled());
    // A new stop time: the total and the last key's time.
    find<QTimeEdit>("stopTimeEdit")->setTime(QTime(0, 0, 1));
    // (1 + 3.5) + (1 + 1) = 6.5. The line after it checks that the player got the new stop time
    // too, without Play being pressed.
    EXPECT_EQ(shown("durationTimeEdit"), "00:06.500");
    EXPECT_EQ(dialog->player()->stopTime(), 1.0);
    // A total of an hour or more keeps its hours.
    dialog->importKeys(write("long.animation", "1,0,0,0,-45,1000,3599\n2,0,0,0,-45,1000,10\n"));
    // The stop time of 1 second outlives the import: (1 + 3599) + (1 + 10) = 3611 seconds, which
    // is an hour and 11 seconds.
    EXPECT_EQ(shown("durationTimeEdit"), "01:00:11.000");
}

TEST_F(AnimationDialogTest, DeletingTheOnlyKeyEmptiesTheForm)
{
    dialog->importKeys(write("in.animation", "1,0,0,0,-45,1000,3.5\n2,0,0,0,-45,1000,1\n"));
    buttonNamed("deletePushButton")->click();
    EXPECT_EQ(dialog->keys().size(), 1);
    // 2 + 3.5 is left, so the key deleted was the second one, which the import had left selected.
    EXPECT_EQ(shown("durationTimeEdit"), "00:05.500");
    buttonNamed("deletePushButton")->click();
    EXPECT_TRUE(dialog->keys().isEmpty());
    EXPECT_EQ(shown("currentTimeEdit"), "00:00.000");
    EXPECT_EQ(shown("durationTimeEdit"), "00:00.000");
    for (const char* name : {"rewindPushButton", "playPushButton", "forwardPushButton", "resetPushButton"}) {
        EXPECT_FALSE(buttonNamed(name)->isEnabled()) << name;
    }
}

TEST_F(AnimationDialogTest, PlayFliesEveryKeyAndReturnsToTheStoppedForm)
{
    dialog->importKeys(write("in.animation", "1,0,0,0,-45,1000,0\n2,0,0,0,-45,1000,0\n"));
    // With no stop time and durations of 0 there is nothing to hold for, so the pass ends quickly.
    find<QTimeEdit>("stopTimeEdit")->setTime(QTime(0, 0));
    QPushButton* play = buttonNamed("playPushButton");
    play->click();
    // Even a pass this short still shows as playing here, because the player's end comes as a
    // queued signal and no events have been handled since the click.
    EXPECT_EQ(play->text(), "Pause");
    EXPECT_FALSE(buttonNamed("importPushButton")->isEnabled());
    EXPECT_FALSE(find<QComboBox>("keyListComboBox")->isEnabled());
    ASSERT_TRUE(waitUntil([&] { return !dialog->isPlaying(); }, 3000));
    EXPECT_EQ(play->text(), "Play");
    EXPECT_TRUE(buttonNamed("importPushButton")->isEnabled());
    ASSERT_EQ(manip->flightCount(), 2u);
    EXPECT_TRUE(manip->flights()[1].onMainThread);
}

TEST_F(AnimationDialogTest, PlayFliesTheManipulatorTheViewHasNow)
{
    dialog->importKeys(write("in.animation", "1,0,0,0,-45,1000,0\n2,0,0,0,-45,1000,0\n"));
    find<QTimeEdit>("stopTimeEdit")->setTime(QTime(0, 0));
    osg::ref_ptr<RecordingManip> newer = new RecordingManip; // as a new document brings
    view->setCameraManipulator(newer.get(), false);
    buttonNamed("playPushButton")->click();
    // Waits for the flights as well as the end, as both travel from the player's thread to this
    // one.
    ASSERT_TRUE(waitUntil([&] { return !dialog->isPlaying() && newer->flightCount() == 2; }, 3000));
    EXPECT_EQ(manip->flightCount(), 0u);
    // Play looks the manipulator up again, so the dialog does not keep flying the one it was made
    // with.
    EXPECT_EQ(dialog->manipulator(), newer.get());
}

TEST_F(AnimationDialogTest, PauseStopsTheFormAtOnceAndPlayWaitsForThePlayersEnd)
{
    dialog->importKeys(write("in.animation", "1,0,0,0,-45,1000,0\n2,0,0,0,-45,1000,0\n"));
    // A hold of one second leaves time to press Pause between the first flight and the second.
    find<QTimeEdit>("stopTimeEdit")->setTime(QTime(0, 0, 1));
    QPushButton* play = buttonNamed("playPushButton");
    play->click();
    ASSERT_TRUE(waitUntil([&] { return manip->flightCount() == 1; }, 2000));
    play->click(); // Pause
    EXPECT_FALSE(dialog->isPlaying());
    EXPECT_EQ(play->text(), "Play");
    EXPECT_TRUE(buttonNamed("addKeysPushButton")->isEnabled());
    // The form is free at once, but the player's thread is still in its hold. Play stays disabled
    // until that thread has ended, so that it is not started a second time while running.
    EXPECT_FALSE(play->isEnabled());
    play->click(); // ignored until the player has ended
    EXPECT_FALSE(dialog->isPlaying());
    ASSERT_TRUE(waitUntil([&] { return play->isEnabled(); }, 3000));
    // Gives a flight that was wrongly sent after the pause time to arrive before the count is
    // taken.
    quorvia_test::spin(50);
    EXPECT_EQ(manip->flightCount(), 1u);
}

TEST_F(AnimationDialogTest, DestroyingThePlayingDialogDoesNotWaitOutTheHold)
{
    dialog->importKeys(write("in.animation", "1,0,0,0,-45,1000,0\n2,0,0,0,-45,1000,0\n"));
    // Far longer than the limit checked below, so waiting out the hold would clearly fail the
    // test.
    find<QTimeEdit>("stopTimeEdit")->setTime(QTime(0, 0, 50));
    buttonNamed("playPushButton")->click();
    ASSERT_TRUE(waitUntil([&] { return manip->flightCount() == 1; }, 2000));
    QElapsedTimer clock;
    clock.start();
    dialog.reset();
    EXPECT_LT(clock.elapsed(), 2000);
}

// A view may have no manipulator, or one the dialog cannot use. Then there is no viewpoint to
// record and nothing to fly, and both buttons must do nothing.
TEST(AnimationDialog, WithoutItsManipulatorTheDialogRecordsAndPlaysNothing)
{
    osg::ref_ptr<osgViewer::View> view = new osgViewer::View;
    AnimationDialog dialog(view);
    EXPECT_EQ(dialog.manipulator(), nullptr);
    dialog.findChild<QPushButton*>("addKeysPushButton")->click();
    EXPECT_TRUE(dialog.keys().isEmpty());
    dialog.findChild<QPushButton*>("playPushButton")->click();
    EXPECT_FALSE(dialog.isPlaying());
}

TEST(TimeLineWidget, AnEmptyTitledDockOfTheMainWindow)
{
    QMainWindow window;
    // Declared after its parent window and so destroyed first; it takes itself out of the window's
    // children, and the window does not delete it again.
    TimeLineWidget dock("Time line", &window);
    EXPECT_EQ(dock.windowTitle(), "Time line");
    EXPECT_EQ(dock.mainWindow(), &window);
    EXPECT_EQ(dock.parentWidget(), &window);
    EXPECT_EQ(dock.widget(), nullptr);
}
