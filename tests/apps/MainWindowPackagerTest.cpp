// The host's tile packager: "Export Tiles" runs the dialog, then the export
// on its thread with a progress dialog, until the folder holds the tiles.
#include "MainWindow.h"
#include "TestSupport.h"

#include <QAction>
#include <QApplication>
#include <QDesktopServices>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

#include <gdal_priv.h>
#include <osgEarth/SpatialReference>

namespace {

// A 32 x 16 RGB world GeoTIFF and a map document over it.
QString writeWorldDocument(const QString& folder)
{
    GDALAllRegister();
    const std::string tif = (folder + "/w.tif").toStdString();
    GDALDataset* ds =
        GetGDALDriverManager()->GetDriverByName("GTiff")->Create(tif.c_str(), 32, 16, 3, GDT_Byte, nullptr);
    double gt[6] = {-180, 360.0 / 32, 0, 90, 0, -180.0 / 16};
    ds->SetGeoTransform(gt);
    ds->SetProjection(osgEarth::SpatialReference::create("wgs84")->getWKT().c_str());
    GDALClose(ds);
    const QString doc = folder + "/w.earth";
    QFile f(doc);
    f.open(QIODevice::WriteOnly);
    f.write(QString("<map name=\"w\" type=\"geocentric\" version=\"2\"><image name=\"world\" driver=\"gdal\">"
                    "<url>%1</url></image></map>")
                .arg(QString::fromStdString(tif))
                .toUtf8());
    return doc;
}

} // namespace

TEST(MainWindowPackager, ExportTilesFromTheToolsRibbon)
{
    QTemporaryDir dir;
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, dir.path() + "/settings");
    MainWindow window;
    window.setRendering(false);
    QAction* action = window.findChild<QAction*>("actionExportTiles");
    ASSERT_NE(action, nullptr);
    EXPECT_EQ(action->text(), "Export Tiles");
    ASSERT_TRUE(window.openDocument(writeWorldDocument(dir.path())));

    const QString out = dir.path() + "/out";
    QTimer::singleShot(0, [&] {
        QWidget* dialog = QApplication::activeModalWidget();
        ASSERT_NE(dialog, nullptr);
        dialog->findChild<QLineEdit*>("exportPathEdit")->setText(out);
        dialog->findChild<QRadioButton*>("tmsRadioButton")->click();
        dialog->findChild<QSpinBox*>("minLevelSpinBox")->setValue(0);
        dialog->findChild<QSpinBox*>("maxLevelSpinBox")->setValue(1);
        dialog->findChild<QPushButton*>("okButton")->click();
    });
    ASSERT_TRUE(window.exportTiles());
    EXPECT_TRUE(window.exportRunning());
    EXPECT_TRUE(quorvia_test::waitUntil([&] { return !window.exportRunning(); }, 60000));
    // jpg is the dialog's default extension.
    for (const char* f : {"/world/tms.xml", "/world/0/0/0.jpg", "/world/1/3/1.jpg"})
        EXPECT_TRUE(QFileInfo::exists(out + f)) << f;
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
