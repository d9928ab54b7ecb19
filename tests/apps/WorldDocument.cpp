/*
 * Writes a single-colour world raster with a map document that refers to it, and fills in a modal
 * export dialog on a test's behalf. The two helpers share no state. The answers are only queued,
 * so they must be requested before the dialog is opened.
 */
#include "WorldDocument.h"

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTimer>

#include <gtest/gtest.h>

#include <gdal_priv.h>
#include <osgEarth/SpatialReference>

#include <vector>

QString quorvia_test::writeWorldDocument(const QString& folder, const QColor& colour)
{
    GDALAllRegister();
    const std::string tif = (folder + "/w.tif").toStdString();
    const int width = 32, height = 16;
    GDALDataset* ds =
        GetGDALDriverManager()->GetDriverByName("GTiff")->Create(tif.c_str(), width, height, 3, GDT_Byte, nullptr);
    // North up from the corner (-180, 90): 360/32 and 180/16 both give 11.25 degrees a pixel, and
    // the negative height steps southwards.
    double gt[6] = {-180, 360.0 / width, 0, 90, 0, -180.0 / height};
    ds->SetGeoTransform(gt);
    ds->SetProjection(osgEarth::SpatialReference::create("wgs84")->getWKT().c_str());
    const int values[3] = {colour.red(), colour.green(), colour.blue()};
    // GDAL counts bands from 1, so values[0], the red, goes to band 1.
    for (int band = 0; band < 3; ++band)
        ds->GetRasterBand(band + 1)->Fill(values[band]);
    // Closing writes out what is still cached, so the file is complete before a map opens it.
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

void quorvia_test::answerExportDialog(const QString& folder, int maxLevel, const QString& document,
                                      const QString& driverButton)
{
    // Captures by value, since the lambda runs after this function has returned and references to
    // its arguments would dangle.
    QTimer::singleShot(0, [=] {
        QWidget* dialog = QApplication::activeModalWidget();
        ASSERT_NE(dialog, nullptr);
        dialog->findChild<QLineEdit*>("exportPathEdit")->setText(folder);
        dialog->findChild<QRadioButton*>(driverButton)->click();
        dialog->findChild<QSpinBox*>("minLevelSpinBox")->setValue(0);
        dialog->findChild<QSpinBox*>("maxLevelSpinBox")->setValue(maxLevel);
        // An empty document name leaves the dialog's earth file fields as they are.
        if (!document.isEmpty()) {
            dialog->findChild<QCheckBox*>("earthFileCheckBox")->setChecked(true);
            dialog->findChild<QLineEdit*>("earthFilePathEdit")->setText(document);
        }
        dialog->findChild<QPushButton*>("okButton")->click();
    });
}
