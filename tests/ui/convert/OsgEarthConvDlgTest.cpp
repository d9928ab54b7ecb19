/*
 * Drives the conversion dialog and its worker through real conversions in a temporary folder, then
 * reads the results back with MBTiles, SQLite, GDAL tools and osgEarth drivers. The dialog
 * subclass takes its chooser answers from fields, so a dialog test sets the answers, starts a run
 * with convert() and looks at the files once the run has ended. Tests of the worker alone call
 * setRun() first and then convertTiles() or collectTileFiles() directly, on the test's own thread.
 * The fixture owns the temporary folder and builds the TMS and TFS inputs in it, and the dialogs
 * also share their last inputs and outputs through QSettings.
 */
#include "OsgEarthConvDlg.h"
#include "ConvertFixture.h"
#include "OsgEarthConvThread.h"
#include "TestSupport.h"
#include "TileStoreFixtures.h"

#include <QComboBox>
#include <QDirIterator>
#include <QFileDevice>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>

#include <osgDB/ReadFile>
#include <osgDB/WriteFile>
#include <osgEarth/TileSource>
#include <osgEarthDrivers/feature_tfs/TFSFeatureSource>
#include <osgEarthFeatures/FeatureCursor>
#include <osgEarthUtil/TFS>
#include <osgEarthUtil/TMSPackager>

using namespace tilestore_test;
using osgEarth::Util::MBTiles;

namespace {

// The dialog with its file dialogs, question box and file browser answered.
class TestConvDlg : public OsgEarthConvDlg
{
public:
    using OsgEarthConvDlg::OsgEarthConvDlg;
    // Set these before the click that needs them. One left unset returns a null string, which
    // stands for a cancelled chooser, as ACancelledSaveDialogChangesNothing relies on.
    QString saveAnswer, folderAnswer, openAnswer;
    bool yes = true;
    // starts is a flat list: a file chooser adds its start path and then its filter, a folder
    // chooser adds the start path alone. After one file chooser, index 0 is therefore the proposed
    // path and index 1 the filter.
    QStringList asked, opened, starts;

    // Starts a conversion of input into the answered output and waits for its end.
    bool convert(const QString& input, const QString& input2 = QString())
    {
        // Both fields are written on each call, so a dialog used for several runs does not keep
        // the second input of the run before.
        findChild<QLineEdit*>("urlLineEdit")->setText(input);
        findChild<QLineEdit*>("urlLineEdit2")->setText(input2);
        // Counted before the click, so that a run which ends at once is still noticed. Comparing
        // with the count, rather than testing for an empty list, lets one dialog convert several
        // times.
        const int before = opened.size();
        findChild<QPushButton*>("convertPushButton")->click();
        // The call to openFolder() marks the end of a run. True means that the run ended, not that
        // it succeeded: a refused input also gets here and leaves its message in problems, so
        // callers have to check the output themselves.
        return quorvia_test::waitUntil([&] { return opened.size() > before; }, 20000);
    }

protected:
    QString chooseOpenFile(const QString&, const QString& start, const QString& filter) override
    {
        starts << start << filter;
        return openAnswer;
    }
    QString chooseSaveFile(const QString&, const QString& start, const QString& filter) override
    {
        starts << start << filter;
        return saveAnswer;
    }
    QString chooseFolder(const QString&, const QString& start) override
    {
        starts << start;
        return folderAnswer;
    }
    bool askYesNo(const QString&, const QString& text) override
    {
        // Recorded whatever the answer is, so a test can also prove that no question was put.
        asked << text;
        return yes;
    }
    void openFolder(const QString& folder) override { opened << folder; }
    // Collects the messages meant for the user, so tests can check both their text and how many
    // there were.
    void showProblem(const QString& text) override { problems << text; }

public:
    QStringList problems;
};

// A worker whose routines only say that they ran.
class RecordingThread : public OsgEarthConvThread
{
public:
    RecordingThread() : OsgEarthConvThread(nullptr) {}
    // Stays empty when the dispatcher picks no routine; joined, it then equals the empty routine
    // name in the test's table.
    QStringList ran;
    void convertTmsToMbtiles(osgEarth::TileSource*) override { ran << "TmsToMbtiles"; }
    void convertTfsToMbtiles() override { ran << "TfsToMbtiles"; }
    void convertMbtilesToTms(osgEarth::TileSource*, Store*) override { ran << "MbtilesToTms"; }
    void convertMbtilesToTfs(Store*) override { ran << "MbtilesToTfs"; }
    void mergeMbtiles() override { ran << "Merge"; }
    void convertMbtilesToBigTif(osgEarth::TileSource*, Store*) override { ran << "MbtilesToBigTif"; }
    void convertTmsToBigTif(osgEarth::TileSource*) override { ran << "TmsToBigTif"; }
    bool convertBigTifToMbtiles() override
    {
        ran << "BigTifToMbtiles";
        // The one routine here with a result; it reports success without having converted
        // anything.
        return true;
    }
};

QString titleOf(QWidget* dialog)
{
    // A missing label gives a marker text rather than an empty one, because an empty title is a
    // valid expectation for the mode without a name.
    QLabel* title = dialog->findChild<QLabel*>("whiteLabel");
    return title ? title->text() : QString("<no title>");
}

// Gives each test its own temporary folder and the builders for its inputs. Builders take names
// relative to that folder and return the full path of the layer document, which is what the dialog
// and worker expect as input.
class TileStoreConvTest : public ConvertFixture
{
protected:
    void SetUp() override
    {
        ConvertFixture::SetUp();
        // A fatal failure in SetUp keeps the test body from running, so no test writes to paths
        // made from an invalid folder.
        ASSERT_TRUE(work.isValid());
    }
    QString path(const QString& name) const { return work.filePath(name); }

    // A TMS folder of PNG tiles at level 5 (rows from the south).
    QString tmsFolder(const QString& name, const std::vector<StoreTile>& tiles)
    {
        const QString folder = path(name);
        QDir().mkpath(folder);
        const QString xml = writeTileMap(folder);
        // A StoreTile lists column, row and level, while the path starts with the level: {10, 12,
        // 5, bytes} becomes 5/10/12.png. The suffix is .png whatever the bytes hold.
        for (const StoreTile& t : tiles)
            writeBytes(folder + QString("/%1/%2/%3.png").arg(t.level).arg(t.x).arg(t.y), t.bytes);
        return xml;
    }

