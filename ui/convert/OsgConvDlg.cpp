/*
 * Takes a conversion's paths and options from the form, hands them to the worker, and supplies the
 * per-file conversions that the worker calls back. A click on Convert settles input and output,
 * copies the widgets into runOptions and starts the thread. The thread calls convModel() or
 * convImage() for one file at a time; its signals move the progress bar and, at the end, bring up
 * the summary built from its counts. runOptions is read on the worker without a lock, so it must
 * be filled before the start and left alone until the run ends.
 */
#include "OsgConvDlg.h"

#include "AddMissingColoursToGeometryVisitor.h"
#include "CompressTexturesVisitor.h"
#include "ConvTransform.h"
#include "DefaultNormalsGeometryVisitor.h"
#include "OsgConvThread.h"
#include "ui_OsgConvDlg.h"

#include <QCheckBox>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QUrl>
#include <cfloat>
#include <osg/Texture>
#include <osgDB/FileNameUtils>
#include <osgDB/FileUtils>
#include <osgDB/ReadFile>
#include <osgDB/Registry>
#include <osgDB/WriteFile>
#include <osgUtil/Optimizer>
#include <osgUtil/Simplifier>
#include <osgUtil/SmoothingVisitor>

// The list serves twice: it fills the output format box, and the worker uses it to pick the input
// files of a folder run. A suffix added here is therefore offered for writing and also collected
// for reading.
QStringList OsgConvDlg::formatList(int mode)
{
    if (mode == 0) {
        return {"flt", "osgb", "osgt", "osg", "ive", "3ds", "obj", "ac", "fbx", "3dc", "dxf"};
    }
    return {"jpg", "png", "bmp", "tif", "dds", "tga", "jp2", "rgb", "exr", "hdr", "ecw"};
}

OsgConvDlg::OsgConvDlg(int m, QWidget* parent) : BaseDialog(parent), ui(new Ui::OsgConvDlg), mode(m)
{
    buildForm();
    // Must be set before the path field is filled below: that change of text runs
    // on_pathLineEdit_textChanged(), which saves under this name. Models and images each remember
    // their own path because the names differ.
    group = mode == 0 ? QStringLiteral("ModelConv") : QStringLiteral("ImageConv");
    if (mode != 0) {
        ui->optionsGroupBox->hide();
        ui->outputTextureCheckBox->hide();
        ui->optionsPushButton->hide();
    }
    QSettings settings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Quorvia"), group);
    ui->pathLineEdit->setText(settings.value(QStringLiteral("InPath")).toString());
    titleLabel->setText(titleText());
    ui->formatComboBox->addItems(formatList(mode));
    ui->optionsPushButton->setIcon(QIcon(QStringLiteral(":/tools/double_arrow_down")));
    ui->optionsGroupBox->hide();
    ui->progressBar->hide();
    thread = new OsgConvThread(formatList(mode), this);
    connect(thread, &OsgConvThread::endOsgConvThread, this, &OsgConvDlg::on_endOsgConvThread);
    connect(thread, &OsgConvThread::setProgressBarMax, this, &OsgConvDlg::on_setProgressBarMax);
    connect(thread, &OsgConvThread::setProgressBarVal, this, &OsgConvDlg::on_setProgressBarVal);
}

OsgConvDlg::~OsgConvDlg()
{
    // The worker calls this dialog's conversions: stop it after its current
    // file and wait for it before the dialog goes.
    thread->cancel();
    thread->wait();
    // The thread goes before the widgets, because its signals lead to slots that use them.
    delete thread;
    delete ui;
}

void OsgConvDlg::buildForm()
{
    ui->setupUi(this);
    connect(ui->cancelPushButton, &QPushButton::clicked, this, &QWidget::close);
    connect(ui->outputTextureCheckBox, &QCheckBox::toggled, ui->outputDDSCheckBox, &QWidget::setEnabled);
    connect(ui->outputTextureCheckBox, &QCheckBox::toggled, ui->ddsFlipCheckBox, &QWidget::setEnabled);
    connect(ui->outputDDSCheckBox, &QCheckBox::toggled, ui->ddsFlipCheckBox, &QWidget::setEnabled);
    addTitleRow(QString(), ui->verticalLayout, 10, 5);
}

QString OsgConvDlg::titleText() const
{
    return mode == 0 ? tr("Model Format Convert") : tr("Image Format Convert");
}

void OsgConvDlg::on_pathLineEdit_textChanged(const QString& text)
{
    // Saved at every edit, not when a run starts, so a path typed but never converted is also
    // there the next time.
    QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Quorvia"), group)
        .setValue(QStringLiteral("InPath"), text);
}

