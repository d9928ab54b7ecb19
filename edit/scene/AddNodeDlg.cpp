/*
 * Asks the user for a new layer, key or viewpoint and hands the answers to a property panel. One
 * form serves every category: initLayer removes the rows that a category does not use and nulls
 * their pointers, so later code may touch only rows that its category kept. The value builders
 * collect the fields as UTF-8 strings in a fixed order, and most add methods probe the source
 * through GDAL or OGR before they pass those strings on. The viewpoint constructor skips initLayer
 * and prepares the form by its own route.
 */
#include "AddNodeDlg.h"

#include "ui_AddNodeDlg.h"

#include "ElevationLayersProperty.h"
#include "ExtensionsProperty.h"
#include "FeatureModelLayersProperty.h"
#include "FeatureSourceLayersProperty.h"
#include "ImageLayersProperty.h"
#include "MaskLayerMouseHandler.h"
#include "ModelLayersProperty.h"
#include "OtherLayersProperty.h"
#include "PublicProperty.h"
#include "ViewPointMouseHandler.h"
#include "ZRStringUtil.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>
#include <gdal_priv.h>
#include <osgEarth/SpatialReference>
#include <osgEarth/URI>
#include <osgEarthDrivers/feature_ogr/OGRFeatureSource>
#include <osgEarthFeatures/FeatureCursor>

namespace {

// These texts fill the driver combo untranslated, and imageValues passes the chosen one on as it
// stands.
const char* const imageDrivers[] = {"agglite",   "agglitezr", "arcgis",  "bgc",     "colorramp", "debug",   "gdal",
                                    "google",    "heatmap",   "landuse", "mbtiles", "osg",       "skyview", "tdt",
                                    "tilecache", "tms",       "vpb",     "wms",     "xyz"};
const char* const elevationDrivers[] = {"bgc", "feature_elevation", "gdal", "mbtiles", "tms", "vpb", "wms", "xyz"};
const char* const vectorDrivers[] = {"mapnikvectortiles", "ogr", "raster", "tfs", "wfs", "xyz"};
// Offered for the elevation source inside a colorramp image layer, separately from the drivers of
// elevation layers.
const char* const rampElevationDrivers[] = {
    "agglite", "arcgis", "feature_elevation", "gdal", "osg", "tilecache", "tms", "vpb", "wms", "xyz"};
// initLayer fills the combo from these lists in order and chosenKey maps the index back, so both
// must keep using the same list.
const QStringList otherKeys = {"geodetic_graticule", "utm_graticule", "mgrs_graticule", "gars_graticule"};
const QStringList extensionKeys = {"bumpmap",     "splat",        "lod_blending", "detail", "screen_space_layout",
                                   "contour_map", "terrainshader"};

const char* const fileFilter = "*.*;;*.shp;;*.tms;;*.xml;;*.tif;;*.dem";

// Taking the array by reference lets the compiler supply its length. `selected` should be one of
// the items, since a combo that is not editable keeps its current entry when no text matches.
template <size_t N>
void fillCombo(QComboBox* combo, const char* const (&items)[N], const char* selected)
{
    for (const char* item : items) {
        combo->addItem(QString::fromLatin1(item));
    }
    combo->setCurrentText(QString::fromLatin1(selected));
}

// UTF-8 rather than the local code page, so names and paths in any script survive the change to
// std::string.
std::string utf8(const QString& text)
{
    return text.toUtf8().toStdString();
}

} // namespace

AddNodeDlg::AddNodeDlg(int count, int category, QString title, QWidget* parent)
    : BaseDialog(parent), category(category), count(count)
{
    // The form has to exist first, because initLayer removes and fills its widgets.
    setUpForm(title);
    initLayer();
}

// Builds the same form as the constructor above and also keeps the panel and application pointers,
// which the destructor does not delete.
AddNodeDlg::AddNodeDlg(int count, int category, QString title, osgApp* app, MaskLayersProperty* maskPanel,
                       QWidget* parent)
    : BaseDialog(parent), category(category), count(count), maskProperty(maskPanel), app(app)
{
    setUpForm(title);
    initLayer();
}

