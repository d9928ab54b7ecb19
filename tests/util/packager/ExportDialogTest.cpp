/*
 * Drives the export dialog through its child widgets, found by object name, and checks the outcome
 * through its getters, label texts and dialog result. The fixture sends the user settings to a
 * temporary folder, so stored values pass between dialogs of one test but not between tests. Small
 * maps with a debug layer feed the estimate of tiles and size, which also decides whether an
 * export is allowed. The last test serves a layer document from a local HTTP server and counts how
 * often it is fetched while the estimate is recalculated.
 */
#include "ExportDialog.h"
#include "LoopbackHttpServer.h"

#include <osgEarth/ImageLayer>
#include <osgEarth/Map>
#include <osgEarth/MapNode>
#include <osgEarth/ModelLayer>

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QSpinBox>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <mutex>

using PackageQt::ExportDialog;

namespace {

// Settings go to a private folder for each test.
struct DialogFixture : ::testing::Test
{
    // setPath affects only QSettings objects created later, so it has to run before a test builds
    // a dialog. The member settings is constructed before this body runs, so its path is already
    // valid.
    DialogFixture() { QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settings.path()); }

    // Builds a map with a single image layer. Its visible flag decides whether the estimate counts
    // the layer.
    static osg::ref_ptr<osgEarth::MapNode> debugMap(bool visible)
    {
        osgEarth::Config c;
        c.set("name", "grid");
        c.set("driver", "debug");
        c.set("visible", visible);
        osg::ref_ptr<osgEarth::Map> map = new osgEarth::Map;
        map->addLayer(new osgEarth::ImageLayer(osgEarth::ImageLayerOptions(osgEarth::ConfigOptions(c))));
        return new osgEarth::MapNode(map.get());
    }

    template <class T>
    static T* child(ExportDialog& d, const char* name)
    {
        // findChild returns null if no child has this type and name, and the tests use the result
        // unchecked, so object names in the dialog must match these strings.
        return d.findChild<T*>(name);
    }

    QTemporaryDir settings;
};

} // namespace

TEST(ExportDialogTextTest, PrecisionAndSizeTexts)
{
    // The value halves with each level: 78131.25 / 8 = 9766.41 at level 3.
    const std::pair<double, const char*> precision[] = {{0, "78131.25"}, {2, "19532.81"}, {3, "9766.41"}, {32, "0.00"}};
    for (const auto& p : precision)
        EXPECT_EQ(ExportDialog::precisionText(p.first), p.second);
    // Input is in MB and the unit steps are 1024: 1500 / 1024 = 1.46484 GB and 2000000 / 1048576 =
    // 1.90735 TB.
    const std::pair<double, const char*> sizes[] = {
        {0, "0MB"}, {1500, "1.46484GB"}, {2000000, "1.90735TB"}, {12.5, "12.5MB"}};
    for (const auto& s : sizes)
        EXPECT_EQ(ExportDialog::sizeText(s.first), s.second);
    EXPECT_TRUE(ExportDialog::defaultExportPath().endsWith("/Quorvia_Downloads"));
}

TEST_F(DialogFixture, DefaultsThreadsInBaseFiveAndStoredValues)
{
    osg::ref_ptr<osgEarth::MapNode> node = debugMap(true);
    ExportDialog dialog(node.get(), "", osgEarth::Bounds(), nullptr);
    QSpinBox* threads = child<QSpinBox>(dialog, "threadsSpinBox");
    EXPECT_EQ(threads->value(), 10); // the stored default "20" is kept within 1 to 10
    // The spin box displays in base five, so 10 reads as "20" (2 * 5 + 0).
    EXPECT_EQ(threads->text(), "20");
    EXPECT_EQ(dialog.getMinLevel(), 1u);
    EXPECT_EQ(dialog.getMaxLevel(), 3u);
    EXPECT_EQ(child<QLabel>(dialog, "maxPreLabel")->text(), "9766.41");
    EXPECT_EQ(dialog.getDriver(), "tif");
    EXPECT_EQ(dialog.getExtension(), "jpg");
    EXPECT_EQ(dialog.getProcessingMode(), PackageQt::MapDownloader::MODE_MULTITHREADED);
    EXPECT_EQ(QString::fromStdString(dialog.getExportPath()), ExportDialog::defaultExportPath());
    // Format, scope and both names must match those the dialog uses. The dialog has not been
    // accepted, so the limited value 10 is already written back while it is open.
    QSettings stored(QSettings::NativeFormat, QSettings::UserScope, "Quorvia", "MapDownloader");
    EXPECT_EQ(stored.value("ThreadNum").toInt(), 10);
    // Levels 1-3 of global-geodetic: 8 + 32 + 128 tiles.
    EXPECT_TRUE(child<QLabel>(dialog, "estimateLabel")->text().contains("tiles: 168"));
    EXPECT_TRUE(dialog.isExport());
}

