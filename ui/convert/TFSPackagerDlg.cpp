/*
 * Lets the user pick a vector file, opens it as an osgEarth feature source and hands a configured
 * packager to the worker thread. A change of the path field opens the source and fills the four
 * bound fields from its extent; the expression and sort fields are kept as strings until Start
 * builds a query from them. Start works through the opened source, then the folder, then the
 * settings, and only then starts the worker, whose end signal returns the dialog to idle. The last
 * vector path and output folder live in the user's settings, and the end handler reads the folder
 * back from there.
 */
#include "TFSPackagerDlg.h"

#include "TFSPackagerThread.h"
#include "ui_TFSPackagerDlg.h"

#include <QDesktopServices>
#include <QFileDialog>
#include <QFileInfo>
#include <QSettings>
#include <QUrl>

#include <osgDB/FileUtils>
#include <osgEarth/Bounds>
#include <osgEarthDrivers/feature_ogr/OGRFeatureOptions>
#include <osgEarthSymbology/Query>

namespace {

// osgDB and osgEarth take std::string, so text from the widgets passes through here and reaches
// them as UTF-8.
std::string utf8(const QString& text)
{
    return text.toUtf8().toStdString();
}

// Returned by value although QSettings cannot be copied, which relies on the guaranteed copy
// elision of C++17. Callers use it as a temporary, so a value set in one call is there for the
// next.
QSettings settingsStore()
{
    return QSettings(QSettings::NativeFormat, QSettings::UserScope, "Quorvia", "TFSPackager");
}

// Looks the text up along the osgDB data path, so a relative name can be found too. The result is
// empty when the text is empty or no such file is found.
QString resolved(const QString& text)
{
    return text.isEmpty() ? QString() : QString::fromStdString(osgDB::findDataFile(utf8(text), osgDB::CASE_SENSITIVE));
}

} // namespace

TFSPackagerDlg::TFSPackagerDlg(QWidget* parent) : BaseDialog(parent), ui(new Ui::TFSPackagerDlg)
{
    ui->setupUi(this);
    addTitleRow(tr("Vector Tiler"), ui->verticalLayout, 10, 5);
    ui->progressBar->hide();
    // Runs after setupUi has connected the on_... slots by name, so putting the remembered path in
    // the field already opens that source.
    ui->vectorPathLineEdit->setText(settingsStore().value("shpPath", "/shps/chinashp.shp").toString());
    packagerThread = new TFSPackagerThread(this);
    connect(packagerThread, &TFSPackagerThread::endTFSPackagerThread, this, &TFSPackagerDlg::on_endTFSPackagerThread);
}

TFSPackagerDlg::~TFSPackagerDlg()
{
    // A packaging under way stops at its next tile; the worker is a child and goes with the dialog.
    packagerThread->requestStop();
    // The worker must have ended before ui goes and before the child objects are destroyed.
    packagerThread->wait();
    delete ui;
}

// Runs at every change of the text, so unfinished paths are normal here: they resolve to no file
// and leave the current source, bounds and setting alone.
void TFSPackagerDlg::on_vectorPathLineEdit_textChanged(const QString& text)
{
    const QString path = resolved(text);
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return;
    // Stores the text as typed rather than the resolved path, so a relative name is looked up anew
    // next time.
    settingsStore().setValue("shpPath", text);
    osgEarth::Drivers::OGRFeatureOptions options;
    options.url() = osgEarth::URI(utf8(path));
    // The new source replaces the old one before it is opened. If opening fails it stays in place
    // with its error status, which Start checks.
    featureSource = osgEarth::Features::FeatureSourceFactory::create(options);
    if (!featureSource.valid())
        return;
    if (featureSource->open().isError() || !featureSource->getFeatureProfile())
        return;
    lod0Extent = featureSource->getFeatureProfile()->getExtent();
    ui->xminSpinBox->setValue(lod0Extent.west());
    ui->yminSpinBox->setValue(lod0Extent.south());
    // The maximum is the minimum plus the size, so it is not below the minimum even for an extent
    // across the antimeridian: west 170 and width 20 give 190.
    ui->xmaxSpinBox->setValue(lod0Extent.west() + lod0Extent.width());
    ui->ymaxSpinBox->setValue(lod0Extent.south() + lod0Extent.height());
}

void TFSPackagerDlg::on_chooseVectorPushButton_clicked()
{
    const QString answer = chooseOpenFile(resolved(ui->vectorPathLineEdit->text()));
    if (!answer.isEmpty())
        ui->vectorPathLineEdit->setText(answer);
}

