// The host's flight dialogs: reached from the "Flight" page, bound to the
// open map, and gone with it.
#include "ChooseAtmosDlg.h"
#include "CompanionLauncher.h"
#include "FlightDialogsHost.h"
#include "FlightDlg.h"
#include "FlightScene.h"
#include "MainWindow.h"
#include "MeshFile.h"
#include "ReadFlightFileDlg.h"
#include "ResourceTreeView.h"
#include "SceneWidget.h"
#include "SimModel.h"
#include "StartFgDialog.h"
#include "TestSupport.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardItemModel>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>
#include <gtest/gtest.h>
#include <osgEarth/MapNode>

namespace {

// Gives each test a program folder in its own temporary directory and takes it down afterwards.
// gtest builds a new fixture object per test, so neither the directory nor the launcher carries
// over.
class MainWindowFlightDialogs : public ::testing::Test
{
protected:
    // A fatal assertion inside the helper would only leave the helper. The wrapper passes the
    // failure on to SetUp, and gtest then skips the test body.
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(installProgramFolder(dir, &launcher)); }
    void TearDown() override { uninstallProgramFolder(); }

    // The bundled map with one line annotation added to its document.
    QString documentWithALine()
    {
        QFile in(quorvia_test::dataDir() + "/demo_en_offline.earth");
        EXPECT_TRUE(in.open(QIODevice::ReadOnly));
        QString text = QString::fromUtf8(in.readAll());
        // Both features go in just before the closing map tag. route has three points and detour
        // four, so the row count of a flight table tells which line was taken.
        text.replace("</map>", "<annotations><feature name=\"route\"><geometry>LINESTRING(110 30 0, 111 30 0, 111 31 "
                               "0)</geometry></feature><feature name=\"detour\"><geometry>LINESTRING(100 20 0, 101 20 "
                               "0, 101 21 0, 100 21 0)</geometry></feature></annotations></map>");
        // Its image is found beside the bundled map.
        text.replace("<url>bluemarble.vrt</url>", "<url>" + quorvia_test::dataDir() + "/bluemarble.vrt</url>");
        // Lies in the fixture's directory and is deleted with it, so the path is valid only during
        // the test.
        const QString path = dir.filePath("route.earth");
        QFile out(path);
        EXPECT_TRUE(out.open(QIODevice::WriteOnly));
        // The file object flushes and closes when the method returns, before the caller opens the
        // document.
        out.write(text.toUtf8());
        return path;
    }

    QTemporaryDir dir;
    // Its address is handed out in SetUp; as a member it outlives the test body and TearDown,
    // where a local would not.
    NoCompanions launcher;
};

// Gives null when the window has no action of that name.
QAction* action(MainWindow& window, const char* name)
{
    return window.findChild<QAction*>(name);
}

// Finds the first top-level widget of the given type, hidden ones included, or null. It searches
// the application rather than one window's children, so it also finds a dialog that has no parent.
template <class T>
T* topLevel()
{
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (auto* t = qobject_cast<T*>(w)) {
            return t;
        }
    }
    return nullptr;
}

} // namespace

// Runs through the flight page in one window, because the later steps depend on the earlier ones:
// the selection must change the line flown, and the new document must clear what was opened
// before.
TEST_F(MainWindowFlightDialogs, EachDialogIsReachedFromTheFlightPage)
{
    MainWindow window;
    ASSERT_TRUE(window.openDocument(documentWithALine()));
    for (const char* name :
         {"actionReadFlightFile", "actionPathFlight", "actionStartFg", "actionAtmosphere", "actionImportMeshModel"}) {
        ASSERT_NE(action(window, name), nullptr) << name;
    }
    action(window, "actionReadFlightFile")->trigger();
    ReadFlightFileDlg* playback = topLevel<ReadFlightFileDlg>();
    ASSERT_NE(playback, nullptr);
    EXPECT_TRUE(playback->isVisible());

    action(window, "actionPathFlight")->trigger();
    auto* flyThrough = window.findChild<FlightDlg*>();
    ASSERT_NE(flyThrough, nullptr);
    EXPECT_EQ(flyThrough->table()->rowCount(), 3); // the line's three points

    action(window, "actionStartFg")->trigger();
    auto* launcherDialog = window.findChild<StartFgDialog*>();
    ASSERT_NE(launcherDialog, nullptr);
    // The dialog must come up already filled with the path of the open document.
    EXPECT_EQ(launcherDialog->findChild<QLineEdit*>("earthPathLineEdit")->text(), window.documentPath());

    // A line selected in the scene dock is flown instead of the first one.
    SceneWidget* dock = window.sceneWidget();
    ASSERT_NE(dock->getTypeItem(SceneAnnotation), nullptr);
    ASSERT_EQ(dock->getTypeItem(SceneAnnotation)->childCount(), 2);
    QTreeWidgetItem* detour = dock->getTypeItem(SceneAnnotation)->child(1);
    ResourceTreeView* tree = dock->getResourceTree();
    tree->setCurrentItem(detour);
    // Press and release are emitted by hand in the order of a real click, after the item has been
    // made current.
    emit tree->mousePressItem(detour, Qt::LeftButton);
    emit tree->mouseReleaseItem(detour);
    action(window, "actionPathFlight")->trigger();
    // Looked up again, as the earlier pointer may no longer be valid. findChild gives the first
    // match, so four rows also show that no old three-row dialog is still ahead of it.
    flyThrough = window.findChild<FlightDlg*>();
    ASSERT_NE(flyThrough, nullptr);
    EXPECT_EQ(flyThrough->table()->rowCount(), 4);

    // A new document takes the playback away with the old scene.
    ASSERT_TRUE(window.openDocument(quorvia_test::dataDir() + "/demo_en_offline.earth"));
    // Checked as soon as openDocument returns, with no event processing in the test itself, so the
    // dialog must be gone by then and not merely hidden.
    EXPECT_EQ(topLevel<ReadFlightFileDlg>(), nullptr);
    action(window, "actionPathFlight")->trigger(); // no line annotation: a message, no dialog
    EXPECT_EQ(window.findChild<FlightDlg*>(), nullptr);
    EXPECT_FALSE(window.statusBar()->currentMessage().isEmpty());
}