AddNodeDlg::AddNodeDlg(int count, int category, QString title, osgApp* app, ViewPointProperty* viewPointPanel,
                       QWidget* parent)
    : BaseDialog(parent), category(category), count(count), viewPointProperty(viewPointPanel), app(app)
{
    // initLayer is left out on purpose of the form: it would drop the longitude, latitude, height,
    // heading, pitch and range rows.
    setUpForm(title);
    initViewPoint();
    initialize();
}

AddNodeDlg::~AddNodeDlg()
{
    // Frees only the structure of pointers; the widgets are children of the dialog and go with it.
    delete ui;
}

void AddNodeDlg::setUpForm(const QString& title)
{
    ui = new Ui::AddNodeDlg;
    // Must come before the rest, which uses the layout and the buttons created here.
    ui->setupUi(this);
    addTitleRow(title, ui->verticalLayout, 10, 10);
    titleLayout->setContentsMargins(5, 5, 5, 5);
    connect(ui->okButton, &QPushButton::clicked, this, &AddNodeDlg::on_submit);
    connect(ui->cancelButton, &QPushButton::clicked, this, &AddNodeDlg::on_cancel);
}

// Empties a row and removes it from the form. Pointers to its widgets dangle afterwards, so the
// caller has to null them.
void AddNodeDlg::deleteRow(QHBoxLayout* row)
{
    while (QLayoutItem* item = row->takeAt(0)) {
        // A layout item does not own its widget, so both are deleted. For a spacer widget() is
        // null and the first delete does nothing.
        delete item->widget();
        delete item;
    }
    // removeItem only detaches the row, so it still has to be deleted; detaching first keeps the
    // parent layout from holding a dead pointer.
    ui->rowsLayout->removeItem(row);
    delete row;
}

void AddNodeDlg::dropElevationGroup()
{
    // Deleting the box deletes its children too, which is why every form pointer into it is nulled
    // below. A pointer added to the box needs the same treatment.
    delete ui->elevationGroup;
    ui->elevationGroup = nullptr;
    ui->elevationRows = nullptr;
    ui->elevationNameRow = ui->elevationDriverRow = ui->elevationUrlRow = nullptr;
    ui->elevationNameLabel = ui->elevationDriverLabel = ui->elevationUrlLabel = nullptr;
    ui->elevationNameEdit = ui->elevationUrlEdit = nullptr;
    ui->elevationDriverCombo = nullptr;
    ui->chooseEleButton = nullptr;
}

QString AddNodeDlg::translated(const char* text) const
{
    return QCoreApplication::translate("AddNodeDlg", text);
}