// textEdited reports only the user's typing; a setText() from code would not reach expression.
void TFSPackagerDlg::on_expressionLineEdit_textEdited(const QString& text)
{
    expression = text;
}

// Joins property and direction into one order clause: property POP with the combo box at DESC
// gives "POP DESC". Both widgets call this, since a change of either alters the whole clause.
void TFSPackagerDlg::composeOrderBy()
{
    const QString property = ui->orderByLineEdit->text();
    if (!property.isEmpty())
        orderBy = property + " " + ui->orderComboBox->currentText();
}

void TFSPackagerDlg::on_orderByLineEdit_textChanged(const QString&)
{
    composeOrderBy();
}

void TFSPackagerDlg::on_orderComboBox_currentIndexChanged(int)
{
    composeOrderBy();
}

void TFSPackagerDlg::setBounds()
{
    const osgEarth::Bounds bounds(ui->xminSpinBox->value(), ui->yminSpinBox->value(), ui->xmaxSpinBox->value(),
                                  ui->ymaxSpinBox->value());
    // Equal minimum and maximum pass, but xmin 10 with xmax 5 leaves the extent as it was. The
    // spatial reference is kept from the opened source, because the fields hold bare numbers.
    if (bounds.xMin() <= bounds.xMax() && bounds.yMin() <= bounds.yMax())
        lod0Extent = osgEarth::GeoExtent(lod0Extent.getSRS(), bounds);
}

void TFSPackagerDlg::on_startPushButton_clicked()
{
    // isRunning is set below and cleared by the end slot, both in the dialog, so a second click
    // during a run does nothing.
    if (isRunning)
        return;
    // Without an opened source there is nothing to package.
    if (!featureSource.valid() || featureSource->getStatus().isError())
        return;
    QString folder = chooseFolder(settingsStore().value("savePath").toString());
    if (folder.isEmpty())
        return;
    folder += "/";
    settingsStore().setValue("savePath", folder);

    // Starts from an empty configuration; an expression or order that is empty stays unset instead
    // of becoming an empty clause.
    osgEarth::Symbology::Query query{osgEarth::Config()};
    if (!expression.isEmpty())
        query.expression() = utf8(expression);
    if (!orderBy.isEmpty())
        query.orderby() = utf8(orderBy);

    const unsigned firstLevel = static_cast<unsigned>(ui->firstLevelSpinBox->value());
    const unsigned maxLevel = static_cast<unsigned>(ui->maxLevelSpinBox->value());
    const unsigned maxFeatures = static_cast<unsigned>(ui->maxFeaturesSpinBox->value());
    // Edited bounds reach lod0Extent only here, so this must come before setLod0Extent().
    setBounds();
    osgEarth::Util::TFSPackager packager;
    packager.setFirstLevel(firstLevel);
    packager.setMaxLevel(maxLevel);
    packager.setMaxFeatures(maxFeatures);
    packager.setQuery(query);
    packager.setMethod(ui->cropCheckBox->isChecked() ? osgEarth::Util::TFSPackager::METHOD_CROP
                                                     : osgEarth::Util::TFSPackager::METHOD_PRESERVE);
    packager.setDestSRS("");
    packager.setLod0Extent(lod0Extent);
    // The thread takes a copy of the local packager, and this has to precede start(), because
    // run() works on what is stored here.
    packagerThread->setPackage(packager, featureSource.get(), utf8(folder), "default", "");
    packagerThread->start();
    ui->progressBar->show();
    isRunning = true;
    ui->startPushButton->setText(tr("Tiling..."));
}

// The signal carries no outcome, so a stopped run also resets the controls and opens the folder.
void TFSPackagerDlg::on_endTFSPackagerThread()
{
    isRunning = false;
    ui->startPushButton->setText(tr("Start"));
    ui->progressBar->hide();
    openFolder(settingsStore().value("savePath").toString());
}

QString TFSPackagerDlg::chooseOpenFile(const QString& start)
{
    return QFileDialog::getOpenFileName(this, tr("Open Vector"), start, "*.shp | *.geojson");
}

QString TFSPackagerDlg::chooseFolder(const QString& start)
{
    return QFileDialog::getExistingDirectory(this, QString(), start, QFileDialog::ShowDirsOnly);
}

void TFSPackagerDlg::openFolder(const QString& folder)
{
    QDesktopServices::openUrl(QUrl::fromLocalFile(folder));
}
