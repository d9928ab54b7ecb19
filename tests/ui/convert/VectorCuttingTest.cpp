/*
 * Checks the cutting of a vector source into grid blocks, first on the worker object called
 * directly in the test thread, then through the dialog that runs it in the background. Sources are
 * small shapefiles of lon/lat rectangles, and results are judged by the block files found on disk,
 * reopened to read their area and id. The grid starts at -180, -90, so with 10 degree blocks
 * column 18, row 9 covers 0 to 10 in both directions. The dialog tests replace its questions with
 * canned answers and take the opening of the result folder as the sign that a run has ended.
 */
#include "ConvertFixture.h"
#include "TestSupport.h"
#include "VectorCuttingDlg.h"
#include "VectorCuttingThread.h"

#include <QCheckBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <gdal_priv.h>
#include <ogrsf_frmts.h>

namespace {

// A polygon shapefile with the fields id (integer), v (real) and name (text);
// each polygon is a lon/lat rectangle.
QString writeSource(const QString& folder, const std::vector<OGREnvelope>& boxes, bool unset = false)
{
    GDALAllRegister();
    const QString path = folder + "/src.shp";
    GDALDriver* driver = GetGDALDriverManager()->GetDriverByName("ESRI Shapefile");
    GDALDataset* ds = driver->Create(path.toUtf8().constData(), 0, 0, 0, GDT_Unknown, nullptr);
    OGRSpatialReference wgs84;
    wgs84.SetWellKnownGeogCS("WGS84");
    OGRLayer* layer = ds->CreateLayer("src", &wgs84, wkbPolygon, nullptr);
    OGRFieldDefn id("id", OFTInteger), v("v", OFTReal), name("name", OFTString);
    layer->CreateField(&id);
    layer->CreateField(&v);
    layer->CreateField(&name);
    int n = 0;
    for (const OGREnvelope& e : boxes) {
        OGRFeature* f = OGRFeature::CreateFeature(layer->GetLayerDefn());
        if (!unset) {
            // Numbering starts at 1, so an id of 0 read back from a block means the value was not
            // carried over.
            f->SetField("id", ++n);
            f->SetField("v", 2.5);
            f->SetField("name", "area");
        }
        OGRLinearRing ring;
        // The corners run clockwise, as shapefiles store outer rings, and the first is repeated to
        // close the ring.
        ring.addPoint(e.MinX, e.MinY);
        ring.addPoint(e.MinX, e.MaxY);
        ring.addPoint(e.MaxX, e.MaxY);
        ring.addPoint(e.MaxX, e.MinY);
        ring.addPoint(e.MinX, e.MinY);
        OGRPolygon polygon;
        polygon.addRing(&ring);
        // SetGeometry stores a copy, so the polygon on the stack may go away at the end of the
        // loop body.
        f->SetGeometry(&polygon);
        EXPECT_EQ(OGRERR_NONE, layer->CreateFeature(f));
        OGRFeature::DestroyFeature(f);
    }
    // Closing writes the file out and frees the dataset; a reader given the path before that could
    // find it incomplete.
    GDALClose(ds);
    return path;
}

// Takes both longitudes first and then both latitudes, not two corner points: box(5, 35, 1, 9) is
// 30 degrees wide and 8 high.
OGREnvelope box(double x0, double x1, double y0, double y1)
{
    OGREnvelope e;
    e.MinX = x0;
    e.MaxX = x1;
    e.MinY = y0;
    e.MaxY = y1;
    return e;
}

// What a block file holds: the area summed over its features, in square degrees, and the id of the
// last one read. An area of -1 means the file could not be opened, which keeps it apart from an
// empty file with area 0.
struct Block
{
    double area = 0;
    int id = 0;
};

Block readBlock(const QString& path)
{
    Block b;
    GDALDataset* ds = static_cast<GDALDataset*>(GDALOpenEx(path.toUtf8().constData(), GDAL_OF_VECTOR, 0, 0, 0));
    if (!ds) {
        b.area = -1;
        return b;
    }
    OGRLayer* layer = ds->GetLayer(0);
    while (OGRFeature* f = layer->GetNextFeature()) {
        // toPolygon is a plain cast, so this expects simple polygons, which is what a rectangle
        // clipped by a grid block gives.
        b.area += f->GetGeometryRef()->toPolygon()->get_Area();
        b.id = f->GetFieldAsInteger("id");
        // GetNextFeature hands over ownership, so each feature is destroyed here before the
        // dataset is closed.
        OGRFeature::DestroyFeature(f);
    }
    GDALClose(ds);
    return b;
}

} // namespace