    // A TFS folder with its layer document and two JSON tiles.
    QString tfsFolder(const QString& name)
    {
        const QString folder = path(name);
        osgEarth::Util::TFSLayer layer;
        layer.setTitle("default");
        // First and last level are both 1, matching the two tiles written below, and come back as
        // the FirstLevel and MaxLevel entries of the store in the round trip test.
        layer.setFirstLevel(1);
        layer.setMaxLevel(1);
        layer.setSRS(osgEarth::SpatialReference::create("wgs84"));
        layer.setExtent(osgEarth::GeoExtent(layer.getSRS(), -180, -90, 180, 90));
        osgEarth::Util::TFSReaderWriter::write(layer, (folder + "/tfs.xml").toStdString());
        // Level 1 of the global grid has tiles of 90 degrees, with rows counted from the south.
        // Tile 1/0/0 covers -180 to -90 and holds the point at -100, tile 1/1/0 covers -90 to 0
        // and holds the one at -10; both points lie at latitude -45, in row 0.
        writeBytes(folder + "/1/0/0.json", json(0));
        writeBytes(folder + "/1/1/0.json", json(1));
        return folder + "/tfs.xml";
    }
    // The property i equals the tile's column, so a feature read back tells which tile it came
    // from. The text ends in a carriage return and line feed, so a byte comparison also notices
    // trimmed or translated line ends.
    static std::string json(int i)
    {
        return "{\"type\":\"FeatureCollection\",\"features\":[{\"type\":\"Feature\",\"properties\":{\"i\":" +
               std::to_string(i) + "},\"geometry\":{\"type\":\"Point\",\"coordinates\":[" +
               std::to_string(i == 0 ? -100 : -10) + ",-45]}}]}\r\n";
    }

    // Deletes the folder with everything in it when the fixture is destroyed.
    QTemporaryDir work;
};

} // namespace

// Walks through the modes by number and compares what each dialog shows and reports with one table
// row.
TEST_F(TileStoreConvTest, EachModeHasItsTitleKindsSettingsAndFormat)
{
    struct Row
    {
        int mode;
        const char* title;
        const char* in;
        const char* out;
        // Modes 4 and 5 have the same settings name, so they share their stored inputs; the next
        // test depends on that.
        const char* settings;
        // The format shown at the start. An empty text stands for a mode that offers no formats:
        // its group box is hidden and its list of formats is empty.
        const char* format;
    } rows[] = {
        {0, "TMS To MBTiles", "tms", "mbtiles", "TmsToMbtiles", "jpg"},
        {1, "TFS To MBTiles", "tfs", "mbtiles", "TfsToMbtiles", ""},
        {2, "MBTiles To TMS", "mbtiles", "tms", "MbtilesToTms", "jpg"},
        {3, "MBTiles To BigTif", "mbtiles", "bigTif", "MbtilesToBigTif", ""},
        {4, "MBTiles To TFS", "mbtiles", "tfs", "MbtilesToTfs", ""},
        {5, "MBTiles Merge", "mbtiles", "mbtiles", "MbtilesToTfs", ""},
        {6, "Tile Stitching", "tms", "bigTif", "TileStitching", ""},
        {7, "Map Tiler", "bigTif", "", "MapTiler", "jpg"},
        {9, "", "", "", "", "jpg"},
    };
    for (const Row& r : rows) {
        // The cast lets the table include 9, a mode with no title, kinds or settings name. The
        // dialog must still open for it, and it offers formats like the modes that write image
        // tiles.
        TestConvDlg dlg(static_cast<ConvType>(r.mode));
        SCOPED_TRACE(r.mode);
        EXPECT_EQ(titleOf(&dlg), r.title);
        EXPECT_EQ(dlg.inputKind(), r.in);
        EXPECT_EQ(dlg.outputKind(), r.out);
        EXPECT_EQ(dlg.settingsName(), r.settings);
        EXPECT_EQ(dlg.findChild<QComboBox*>("formatComboBox")->currentText(), r.format);
        const bool offersFormat = QString(r.format) == "jpg";
        // isHidden() reports the widget's own state, whereas isVisible() would also depend on
        // whether the dialog itself is shown.
        EXPECT_EQ(dlg.findChild<QGroupBox*>("outGroupBox")->isHidden(), !offersFormat);
        EXPECT_EQ(dlg.offeredFormats().isEmpty(), !offersFormat);
        EXPECT_EQ(dlg.findChild<QLineEdit*>("urlLineEdit2")->isHidden(), r.mode != 5);
        EXPECT_EQ(dlg.findChild<QPushButton*>("convertPushButton")->text(), r.mode == 5 ? "Merge" : "Convert");
        EXPECT_TRUE(dlg.findChild<QProgressBar*>("progressBar")->isHidden());
    }
}

// Checks that typed inputs reach the settings and come back in another dialog, and that the
// chooser's answer lands in the input field.
TEST_F(TileStoreConvTest, InputsAreStoredAsTypedAndMergeSharesTheStoreOfMode4)
{
    {
        // This dialog is destroyed before the next one is built, so the text can reach the merge
        // dialog only through the stored settings.
        TestConvDlg dlg(MbtilesToTfs);
        dlg.findChild<QLineEdit*>("urlLineEdit")->setText("/data/a.db");
    }
    TestConvDlg merge(Merge);
    EXPECT_EQ(merge.findChild<QLineEdit*>("urlLineEdit")->text(), "/data/a.db");
    merge.findChild<QLineEdit*>("urlLineEdit2")->setText("/data/b.db");
    // Read while the merge dialog is still open: the second input must be stored when it is typed,
    // not when the dialog closes.
    EXPECT_EQ(QSettings(QSettings::NativeFormat, QSettings::UserScope, "Quorvia", "MbtilesToTfs").value("InUrl2"),
              "/data/b.db");

    // The input chooser's filter follows the input kind.
    const std::pair<ConvType, const char*> filters[] = {
        {TmsToMbtiles, "*.xml"}, {TfsToMbtiles, "*.xml"}, {MbtilesToTms, "*.db"}, {MapTiler, "*.*"}};
    for (const auto& f : filters) {
        TestConvDlg dlg(f.first);
        dlg.openAnswer = "/data/chosen";
        dlg.findChild<QPushButton*>("chooseParhPushButton")->click();
        // Index 1 is the filter of the first chooser call. If no chooser had opened, value() would
        // return an empty string and the comparison would fail without an index error.
        EXPECT_EQ(dlg.starts.value(1), f.second);
        EXPECT_EQ(dlg.findChild<QLineEdit*>("urlLineEdit")->text(), "/data/chosen");
    }
}

// Below the root a path must have exactly three parts, read as level, column and row. Two or four
// parts are refused, while a part that is no number is accepted and reads as 0.
TEST_F(TileStoreConvTest, KeysComeFromThreePartPaths)
{
    const struct
    {
        const char* file;
        bool ok;
        // Compared only where ok is true; the zeros in the refused rows are fillers.
        int level, x, y;
    } cases[] = {
        {"/r/12/3370/2714.png", true, 12, 3370, 2714},
        {"/r/5/10/12.png.bak", true, 5, 10, 0}, // the rest "5/10/12.png": no number reads 0
        {"/r/5/10/12", true, 5, 10, 12},
        {"/r/a/10/12.jpg", true, 0, 10, 12},
        {"/r/5/12.png", false, 0, 0, 0},
        {"/r/5/10/11/12.png", false, 0, 0, 0},
    };
    for (const auto& c : cases) {
        // A new key for each case, so numbers from an earlier path cannot make a later one pass.
        OsgEarthConvThread::TileKey key;
        EXPECT_EQ(OsgEarthConvThread::keyFromPath(c.file, "/r", key), c.ok) << c.file;
        if (c.ok) {
            EXPECT_EQ(key.level, c.level) << c.file;
            EXPECT_EQ(key.x, c.x) << c.file;
            EXPECT_EQ(key.y, c.y) << c.file;
        }
    }
}