void OsgConvDlg::on_choosePushButton_clicked()
{
    // findDataFile() also looks along OSG's data paths, so a bare name can resolve to a full path.
    // It returns an empty string when nothing is found, and the chooser then gets no start folder.
    const QString start = QString::fromStdString(osgDB::findDataFile(ui->pathLineEdit->text().toStdString()));
    QString answer;
    if (ui->dirCheckBox->isChecked()) {
        answer = QFileDialog::getExistingDirectory(
            this, mode == 0 ? tr("Choose Model Directory") : tr("Choose Image Directory"), start,
            QFileDialog::ShowDirsOnly);
    } else {
        answer = QFileDialog::getOpenFileName(this, mode == 0 ? tr("Open Model") : tr("Open Image"), start,
                                              QStringLiteral("*.*"));
    }
    if (!answer.isEmpty()) {
        ui->pathLineEdit->setText(answer);
    }
}

void OsgConvDlg::on_optionsPushButton_clicked()
{
    // isHidden() tells whether the box itself was hidden, whatever the state of its parents, so
    // this line flips it. The icon below is chosen from the new state and must come after.
    ui->optionsGroupBox->setVisible(ui->optionsGroupBox->isHidden());
    ui->optionsPushButton->setIcon(QIcon(ui->optionsGroupBox->isHidden() ? QStringLiteral(":/tools/double_arrow_down")
                                                                         : QStringLiteral(":/tools/double_arrow_up")));
}

// An empty answer means that the user cancelled; on_convertPushButton_clicked() then starts
// nothing. The same holds for chooseOutputFile().
QString OsgConvDlg::chooseOutputFolder(const QString& start)
{
    return QFileDialog::getExistingDirectory(this, mode == 0 ? tr("Save Model") : tr("Save Image"), start,
                                             QFileDialog::ShowDirsOnly);
}

QString OsgConvDlg::chooseOutputFile(const QString& start)
{
    return QFileDialog::getSaveFileName(this, mode == 0 ? tr("Save Model") : tr("Save Image"), start,
                                        QStringLiteral("*.*"));
}

void OsgConvDlg::openFolder(const QString& folder)
{
    QDesktopServices::openUrl(QUrl::fromLocalFile(folder));
}

void OsgConvDlg::tellOutcome(const QString& text, bool problem)
{
    auto* box = new QMessageBox(problem ? QMessageBox::Warning : QMessageBox::Information, titleText(), text,
                                QMessageBox::Ok, this);
    // open() returns at once, so the box lives on after this method and has to delete itself when
    // closed. The object name lets it be found among the dialog's children.
    box->setObjectName(QStringLiteral("convOutcome"));
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
}

namespace {

// The same file, also when written another way ("a/../a/m.obj").
bool sameFile(const QString& a, const QString& b)
{
    const QFileInfo x(a), y(b);
    // Canonical paths resolve links but are empty for a file that does not exist, so two missing
    // files would compare equal. Unless both exist, the cleaned absolute paths are compared
    // instead, the usual case for an output not yet written.
    if (x.exists() && y.exists()) {
        return x.canonicalFilePath() == y.canonicalFilePath();
    }
    return QDir::cleanPath(x.absoluteFilePath()) == QDir::cleanPath(y.absoluteFilePath());
}

} // namespace

OsgConvDlg::ModelOptions OsgConvDlg::gatherOptions() const
{
    // The numbers are copied even when their group is switched off; convModel() looks at the flag
    // before it uses them.
    ModelOptions o;
    o.worldFrame = ui->useWorldFrameCheckBox->isChecked();
    o.rotate = ui->rotateGroupBox->isChecked();
    o.scale = ui->scaleGroupBox->isChecked();
    o.translate = ui->translationGroupBox->isChecked();
    o.simplify = ui->simplifyGroupBox->isChecked();
    o.rx = ui->rxSpinBox->value();
    o.ry = ui->rySpinBox->value();
    o.rz = ui->rzSpinBox->value();
    o.sx = ui->sxSpinBox->value();
    o.sy = ui->sySpinBox->value();
    o.sz = ui->szSpinBox->value();
    o.tx = ui->txSpinBox->value();
    o.ty = ui->tySpinBox->value();
    o.tz = ui->tzSpinBox->value();
    o.ratio = ui->simplifySpinBox->value();
    o.texture = ui->outputTextureCheckBox->isChecked();
    o.dds = ui->outputDDSCheckBox->isChecked();
    o.ddsFlip = ui->ddsFlipCheckBox->isChecked();
    o.smooth = ui->smoothCheckBox->isChecked();
    o.addMissingColours = ui->addMissingColoursCheckBox->isChecked();
    o.overallNormal = ui->overallNormalCheckBox->isChecked();
    o.objectCache = ui->enableObjectCacheCheckBox->isChecked();
    return o;
}