TEST_F(DialogFixture, InitialFolderAndBoundsAreTaken)
{
    ExportDialog first(nullptr, "/data/exports", osgEarth::Bounds(10, 20, 30, 40), nullptr);
    EXPECT_EQ(first.getExportPath(), "/data/exports");
    const osgEarth::GeoExtent e = first.getGeoExtents(nullptr);
    EXPECT_DOUBLE_EQ(e.west(), 10);
    EXPECT_DOUBLE_EQ(e.south(), 20);
    EXPECT_DOUBLE_EQ(e.east(), 30);
    EXPECT_DOUBLE_EQ(e.north(), 40);
    // An empty folder argument falls back to the stored path, which the first dialog saved
    // although it was never accepted.
    ExportDialog second(nullptr, "", osgEarth::Bounds(), nullptr);
    EXPECT_EQ(second.getExportPath(), "/data/exports");
}

TEST_F(DialogFixture, EstimateOfInvisibleLayersAndHugeExports)
{
    osg::ref_ptr<osgEarth::MapNode> hidden = debugMap(false);
    ExportDialog none(hidden.get(), "", osgEarth::Bounds(), nullptr);
    const QString text = child<QLabel>(none, "estimateLabel")->text();
    EXPECT_TRUE(text.contains("tiles: 0")) << text.toStdString();
    // The spelling is that of the label and has to be matched exactly.
    EXPECT_TRUE(text.contains("leyers: 0"));
    EXPECT_TRUE(text.endsWith("0MB"));
    EXPECT_FALSE(none.isExport());

    osg::ref_ptr<osgEarth::MapNode> node = debugMap(true);
    ExportDialog huge(node.get(), "", osgEarth::Bounds(), nullptr);
    // Changing the value updates the estimate at once. Levels 1 to 14 of the whole globe hold 2 *
    // (4^15 - 4) / 3 = 715827880 tiles.
    child<QSpinBox>(huge, "maxLevelSpinBox")->setValue(14);
    EXPECT_TRUE(child<QLabel>(huge, "estimateLabel")->text().endsWith("TB"));
    EXPECT_FALSE(huge.isExport());
}

