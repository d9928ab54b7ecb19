/*
 * Runs the tiling dialog from input file to finished tiles, then checks the output on disk,
 * through osgEarth's drivers and with outside tools. The test subclass answers the save dialog
 * from `saveAnswer` and records opened folders; `tileTo` takes a new entry there as the sign that
 * a run has ended. `enterUrl` acts as a finished edit and waits for the opening to end. Some tests
 * instead copy the dialog's run settings and call the static tile() with a cancelled callback.
 * Paths and options go through a QSettings store that outlives a dialog.
 */
#include "MapTilerDlg.h"
#include "ConvertFixture.h"
#include "MapTilerThread.h"
#include "TestSupport.h"
#include "TileStoreFixtures.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDirIterator>
#include <QGroupBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QSpinBox>
#include <QTemporaryDir>

#include <osgEarth/TileSource>
#include <osgEarthUtil/TMS>

#include <fstream>

using namespace tilestore_test;

namespace {

class TestMapTilerDlg : public MapTilerDlg
{
public:
    using MapTilerDlg::MapTilerDlg;
    // Left empty, it stands for a save dialog that the user cancelled.
    QString saveAnswer;
    QStringList starts, opened;

    template <class T>
    T* get(const char* name)
    {
        // Null when no child has this type and name. The callers use the result at once, so a
        // renamed widget crashes the test.
        return findChild<T*>(name);
    }
    // Types the path as the user finishes it and waits for the source it opens.
    bool enterUrl(const QString& text)
    {
        // setText() does not emit editingFinished, so the signal is sent by hand. A true result
        // says that the opening has ended, not that it worked; callers look at inputSource() for
        // that.
        get<QLineEdit>("urlLineEdit")->setText(text);
        emit get<QLineEdit>("urlLineEdit")->editingFinished();
        return quorvia_test::waitUntil([&] { return !isOpeningSource(); }, 30000);
    }
    bool tileTo(const QString& out)
    {
        saveAnswer = out;
        // Counted before the click, so that a second run of the same dialog is not taken as ended
        // because of the folder opened by the first.
        const int before = opened.size();
        get<QPushButton>("convertPushButton")->click();
        return quorvia_test::waitUntil([&] { return opened.size() > before; }, 30000);
    }

protected:
    QString chooseSaveFile(const QString& start, const QString& filter) override
    {
        // Adds two entries for one call, the proposed path and then the filter, so two dialogs
        // give four strings.
        starts << start << filter;
        return saveAnswer;
    }
    void openFolder(const QString& folder) override { opened << folder; }
};

// A tile source that only carries data extents.
class ExtentsSource : public osgEarth::TileSource
{
public:
    // Built from default options and not opened by the tests, which fill in the extents by hand.
    ExtentsSource() : osgEarth::TileSource(osgEarth::TileSourceOptions()) {}

protected:
    osgEarth::Status initialize(const osgDB::Options*) override { return osgEarth::Status::OK(); }
};

QSettings store()
{
    // Each call makes a new object over the same user store, so a test sees what the dialog wrote
    // through its own object. A value set on the temporary is written out at the latest when it is
    // destroyed, at the end of the statement.
    return QSettings(QSettings::NativeFormat, QSettings::UserScope, "Quorvia", "MapTiler");
}

// A folder that does not exist counts as 0, which the checks for cancelled runs rely on.
int filesBelow(const QString& root, const QString& pattern)
{
    int n = 0;
    QDirIterator it(root, {pattern}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        ++n;
    }
    return n;
}

class MapTilerTest : public ConvertFixture
{
protected:
    QString path(const QString& name) const { return work.filePath(name); }
    // Removed with its contents when the fixture goes. As gtest builds a fixture for each test, no
    // output is carried from one test to the next.
    QTemporaryDir work;
};

} // namespace