// Two headers agree when they are of the same kind and their describing entries match. An empty
// format or SRS makes them disagree even when both sides are equally empty, as an entry without a
// value identifies nothing.
TEST_F(TileStoreConvTest, HeadersAgreeOnlyForStoresOfTheSameKindAndPlace)
{
    typedef MBTiles::MetaData Meta;
    const Meta raster{{"format", "png"}, {"profile", "{\"name\":\"global-geodetic\"}"}, {"bounds", "0,0,10,10"}};
    const Meta feature{
        {"format", "json"}, {"SRS", "WKT"}, {"MaxLevel", "3"}, {"FirstLevel", "0"}, {"BoundingBox", "0,0,1,1"}};
    // Takes the map by value, so each case changes one entry of its own copy and the shared raster
    // and feature headers stay as they are.
    auto with = [](Meta m, const char* key, const char* value) {
        m[key] = value;
        return m;
    };
    const struct
    {
        const char* name;
        Meta a, b;
        bool same;
    } cases[] = {
        {"equal rasters", raster, raster, true},
        {"raster against feature", raster, feature, false},
        {"empty format", with(raster, "format", ""), with(raster, "format", ""), false},
        {"different formats", raster, with(raster, "format", "jpg"), false},
        {"different bounds", raster, with(raster, "bounds", "0,0,10,11"), false},
        {"different compression", raster, with(raster, "compression", "gzip"), false},
        {"equal features", feature, feature, true},
        {"empty SRS", with(feature, "SRS", ""), with(feature, "SRS", ""), false},
        {"different levels", feature, with(feature, "MaxLevel", "4"), false},
        {"different boxes", feature, with(feature, "BoundingBox", "0,0,1,2"), false},
    };
    int i = 0;
    for (const auto& c : cases) {
        // The counter gives each case two files of its own, so no store opens a file that already
        // holds the metadata of an earlier case.
        const std::string a = path(QString("a%1.db").arg(i)).toStdString(),
                          b = path(QString("b%1.db").arg(i)).toStdString();
        ++i;
        MBTiles storeA(a, c.a), storeB(b, c.b);
        EXPECT_EQ(OsgEarthConvThread::compareHeaders(&storeA, &storeB), c.same) << c.name;
    }
    // Without stores there is nothing to agree on, so two null pointers count as different, not as
    // equal.
    EXPECT_FALSE(OsgEarthConvThread::compareHeaders(nullptr, nullptr));
}

// Runs the dispatcher on a worker whose routines are replaced by recorders, so only the choice of
// routine is tested and no tile is converted.
TEST_F(TileStoreConvTest, TheDispatcherPicksTheRoutineOfTheKinds)
{
    // The inputs must exist and be readable: as the last two table rows show, a TMS or MBTiles
    // input that cannot be opened ends the run before a routine is picked.
    const QString tms = tmsFolder("tms", {{10, 12, 5, encodedTile(Qt::red)}});
    const QString tfs = tfsFolder("tfs");
    const QString store = path("in.db");
    writeStore(store, {{0, 0, 0, encodedTile(Qt::red)}});
    const QString tif = path("in.tif");
    writeGeoTiff(tif, 8, 8, 0, 0, 1, 1);
    const struct
    {
        QString input;
        const char* in;
        const char* out;
        // Empty where no routine may run: pairs without a conversion, such as tfs to tms, and
        // inputs that cannot be opened. A store with an mbtiles output means a merge, even with no
        // second input set.
        const char* routine;
    } rows[] = {
        {tfs, "tfs", "mbtiles", "TfsToMbtiles"},         {tfs, "tfs", "tms", ""},
        {store, "mbtiles", "tfs", "MbtilesToTfs"},       {store, "mbtiles", "mbtiles", "Merge"},
        {tif, "bigTif", "mbtiles", "BigTifToMbtiles"},   {tif, "bigTif", "tms", ""},
        {tms, "tms", "bigTif", "TmsToBigTif"},           {tms, "tms", "mbtiles", "TmsToMbtiles"},
        {store, "mbtiles", "bigTif", "MbtilesToBigTif"}, {store, "mbtiles", "tms", "MbtilesToTms"},
        {path("none.db"), "mbtiles", "tms", ""},      // no input source
        {path("none/tms.xml"), "tms", "mbtiles", ""}, // no input source
    };
    for (const auto& r : rows) {
        RecordingThread worker;
        // The modes from TFS and MBTiles offer no formats.
        const QStringList formats = QString(r.in) == "tms" ? QStringList{"jpg", "png", "tif"} : QStringList();
        // The order is input, second input, output, input kind, output kind, chosen format and
        // offered formats.
        worker.setRun(r.input, QString(), path("out"), r.in, r.out, "png", formats);
        // Called directly instead of starting the thread, so it has finished when it returns and
        // ran can be read at once.
        worker.convertTiles();
        EXPECT_EQ(worker.ran.join(","), r.routine) << r.in << " -> " << r.out;
    }
}

// Covers which files count as tiles and in which order they are listed, since the later steps work
// from this list.
TEST_F(TileStoreConvTest, TileFilesListFoldersFirstByNameWithTheOfferedSuffixesOnly)
{
    const QString xml = tmsFolder("tms", {{10, 12, 5, encodedTile(Qt::red)}, {9, 3, 5, encodedTile(Qt::blue)}});
    writeBytes(path("tms/5/10/12.png.bak"), "old");
    writeBytes(path("tms/5/10/13.PNG"), encodedTile(Qt::green));
    writeBytes(path("tms/beside.png"), encodedTile(Qt::green));
    OsgEarthConvThread worker(nullptr);
    worker.setRun(xml, QString(), path("out.db"), "tms", "mbtiles", "png", {"jpg", "png", "tif"});
    ASSERT_TRUE(worker.collectTileFiles());
    // Names sort as text, so folder 10 comes before folder 9. The suffix test ignores case and
    // looks at the last suffix: 13.PNG is taken and 12.png.bak is not. The image beside the tile
    // map is left out because it lies in no level folder.
    EXPECT_EQ(worker.tileFiles(),
              (QStringList{path("tms/5/10/12.png"), path("tms/5/10/13.PNG"), path("tms/5/9/3.png")}));

    // A link back up the tree adds nothing and ends.
    ASSERT_TRUE(QFile::link(path("tms"), path("tms/5/10/up")));
    OsgEarthConvThread looped(nullptr);
    looped.setRun(xml, QString(), path("out.db"), "tms", "mbtiles", "png", {"jpg", "png", "tif"});
    ASSERT_TRUE(looped.collectTileFiles());
    EXPECT_EQ(looped.tileFiles(), worker.tileFiles());

    // Only files beside the tile map: nothing to convert.
    QDir().mkpath(path("flat"));
    writeBytes(path("flat/1.png"), encodedTile(Qt::red));
    OsgEarthConvThread flat(nullptr);
    flat.setRun(path("flat/tms.xml"), QString(), path("out.db"), "tms", "mbtiles", "png", {"png"});
    EXPECT_FALSE(flat.collectTileFiles());
}