// Cuts the form down to the rows of one category, then fills in defaults, then connects the driver
// combo. Category 2, for example, keeps the name, view, work group and url rows but loses the
// driver and height-spin rows.
void AddNodeDlg::initLayer()
{
    // In these two categories the user picks a key from the driver combo, so the name, work group
    // and url rows have no use.
    const bool keyChoice = category == 6 || category == 8;
    // A row the category has not leaves the form, and the form's pointers to it become null.
    auto keep = [this](bool kept, QHBoxLayout*& row, auto*&... widgets) {
        if (!kept) {
            dropRow(row, widgets...);
        }
    };
    dropRow(ui->longRow, ui->longLabel, ui->longEdit);
    dropRow(ui->latRow, ui->latLabel, ui->latEdit);
    dropRow(ui->heightRow, ui->heightLabel, ui->heightEdit);
    dropRow(ui->headingRow, ui->headingLabel, ui->headingEdit);
    dropRow(ui->pitchRow, ui->pitchLabel, ui->pitchEdit);
    dropRow(ui->rangeRow, ui->rangeLabel, ui->rangeEdit);
    keep(!keyChoice, ui->nameRow, ui->nameLabel, ui->nameEdit);
    keep(category != 2 && category != 9, ui->driverRow, ui->driverLabel, ui->driverCombo);
    keep(category == 0 || category == 2 || category == 4, ui->viewRow, ui->viewLabel, ui->is2d3dCombo);
    keep(!keyChoice, ui->workGroupRow, ui->workGroupLabel, ui->workGroupEdit);
    keep(!keyChoice && category != 9, ui->urlRow, ui->urlLabel, ui->urlEdit, ui->chooseButton);
    keep(category == 9, ui->heightSpinRow, ui->heightSpinLabel, ui->heightSpin);
    // The choose button is dropped together with the url field, so this one test covers both.
    if (ui->urlEdit) {
        connect(ui->chooseButton, &QPushButton::clicked, this, &AddNodeDlg::on_choose);
    }
    // The colour-ramp elevation box waits hidden at the end of the rows
    // until the first driver change of an image dialog takes it up.
    if (category == 0) {
        ui->elevationGroup->hide();
    } else {
        dropElevationGroup();
    }

    static const char* const words[] = {"imagelayer", "elevationlayer", "featuremodellayer", "featuresourcelayer",
                                        "vectorlayer"};
    // The category doubles as the index into the five words, and the range test keeps it inside
    // the array. With category 0 and count 3 the name is the translated "imagelayer" followed by
    // 3.
    if (category >= 0 && category <= 4) {
        ui->nameEdit->setText(translated(words[category]) + QString::number(count));
    }

    switch (category) {
    case 0:
        fillCombo(ui->driverCombo, imageDrivers, "gdal");
        break;
    case 1:
        fillCombo(ui->driverCombo, elevationDrivers, "gdal");
        break;
    case 3:
    case 4:
        fillCombo(ui->driverCombo, vectorDrivers, "ogr");
        break;
    case 6:
    case 8:
        // Only the label is translated; the position in the list still identifies the key.
        for (const QString& key : category == 6 ? otherKeys : extensionKeys) {
            ui->driverCombo->addItem(PublicProperty::getTranslateString(key));
        }
        ui->driverCombo->setCurrentIndex(0);
        break;
    default:
        break;
    }
    // Connected only now, so the defaults above do not reach the slot.
    if (ui->driverCombo) {
        // The signal carries an index while the slot expects the driver's name, so the lambda
        // looks the text up.
        connect(ui->driverCombo, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
                [this](int index) { on_driverCurrentIndexChanged(ui->driverCombo->itemText(index)); });
    }
    elevationGroupBuilt = false;
}

void AddNodeDlg::on_driverCurrentIndexChanged(QString driver)
{
    // Outside category 0 the elevation box has been deleted and its pointers are null, so nothing
    // below may run.
    if (category != 0) {
        return;
    }
    // Done once only: a second pass would list every driver twice and open the file chooser twice
    // for one click.
    if (!elevationGroupBuilt) {
        fillCombo(ui->elevationDriverCombo, rampElevationDrivers, "tms");
        connect(ui->chooseEleButton, &QPushButton::clicked, this, &AddNodeDlg::on_chooseEle);
        elevationGroupBuilt = true;
    }
    // Any driver change builds the box, but it shows only for colorramp. The built flag alone
    // therefore does not mean that its fields apply.
    ui->elevationGroup->setVisible(driver == QLatin1String("colorramp"));
    if (layout()) {
        // A fixed size constraint makes the dialog follow its size hint, so it grows and shrinks
        // as the box appears and disappears.
        layout()->setSizeConstraint(QLayout::SetFixedSize);
    }
}