TEST_F(MapTilerTest, LevelsNarrowToTheDataExtents)
{
    const auto wgs = osgEarth::SpatialReference::create("wgs84");
    const osgEarth::GeoExtent e(wgs, 0, 0, 10, 10);
    const struct
    {
        const char* name;
        std::vector<osgEarth::DataExtent> extents;
        // The range can only shrink: the minimum becomes the largest of the minima and the maximum
        // the smallest of the maxima. For 1..10 with extents 0..5 and 3..8 that gives 3..5. A
        // maximum of 0 is a real limit and turns 0..3 into 0..0, while an extent without levels
        // changes nothing.
        unsigned min, max, wantMin, wantMax;
    } cases[] = {
        {"one extent 2..12", {osgEarth::DataExtent(e, 2u, 12u)}, 0, 20, 2, 12},
        {"inside the range", {osgEarth::DataExtent(e, 2u, 12u)}, 4, 8, 4, 8},
        {"each extent narrows", {osgEarth::DataExtent(e, 0u, 5u), osgEarth::DataExtent(e, 3u, 8u)}, 1, 10, 3, 5},
        {"maximum 0", {osgEarth::DataExtent(e, 0u, 0u)}, 0, 3, 0, 0},
        {"no levels", {osgEarth::DataExtent(e)}, 1, 3, 1, 3},
        {"no extents", {}, 0, 3, 0, 3},
    };
    for (const auto& c : cases) {
        osg::ref_ptr<osgEarth::TileSource> source = new ExtentsSource;
        source->getDataExtents() = c.extents;
        // Passed by reference and changed in place, so each case starts from fresh copies.
        unsigned lo = c.min, hi = c.max;
        MapTilerDlg::getMinMaxLevel(source.get(), lo, hi);
        EXPECT_EQ(lo, c.wantMin) << c.name;
        EXPECT_EQ(hi, c.wantMax) << c.name;
    }
}

TEST_F(MapTilerTest, SettingsAndSaveDialogProposals)
{
    {
        TestMapTilerDlg dlg;
        // Holds only if no earlier value is in the settings store.
        EXPECT_EQ(dlg.get<QSpinBox>("threadsSpinBox")->value(), 5) << "the setting's default";
        EXPECT_TRUE(dlg.get<QGroupBox>("optionsGroupBox")->isHidden());
        EXPECT_TRUE(dlg.get<QComboBox>("inFormatComboBox")->isHidden());
        EXPECT_EQ(dlg.get<QComboBox>("inFormatComboBox")->count(), 14);
        dlg.get<QCheckBox>("dirCheckBox")->click();
        EXPECT_FALSE(dlg.get<QComboBox>("inFormatComboBox")->isHidden());
        // The options button has no text: its double arrow must show, both ways.
        EXPECT_FALSE(dlg.get<QPushButton>("optionsPushButton")->icon().pixmap(16).isNull());
        dlg.get<QPushButton>("optionsPushButton")->click();
        EXPECT_FALSE(dlg.get<QGroupBox>("optionsGroupBox")->isHidden());
        EXPECT_FALSE(dlg.get<QPushButton>("optionsPushButton")->icon().pixmap(16).isNull());

        // Written past the dialog while it is open, so the proposals below show that it reads the
        // stored path at the click. Both take the folder of that path; the file name and the
        // filter follow the output driver.
        store().setValue("OutUrl", work.path() + "/old/x.db");
        QDir().mkpath(work.path() + "/old");
        dlg.get<QSpinBox>("threadsSpinBox")->setValue(8);
        dlg.get<QPushButton>("convertPushButton")->click(); // cancelled
        dlg.get<QComboBox>("outDriverComboBox")->setCurrentText("mbtiles");
        dlg.get<QPushButton>("convertPushButton")->click();
        EXPECT_EQ(dlg.starts,
                  (QStringList{work.path() + "/old/tms.xml", "*.xml", work.path() + "/old/untitled.db", "*.db"}));
        EXPECT_FALSE(dlg.worker()->isRunning());
        // The cancelled starts left the stored output path alone, although the thread count was
        // stored.
        EXPECT_EQ(store().value("OutUrl").toString(), work.path() + "/old/x.db");
    }
    TestMapTilerDlg again;
    EXPECT_EQ(again.get<QSpinBox>("threadsSpinBox")->value(), 8) << "stored even by a cancelled start";
}