// A stopped run must not touch the file it was to replace. Both ways of building a store are
// tried, from a tile folder and by a merge.
TEST_F(TileStoreConvTest, AStoppedRunKeepsTheOldStoreAndLeavesNoTemporary)
{
    const QString xml = tmsFolder("tms", {{10, 12, 5, encodedTile(Qt::red)}});
    writeStore(path("a.db"), {{0, 0, 1, encodedTile(Qt::red)}});
    writeStore(path("b.db"), {{1, 0, 1, encodedTile(Qt::green)}});
    struct Case
    {
        const char *in, *in2, *inKind;
    } cases[] = {{"tms/tms.xml", "", "tms"}, {"a.db", "b.db", "mbtiles"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.inKind);
        const QString out = path("out.db");
        // Written anew for each case, so the comparison below starts from a known older store.
        writeStore(out, {{1, 1, 1, encodedTile(Qt::blue)}});
        const auto before = readBytes(out);
        OsgEarthConvThread worker(nullptr);
        worker.setRun(c.inKind == QString("tms") ? xml : path(c.in), *c.in2 ? path(c.in2) : QString(), out, c.inKind,
                      "mbtiles", "png", {"png"});
        // The stop is requested before the run begins, on the same thread, so the outcome does not
        // depend on timing.
        worker.requestStop();
        worker.convertTiles();
        EXPECT_EQ(readBytes(out), before);
        // The temporary's name starts with a dot, so QDir lists it only when hidden files are
        // asked for; without that flag the check would pass even with a file left behind.
        EXPECT_TRUE(QDir(work.path()).entryList({".out-*"}, QDir::Files | QDir::Hidden).isEmpty());
    }
}

// A PNG tile going into a PNG store must be copied, not decoded and encoded again, and an older
// store at the output path must be replaced as a whole.
TEST_F(TileStoreConvTest, TmsBecomesAStoreKeepingEachFilesBytes)
{
    const std::string red = encodedTile(Qt::red);
    const QString xml = tmsFolder("tms", {{10, 12, 5, red}});
    writeBytes(path("tms/5/10/12.png.bak"), "old");
    const QString out = path("out.db");
    writeStore(out, {{1, 1, 1, encodedTile(Qt::blue)}}); // an older file the user chose to replace
    TestConvDlg dlg(TmsToMbtiles);
    dlg.findChild<QComboBox*>("formatComboBox")->setCurrentText("png");
    dlg.saveAnswer = out;
    ASSERT_TRUE(dlg.convert(xml));
    // What is opened at the end is the folder holding the output, not the output file.
    EXPECT_EQ(dlg.opened, QStringList{work.path()});
    MBTiles store(out.toStdString(), MBTiles::MODE_READ);
    // One key proves two things: the older store's tile (1, 1, 1) is gone, and the .bak file
    // beside the tile was not taken in.
    ASSERT_EQ(store.getKeys().size(), 1u);
    EXPECT_EQ(store.getKeys()[0], MBTiles::Key(10, 12, 5));
    EXPECT_EQ(store.getStrBuffer(10, 12, 5), red);
    EXPECT_EQ(store.getMetaData("format"), "png");
    EXPECT_EQ(store.getMetaData("bounds"), "-180,-90,180,90");
    EXPECT_NE(store.getMetaData("profile").find("global-geodetic"), std::string::npos) << store.getMetaData("profile");
    EXPECT_TRUE(dlg.findChild<QProgressBar*>("progressBar")->isHidden());
    EXPECT_EQ(dlg.findChild<QPushButton*>("convertPushButton")->text(), "Convert");
    // SQLite itself reads the store: sound, the tile under its key, the format.
    EXPECT_EQ(sqlite(out, "PRAGMA integrity_check"), "ok");
    // The row stays 12, as in the file name: folder and store both count rows from the south, so
    // nothing is flipped on the way.
    EXPECT_EQ(sqlite(out, "SELECT zoom_level, tile_column, tile_row, length(tile_data) FROM tiles"),
              QString("5|10|12|%1").arg(red.size()));
    EXPECT_EQ(sqlite(out, "SELECT value FROM metadata WHERE name = 'format'"), "png");
}

// Writes a store out as JPEG tiles, then reads the folder with osgEarth's own TMS code to show
// that the tile map and the row numbering fit together.
TEST_F(TileStoreConvTest, StoreBecomesATmsFolderOfJpegTilesReadByTheTmsDriver)
{
    const QString in = path("in.db");
    writeStore(in, {{0, 0, 1, encodedTile(Qt::red)}, {3, 1, 1, encodedTile(Qt::blue)}});
    TestConvDlg dlg(MbtilesToTms);
    dlg.findChild<QComboBox*>("formatComboBox")->setCurrentText("jpg");
    dlg.saveAnswer = path("tms/tms.xml");
    ASSERT_TRUE(dlg.convert(in));
    EXPECT_TRUE(QFile::exists(path("tms/1/0/0.jpg")));
    EXPECT_TRUE(QFile::exists(path("tms/1/3/1.jpg")));
    const QString jpeg = tool("gdalinfo", {path("tms/1/3/1.jpg")});
    EXPECT_TRUE(jpeg.contains("Driver: JPEG/JPEG JFIF") && jpeg.contains("Size is 256, 256")) << jpeg.toStdString();
    // Written at JPEG quality 80: the same as the stored tile encoded so.
    osg::ref_ptr<osg::Image> stored = MBTiles(in.toStdString(), MBTiles::MODE_READ).getImage(0, 0, 1);
    ASSERT_TRUE(stored.valid());
    osg::ref_ptr<osgDB::Options> q80 = new osgDB::Options("JPEG_QUALITY 80");
    // The expected file is made from the stored tile in two steps, the image prepared for jpg and
    // then the writer at quality 80. Comparing bytes fixes both steps, where comparing pixels
    // would need a tolerance.
    osg::ref_ptr<const osg::Image> rgb = osgEarth::Util::TMSPackager::imageForExtension(stored.get(), "jpg");
    ASSERT_TRUE(osgDB::writeImageFile(*rgb, path("q80.jpg").toStdString(), q80.get()));
    EXPECT_EQ(readBytes(path("tms/1/0/0.jpg")), readBytes(path("q80.jpg")));

    osg::ref_ptr<osgEarth::Util::TMS::TileMap> map =
        osgEarth::Util::TMS::TileMapReaderWriter::read(path("tms/tms.xml").toStdString());
    ASSERT_TRUE(map.valid());
    EXPECT_EQ(map->format.mimeType, "image/jpeg");
    EXPECT_EQ(map->tileSets.size(), 23u);
    EXPECT_EQ(map->title, "default");

    osg::ref_ptr<osgEarth::TileSource> tms = OsgEarthConvDlg::openTileSource(path("tms/tms.xml"), "tms");
    ASSERT_TRUE(tms.valid());
    // Row 1 from the south is row 0 from the north at level 1.
    osg::ref_ptr<osg::Image> image = tms->createImage(osgEarth::TileKey(1, 3, 0, tms->getProfile()));
    ASSERT_TRUE(image.valid());
    const osg::Vec4 c = image->getColor(128, 128);
    // JPEG loses some precision, so the blue of tile (3, 1) is checked with a margin rather than
    // for exact values.
    EXPECT_LT(c.r(), 0.1f);
    EXPECT_GT(c.b(), 0.9f);
}