void OsgConvDlg::on_convertPushButton_clicked()
{
    // A second click during a run must not get through: it would replace the options and paths the
    // worker is reading.
    if (thread->isRunning()) {
        return;
    }
    const QString in = QString::fromStdString(osgDB::findDataFile(ui->pathLineEdit->text().toStdString()));
    QString out;
    if (ui->dirCheckBox->isChecked()) {
        out = chooseOutputFolder(in);
    } else {
        const QFileInfo info(in);
        // Only the last suffix is replaced: "/data/a.b.obj" with format "osgb" gives
        // "/data/a.b.osgb". The name is used as it stands when the output goes beside the input,
        // and otherwise is the chooser's suggestion.
        const QString fallback = info.path() + QLatin1Char('/') + info.completeBaseName() + QLatin1Char('.') +
                                 ui->formatComboBox->currentText();
        out = ui->outToInCheckBox->isChecked() ? fallback : chooseOutputFile(fallback);
    }
    if (out.isEmpty()) {
        return;
    }
    // A folder run may write into its own input folder, so it is not refused here; convModel() and
    // convImage() make the same check for each file and leave the clashing ones alone.
    if (!ui->dirCheckBox->isChecked() && sameFile(in, out)) {
        tellOutcome(tr("The output file is the input file %1: nothing was converted. Choose another format or file "
                       "name.")
                        .arg(QDir::toNativeSeparators(in)),
                    true);
        return;
    }
    // Options and parameters have to be in place before start(), since the worker reads them
    // without asking the form again.
    runOptions = gatherOptions();
    thread->setConvParams(in, out, ui->formatComboBox->currentText(), ui->dirCheckBox->isChecked(), mode);
    outPath = out;
    ui->convertPushButton->setText(tr("Converting"));
    // A maximum of 0 makes the bar show a busy state. A folder run replaces it once its files are
    // counted; a single file keeps it to the end.
    ui->progressBar->setMaximum(0);
    ui->progressBar->setValue(0);
    ui->progressBar->show();
    thread->start();
}

void OsgConvDlg::on_endOsgConvThread()
{
    ui->convertPushButton->setText(tr("Convert"));
    if (ui->dirCheckBox->isChecked()) {
        openFolder(outPath);
    } else {
        // A single-file run never reports a maximum, so it is still 0 here and needs a real range
        // before the bar can be filled.
        ui->progressBar->setMaximum(100);
        openFolder(QFileInfo(outPath).absolutePath());
    }
    ui->progressBar->setValue(ui->progressBar->maximum());
    ui->progressBar->hide();

    const int done = thread->convertedCount(), same = thread->sameFileCount();
    const QStringList& failed = thread->failedFiles();
    QStringList lines;
    if (done > 0) {
        lines << tr("Converted %n file(s) to %1.", nullptr, done).arg(ui->formatComboBox->currentText());
    }
    if (same > 0) {
        lines << tr("%n file(s) left as they are: the output would be the input.", nullptr, same);
    }
    if (!failed.isEmpty()) {
        QStringList names;
        // At most ten names are listed to keep the message box small: 13 failures give ten names
        // and "and 3 more".
        for (const QString& f : failed.mid(0, 10)) {
            names << QDir::toNativeSeparators(f);
        }
        if (failed.size() > names.size()) {
            names << tr("and %n more", nullptr, failed.size() - names.size());
        }
        lines << tr("%n file(s) could not be read or written:", nullptr, failed.size()) + QLatin1Char('\n') +
                     names.join(QLatin1Char('\n'));
    }
    // Nothing converted, skipped or failed, as with a folder that holds no file of a known format.
    if (lines.isEmpty()) {
        lines << tr("No file to convert was found.");
    }
    // A run that converted nothing counts as a problem even without failures, for example when
    // each file was its own output.
    tellOutcome(lines.join(QLatin1Char('\n')), !failed.isEmpty() || done == 0);
}

void OsgConvDlg::on_setProgressBarMax(int max)
{
    ui->progressBar->setMaximum(max);
}
void OsgConvDlg::on_setProgressBarVal(int value)
{
    ui->progressBar->setValue(value);
}

