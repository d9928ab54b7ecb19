#include "ExportDialog.h"

#include <osgEarth/ImageLayer>
#include <osgEarth/Map>

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QSpinBox>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using PackageQt::ExportDialog;

namespace {

// Settings go to a private folder for each test.
struct DialogFixture : ::testing::Test
{
    DialogFixture() { QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settings.path()); }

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
        return d.findChild<T*>(name);
    }

    QTemporaryDir settings;
};

} // namespace

TEST(ExportDialogTextTest, PrecisionAndSizeTexts)
{
    const std::pair<double, const char*> precision[] = {{0, "78131.25"}, {2, "19532.81"}, {3, "9766.41"}, {32, "0.00"}};
    for (const auto& p : precision)
        EXPECT_EQ(ExportDialog::precisionText(p.first), p.second);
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
    EXPECT_EQ(threads->text(), "20");
    EXPECT_EQ(dialog.getMinLevel(), 1u);
    EXPECT_EQ(dialog.getMaxLevel(), 3u);
    EXPECT_EQ(child<QLabel>(dialog, "maxPreLabel")->text(), "9766.41");
    EXPECT_EQ(dialog.getDriver(), "tif");
    EXPECT_EQ(dialog.getExtension(), "jpg");
    EXPECT_EQ(dialog.getProcessingMode(), PackageQt::MapDownloader::MODE_MULTITHREADED);
    EXPECT_EQ(QString::fromStdString(dialog.getExportPath()), ExportDialog::defaultExportPath());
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
    ExportDialog second(nullptr, "", osgEarth::Bounds(), nullptr);
    EXPECT_EQ(second.getExportPath(), "/data/exports");
}

TEST_F(DialogFixture, EstimateOfInvisibleLayersAndHugeExports)
{
    osg::ref_ptr<osgEarth::MapNode> hidden = debugMap(false);
    ExportDialog none(hidden.get(), "", osgEarth::Bounds(), nullptr);
    const QString text = child<QLabel>(none, "estimateLabel")->text();
    EXPECT_TRUE(text.contains("tiles: 0")) << text.toStdString();
    EXPECT_TRUE(text.contains("leyers: 0"));
    EXPECT_TRUE(text.endsWith("0MB"));
    EXPECT_FALSE(none.isExport());

    osg::ref_ptr<osgEarth::MapNode> node = debugMap(true);
    ExportDialog huge(node.get(), "", osgEarth::Bounds(), nullptr);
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
    EXPECT_EQ(dialog.result(), QDialog::Rejected);

    child<QLineEdit>(dialog, "exportPathEdit")->setText("/tmp/x");
    child<QCheckBox>(dialog, "earthFileCheckBox")->setChecked(true);
    EXPECT_TRUE(child<QLineEdit>(dialog, "earthFilePathEdit")->isEnabled());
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
    child<QRadioButton>(dialog, "tmsRadioButton")->click();
    EXPECT_EQ(dialog.getDriver(), "tms");
    EXPECT_TRUE(dialog.exportEarthFile());
}