TEST_F(MapTilerTest, AGeoTiffIsTiledIntoTmsAndMbtilesReadBackThroughTheDrivers)
{
    const QString tif = path("in.tif");
    // The last four numbers are the west, south, east and north edges. They come back below as the
    // tile map's box and the MBTiles bounds.
    writeGeoTiff(tif, 64, 64, 10, 20, 30, 40);
    TestMapTilerDlg dlg;
    ASSERT_TRUE(dlg.enterUrl(tif));
    ASSERT_TRUE(dlg.inputSource()) << "opened once the path is entered";
    EXPECT_EQ(store().value("InUrl").toString(), tif);
    dlg.get<QSpinBox>("threadsSpinBox")->setValue(2);
    dlg.get<QSpinBox>("minLevelSpinBox")->setValue(0);
    dlg.get<QSpinBox>("maxLevelSpinBox")->setValue(4);
    dlg.get<QComboBox>("outFormatComboBox")->setCurrentText("png");

    ASSERT_TRUE(dlg.tileTo(path("tms/tms.xml")));
    EXPECT_EQ(dlg.opened.last(), path("tms"));
    // By the time the folder is opened the dialog is idle again, with the button's caption
    // restored and the progress bar hidden.
    EXPECT_EQ(dlg.get<QPushButton>("convertPushButton")->text(), "Tiler");
    EXPECT_TRUE(dlg.get<QProgressBar>("progressBar")->isHidden());
    EXPECT_GT(filesBelow(path("tms"), "*.png"), 4);

    // At level 3 the global geodetic profile has 16 by 8 tiles of 22.5 degrees, so 20 E, 30 N
    // falls into the second column east of Greenwich's left edge, the tile 0..22.5 E.
    const osgEarth::TileKey inside =
        osgEarth::Registry::instance()->getGlobalGeodeticProfile()->createTileKey(20, 30, 3);
    // A key carries its profile, so the same level, column and row are rebuilt in the profile of
    // the source that is asked.
    auto centre = [&](osgEarth::TileSource* s) {
        osg::ref_ptr<osg::Image> image =
            s->createImage(osgEarth::TileKey(inside.getLOD(), inside.getTileX(), inside.getTileY(), s->getProfile()));
        // No colour has negative parts, so a missing image fails the comparisons below instead of
        // being read through null.
        return image.valid() ? image->getColor(128, 128) : osg::Vec4(-1, -1, -1, -1);
    };
    osgEarth::Config tmsConf;
    tmsConf.set("driver", "tms");
    tmsConf.set("url", path("tms/tms.xml").toStdString());
    osg::ref_ptr<osgEarth::TileSource> tms =
        osgEarth::TileSourceFactory::create(osgEarth::TileSourceOptions(osgEarth::ConfigOptions(tmsConf)));
    ASSERT_TRUE(tms->open().isOK()) << tms->getStatus().toString();
    const osg::Vec4 c = centre(tms.get());
    // The level-3 tile over (0..22.5 E, 22.5..45 N): its centre (11.25, 33.75)
    // lies 1.25 / 20 of the way east and 13.75 / 20 of the way north.
    EXPECT_NEAR(c.r(), 1.25f / 20, 0.03f);
    // The expected values are 0.0625 for red, which grows eastwards, and 0.6875 for green, which
    // grows northwards. One pixel of the 64-pixel input is a step of about 0.016, so the tolerance
    // allows just under two pixels.
    EXPECT_NEAR(c.g(), 13.75f / 20, 0.03f);
    // The tile map's box is the data's, not the world's.
    std::ifstream xml(path("tms/tms.xml").toStdString());
    osg::ref_ptr<osgEarth::Util::TMS::TileMap> map = osgEarth::Util::TMS::TileMapReaderWriter::read(xml);
    ASSERT_TRUE(map.valid());
    EXPECT_NEAR(map->minX, 10, 1e-6);
    EXPECT_NEAR(map->minY, 20, 1e-6);
    EXPECT_NEAR(map->maxX, 30, 1e-6);
    EXPECT_NEAR(map->maxY, 40, 1e-6);

    // The source, levels and tile format stay as they were; only the output driver changes, so
    // both stores should hold the same picture.
    dlg.get<QComboBox>("outDriverComboBox")->setCurrentText("mbtiles");
    ASSERT_TRUE(dlg.tileTo(path("out.db")));
    osgEarth::Config mbConf;
    mbConf.set("driver", "mbtiles");
    mbConf.set("filename", path("out.db").toStdString());
    osg::ref_ptr<osgEarth::TileSource> mb =
        osgEarth::TileSourceFactory::create(osgEarth::TileSourceOptions(osgEarth::ConfigOptions(mbConf)));
    ASSERT_TRUE(mb->open().isOK()) << mb->getStatus().toString();
    EXPECT_TRUE(mb->getProfile()->isEquivalentTo(osgEarth::Registry::instance()->getGlobalGeodeticProfile()));
    const osg::Vec4 m = centre(mb.get());
    // Compared with the colour read from the TMS store, so the two outputs are checked against
    // each other.
    EXPECT_NEAR(m.r(), c.r(), 0.02f);
    EXPECT_NEAR(m.g(), c.g(), 0.02f);
    EXPECT_EQ(sqlite(path("out.db"), "SELECT value FROM metadata WHERE name = 'bounds'"), "10,20,30,40");
    EXPECT_EQ(sqlite(path("out.db"), "SELECT value FROM metadata WHERE name = 'name'"), "out");
    // Hidden has to be asked for, because QDir leaves names that start with a dot out of a listing
    // by default.
    EXPECT_TRUE(QDir(work.path()).entryList({".out-*", ".tms-*"}, QDir::Files | QDir::Hidden).isEmpty());
}