// The first dialog turns a TFS folder into a store, the second turns that store into a new folder,
// and the tiles must come out with the bytes they went in with.
TEST_F(TileStoreConvTest, TfsFoldersGoThroughAStoreAndBackByteForByte)
{
    const QString in = tfsFolder("tfs");
    TestConvDlg toStore(TfsToMbtiles);
    toStore.saveAnswer = path("features.db");
    ASSERT_TRUE(toStore.convert(in));
    {
        // The block closes this store before the second dialog opens the same file.
        MBTiles store(path("features.db").toStdString(), MBTiles::MODE_READ);
        EXPECT_EQ(store.getKeys().size(), 2u);
        EXPECT_EQ(store.getMetaData("format"), "json");
        EXPECT_EQ(store.getMetaData("FirstLevel"), "1");
        EXPECT_EQ(store.getMetaData("MaxLevel"), "1");
        EXPECT_EQ(store.getMetaData("BoundingBox"), "-180,-90,180,90");
        EXPECT_FALSE(store.getMetaData("SRS").empty());
    }
    TestConvDlg back(MbtilesToTfs);
    back.saveAnswer = path("back/tfs.xml");
    ASSERT_TRUE(back.convert(path("features.db")));
    EXPECT_EQ(readBytes(path("back/1/0/0.json")), json(0));
    EXPECT_EQ(readBytes(path("back/1/1/0.json")), json(1));
    EXPECT_EQ(sqlite(path("features.db"), "PRAGMA integrity_check"), "ok");
    // Reads a returned tile with a tool that knows nothing of this program, so the file must be
    // valid GeoJSON and not merely equal to its source.
    const QString features = tool("ogrinfo", {"-ro", "-al", "-so", path("back/1/1/0.json")});
    EXPECT_TRUE(features.contains("Feature Count: 1") && features.contains("Geometry: Point"))
        << features.toStdString();

    osgEarth::Config conf;
    conf.set("url", path("back/tfs.xml").toStdString());
    osg::ref_ptr<osgEarth::Drivers::TFSFeatureSource> tfs = new osgEarth::Drivers::TFSFeatureSource(
        osgEarth::Features::FeatureSourceOptions(osgEarth::ConfigOptions(conf)));
    ASSERT_TRUE(tfs->open().isOK()) << tfs->open().toString();
    EXPECT_EQ(tfs->getFeatureProfile()->getFirstLevel(), 1);
    osg::ref_ptr<osgEarth::Features::FeatureCursor> cursor =
        tfs->createFeatureCursor(osgEarth::TileKey(1, 1, 1, tfs->getFeatureProfile()->getProfile()));
    ASSERT_TRUE(cursor.valid() && cursor->hasMore());
    EXPECT_EQ(cursor->nextFeature()->getInt("i"), 1);
}

// The format entry of a store serves as the suffix of its tile files. One that contains path
// separators must yield no tile, while the run still ends normally and writes its layer document.
TEST_F(TileStoreConvTest, AStoreFormatThatIsNoPlainNameWritesNoTile)
{
    const QString in = path("crafted.db");
    {
        // Used as a suffix, this value would lead out of the tile's own folder. The block closes
        // the store before the dialog reads it.
        MBTiles store(in.toStdString(), MBTiles::MetaData{{"format", "png/../../x"}});
        store.putStrBuffer(0, 0, 1, "payload", true);
    }
    TestConvDlg dlg(MbtilesToTfs);
    dlg.saveAnswer = path("deep/er/tfs.xml");
    ASSERT_TRUE(dlg.convert(in));
    EXPECT_TRUE(QFile::exists(path("deep/er/tfs.xml")));
    // Lists the whole work folder and not just the output folder, so a file written in any other
    // place below it would show up as well.
    QDirIterator it(work.path(), QDir::Files, QDirIterator::Subdirectories);
    QStringList files;
    while (it.hasNext())
        files << QDir(work.path()).relativeFilePath(it.next());
    files.sort();
    EXPECT_EQ(files, (QStringList{"crafted.db", "deep/er/tfs.xml"}));
}

// The larger file is taken as the base and the other is merged into it, whichever order they are
// given in. The steps build on each other, so the state of small.db matters as the test goes on.
TEST_F(TileStoreConvTest, MergeCopiesTheLargerStoreAndMergesTheOtherIntoIt)
{
    // The 512 pixel JPEG tiles are there to make large.db the bigger file.
    const std::string red = encodedTile(Qt::red), blue = encodedTile(Qt::blue),
                      big = encodedTile(Qt::green, "JPG", 512);
    const QString large = path("large.db"), small = path("small.db");
    // A function because the merge in place further down changes small.db, after which the inputs
    // have to be made again.
    auto makeInputs = [&] {
        writeStore(large, {{0, 0, 1, big}, {1, 0, 1, big}, {2, 0, 2, red}});
        writeStore(small, {{2, 0, 2, blue}, {5, 5, 3, blue}});
    };
    makeInputs();
    // The size decides which store is the base and so which tile wins at a shared place. If the
    // encoded sizes ever changed, this would fail here instead of in the checks below.
    ASSERT_GT(QFileInfo(large).size(), QFileInfo(small).size());
    auto keysOf = [](const QString& file) {
        MBTiles store(file.toStdString(), MBTiles::MODE_READ);
        return store.getKeys().size();
    };

    // Into a new output; the smaller input's tile replaces the larger's where both hold one.
    TestConvDlg dlg(Merge);
    dlg.saveAnswer = path("merged.db");
    ASSERT_TRUE(dlg.convert(small, large));
    EXPECT_TRUE(dlg.asked.isEmpty()) << "equal headers ask nothing";
    // Three tiles and two tiles with place (2, 0, 2) in common: 3 + 2 - 1 = 4.
    EXPECT_EQ(keysOf(path("merged.db")), 4u);
    EXPECT_EQ(sqlite(path("merged.db"), "PRAGMA integrity_check"), "ok");
    EXPECT_EQ(sqlite(path("merged.db"), "SELECT count(*) FROM tiles"), "4");
    EXPECT_EQ(MBTiles(path("merged.db").toStdString(), MBTiles::MODE_READ).getStrBuffer(2, 0, 2), blue);
    EXPECT_EQ(keysOf(large), 3u) << "inputs are left alone";

    // An existing unrelated output is replaced, not merged into.
    writeStore(path("old.db"), {{7, 7, 7, red}});
    dlg.saveAnswer = path("old.db");
    ASSERT_TRUE(dlg.convert(large, small));
    EXPECT_EQ(keysOf(path("old.db")), 4u);
    // An empty buffer means the store has no tile at that place, so the old content was dropped
    // and not mixed in.
    EXPECT_TRUE(MBTiles(path("old.db").toStdString(), MBTiles::MODE_READ).getStrBuffer(7, 7, 7).empty());

    // An output that is one of the inputs is merged in place.
    dlg.saveAnswer = small;
    ASSERT_TRUE(dlg.convert(large, small));
    EXPECT_EQ(keysOf(small), 4u);
    // The winner is now the other one. With small.db as the output it becomes the base despite its
    // size, large.db is merged into it, and the red tile replaces the blue.
    EXPECT_EQ(MBTiles(small.toStdString(), MBTiles::MODE_READ).getStrBuffer(2, 0, 2), red);

    // A store merged with itself is only copied.
    makeInputs();
    dlg.saveAnswer = path("self.db");
    ASSERT_TRUE(dlg.convert(small, small));
    // Equal bytes of the whole file show a plain copy; adding tiles or changing metadata would
    // have altered it.
    EXPECT_EQ(readBytes(path("self.db")), readBytes(small));
}