// The block count rounds columns and rows up, while the progress maximum truncates the unrounded
// product. At size 50, 360/50 = 7.2 and 180/50 = 3.6 give 8 x 4 = 32 blocks but a maximum of 7.2 x
// 3.6 = 25.92, cut to 25. At size 90 both are 4 x 2 = 8.
TEST(VectorCutting, GridArithmeticAndNames)
{
    QTemporaryDir dir;
    VectorCuttingThread thread;
    thread.readVector(writeSource(dir.path(), {box(-179, 179, -89, 89)}));
    const struct
    {
        double size;
        int blocks, maximum;
    } cases[] = {{90, 8, 8}, {50, 32, 25}};
    for (const auto& c : cases) {
        int maximum = -1, values = 0, last = -1;
        QObject::connect(&thread, &VectorCuttingThread::setProgressMaxValue, [&](int m) { maximum = m; });
        QObject::connect(&thread, &VectorCuttingThread::setProgressValue, [&](int v) {
            ++values;
            last = v;
        });
        QDir(dir.path()).mkpath(QString::number(c.size));
        thread.savePath = dir.path() + "/" + QString::number(c.size) + "/";
        thread.centroidMethod = true;
        thread.cutBlocks(c.size, c.size);
        EXPECT_EQ(maximum, c.maximum) << c.size;
        // Progress is reported one time more than there are blocks, and the last value equals the
        // maximum, so the bar ends full even where 32 blocks meet a maximum of 25.
        EXPECT_EQ(values - 1, c.blocks) << c.size;
        EXPECT_EQ(last, c.maximum) << c.size;
        // The lambdas hold references to this pass's locals, so they must be disconnected before
        // the next pass, which connects its own.
        thread.disconnect();
    }
    EXPECT_EQ(VectorCuttingThread::blockName(10, 10, 3, 1), "10.000000_10.000000_3_1");
    // The box is centred on 0, 0, a corner of block 2_1, so the centroid method puts it there.
    // Block 0_0 ends at longitude -90, and a block that gets nothing must not leave an empty file
    // behind.
    EXPECT_TRUE(QFile::exists(dir.path() + "/90/90.000000_90.000000_2_1.shp"));
    EXPECT_FALSE(QFile::exists(dir.path() + "/90/90.000000_90.000000_0_0.shp") &&
                 readBlock(dir.path() + "/90/90.000000_90.000000_0_0.shp").area == 0);
}

// The box spans longitudes 5 to 32 and is 8 high, so columns 18 to 21 cut widths of 5, 10, 10 and
// 2, giving areas 40, 80, 80 and 16. Its centroid at 18.5 lies in column 19 (10 to 20), where the
// id survives; the other pieces read back as 0.
TEST(VectorCutting, ClippingKeepsValuesOnlyInTheCentroidsBlock)
{
    QTemporaryDir dir;
    VectorCuttingThread thread;
    thread.readVector(writeSource(dir.path(), {box(5, 32, 1, 9)}));
    thread.savePath = dir.path() + "/";
    thread.centroidMethod = false;
    thread.driverName = "ESRI Shapefile";
    for (int i = 18; i <= 21; ++i) {
        thread.cutBlock(i, 9, 10, 10);
    }
    const struct
    {
        int column;
        double area;
        int id;
    } expected[] = {{18, 40, 0}, {19, 80, 1}, {20, 80, 0}, {21, 16, 0}};
    for (const auto& e : expected) {
        const Block b = readBlock(dir.path() + "/" + VectorCuttingThread::blockName(10, 10, e.column, 9) + ".shp");
        EXPECT_NEAR(b.area, e.area, 1e-6) << e.column;
        EXPECT_EQ(b.id, e.id) << e.column;
    }
}

// The centroid of 5 to 35 is 20, the shared edge of columns 19 and 20. Each receives the uncut
// polygon, 30 x 8 = 240, with its id, whereas column 18 overlaps the box but gets no file.
TEST(VectorCutting, CentroidOnAnEdgeGoesWholeIntoBothBlocks)
{
    QTemporaryDir dir;
    VectorCuttingThread thread;
    thread.readVector(writeSource(dir.path(), {box(5, 35, 1, 9)}));
    thread.savePath = dir.path() + "/";
    thread.centroidMethod = true;
    thread.driverName = "GeoJSON";
    for (int i = 18; i <= 21; ++i) {
        thread.cutBlock(i, 9, 10, 10);
    }
    for (int i : {19, 20}) {
        const Block b = readBlock(dir.path() + "/" + VectorCuttingThread::blockName(10, 10, i, 9) + ".geojson");
        EXPECT_NEAR(b.area, 240, 1e-6) << i;
        EXPECT_EQ(b.id, 1) << i;
    }
    EXPECT_FALSE(QFile::exists(dir.path() + "/" + VectorCuttingThread::blockName(10, 10, 18, 9) + ".geojson"));
}