TEST_F(DialogFixture, AcceptanceNeedsAPathAndAnEarthFileName)
{
    ExportDialog dialog(nullptr, "", osgEarth::Bounds(), nullptr);
    child<QLineEdit>(dialog, "exportPathEdit")->clear();
    child<QPushButton>(dialog, "okButton")->click();
    EXPECT_EQ(child<QLabel>(dialog, "errorLabel")->text(), "ERROR: Export path not set");
    // Rejected is also the initial result of a QDialog, so this shows that the click did not
    // accept it.
    EXPECT_EQ(dialog.result(), QDialog::Rejected);

    child<QLineEdit>(dialog, "exportPathEdit")->setText("/tmp/x");
    child<QCheckBox>(dialog, "earthFileCheckBox")->setChecked(true);
    EXPECT_TRUE(child<QLineEdit>(dialog, "earthFilePathEdit")->isEnabled());
    // The path is now set, so the check gets as far as the empty file name.
    child<QLineEdit>(dialog, "earthFilePathEdit")->clear();
    child<QPushButton>(dialog, "okButton")->click();
    EXPECT_EQ(child<QLabel>(dialog, "errorLabel")->text(), "ERROR: Earth file name not set");

    child<QLineEdit>(dialog, "earthFilePathEdit")->setText("out.earth");
    child<QPushButton>(dialog, "okButton")->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

TEST_F(DialogFixture, MbtilesWritesNoDocument)
{
    ExportDialog dialog(nullptr, "/tmp/x", osgEarth::Bounds(), nullptr);
    child<QCheckBox>(dialog, "earthFileCheckBox")->setChecked(true);
    EXPECT_TRUE(dialog.exportEarthFile());
    child<QRadioButton>(dialog, "MbtilesRadioButton")->click();
    EXPECT_EQ(dialog.getDriver(), "mbtiles");
    EXPECT_FALSE(child<QCheckBox>(dialog, "earthFileCheckBox")->isEnabled());
    EXPECT_FALSE(dialog.exportEarthFile());
    // The hidden document name does not hold back an MBTiles export.
    child<QLineEdit>(dialog, "earthFilePathEdit")->clear();
    child<QPushButton>(dialog, "okButton")->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(child<QLabel>(dialog, "errorLabel")->text(), "");
    // Clears the Accepted left by the click above; without this the final check could not tell
    // whether the TMS export was held back.
    dialog.setResult(QDialog::Rejected);
    child<QRadioButton>(dialog, "tmsRadioButton")->click();
    EXPECT_EQ(dialog.getDriver(), "tms");
    // The box was not ticked again, so its checked state has outlasted the switch to MBTiles and
    // back.
    EXPECT_TRUE(dialog.exportEarthFile());
    child<QPushButton>(dialog, "okButton")->click();
    EXPECT_EQ(child<QLabel>(dialog, "errorLabel")->text(), "ERROR: Earth file name not set");
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
}

TEST_F(DialogFixture, EstimatesReadTheOpenFeatureSourceOfTiledServerLayers)
{
    // Guards the counter that the server's request handler increments.
    std::mutex mutex;
    int tileMaps = 0;
    quorvia_test::LoopbackHttpServer server([&](const quorvia_test::LoopbackHttpServer::Request& r) {
        quorvia_test::LoopbackHttpServer::Reply reply;
        if (r.target == "/tfs/layer.xml") {
            std::lock_guard<std::mutex> lock(mutex);
            ++tileMaps;
            reply.body = "<Layer><FirstLevel>0</FirstLevel><MaxLevel>5</MaxLevel><Extent><SRS>EPSG:4326</SRS>"
                         "<xmin>-180</xmin><ymin>-90</ymin><xmax>180</xmax><ymax>90</ymax></Extent></Layer>";
        }
        return reply;
    });
    ASSERT_TRUE(server.isListening());
    osgEarth::Config c("model");
    c.set("name", "roads");
    c.set("driver", "feature_geom");
    osgEarth::Config f("features");
    f.set("driver", "tfs");
    f.set("url", server.url("/tfs/layer.xml"));
    f.set("profile", "global-geodetic");
    c.add(f);
    osg::ref_ptr<osgEarth::Map> map = new osgEarth::Map;
    map->addLayer(new osgEarth::ModelLayer(osgEarth::ModelLayerOptions(c)));
    osg::ref_ptr<osgEarth::MapNode> node = new osgEarth::MapNode(map.get());
    const int opened = tileMaps;
    // At least one fetch must have happened while the map was built, or an unchanged count at the
    // end would prove nothing.
    ASSERT_GE(opened, 1);

    ExportDialog dialog(node.get(), "/tmp/x", osgEarth::Bounds(), nullptr);
    // The default maximum is 3, so each of the five values is a real change and triggers a new
    // estimate. The north bound then changes the extent too, and none of this may fetch the
    // document again.
    for (int level = 2; level <= 6; ++level)
        child<QSpinBox>(dialog, "maxLevelSpinBox")->setValue(level);
    child<QDoubleSpinBox>(dialog, "northDoubleSpinBox")->setValue(45);
    EXPECT_TRUE(child<QLabel>(dialog, "estimateLabel")->text().contains("leyers: 1"))
        << child<QLabel>(dialog, "estimateLabel")->text().toStdString();
    std::lock_guard<std::mutex> lock(mutex);
    EXPECT_EQ(tileMaps, opened);
}
