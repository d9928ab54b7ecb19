// The host's tile packager: "Export Tiles" runs the dialog, then the export
// on its thread with a progress dialog, until the folder holds the tiles.
#include "HostDocument.h"
#include "MainWindow.h"
#include "TemporaryHost.h"
#include "TestSupport.h"
#include "WorldDocument.h"

#include <QAction>
#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSettings>
#include <QSpinBox>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>
#include <osgEarth/Map>
#include <osgEarth/Profile>
#include <osgEarth/SpatialReference>

using quorvia_test::writeWorldDocument;

TEST(MainWindowPackager, ExportTilesFromTheToolsRibbon)
{
    TemporaryHost host;
    MainWindow& window = host.window;
    window.setRendering(false);
    QAction* action = window.findChild<QAction*>("actionExportTiles");
    ASSERT_NE(action, nullptr);
    EXPECT_EQ(action->text(), "Export Tiles");
    ASSERT_TRUE(window.openDocument(writeWorldDocument(host.dir.path())));

    const QString out = host.dir.path() + "/out";
    quorvia_test::answerExportDialog(out, 1);
    ASSERT_TRUE(window.exportTiles());
    EXPECT_TRUE(window.exportRunning());
    EXPECT_TRUE(quorvia_test::waitUntil([&] { return !window.exportRunning(); }, 60000));
    // jpg is the dialog's default extension.
    for (const char* f : {"/world/tms.xml", "/world/0/0/0.jpg", "/world/1/3/1.jpg"})
        EXPECT_TRUE(QFileInfo::exists(out + f)) << f;
}

namespace {

// A "Big Tif" export of levels 0..1 into a folder prepared by prepare; the
// file written must exist and the host's warning and status line say problem.
void expectBigTifProblem(const std::function<void(const QString& out)>& prepare, const char* written,
                         const QString& problem)
{
    TemporaryHost host;
    MainWindow& window = host.window;
    window.setRendering(false);
    ASSERT_TRUE(window.openDocument(writeWorldDocument(host.dir.path())));
    const QString out = host.dir.path() + "/out";
    ASSERT_NO_FATAL_FAILURE(prepare(out));

    quorvia_test::answerExportDialog(out, 1, QString(), "tifRadioButton");
    ASSERT_TRUE(window.exportTiles());
    EXPECT_TRUE(quorvia_test::waitUntil([&] { return !window.exportRunning(); }, 60000));
    EXPECT_TRUE(QFileInfo::exists(out + written));
    auto* box = window.findChild<QMessageBox*>("exportProblem");
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->isVisible());
    EXPECT_EQ(box->text(), problem + ".");
    EXPECT_TRUE(window.statusBar()->currentMessage().contains(problem))
        << window.statusBar()->currentMessage().toStdString();
    box->close();
}

} // namespace

TEST(MainWindowPackager, ATileTheMosaicRefusesIsShownAndTheRunIsNoSuccess)
{
    expectBigTifProblem(
        [](const QString& out) {
            // A tile an earlier run left in the layer folder, which GDAL cannot read.
            ASSERT_TRUE(QDir().mkpath(out + "/world/1/0"));
            QFile left(out + "/world/1/0/2.jpg");
            ASSERT_TRUE(left.open(QIODevice::WriteOnly));
            left.write("not a tile");
            left.close();
        },
        "/world/1.tif", "1 tiles could not be written");
}

TEST(MainWindowPackager, AMosaicLevelNotWrittenIsShownAndTheRunIsNoSuccess)
{
    expectBigTifProblem(
        [](const QString& out) {
            // A folder where the mosaic of level 1 goes: GDAL cannot create it.
            ASSERT_TRUE(QDir().mkpath(out + "/world/1.tif/kept"));
        },
        "/world/0.tif", "1 mosaic levels could not be written");
}