void AddNodeDlg::on_choose()
{
    // Category 2 has a url row but no driver combo; the empty driver then leads to the general
    // file filter.
    const QString driver = ui->driverCombo ? ui->driverCombo->currentText() : QString();
    QString chosen;
    // For bgc the url is a directory, so a different chooser is needed.
    if (driver == QLatin1String("bgc")) {
        chosen = QFileDialog::getExistingDirectory(this, translated("Choose Directory"), QString(),
                                                   QFileDialog::ShowDirsOnly);
    } else {
        QString filter = QString::fromLatin1(fileFilter);
        if (driver == QLatin1String("heatmap")) {
            filter = QStringLiteral("*.csv");
        } else if (driver == QLatin1String("colorramp")) {
            // For colorramp this field names the ramp file; the elevation data behind it is picked
            // through on_chooseEle.
            filter = QStringLiteral("*.clr");
        }
        chosen = QFileDialog::getOpenFileName(this, translated("choose file"), QString(), filter);
    }
    // A cancelled chooser gives an empty text, which replaces the field.
    ui->urlEdit->setText(chosen);
}

void AddNodeDlg::on_chooseEle()
{
    // Cancelling empties this field too, as in on_choose.
    ui->elevationUrlEdit->setText(
        QFileDialog::getOpenFileName(this, translated("choose file"), QString(), QString::fromLatin1(fileFilter)));
}

void AddNodeDlg::on_cancel()
{
    close();
    ZRStringUtil::setCurID(0);
}

QString AddNodeDlg::url() const
{
    // Addresses copied from XML carry escaped ampersands: a=1&amp;b=2 becomes a=1&b=2. A category
    // without a url row yields an empty text.
    return ui->urlEdit ? QString(ui->urlEdit->text()).replace(QLatin1String("&amp;"), QLatin1String("&")) : QString();
}

QString AddNodeDlg::elevationUrl() const
{
    // The flag is set only in category 0, after the box has been filled, so it also guards against
    // the null field of the other categories.
    return elevationGroupBuilt
               ? QString(ui->elevationUrlEdit->text()).replace(QLatin1String("&amp;"), QLatin1String("&"))
               : QString();
}

// The list has five entries, or eight for colorramp, whose elevation name, driver and url are
// inserted before the work group. The work group is thus last in both cases, not at a fixed index.
std::vector<std::string> AddNodeDlg::imageValues() const
{
    const QString driver = ui->driverCombo->currentText();
    std::vector<std::string> values{utf8(ui->nameEdit->text()), utf8(driver), utf8(url()),
                                    utf8(ui->is2d3dCombo->currentText())};
    // Choosing colorramp fires the slot that builds the box, so its fields are ready by then.
    // Testing the driver as well leaves them out when the user has since moved to another one.
    if (driver == QLatin1String("colorramp") && elevationGroupBuilt) {
        values.push_back(utf8(ui->elevationNameEdit->text()));
        values.push_back(utf8(ui->elevationDriverCombo->currentText()));
        values.push_back(utf8(elevationUrl()));
    }
    values.push_back(utf8(ui->workGroupEdit->text()));
    return values;
}

std::vector<std::string> AddNodeDlg::elevationValues() const
{
    // Elevation layers have no view row, so a constant fills the fourth place, where imageValues
    // puts the view.
    return {utf8(ui->nameEdit->text()), utf8(ui->driverCombo->currentText()), utf8(url()), "map_3d",
            utf8(ui->workGroupEdit->text())};
}

std::vector<std::string> AddNodeDlg::featureModelValues() const
{
    // There is no driver entry because category 2 has no driver row, and the url moves up to
    // second place.
    return {utf8(ui->nameEdit->text()), utf8(url()), utf8(ui->is2d3dCombo->currentText()),
            utf8(ui->workGroupEdit->text())};
}

std::vector<std::string> AddNodeDlg::featureSourceValues() const
{
    // Also four entries, but with the driver second and the url third, so this list cannot stand
    // in for the feature model one.
    return {utf8(ui->nameEdit->text()), utf8(ui->driverCombo->currentText()), utf8(url()),
            utf8(ui->workGroupEdit->text())};
}

std::vector<std::string> AddNodeDlg::vectorValues() const
{
    // Holds the same five fields as an image layer without a ramp, in the same order.
    return {utf8(ui->nameEdit->text()), utf8(ui->driverCombo->currentText()), utf8(url()),
            utf8(ui->is2d3dCombo->currentText()), utf8(ui->workGroupEdit->text())};
}