// Each step must return without a crash, and the feature counts show the state left behind: 0
// after a source that cannot be opened, still 1 after a block that cannot be written.
TEST(VectorCutting, NothingReadOrUnwritableIsReportedNotDereferenced)
{
    VectorCuttingThread thread;
    thread.cutBlocks(90, 90); // no source yet
    thread.readVector("/nonexistent/none.shp");
    EXPECT_EQ(thread.featureCount(), 0u);
    QTemporaryDir dir;
    thread.readVector(writeSource(dir.path(), {box(1, 2, 1, 2)}));
    thread.savePath = "/nonexistent/folder/";
    thread.cutBlock(18, 9, 10, 10); // the block file cannot be created
    EXPECT_EQ(thread.featureCount(), 1u);
}

namespace {

// Answers the dialog's questions from fields and records the calls, so no modal window blocks a
// test. Set folder and replace before clicking the cutting button; opened fills when a run ends,
// also after a stop.
class TestVectorCuttingDlg : public VectorCuttingDlg
{
public:
    using VectorCuttingDlg::VectorCuttingDlg;
    QString folder;
    QStringList opened;
    int refusals = 0;
    QList<int> asked; // block files found at each question
    bool replace = false;

protected:
    QString chooseSaveFolder(const QString&) override { return folder; }
    void openFolder(const QString& f) override { opened << f; }
    void refuseBlockSize() override { ++refusals; }
    bool confirmOverwrite(int existing) override
    {
        asked << existing;
        return replace;
    }
};

class VectorCuttingDlgTest : public ConvertFixture
{
protected:
    // Points the dialog at a one-box source in dir, cutting into dir/out.
    void aimAtOneBox(TestVectorCuttingDlg& dialog, const QString& dir)
    {
        // Setting the text is enough to make the dialog take up the source; no browse button is
        // involved.
        dialog.findChild<QLineEdit*>("vectorLineEdit")->setText(writeSource(dir, {box(5, 35, 1, 9)}));
        dialog.folder = dir + "/out";
        QDir().mkpath(dialog.folder);
    }
};

} // namespace

TEST_F(VectorCuttingDlgTest, APolygonSourceShowsMethodAndACutRunsToIdle)
{
    QTemporaryDir dir;
    const QString source = writeSource(dir.path(), {box(5, 35, 1, 9)});
    TestVectorCuttingDlg dialog;
    dialog.findChild<QLineEdit*>("vectorLineEdit")->setText(source);
    auto* method = dialog.findChild<QCheckBox*>("methodCheckBox");
    EXPECT_FALSE(method->isHidden());
    EXPECT_TRUE(method->isChecked());
    dialog.folder = dir.path() + "/out";
    QDir().mkpath(dialog.folder);
    dialog.findChild<QPushButton*>("cuttingPushButton")->click();
    // The click returns while the worker is still to report, so the button stays disabled until
    // the event loop, run by the wait below, delivers the end.
    EXPECT_FALSE(dialog.findChild<QPushButton*>("cuttingPushButton")->isEnabled());
    EXPECT_TRUE(quorvia_test::waitUntil([&] { return !dialog.opened.isEmpty(); }, 20000));
    EXPECT_EQ(dialog.opened, QStringList{dir.path() + "/out/"});
    EXPECT_TRUE(dialog.findChild<QPushButton*>("cuttingPushButton")->isEnabled());
    EXPECT_FALSE(dialog.findChild<QPushButton*>("stopPushButton")->isEnabled());
    // The dialog starts with 90 degree blocks, and the whole box falls into column 2, row 1, which
    // covers 0 to 90 both ways.
    EXPECT_TRUE(QFile::exists(dir.path() + "/out/90.000000_90.000000_2_1.shp"));
    const QString block = tool("ogrinfo", {"-ro", "-al", "-so", dir.path() + "/out/90.000000_90.000000_2_1.shp"});
    EXPECT_TRUE(block.contains("Feature Count: 1") && block.contains("Geometry: Polygon")) << block.toStdString();
}