TEST(MainWindowPackager, WithoutAMapNothingStarts)
{
    MainWindow window;
    window.setRendering(false);
    window.sceneRecord()->_mapNode = nullptr;
    EXPECT_FALSE(window.exportTiles());
    window.stopExport(); // nothing running: returns at once
    EXPECT_FALSE(window.exportRunning());
}

TEST(MainWindowPackager, ADocumentWithItsKindInsideItsOptionsOpensWithAProjected2DMap)
{
    // Documents written by earlier exports carry "type" and the profile inside
    // "options", where a kind wins over the map element's.
    QTemporaryDir dir;
    const QString tif = QFileInfo(writeWorldDocument(dir.path())).path() + "/w.tif";
    const QString doc = dir.path() + "/older.earth";
    ASSERT_NO_FATAL_FAILURE(quorvia_test::writeFile(
        doc, QString("<map version=\"2\"><options><type>geocentric</type><name>w</name>"
                     "<profile>global-geodetic</profile></options><image name=\"world\" driver=\"gdal\">"
                     "<url>%1</url></image></map>")
                 .arg(tif)
                 .toUtf8()));
    const HostDocument::Maps maps = HostDocument::read(doc);
    ASSERT_TRUE(maps.map3d.valid()) << maps.status.toString();
    ASSERT_TRUE(maps.map2d.valid());
    EXPECT_EQ(maps.map3d->getMapOptions().coordSysType().get(), osgEarth::MapOptions::CSTYPE_GEOCENTRIC);
    EXPECT_EQ(maps.map2d->getMapOptions().coordSysType().get(), osgEarth::MapOptions::CSTYPE_PROJECTED);
    ASSERT_NE(maps.map2d->getProfile(), nullptr);
    EXPECT_TRUE(maps.map2d->getProfile()->getSRS()->isMercator());
}

TEST(MainWindowPackager, ACancelledExportSaysHowFarItGotAndLeavesNoTileMap)
{
    TemporaryHost host;
    MainWindow& window = host.window;
    window.setRendering(false);
    ASSERT_TRUE(window.openDocument(writeWorldDocument(host.dir.path())));
    const QString out = host.dir.path() + "/out";
    // The tile map of an earlier, complete export of the same layer.
    ASSERT_TRUE(QDir().mkpath(out + "/world"));
    QFile earlier(out + "/world/tms.xml");
    ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
    earlier.write("<TileMap/>");
    earlier.close();

    quorvia_test::answerExportDialog(out, 7);
    ASSERT_TRUE(window.exportTiles());
    auto* progress = window.findChild<QProgressDialog*>();
    ASSERT_NE(progress, nullptr);
    // Cancelled once the tiles are being packaged.
    ASSERT_TRUE(quorvia_test::waitUntil([&] { return progress->labelText().contains(" of "); }, 60000));
    auto* cancel = progress->findChild<QPushButton*>();
    ASSERT_NE(cancel, nullptr);
    cancel->click();
    ASSERT_TRUE(quorvia_test::waitUntil([&] { return !window.exportRunning(); }, 60000));

    const QString message = window.statusBar()->currentMessage();
    EXPECT_TRUE(message.startsWith("Export cancelled after ")) << message.toStdString();
    EXPECT_FALSE(message.contains("finished")) << message.toStdString();
    const QRegularExpression far(" in world \\(1 of 1\\) at (\\d+) of (\\d+) tiles: its folder has no tms.xml$");
    const QRegularExpressionMatch m = far.match(message);
    ASSERT_TRUE(m.hasMatch()) << message.toStdString();
    EXPECT_LT(m.captured(1).toLongLong(), m.captured(2).toLongLong());
    EXPECT_FALSE(QFileInfo::exists(out + "/world/tms.xml"));
    QDirIterator tiles(out + "/world", {"*.jpg"}, QDir::Files, QDirIterator::Subdirectories);
    EXPECT_TRUE(tiles.hasNext()) << "the tiles done stay";
}