// Meant for categories 6 and 8: any category other than 6 is read against the extension keys.
QString AddNodeDlg::chosenKey() const
{
    // By index: the combo shows translated labels in the keys' order.
    const QStringList& keys = category == 6 ? otherKeys : extensionKeys;
    const int index = ui->driverCombo ? ui->driverCombo->currentIndex() : -1;
    // An empty or missing combo gives index -1, which ends as an empty key instead of a read
    // outside the list.
    return index >= 0 && index < keys.size() ? keys.at(index) : QString();
}

void AddNodeDlg::addImageLayer(ImageLayersProperty* panel)
{
    const std::string source = utf8(url());
    // Only the gdal driver is really checked here; a source that fails adds no layer.
    if (!panel || !isValidFormat(this, source, utf8(ui->driverCombo->currentText()))) {
        return;
    }
    // The shape type is passed on whatever it is; unlike in the feature layers, -1 does not stop
    // the addition.
    panel->addImageLayer(imageValues(), getShapeType(this, source, 0));
}

void AddNodeDlg::addElevationLayer(ElevationLayersProperty* panel)
{
    if (panel) {
        // The source is not probed; the type passed is a constant 0.
        panel->addElevationLayer(elevationValues(), 0);
    }
}

void AddNodeDlg::addFeatureModelLayer(FeatureModelLayersProperty* panel)
{
    // Only -1, a source that opens but has no feature, blocks the layer. A source that OGR cannot
    // open gives 4 and is still added.
    const int type = getShapeType(this, utf8(url()), 2);
    if (type != -1 && panel) {
        panel->addFeatureModelLayer(featureModelValues(), type);
    }
}

void AddNodeDlg::addFeatureSourceLayer(FeatureSourceLayersProperty* panel)
{
    // Applies the same rule as for feature models; the 3 passes the category, and no message
    // appears when the result is -1.
    const int type = getShapeType(this, utf8(url()), 3);
    if (type != -1 && panel) {
        panel->addFeatureSourceLayer(featureSourceValues(), type);
    }
}

void AddNodeDlg::addModelLayer(ModelLayersProperty* panel)
{
    // Category 4 is the one for which getShapeType itself warns the user about a source without
    // features.
    const int type = getShapeType(this, utf8(url()), 4);
    if (type != -1 && panel) {
        panel->addModelLayer(vectorValues(), type);
    }
}

void AddNodeDlg::addOtherLayer(OtherLayersProperty* panel)
{
    if (panel) {
        // The key sent is the untranslated one, not the label shown in the combo.
        panel->addKeyToOtherLayer(chosenKey());
    }
}

void AddNodeDlg::addExtensions(ExtensionsProperty* panel)
{
    if (panel) {
        panel->addKeyToExtensions(chosenKey());
    }
}