OsgConvDlg::Outcome OsgConvDlg::convImage(QString inPath, QString out)
{
    // Checked before reading, so that a source is never overwritten by its own conversion.
    if (sameFile(inPath, out)) {
        return Outcome::SameFile;
    }
    osgDB::Options* options = osgDB::Registry::instance()->getOptions();
    osg::ref_ptr<osg::Image> image = osgDB::readRefImageFile(osgDB::findDataFile(inPath.toStdString()), options);
    // The writer is chosen by the suffix of the output name, so the format box acts only through
    // that name. An unreadable input and a refused write both end as Failed.
    if (image.valid() && osgDB::writeImageFile(*image, out.toStdString(), options)) {
        return Outcome::Converted;
    }
    return Outcome::Failed;
}

OsgConvDlg::Outcome OsgConvDlg::convModel(QString inPath, QString out)
{
    if (sameFile(inPath, out)) {
        return Outcome::SameFile;
    }
    const ModelOptions o = runOptions;
    ConvTransform transform;
    transform.worldFrame = o.worldFrame;
    // The form's angles are in degrees and osg wants radians: 90 becomes about 1.5708.
    const auto rad = [](double deg) { return float(deg * osg::PI / 180.0); };
    if (o.rotate) {
        transform.R = osg::Matrixd::rotate(rad(o.rx), osg::Vec3d(1, 0, 0), rad(o.ry), osg::Vec3d(0, 1, 0), rad(o.rz),
                                           osg::Vec3d(0, 0, 1));
    }
    if (o.scale) {
        transform.S = osg::Matrixd::scale(o.sx, o.sy, o.sz);
    }
    if (o.translate) {
        transform.T = osg::Matrixd::translate(o.tx, o.ty, o.tz);
        // Set whenever the group is on, even with offsets of 0, 0, 0, which the matrix alone could
        // not tell from no translation.
        transform.translationSet = true;
    }
    const bool transforming = o.rotate || o.scale || o.translate;
    if (o.objectCache) {
        // The registry may have no options object yet. The one made here is shared by the whole
        // process, so the cache hint stays in force for later reads too; the pointer below is
        // fetched afterwards to include it.
        if (!osgDB::Registry::instance()->getOptions()) {
            osgDB::Registry::instance()->setOptions(new osgDB::Options);
        }
        osgDB::Registry::instance()->getOptions()->setObjectCacheHint(osgDB::Options::CACHE_ALL); // 63
    }
    osgDB::Options* options = osgDB::Registry::instance()->getOptions();
    osg::ref_ptr<osg::Node> root = osgDB::readRefNodeFile(osgDB::findDataFile(inPath.toStdString()), options);
    if (!root.valid()) {
        return Outcome::Failed;
    }
    if (o.smooth) {
        osgUtil::SmoothingVisitor smoothing;
        root->accept(smoothing);
    }
    if (o.addMissingColours) {
        AddMissingColoursToGeometryVisitor colours;
        root->accept(colours);
    }
    // Runs before the transform and the later passes, so these work on the optimized graph.
    osgUtil::Optimizer optimizer;
    optimizer.optimize(root.get());
    if (transforming) {
        // The result can be another node than the one passed in, so root has to take it for the
        // steps below.
        root = transform.transformNode(root.get());
    }
    if (o.texture) {
        CompressTexturesVisitor textures(osg::Texture::USE_S3TC_DXT1_COMPRESSION);
        root->accept(textures);
        if (o.dds) {
            textures.compressImages();
        }
        // The images go into the folder of the output file: for "/out/m.osgb" that is "/out".
        // Compression, when asked for, has to come before this.
        textures.writeImages(osgDB::getFilePath(out.toStdString()), o.dds, o.ddsFlip);
    }
    if (o.overallNormal) {
        DefaultNormalsGeometryVisitor normals;
        root->accept(normals);
    }
    if (o.simplify) {
        // The error limit is out of reach, so the sample ratio set below decides how far to
        // reduce: 0.25 aims at about a quarter of the triangles. It replaces the 1.0 given here.
        osgUtil::Simplifier simplifier(1.0, FLT_MAX, 0.0);
        simplifier.setSmoothing(o.smooth);
        osg::notify(osg::ALWAYS) << " smoothing: " << (o.smooth ? 1 : 0) << std::endl;
        simplifier.setSampleRatio(float(o.ratio));
        root->accept(simplifier);
    }
    return osgDB::Registry::instance()->writeNode(*root, out.toStdString(), options).success() ? Outcome::Converted
                                                                                               : Outcome::Failed;
}