// Both stores hold the same tile and differ only in the format their metadata names, so the
// question comes from the headers alone.
TEST_F(TileStoreConvTest, MergingStoresWithDifferentHeadersAsksFirst)
{
    writeStore(path("a.db"), {{0, 0, 0, encodedTile(Qt::red)}}, "png");
    writeStore(path("b.db"), {{0, 0, 0, encodedTile(Qt::red)}}, "jpg");
    TestConvDlg dlg(Merge);
    dlg.saveAnswer = path("m.db");
    dlg.yes = false;
    // Done by hand instead of through convert(), which would wait for the end of a run that never
    // starts once the answer is no.
    dlg.findChild<QLineEdit*>("urlLineEdit")->setText(path("a.db"));
    dlg.findChild<QLineEdit*>("urlLineEdit2")->setText(path("b.db"));
    dlg.findChild<QPushButton*>("convertPushButton")->click();
    // Must be fatal: the next line reads the first question and would index an empty list.
    ASSERT_EQ(dlg.asked.size(), 1);
    EXPECT_TRUE(dlg.asked[0].startsWith("Two Mbtiles files have different headers!"));
    EXPECT_FALSE(dlg.worker()->isRunning());
    EXPECT_FALSE(QFile::exists(path("m.db")));
    EXPECT_EQ(dlg.findChild<QPushButton*>("convertPushButton")->text(), "Merge");
}

// Each level becomes a GeoTIFF named after it and cut to the range of tiles that the level holds.
TEST_F(TileStoreConvTest, StoresAreStitchedIntoOneMosaicPerLevel)
{
    const std::string red = encodedTile(Qt::red), blue = encodedTile(Qt::blue), white = encodedTile(Qt::white);
    // Level 5 spans columns 10 to 12 and rows 20 to 21, so its mosaic is 3 x 256 = 768 wide and 2
    // x 256 = 512 high. Places without a tile, such as (10, 20), still take up room.
    std::vector<StoreTile> tiles{
        {0, 0, 3, white}, {0, 0, 4, white}, {10, 21, 5, red}, {12, 20, 5, blue}, {11, 20, 5, white}};
    const QString in = path("in.db");
    writeStore(in, tiles);
    QDir().mkpath(path("mosaics"));
    writeBytes(path("mosaics/5.tif"), "not a tiff"); // an older file is replaced
    TestConvDlg dlg(MbtilesToBigTif);
    dlg.folderAnswer = path("mosaics");
    ASSERT_TRUE(dlg.convert(in));
    EXPECT_EQ(dlg.opened, QStringList{path("mosaics")});
    for (const char* level : {"3.tif", "4.tif", "5.tif"})
        EXPECT_TRUE(QFile::exists(path("mosaics/") + level)) << level;
    const QString mosaic = tool("gdalinfo", {path("mosaics/5.tif")});
    EXPECT_TRUE(mosaic.contains("Driver: GTiff/GeoTIFF") && mosaic.contains("Size is 768, 512") &&
                mosaic.contains("WGS 84"))
        << mosaic.toStdString();

    GDALDataset* ds = static_cast<GDALDataset*>(GDALOpen(path("mosaics/5.tif").toUtf8().constData(), GA_ReadOnly));
    ASSERT_TRUE(ds);
    EXPECT_EQ(ds->GetRasterXSize(), 768);
    EXPECT_EQ(ds->GetRasterYSize(), 512);
    double gt[6];
    ds->GetGeoTransform(gt);
    EXPECT_DOUBLE_EQ(gt[1], 360.0 / 64 / 256) << "2 x 1 tiles at level 0, 64 across at level 5";
    // A tile is 360 / 64 = 5.625 degrees wide, so the west edge of column 10 is -180 + 56.25 =
    // -123.75.
    EXPECT_DOUBLE_EQ(gt[0], -180 + 10 * 256 * gt[1]);
    // The origin of a GeoTIFF is its top edge. Row 21, counted from the south, ends where row 22
    // begins: -90 + 22 x 5.625 = 33.75.
    EXPECT_DOUBLE_EQ(gt[3], -90 + 22 * 256 * (180.0 / 32 / 256));
    GDALClose(ds);
    // Image rows run down from the north, so tile row 21 is at the top and row 20 starts at pixel
    // row 256.
    EXPECT_EQ(pixelOf(path("mosaics/5.tif"), 5, 5), QColor(Qt::red)) << "tile (10, 21) at (0, 0)";
    EXPECT_EQ(pixelOf(path("mosaics/5.tif"), 512 + 5, 256 + 5), QColor(Qt::blue)) << "tile (12, 20) at (512, 256)";
    EXPECT_EQ(pixelOf(path("mosaics/5.tif"), 256 + 5, 256 + 5), QColor(Qt::white));
}

// The number of bands is taken from one sample tile, so a mosaic may receive tiles with fewer
// bands than it has. Such a tile must still show its own colours.
TEST_F(TileStoreConvTest, TilesWithFewerBandsThanTheSampleFillTheirBands)
{
    const std::string rgba = encodedTile(QColor(255, 0, 0, 255), "PNG", 256, true);
    // The middle one of the three keys is (1, 0, 2), which has alpha, so the mosaic gets four
    // bands and the blue tile without alpha has to fit into them.
    writeStore(path("mixed.db"), {{0, 0, 2, rgba}, {1, 0, 2, rgba}, {2, 0, 2, encodedTile(Qt::blue)}});
    TestConvDlg dlg(MbtilesToBigTif);
    dlg.folderAnswer = path("mixed");
    QDir().mkpath(dlg.folderAnswer);
    ASSERT_TRUE(dlg.convert(path("mixed.db")));
    GDALDataset* ds = static_cast<GDALDataset*>(GDALOpen(path("mixed/2.tif").toUtf8().constData(), GA_ReadOnly));
    ASSERT_TRUE(ds);
    EXPECT_EQ(ds->GetRasterCount(), 4) << "bands of the sample, the middle key";
    GDALClose(ds);
    EXPECT_EQ(pixelOf(path("mixed/2.tif"), 5, 5), QColor(Qt::red));
    // Column 2 begins at pixel 2 x 256 = 512, so this point lies inside the tile without alpha.
    EXPECT_EQ(pixelOf(path("mixed/2.tif"), 512 + 5, 5), QColor(Qt::blue));
}