TEST_F(MapTilerTest, APathOpensOffTheGuiThreadWhenFinishedAndOnlyATextThatOpenedIsKept)
{
    const QString tif = path("in.tif");
    writeGeoTiff(tif, 64, 64, 10, 20, 30, 40);
    {
        TestMapTilerDlg dlg;
        dlg.get<QLineEdit>("urlLineEdit")->setText(tif);
        EXPECT_FALSE(dlg.isOpeningSource()) << "typing opens nothing";
        EXPECT_FALSE(dlg.inputSource());
        ASSERT_TRUE(dlg.enterUrl(tif));
        ASSERT_TRUE(dlg.inputSource());
        EXPECT_EQ(store().value("InUrl").toString(), tif);

        // A folder is read only in Dir Mode; a text that does not open is not kept.
        ASSERT_TRUE(dlg.enterUrl(work.path()));
        EXPECT_FALSE(dlg.inputSource());
        ASSERT_TRUE(dlg.enterUrl(path("none.tif")));
        EXPECT_FALSE(dlg.inputSource());
        // Two failed entries later, the store still holds the last text that opened.
        EXPECT_EQ(store().value("InUrl").toString(), tif);
        dlg.get<QCheckBox>("dirCheckBox")->click();
        dlg.get<QLineEdit>("urlLineEdit")->setText(work.path());
        emit dlg.get<QLineEdit>("urlLineEdit")->editingFinished();
        // Waits for the source itself and not just for the end of the opening, so a folder that
        // did not open would time out here.
        ASSERT_TRUE(quorvia_test::waitUntil([&] { return dlg.inputSource() != nullptr; }, 30000));
        EXPECT_EQ(store().value("InUrl").toString(), work.path());

        // A run started before its text opened opens it on the worker.
        dlg.get<QCheckBox>("dirCheckBox")->click();
        dlg.get<QLineEdit>("urlLineEdit")->setText(tif);
        ASSERT_TRUE(dlg.tileTo(path("run/tms.xml")));
        // No source was open at the start, so written tiles prove that the run opened the file
        // itself.
        EXPECT_GT(dlg.lastResult().written, 0u);
    }
    // The dialog opened again opens the kept text, off the GUI thread.
    TestMapTilerDlg again;
    // Still the folder, although the run above read the GeoTIFF: that text was not entered as a
    // finished edit and so was not stored.
    EXPECT_EQ(again.get<QLineEdit>("urlLineEdit")->text(), work.path());
    // Also keeps the dialog and the temporary folder alive until the opening has ended.
    EXPECT_TRUE(quorvia_test::waitUntil([&] { return !again.isOpeningSource(); }, 30000));
}

TEST_F(MapTilerTest, ARunThatDoesNotFinishKeepsTheStoreItWouldReplace)
{
    const QString tif = path("in.tif");
    writeGeoTiff(tif, 64, 64, 10, 20, 30, 40);
    const QString out = path("old.db");
    TestMapTilerDlg dlg;
    ASSERT_TRUE(dlg.enterUrl(tif));
    dlg.get<QComboBox>("outDriverComboBox")->setCurrentText("mbtiles");
    dlg.saveAnswer = out;
    // A real run, started so that the dialog fills in the settings that runSettings() returns for
    // use without the dialog.
    dlg.get<QPushButton>("convertPushButton")->click();
    MapTilerDlg::RunSettings run = dlg.runSettings();
    // The worker must have ended before the test puts its own store at the same path, or both
    // would write there.
    ASSERT_TRUE(quorvia_test::waitUntil([&] { return !dlg.worker()->isRunning(); }, 30000));

    osg::ref_ptr<osgEarth::ProgressCallback> cancelled = new osgEarth::ProgressCallback;
    // Cancelled before the run begins, so tile() meets the stop from its very start.
    cancelled->cancel();
    writeStore(out, {{1, 1, 1, encodedTile(Qt::blue)}});
    // Comparing all the bytes also catches a store that was rewritten with equal tiles.
    const std::string before = readBytes(out);
    EXPECT_TRUE(MapTilerDlg::tile(run, cancelled.get()).stopped);
    EXPECT_EQ(readBytes(out), before) << "a cancelled run";
    EXPECT_TRUE(QDir(work.path()).entryList({".old-*"}, QDir::Files | QDir::Hidden).isEmpty());
}