TEST_F(VectorCuttingDlgTest, BlocksOfAnEarlierCutAreReplacedOnlyWhenTheUserSaysSo)
{
    QTemporaryDir dir;
    TestVectorCuttingDlg dialog;
    aimAtOneBox(dialog, dir.path());
    const QString earlier = dialog.folder + "/90.000000_90.000000_2_1.shp";
    QFile file(earlier);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("earlier");
    file.close();
    dialog.findChild<QPushButton*>("cuttingPushButton")->click();
    // The question comes during the click itself and names one existing block file. Answering no
    // must leave the worker unstarted and the old file's bytes untouched.
    EXPECT_EQ(dialog.asked, QList<int>{1});
    EXPECT_FALSE(dialog.worker()->isRunning());
    EXPECT_TRUE(dialog.findChild<QPushButton*>("cuttingPushButton")->isEnabled());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), "earlier");
    file.close();

    dialog.replace = true;
    dialog.findChild<QPushButton*>("cuttingPushButton")->click();
    EXPECT_TRUE(quorvia_test::waitUntil([&] { return !dialog.opened.isEmpty(); }, 20000));
    EXPECT_EQ(dialog.asked, (QList<int>{1, 1}));
    // The placeholder text is 7 bytes long, while a shapefile's header alone takes 100, so a
    // larger size shows that the block was really rewritten.
    EXPECT_GT(QFileInfo(earlier).size(), 7);
}

// Blocks of 0.000001 degrees would make 360,000,000 columns by 180,000,000 rows, far more than the
// int used for progress can hold. The refusal comes even though no source has been set.
TEST_F(VectorCuttingDlgTest, ABlockSizeBeyondTheProgressRangeIsRefused)
{
    TestVectorCuttingDlg dialog;
    dialog.findChild<QDoubleSpinBox*>("widthSpinBox")->setValue(0.000001);
    dialog.findChild<QDoubleSpinBox*>("heightSpinBox")->setValue(0.000001);
    dialog.folder = "/tmp";
    dialog.findChild<QPushButton*>("cuttingPushButton")->click();
    EXPECT_EQ(dialog.refusals, 1);
    EXPECT_FALSE(dialog.worker()->isRunning());
}

TEST_F(VectorCuttingDlgTest, StopEndsTheCutAfterItsBlockAndReturnsToIdleOnce)
{
    QTemporaryDir dir;
    const QString source = writeSource(dir.path(), {box(-179, 179, -89, 89)});
    TestVectorCuttingDlg dialog;
    dialog.findChild<QLineEdit*>("vectorLineEdit")->setText(source);
    // One degree blocks make 360 x 180 = 64800 of them, so that the worker has plenty left to do
    // when Stop is clicked.
    dialog.findChild<QDoubleSpinBox*>("widthSpinBox")->setValue(1);
    dialog.findChild<QDoubleSpinBox*>("heightSpinBox")->setValue(1);
    dialog.folder = dir.path() + "/out";
    QDir().mkpath(dialog.folder);
    dialog.findChild<QPushButton*>("cuttingPushButton")->click();
    auto* stop = dialog.findChild<QPushButton*>("stopPushButton");
    EXPECT_TRUE(stop->isEnabled());
    stop->click();
    EXPECT_TRUE(quorvia_test::waitUntil([&] { return !dialog.opened.isEmpty(); }, 20000));
    EXPECT_FALSE(dialog.worker()->isRunning());
    // Leaves time for a second end report to arrive; the single entry in opened then shows that
    // stopping and finishing did not both close the run.
    quorvia_test::spin(100);
    EXPECT_EQ(dialog.opened.size(), 1);
    EXPECT_TRUE(dialog.findChild<QPushButton*>("cuttingPushButton")->isEnabled());
    EXPECT_LT(QDir(dialog.folder).entryList({"*.shp"}).size(), 64800);
}

TEST_F(VectorCuttingDlgTest, StopAfterTheWorkerEndedButBeforeItsReportEndsTheRunOnce)
{
    QTemporaryDir dir;
    TestVectorCuttingDlg dialog;
    aimAtOneBox(dialog, dir.path());
    dialog.findChild<QPushButton*>("cuttingPushButton")->click();
    // The worker ends; its report waits in the event queue while Stop is clicked.
    ASSERT_TRUE(dialog.worker()->wait(20000));
    auto* stop = dialog.findChild<QPushButton*>("stopPushButton");
    // wait blocks this thread without running its event loop, so the dialog has not yet heard of
    // the end and Stop is still enabled. The click must end the run, and the report delivered by
    // the spin below must not end it again.
    ASSERT_TRUE(stop->isEnabled());
    stop->click();
    quorvia_test::spin(100);
    EXPECT_EQ(dialog.opened, QStringList{dir.path() + "/out/"});
    EXPECT_TRUE(dialog.findChild<QPushButton*>("cuttingPushButton")->isEnabled());
    EXPECT_FALSE(stop->isEnabled());
}