// Writes a small mesh file, imports it through the host and drives it by a control value,
// following the value into the mesh's transform.
TEST_F(MainWindowFlightDialogs, MeshModelsArePlacedWithTheirControlValues)
{
    // One mesh whose x translation reads control value 2.
    quorvia_test::MeshFile file;
    quorvia_test::MeshFile::Mesh arm;
    arm.name = "arm";
    arm.controlMap[0] = 1;
    arm.controlMap[1] = 2;
    file.meshes.push_back(arm);
    const QString path = dir.filePath("arm.m3d");
    ASSERT_TRUE(file.write(path));

    MainWindow window;
    ASSERT_TRUE(window.openDocument(quorvia_test::dataDir() + "/demo_en_offline.earth"));
    SimModel* model = window.flightDialogs()->importMeshModel(path);
    ASSERT_NE(model, nullptr);
    // The highest control value the mesh reads is 2, so the array must hold values 0 to 2, three
    // in all. This is what makes the write to index 2 below valid.
    EXPECT_EQ(model->controlValueCount(), 3);
    ASSERT_NE(model->ctrlVals, nullptr);
    model->ctrlVals[2] = 7.0;
    float box[6];
    // The control values take effect on rendering, so the matrix is read only afterwards: 7 in
    // value 2 becomes the translation (7, 0, 0).
    model->render(box, 0);
    EXPECT_EQ(model->meshes[0]->transform->getMatrix().getTrans(), osg::Vec3d(7, 0, 0));
    // A file that cannot be found gives null, which callers have to expect.
    EXPECT_EQ(window.flightDialogs()->importMeshModel(dir.filePath("missing.m3d")), nullptr);
}

// The same note must appear as the action's tool tip and in the dialog, and the status bar must
// repeat the point after the choice is accepted.
TEST_F(MainWindowFlightDialogs, TheAtmosphereChoiceSaysItChangesNothingOnScreen)
{
    MainWindow window;
    QAction* atmosphere = action(window, "actionAtmosphere");
    ASSERT_NE(atmosphere, nullptr);
    EXPECT_EQ(atmosphere->toolTip(), FlightDialogsHost::atmosphereNote());
    QString note;
    bool shown = false;
    // Runs within the dialog's event loop, since the trigger below blocks until the dialog ends.
    QTimer::singleShot(0, [&] {
        if (auto* dialog = qobject_cast<ChooseAtmosDlg*>(QApplication::activeModalWidget())) {
            if (auto* label = dialog->findChild<QLabel*>("inertNote")) {
                note = label->text();
                // Visibility has to be read while the dialog is open; a label in a closed dialog
                // counts as hidden.
                shown = label->isVisible();
            }
            dialog->findChild<QRadioButton*>("tritonRadioButton")->setChecked(true);
            // Accepting the dialog ends its loop and lets the trigger return, after which the
            // status message can be checked.
            dialog->findChild<QPushButton*>("okPushButton")->click();
        }
    });
    atmosphere->trigger();
    EXPECT_TRUE(shown);
    EXPECT_EQ(note, FlightDialogsHost::atmosphereNote());
    EXPECT_TRUE(note.contains("only kept"));
    EXPECT_TRUE(window.statusBar()->currentMessage().contains("one sky"));
}