// The mode starts out with tms as its input kind, but the worker's kind follows the input given: a
// path ending in .db is read as a store.
TEST_F(TileStoreConvTest, TmsFoldersAreStitchedInTileStitchingModeAndStoresByTheirSuffix)
{
    const QString xml = tmsFolder("tms", {{10, 21, 5, encodedTile(Qt::red)}, {12, 20, 5, encodedTile(Qt::blue)}});
    TestConvDlg dlg(TileStitching);
    dlg.folderAnswer = path("fromTms");
    QDir().mkpath(dlg.folderAnswer);
    ASSERT_TRUE(dlg.convert(xml));
    EXPECT_EQ(dlg.worker()->inputKind(), "tms");
    EXPECT_EQ(pixelOf(path("fromTms/5.tif"), 5, 5), QColor(Qt::red));
    // Tile (12, 20) lies two columns right of and one row below the corner tile (10, 21), so its
    // point (5, 5) is at 2 x 256 + 5 = 517 and 256 + 5 = 261.
    EXPECT_EQ(pixelOf(path("fromTms/5.tif"), 517, 261), QColor(Qt::blue));
    EXPECT_EQ(dlg.worker()->copiedTiles(), 2);

    // The same dialog takes a store by its suffix.
    writeStore(path("in.db"), {{3, 3, 2, encodedTile(Qt::green)}});
    dlg.folderAnswer = path("fromStore");
    QDir().mkpath(dlg.folderAnswer);
    ASSERT_TRUE(dlg.convert(path("in.db")));
    EXPECT_EQ(dlg.worker()->inputKind(), "mbtiles");
    EXPECT_TRUE(QFile::exists(path("fromStore/2.tif")));
}

// In this mode the dialog has no fixed output kind. The worker gets it from the chosen file's
// suffix, .db for a store and .xml for a tile folder.
TEST_F(TileStoreConvTest, GeoTiffsBecomeStoresThroughGdal)
{
    const QString tif = path("in.tif");
    writeGeoTiff(tif, 64, 64, 10, 10, 11, 11);
    TestConvDlg dlg(MapTiler);
    dlg.findChild<QComboBox*>("formatComboBox")->setCurrentText("tif");
    dlg.saveAnswer = path("out.db");
    ASSERT_TRUE(dlg.convert(tif));
    EXPECT_EQ(dlg.worker()->outputKind(), "mbtiles");
    // The intermediate file next to the output must be gone once the run is over.
    EXPECT_FALSE(QFile::exists(path("out.partial_tiles.db")));
    MBTiles store(path("out.db").toStdString(), MBTiles::MODE_READ);
    const std::vector<MBTiles::Key> keys = store.getKeys();
    ASSERT_FALSE(keys.empty());
    EXPECT_EQ(sqlite(path("out.db"), "PRAGMA integrity_check"), "ok");
    EXPECT_EQ(sqlite(path("out.db"), "SELECT count(*) FROM tiles"), QString::number(keys.size()));
    // A PNG file starts with one byte that is no letter, followed by the letters PNG, hence the
    // offset of 1. The chosen format is tif, yet the stored tiles are PNG.
    EXPECT_EQ(store.getStrBuffer(keys[0].x, keys[0].y, keys[0].level).substr(1, 3), "PNG") << "lossless tiles";
    EXPECT_EQ(dlg.findChild<QProgressBar*>("progressBar")->maximum(), 100);

    // An XML output has no conversion from a GeoTIFF: the run ends at once.
    dlg.saveAnswer = path("tms.xml");
    ASSERT_TRUE(dlg.convert(tif));
    EXPECT_EQ(dlg.worker()->outputKind(), "tms");
    EXPECT_FALSE(QFile::exists(path("tms.xml")));
    // The bar reaches its end although nothing was converted, so the user sees a finished run and
    // not a stuck one.
    EXPECT_EQ(dlg.findChild<QProgressBar*>("progressBar")->value(), 100);
}

// With no save answer set the chooser counts as cancelled: no worker starts and the stored output
// path stays as it was.
TEST_F(TileStoreConvTest, ACancelledSaveDialogChangesNothing)
{
    TestConvDlg dlg(TmsToMbtiles);
    // Written after the dialog was built, so the proposal checked below proves that the last
    // output is looked up at the click and not kept from construction.
    QSettings(QSettings::NativeFormat, QSettings::UserScope, "Quorvia", "TmsToMbtiles")
        .setValue("OutUrl", work.path() + "/x.db");
    dlg.findChild<QLineEdit*>("urlLineEdit")->setText(path("tms.xml"));
    dlg.findChild<QPushButton*>("convertPushButton")->click();
    // The proposal keeps the folder of the last output but not its file name.
    EXPECT_EQ(dlg.starts.value(0), work.path() + "/untitled.db") << "proposed in the last output's folder";
    EXPECT_EQ(dlg.starts.value(1), "*.db");
    EXPECT_FALSE(dlg.worker()->isRunning());
    EXPECT_EQ(QSettings(QSettings::NativeFormat, QSettings::UserScope, "Quorvia", "TmsToMbtiles").value("OutUrl"),
              work.path() + "/x.db");
    EXPECT_TRUE(dlg.findChild<QProgressBar*>("progressBar")->isHidden());
}

// Destroys the dialog while its worker is writing and counts what was written by then.
TEST_F(TileStoreConvTest, ClosingTheDialogDuringARunStopsItAtTheNextTile)
{
    std::vector<StoreTile> tiles;
    const std::string red = encodedTile(Qt::red, "PNG", 64);
    // 40 x 40 = 1600 tiles, enough work for the run to be still going when the dialog is deleted.
    for (int x = 0; x < 40; ++x)
        for (int y = 0; y < 40; ++y)
            tiles.push_back({x, y, 6, red});
    writeStore(path("many.db"), tiles);
    // On the heap, because the test has to choose the moment of destruction.
    auto* dlg = new TestConvDlg(MbtilesToTms);
    dlg->findChild<QComboBox*>("formatComboBox")->setCurrentText("png");
    dlg->saveAnswer = path("tms/tms.xml");
    dlg->findChild<QLineEdit*>("urlLineEdit")->setText(path("many.db"));
    dlg->findChild<QPushButton*>("convertPushButton")->click();
    // If the run had already ended here, the deletion below would prove nothing about stopping.
    ASSERT_TRUE(dlg->worker()->isRunning());
    delete dlg; // waits for the worker, which stops at its next tile
    QDirIterator it(path("tms"), {"*.png"}, QDir::Files, QDirIterator::Subdirectories);
    int written = 0;
    while (it.hasNext()) {
        it.next();
        ++written;
    }
    // Counted after the worker has ended, so the number can no longer grow. Fewer than all 1600
    // files means that the run was cut short.
    EXPECT_LT(written, 1600);
}

