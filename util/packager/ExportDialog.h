#pragma once

#include "BaseDialog.h"
#include "MapDownloader.h"

#include <osgEarth/Bounds>
#include <osgEarth/GeoExtent>
#include <osgEarth/MapNode>

#include <memory>
#include <string>

namespace Ui {
class ExportDialog;
}

namespace PackageQt {

/**
 * The tile packager's settings: destination folder, output kind, bounds,
 * levels (with their ground precision), threads, tile extension and the
 * new map document, with an estimate of tiles, layers and size. The last
 * folder, threads and levels persist.
 */
class ExportDialog : public BaseDialog
{
    Q_OBJECT
public:
    ExportDialog(osgEarth::MapNode* mapNode, const std::string& initialFolder, const osgEarth::Bounds& bounds,
                 QWidget* parent = nullptr);
    ~ExportDialog() override;

    std::string getDriver() const;
    std::string getExportPath() const;
    std::string getEarthFilePath() const;
    // False while Mbtiles is chosen: that export writes no TMS folder a document could point at.
    bool exportEarthFile() const;
    std::string getExtension() const;
    unsigned getMinLevel();
    unsigned getMaxLevel();
    unsigned getThreadsNum() const;
    MapDownloader::ProcessingMode getProcessingMode() const;
    osgEarth::GeoExtent getGeoExtents(const osgEarth::SpatialReference* srs) const;
    bool isExport() const { return _isExport; }

    // The ground precision in metres of a level, and its "%0.2lf" text.
    static double getPrecision(double level);
    static QString precisionText(double level);
    // The estimate's size text ("1.46484GB"...).
    static QString sizeText(double sizeMB);
    // The default destination folder (home + "/Quorvia_Downloads").
    static QString defaultExportPath();

private slots:
    void showExportBrowse();
    void updateEarthFilePathEdit();
    void validateAndAccept();
    void updateEstimate();
    void on_exportPathEdit_textChanged(const QString& text);
    void on_tifRadioButton_clicked(bool checked);
    void on_tmsRadioButton_clicked(bool checked);
    void on_MbtilesRadioButton_clicked(bool checked);

private:
    unsigned determineMaxLevelFromLayer() const;
    bool mapIsProjected() const;

    std::unique_ptr<Ui::ExportDialog> _ui;
    osgEarth::Bounds _bounds;
    osg::ref_ptr<osgEarth::MapNode> _mapNode;
    bool _isExport = true;
};

} // namespace PackageQt