// Classifies a source by its first feature: 0 for points, 1 for lines, 2 for polygons, 4 for
// anything else or a source that does not open, and -1 for one that opens but yields no feature.
// Mixed sources are judged by that first feature alone.
int AddNodeDlg::getShapeType(QWidget* parent, std::string path, int category)
{
    osgEarth::Drivers::OGRFeatureOptions options;
    options.url() = osgEarth::URI(path);
    osg::ref_ptr<osgEarth::Drivers::OGRFeatureSource> source = new osgEarth::Drivers::OGRFeatureSource(options);
    // The source must be open before a cursor is asked for. The result is 4 rather than -1, so
    // callers that stop at -1 go on with sources that OGR cannot read.
    if (source->open().isError()) {
        return 4;
    }
    // The source's first feature, whatever its id: many OGR formats number
    // their features from 1.
    osg::ref_ptr<osgEarth::Features::FeatureCursor> cursor = source->createFeatureCursor();
    // hasMore is asked first, so an empty source leaves a null feature and takes the -1 path.
    osg::ref_ptr<osgEarth::Features::Feature> feature =
        cursor.valid() && cursor->hasMore() ? cursor->nextFeature() : nullptr;
    if (!feature.valid()) {
        if (category == 4) {
            QMessageBox::warning(parent, QCoreApplication::applicationName(),
                                 QCoreApplication::translate("AddNodeDlg", "Can not open file, not a shapefile : %1")
                                     .arg(QString::fromUtf8(path.c_str())),
                                 QMessageBox::Ok);
        }
        return -1;
    }
    // A plain pointer suffices, because `feature` keeps the geometry alive until the method
    // returns.
    const osgEarth::Symbology::Geometry* geometry = feature->getGeometry();
    // A feature without geometry counts as unknown and gives 4, as multi-part geometries do
    // through the default case.
    switch (geometry ? geometry->getType() : osgEarth::Symbology::Geometry::TYPE_UNKNOWN) {
    case osgEarth::Symbology::Geometry::TYPE_POINT:
    case osgEarth::Symbology::Geometry::TYPE_POINTSET:
        return 0;
    case osgEarth::Symbology::Geometry::TYPE_LINESTRING:
        return 1;
    case osgEarth::Symbology::Geometry::TYPE_POLYGON:
        return 2;
    default:
        return 4;
    }
}

// Tells whether a GDAL raster has a usable spatial reference, taken from the file itself or else
// from a .prj file beside it. Other drivers pass unchecked.
bool AddNodeDlg::isValidFormat(QWidget*, std::string path, std::string driver)
{
    if (driver != "gdal") {
        return true;
    }
    // Drivers have to be registered before GDALOpen can recognise a format; repeating the call
    // does no harm.
    GDALAllRegister();
    auto* dataset = static_cast<GDALDataset*>(GDALOpen(path.c_str(), GA_ReadOnly));
    if (!dataset) {
        return false;
    }
    bool valid = false;
    // The text belongs to the dataset, so it has to be used before GDALClose. It is empty when the
    // file carries no projection.
    const char* wkt = dataset->GetProjectionRef();
    if (wkt && *wkt) {
        osg::ref_ptr<osgEarth::SpatialReference> srs = osgEarth::SpatialReference::create(wkt);
        valid = srs.valid();
    }
    if (!valid) {
        const QFileInfo info(QString::fromUtf8(path.c_str()));
        // completeBaseName strips only the last suffix, so dem.v2.tif in a folder leads to
        // dem.v2.prj in the same folder.
        const QString prj = info.path() + "/" + info.completeBaseName() + ".prj";
        osgEarth::ReadResult result = osgEarth::URI(utf8(prj)).readString();
        if (result.succeeded()) {
            osg::ref_ptr<osgEarth::SpatialReference> srs = osgEarth::SpatialReference::create(result.getString());
            valid = srs.valid();
        }
    }
    // Every path after a successful open comes through here, so a new early return above would
    // leak the dataset.
    GDALClose(dataset);
    return valid;
}

// Grades a file by its bands: 0 if it does not open or has none, 1 for an ordinary raster, 2 for
// one that may hold heights. A three-band image gives 1, a single 16-bit band gives 2.
int AddNodeDlg::isElevationFile(std::string path)
{
    GDALAllRegister();
    auto* dataset = static_cast<GDALDataset*>(GDALOpen(path.c_str(), GA_ReadOnly));
    if (!dataset) {
        return 0;
    }
    int result = 0;
    const int bands = dataset->GetRasterCount();
    if (bands > 0) {
        result = 1;
        if (bands == 1) {
            // GDAL counts bands from 1. Only the sample width is tested, so a 32-bit integer and a
            // 32-bit float both give 2, while a single 8-bit or 64-bit band stays at 1.
            const int bits = GDALGetDataTypeSizeBits(dataset->GetRasterBand(1)->GetRasterDataType());
            if (bits == 16 || bits == 32) {
                result = 2;
            }
        }
    }
    GDALClose(dataset);
    return result;
}