namespace {

// The permissions any new file of this process gets (its umask applied).
QFileDevice::Permissions newFilePermissions(const QString& folder)
{
    // Creating a file shows the effect of the umask without touching it; asking the system for the
    // mask directly would mean setting it for the whole process.
    QFile probe(folder + "/probe-new-file");
    probe.open(QIODevice::WriteOnly | QIODevice::NewOnly);
    const QFileDevice::Permissions permissions = probe.permissions();
    probe.remove();
    return permissions;
}

} // namespace

// A TMS input may be the tile map or the folder that holds it, and both must give the same tiles.
// The store's name entry comes from the file the user chose, not from any temporary.
TEST_F(TileStoreConvTest, TmsInputsAsFolderOrTileMapGiveAStoreNamedAfterTheChosenFileWithANewFilesMode)
{
    const std::string red = encodedTile(Qt::red);
    tmsFolder("tms", {{10, 12, 5, red}, {11, 12, 5, red}});
    QDir().mkpath(path("empty"));
    // Taken from the work folder before the runs, as the mode each finished store is expected to
    // have.
    const QFileDevice::Permissions fresh = newFilePermissions(work.path());
    const struct
    {
        const char* input; // below the work folder
        int tiles;         // -1: refused
        const char* problem;
    } cases[] = {
        {"tms/tms.xml", 2, ""},
        {"tms", 2, ""},
        {"empty", -1, "is a folder without a \"tms.xml\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.input);
        // The slash is replaced so that the name stays within the work folder: tms/tms.xml gives
        // from-tms_tms.xml.db.
        const QString out = path(QString("from-%1.db").arg(QString(c.input).replace('/', '_')));
        TestConvDlg dlg(TmsToMbtiles);
        dlg.findChild<QComboBox*>("formatComboBox")->setCurrentText("png");
        dlg.saveAnswer = out;
        // True for the refused folder as well, since convert() reports only that the run ended.
        ASSERT_TRUE(dlg.convert(path(c.input)));
        if (c.tiles < 0) {
            EXPECT_FALSE(QFile::exists(out));
            ASSERT_EQ(dlg.problems.size(), 1);
            EXPECT_TRUE(dlg.problems[0].contains(c.problem)) << dlg.problems[0].toStdString();
            continue;
        }
        EXPECT_TRUE(dlg.problems.isEmpty()) << dlg.problems.join("\n").toStdString();
        EXPECT_EQ(sqlite(out, "SELECT count(*) FROM tiles"), QString::number(c.tiles));
        // completeBaseName() drops just the last suffix, so from-tms_tms.xml.db must be stored
        // under the name from-tms_tms.xml; baseName() would already stop at the first dot.
        EXPECT_EQ(sqlite(out, "SELECT value FROM metadata WHERE name = 'name'"), QFileInfo(out).completeBaseName());
        EXPECT_EQ(sqlite(out, "SELECT value FROM metadata WHERE name = 'format'"), "png");
        // Temporary files are commonly created for their owner alone. A store that replaces the
        // output must not keep such a mode, or other users who can read ordinary new files could
        // not read it.
        EXPECT_EQ(QFileInfo(out).permissions(), fresh);
    }
    EXPECT_TRUE(QDir(work.path()).entryList({".from-*"}, QDir::Files | QDir::Hidden).isEmpty()) << "no temporary left";
}

// The merged store can name one format, so tiles of the other have to be converted, and the user
// is told what changed.
TEST_F(TileStoreConvTest, AMergeOfStoresInTwoFormatsKeepsEveryTileInTheFormatItsMetadataNames)
{
    // A JPEG store of twenty tiles (the larger file) and a PNG store of two,
    // one of them at a place the JPEG store holds too.
    const std::string jpeg = encodedTile(Qt::blue, "JPG"), png = encodedTile(Qt::red, "PNG", 256, true);
    std::vector<StoreTile> jpegTiles;
    for (int x = 0; x < 20; ++x)
        jpegTiles.push_back({x, 0, 3, jpeg});
    writeStore(path("photo.db"), jpegTiles, "jpg");
    writeStore(path("drawn.db"), {{0, 0, 3, png}, {25, 1, 3, png}}, "png");
    // The larger store is the base and its format is the one kept. The expected jpg below depends
    // on this order of sizes.
    ASSERT_GT(QFileInfo(path("photo.db")).size(), QFileInfo(path("drawn.db")).size());
    // Each of these stores is a temporary object destroyed at the end of its statement, so both
    // files are closed before the merge. The boxes overlap without one containing the other, which
    // shows whether they are united.
    MBTiles(path("photo.db").toStdString()).setMetaData("bounds", "0,0,10,10");
    MBTiles(path("drawn.db").toStdString()).setMetaData("bounds", "-20,-5,5,5");

    TestConvDlg dlg(Merge);
    dlg.saveAnswer = path("merged.db");
    // The headers differ, so the dialog asks first; yes is true by default and the run goes on.
    ASSERT_TRUE(dlg.convert(path("photo.db"), path("drawn.db")));
    const QString out = path("merged.db");
    // Twenty tiles and two tiles with (0, 0, 3) in common make 20 + 2 - 1 = 21. The bounds are the
    // union: the smaller west and south, -20 and -5, and the larger east and north, 10 and 10.
    const struct
    {
        const char* query;
        const char* want;
    } checks[] = {
        {"SELECT count(*) FROM tiles", "21"},
        // Every tile is a JPEG (its first bytes), as the metadata says.
        {"SELECT count(*) FROM tiles WHERE hex(substr(tile_data, 1, 3)) = 'FFD8FF'", "21"},
        {"SELECT value FROM metadata WHERE name = 'format'", "jpg"},
        {"SELECT value FROM metadata WHERE name = 'name'", "merged"},
        {"SELECT value FROM metadata WHERE name = 'bounds'", "-20,-5,10,10"},
        {"SELECT count(*) FROM tiles WHERE zoom_level = 3 AND tile_column = 25 AND tile_row = 1", "1"},
    };
    for (const auto& c : checks)
        EXPECT_EQ(sqlite(out, c.query), c.want) << c.query;
    // The tiles that changed format and the one that took another's place are told.
    ASSERT_EQ(dlg.problems.size(), 1);
    EXPECT_TRUE(dlg.problems[0].contains("2 tiles of drawn.db were stored as jpg in place of png"))
        << dlg.problems[0].toStdString();
    EXPECT_TRUE(dlg.problems[0].contains("1 tiles of drawn.db replaced the tiles stored at the same places"))
        << dlg.problems[0].toStdString();
}
