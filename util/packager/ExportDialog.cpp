/*
 * Collects the settings of a tile export and keeps a running estimate of its cost. The constructor
 * fills the form from the given bounds and the stored settings, then connects the signals, so that
 * later edits of bounds, levels or threads reach updateEstimate. That method stores the numbers,
 * refreshes _bounds from the form and sums tiles and size over the map's layers. The getters read
 * the widgets directly, while getGeoExtents works from _bounds and so depends on updateEstimate
 * having run.
 */
#include "ExportDialog.h"

#include "ui_ExportDialog.h"

#include <osgEarth/CacheEstimator>
#include <osgEarth/ElevationLayer>
#include <osgEarth/ImageLayer>
#include <osgEarth/Map>
#include <osgEarth/Registry>
#include <osgEarth/SpatialReference>

#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QSettings>

#include <algorithm>
#include <cmath>

namespace PackageQt {

namespace {

// The latitude at which the square spherical Mercator world ends; the projection itself runs to
// infinity at the poles.
const double kMercatorLatitude = 85.05112877980659;

// QSettings cannot be copied, so this must stay a single return of a temporary, which C++17 builds
// directly in the caller.
QSettings pathSettings()
{
    return QSettings(QSettings::NativeFormat, QSettings::UserScope, "Quorvia", "DownloadsPath");
}

} // namespace

ExportDialog::ExportDialog(osgEarth::MapNode* mapNode, const std::string& initialFolder, const osgEarth::Bounds& bounds,
                           QWidget* parent)
    : BaseDialog(parent), _ui(std::make_unique<Ui::ExportDialog>()), _bounds(bounds), _mapNode(mapNode)
{
    _ui->setupUi(this);
    // Removes the "?" button that Qt may put in a dialog's title bar.
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    _ui->exportPathEdit->setText(QString::fromStdString(initialFolder));

    // Empty bounds leave the form's own values in place, and updateEstimate then reads _bounds
    // back from those.
    if (bounds.width() > 0 && bounds.height() > 0) {
        double west = bounds.xMin(), south = bounds.yMin(), east = bounds.xMax(), north = bounds.yMax();
        // For a projected map the bounds arrive in Mercator metres, while the spin boxes hold
        // degrees, so both corners are converted first.
        if (mapIsProjected()) {
            const osgEarth::SpatialReference* merc =
                osgEarth::Registry::instance()->getSphericalMercatorProfile()->getSRS();
            const osgEarth::SpatialReference* geo =
                osgEarth::Registry::instance()->getGlobalGeodeticProfile()->getSRS();
            merc->transform2D(west, south, geo, west, south);
            merc->transform2D(east, north, geo, east, north);
        }
        _ui->westDoubleSpinBox->setValue(west);
        _ui->eastDoubleSpinBox->setValue(east);
        _ui->southDoubleSpinBox->setValue(south);
        _ui->northDoubleSpinBox->setValue(north);
    }

    QSettings levels(QSettings::NativeFormat, QSettings::UserScope, "Quorvia", "MapDownloader");
    // These reads must come before the valueChanged connections below. updateEstimate stores all
    // three values at once, so a signal from setting the thread count would overwrite the stored
    // levels before they were read.
    _ui->threadsSpinBox->setValue(levels.value("ThreadNum", "20").toInt());
    _ui->minLevelSpinBox->setValue(levels.value("minLevel", "1").toInt());
    _ui->maxLevelSpinBox->setValue(levels.value("maxLevel", "3").toInt());

    connect(_ui->exportPathBrowseButton, &QPushButton::clicked, this, &ExportDialog::showExportBrowse);
    connect(_ui->earthFileCheckBox, &QCheckBox::toggled, this, &ExportDialog::updateEarthFilePathEdit);
    connect(_ui->earthFileCheckBox, &QCheckBox::toggled, _ui->earthFilePathEdit, &QLineEdit::setEnabled);
    connect(_ui->okButton, &QPushButton::clicked, this, &ExportDialog::validateAndAccept);
    connect(_ui->cancelButton, &QPushButton::clicked, this, &ExportDialog::reject);
    connect(_ui->MbtilesRadioButton, &QRadioButton::toggled, _ui->earthFileCheckBox, &QCheckBox::setDisabled);
    for (QSpinBox* box : {_ui->threadsSpinBox, _ui->minLevelSpinBox, _ui->maxLevelSpinBox})
        connect(box, qOverload<int>(&QSpinBox::valueChanged), this, &ExportDialog::updateEstimate);
    for (QDoubleSpinBox* box :
         {_ui->northDoubleSpinBox, _ui->westDoubleSpinBox, _ui->eastDoubleSpinBox, _ui->southDoubleSpinBox})
        connect(box, qOverload<double>(&QDoubleSpinBox::valueChanged), this, &ExportDialog::updateEstimate);

    // Needed once by hand, because the values above were set before anything was connected.
    updateEstimate();

    addTitleRow(tr("Export Dialog"), _ui->verticalLayout_title, 8, 5);

    // The default folder applies only when no ExportPath is stored.
    _ui->exportPathEdit->setText(pathSettings().value("ExportPath", defaultExportPath()).toString());
}

// Has to be defined here, where ui_ExportDialog.h makes Ui::ExportDialog a complete type; the
// unique_ptr could not delete it from the header.
ExportDialog::~ExportDialog()
{
    _mapNode = nullptr;
}

QString ExportDialog::defaultExportPath()
{
    return QDir::homePath() + "/Quorvia_Downloads";
}

// A missing map node, map or spatial reference counts as not projected, so coordinates are then
// taken as degrees.
bool ExportDialog::mapIsProjected() const
{
    const osgEarth::Map* map = _mapNode.valid() ? _mapNode->getMap() : nullptr;
    return map && map->getSRS() && map->getSRS()->isProjected();
}

// "tfs" is the fallback when none of the three tested buttons is checked.
std::string ExportDialog::getDriver() const
{
    if (_ui->tifRadioButton->isChecked())
        return "tif";
    if (_ui->tmsRadioButton->isChecked())
        return "tms";
    if (_ui->MbtilesRadioButton->isChecked())
        return "mbtiles";
    return "tfs";
}

// The path is returned as UTF-8 bytes, so code that opens it must not assume the local 8-bit
// encoding.
std::string ExportDialog::getExportPath() const
{
    return _ui->exportPathEdit->text().toUtf8().toStdString();
}

std::string ExportDialog::getEarthFilePath() const
{
    return _ui->earthFilePathEdit->text().toUtf8().toStdString();
}

bool ExportDialog::exportEarthFile() const
{
    // The box can stay checked while it is disabled and hidden for MBTiles, so its state alone is
    // not enough.
    return _ui->earthFileCheckBox->isChecked() && !_ui->MbtilesRadioButton->isChecked();
}

std::string ExportDialog::getExtension() const
{
    return _ui->extensionComboBox->currentText().toUtf8().toStdString();
}

// Not const in spirit either: reading the level also refreshes its precision label, which is how
// updateEstimate keeps that label current. getMaxLevel does the same.
unsigned ExportDialog::getMinLevel()
{
    const int level = _ui->minLevelSpinBox->value();
    _ui->minPreLabel->setText(precisionText(level));
    return static_cast<unsigned>(level);
}

unsigned ExportDialog::getMaxLevel()
{
    const int level = _ui->maxLevelSpinBox->value();
    _ui->maxPreLabel->setText(precisionText(level));
    return static_cast<unsigned>(level);
}

unsigned ExportDialog::getThreadsNum() const
{
    return static_cast<unsigned>(_ui->threadsSpinBox->value());
}

MapDownloader::ProcessingMode ExportDialog::getProcessingMode() const
{
    return getThreadsNum() > 1 ? MapDownloader::MODE_MULTITHREADED : MapDownloader::MODE_SINGLE;
}

// Halves with each level and ignores latitude: level 0 gives 78131.25, level 1 gives 39065.625 and
// level 10 about 76.30.
double ExportDialog::getPrecision(double level)
{
    return 0.703125 / std::pow(2.0, level) * 111120.0;
}

QString ExportDialog::precisionText(double level)
{
    return QString::asprintf("%0.2lf", getPrecision(level));
}

// The limits are exclusive, so 1024 stays "1024MB" while 1536 becomes "1.5GB" and 2097152 becomes
// "2TB". Six significant digits are kept.
QString ExportDialog::sizeText(double sizeMB)
{
    if (sizeMB > 1048576.0)
        return QString::number(sizeMB / 1024.0 / 1024.0, 'g', 6) + tr("TB");
    if (sizeMB > 1024.0)
        return QString::number(sizeMB / 1024.0, 'g', 6) + tr("GB");
    return QString::number(sizeMB, 'g', 6) + tr("MB");
}

// Builds the extent in degrees from _bounds. The result is in spherical Mercator for a projected
// map and geodetic otherwise, whatever srs is, so callers must still transform it, as
// updateEstimate does.
osgEarth::GeoExtent ExportDialog::getGeoExtents(const osgEarth::SpatialReference* srs) const
{
    double west = _bounds.xMin(), south = _bounds.yMin(), east = _bounds.xMax(), north = _bounds.yMax();
    const bool projected = mapIsProjected();
    // Latitudes near the poles have no usable Mercator position, so north 90 becomes about 85.05
    // before any transform. A null srs skips this.
    if (!projected && srs && srs->isMercator()) {
        south = std::max(south, -kMercatorLatitude);
        north = std::min(north, kMercatorLatitude);
    }
    osgEarth::Registry* registry = osgEarth::Registry::instance();
    osgEarth::GeoExtent extent(registry->getGlobalGeodeticProfile()->getSRS(), west, south, east, north);
    if (projected)
        extent = extent.transform(registry->getSphericalMercatorProfile()->getSRS());
    return extent;
}

unsigned ExportDialog::determineMaxLevelFromLayer() const
{
    unsigned level = 10;
    const osgEarth::Map* map = _mapNode.valid() ? _mapNode->getMap() : nullptr;
    if (!map)
        return level;
    std::vector<osg::ref_ptr<osgEarth::TerrainLayer>> layers;
    map->getLayers(layers);
    for (const auto& layer : layers)
        if (layer->getTileSource())
            for (const osgEarth::DataExtent& de : layer->getTileSource()->getDataExtents())
                if (de.maxLevel().isSet())
                    level = std::max(level, de.maxLevel().get());
    return level;
}

void ExportDialog::showExportBrowse()
{
    const QString start = _ui->exportPathEdit->text().isEmpty() ? QDir::homePath() : _ui->exportPathEdit->text();
    const QString dir = QFileDialog::getExistingDirectory(this, tr("Export Directory"), start,
                                                          QFileDialog::ShowDirsOnly | QFileDialog::DontResolveSymlinks);
    // An empty result means the user cancelled; the current path is kept.
    if (dir.isEmpty())
        return;
    _ui->exportPathEdit->setText(dir);
    pathSettings().setValue("ExportPath", dir);
}

void ExportDialog::updateEarthFilePathEdit()
{
    _ui->earthFilePathEdit->setEnabled(_ui->earthFileCheckBox->isChecked());
}

// Leaves the dialog open with a message at the first missing field. The estimate's verdict is not
// tested here; it is available through isExport().
void ExportDialog::validateAndAccept()
{
    if (_ui->exportPathEdit->text().isEmpty()) {
        _ui->errorLabel->setText(QString("ERROR: ") + tr("Export path not set"));
        return;
    }
    // With MBTiles no document is written: its hidden name does not matter.
    if (exportEarthFile() && _ui->earthFilePathEdit->text().isEmpty()) {
        _ui->errorLabel->setText(QString("ERROR: ") + tr("Earth file name not set"));
        return;
    }
    accept();
}

// Runs on each change of a bound, level or thread count, and once from the constructor.
void ExportDialog::updateEstimate()
{
    {
        // The inner block destroys the settings object, and so writes it out, before the estimate
        // starts.
        QSettings levels(QSettings::NativeFormat, QSettings::UserScope, "Quorvia", "MapDownloader");
        levels.setValue("ThreadNum", _ui->threadsSpinBox->value());
        levels.setValue("minLevel", _ui->minLevelSpinBox->value());
        levels.setValue("maxLevel", _ui->maxLevelSpinBox->value());
    }
    // Must precede the estimate, since getGeoExtents reads _bounds.
    _bounds = osgEarth::Bounds(_ui->westDoubleSpinBox->value(), _ui->southDoubleSpinBox->value(),
                               _ui->eastDoubleSpinBox->value(), _ui->northDoubleSpinBox->value());
    const unsigned minLevel = getMinLevel(), maxLevel = getMaxLevel();

    unsigned long long tiles = 0;
    double size = 0.0;
    unsigned layerCount = 0;
    osgEarth::Map* map = _mapNode.valid() ? _mapNode->getMap() : nullptr;
    // Adds one layer to the totals. It uses map without a check, so it may be called only inside
    // the map test below. Each layer gets its own level range and extent, because its profile can
    // differ from the map's.
    auto estimate = [&](const osgEarth::Profile* profile, const osgEarth::DataExtentList& dataExtents) {
        double layerMin = 0, layerMax = 0;
        MapDownloader::layerLevels(map->getProfile(), profile, minLevel, maxLevel, layerMin, layerMax);
        osgEarth::GeoExtent extent = getGeoExtents(profile->getSRS()).transform(profile->getSRS());
        MapDownloader::applyDataExtents(dataExtents, extent, layerMin, layerMax);
        osgEarth::CacheEstimator estimator;
        if (extent.isValid())
            estimator.addExtent(extent);
        estimator.setMinLevel(static_cast<unsigned>(layerMin));
        estimator.setMaxLevel(static_cast<unsigned>(layerMax));
        estimator.setProfile(profile);
        tiles += estimator.getNumTiles();
        size += estimator.getSizeInMB();
        ++layerCount;
    };
    if (map) {
        std::vector<osg::ref_ptr<osgEarth::TerrainLayer>> layers;
        map->getLayers(layers);
        // Hidden or disabled layers do not count, nor do those without a profile, which the
        // estimate would dereference. Elevation built from features is left out by its driver
        // name.
        for (const auto& layer : layers)
            if (layer->getVisible() && layer->getEnabled() && layer->getProfile() &&
                layer->getTerrainLayerOptions().driver().getDriver() != "features_elevation")
                estimate(layer->getProfile(), layer->getDataExtents());
        std::vector<osg::ref_ptr<osgEarth::ModelLayer>> models;
        map->getLayers(models);
        for (const auto& layer : models) {
            osgEarth::Config features;
            // The ref_ptr keeps the profile alive while estimate works with the raw pointer. Model
            // layers that yield no tiling profile are not counted.
            osg::ref_ptr<const osgEarth::Profile> tiling = MapDownloader::featureTilingProfile(layer.get(), features);
            if (tiling.valid())
                estimate(tiling.get(), osgEarth::DataExtentList());
        }
    }

    _ui->estimateLabel->setText(tr("level: ") + QString::number(minLevel) + "-" + QString::number(maxLevel) + "\n" +
                                tr("tiles: ") + QString::number(tiles) + "\n" + tr("leyers: ") +
                                QString::number(layerCount) + "\n" + tr("size:  ") + sizeText(size));
    // Refuses an empty export and one above 1048576 MB, the same limit at which sizeText changes
    // to TB; exactly 1048576 is still allowed.
    _isExport = !(size > 1048576.0 || tiles == 0);
}

// Connected by name in setupUi, like the radio button slots below, so renaming the slot or its
// widget silently breaks the link. It stores the path on each change of the text, typed or set by
// code.
void ExportDialog::on_exportPathEdit_textChanged(const QString& text)
{
    pathSettings().setValue("ExportPath", text);
}

// The clicked signal comes from user clicks, not from setChecked, so checking the button in code
// does not bring these fields back.
void ExportDialog::on_tifRadioButton_clicked(bool checked)
{
    if (checked) {
        _ui->earthFileCheckBox->show();
        _ui->earthFilePathEdit->show();
    }
}

void ExportDialog::on_tmsRadioButton_clicked(bool checked)
{
    on_tifRadioButton_clicked(checked);
}

// Only hides the fields; the check mark and file name survive, so they reappear unchanged when the
// user returns to TIF or TMS.
void ExportDialog::on_MbtilesRadioButton_clicked(bool checked)
{
    if (checked) {
        _ui->earthFileCheckBox->hide();
        _ui->earthFilePathEdit->hide();
    }
}

} // namespace PackageQt