TEST_F(MapTilerTest, ElevationAlwaysWritesGeoTiffTilesAndACancelledRunWritesNothing)
{
    const QString tif = path("dem.tif");
    writeGeoTiff(tif, 64, 64, 10, 20, 30, 40);
    TestMapTilerDlg dlg;
    dlg.get<QLineEdit>("urlLineEdit")->setText(tif);
    dlg.get<QRadioButton>("hfRadioButton")->setChecked(true);
    // A format that elevation must not use. After the run both the combo box and the run settings
    // say tif, so the choice was replaced and not just ignored.
    dlg.get<QComboBox>("outFormatComboBox")->setCurrentText("png");
    dlg.get<QSpinBox>("maxLevelSpinBox")->setValue(2);
    ASSERT_TRUE(dlg.tileTo(path("dem/tms.xml")));
    EXPECT_EQ(dlg.get<QComboBox>("outFormatComboBox")->currentText(), "tif");
    EXPECT_EQ(dlg.runSettings().format, "tif");
    EXPECT_GT(filesBelow(path("dem"), "*.tif"), 0);
    EXPECT_EQ(filesBelow(path("dem"), "*.png"), 0);

    // Reuses the settings of the finished run with another output path; tile() then works on the
    // test's own thread, without the dialog.
    MapTilerDlg::RunSettings run = dlg.runSettings();
    run.outPath = path("stopped/tms.xml").toStdString();
    osg::ref_ptr<osgEarth::ProgressCallback> progress = new osgEarth::ProgressCallback;
    progress->cancel();
    MapTilerDlg::tile(run, progress.get());
    EXPECT_EQ(filesBelow(path("stopped"), "*.tif"), 0);

    // Without a source a run writes nothing and still ends.
    dlg.get<QLineEdit>("urlLineEdit")->setText(path("none.tif"));
    EXPECT_FALSE(dlg.inputSource());
    // tileTo() still succeeds because the folder is opened after a run that wrote nothing as well;
    // only the absent tms.xml shows the difference.
    ASSERT_TRUE(dlg.tileTo(path("nothing/tms.xml")));
    EXPECT_FALSE(QFile::exists(path("nothing/tms.xml")));
}

TEST_F(MapTilerTest, TheDefaultJpgWritesJpegTilesAndTilesThatCannotBeWrittenAreReported)
{
    const QString tif = path("in.tif");
    writeGeoTiff(tif, 64, 64, 10, 20, 30, 40);
    TestMapTilerDlg dlg;
    dlg.get<QLineEdit>("urlLineEdit")->setText(tif);
    // Asserted, as the file patterns below depend on this default.
    ASSERT_EQ(dlg.get<QComboBox>("outFormatComboBox")->currentText(), "jpg");
    ASSERT_TRUE(dlg.tileTo(path("jpg/tms.xml")));
    EXPECT_GT(dlg.lastResult().written, 0u);
    EXPECT_EQ(dlg.lastResult().failed, 0u);
    // Ties the reported number to the files on disk: one file for each tile counted as written.
    EXPECT_EQ(filesBelow(path("jpg"), "*.jpg"), static_cast<int>(dlg.lastResult().written));
    EXPECT_FALSE(dlg.findChild<QMessageBox*>("mapTilerProblem"));
    QDirIterator tiles(path("jpg"), {"*.jpg"}, QDir::Files, QDirIterator::Subdirectories);
    ASSERT_TRUE(tiles.hasNext());
    QProcess gdalinfo;
    gdalinfo.start("gdalinfo", {tiles.next()});
    // gdalinfo has to be on the path. If it cannot start, this wait fails and the test stops here.
    ASSERT_TRUE(gdalinfo.waitForFinished(30000));
    EXPECT_EQ(gdalinfo.exitCode(), 0);
    const QByteArray info = gdalinfo.readAllStandardOutput();
    EXPECT_TRUE(info.contains("Driver: JPEG/")) << info.constData();
    EXPECT_TRUE(info.contains("Size is 256, 256")) << info.constData();

    // Level folders taken by files: those tiles cannot be written, and the user is told how many.
    QDir().mkpath(path("blocked"));
    // In a TMS store these names are the folders of levels 0 and 1. With plain files in their
    // place, the folders for those tiles cannot be made.
    for (const char* level : {"0", "1"}) {
        QFile file(path("blocked/") + level);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("x");
    }
    ASSERT_TRUE(dlg.tileTo(path("blocked/tms.xml")));
    EXPECT_GT(dlg.lastResult().failed, 0u);
    QMessageBox* box = dlg.findChild<QMessageBox*>("mapTilerProblem");
    ASSERT_TRUE(box);
    EXPECT_TRUE(box->isVisible());
    // The message opens with the same count that lastResult() holds, so the user and the caller
    // are told the same number.
    EXPECT_TRUE(box->text().startsWith(QString::number(dlg.lastResult().failed) + " of ")) << box->text().toStdString();
}
