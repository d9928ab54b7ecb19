/*
 * Collects the settings of a grid cut, has the worker read the chosen vector file, and starts,
 * stops and follows the cut. A new path is read at once on the dialog's side; the Cut button then
 * checks the block size, asks for a folder and for consent to overwrite, locks the controls and
 * copies the parameters to the worker. The worker's signals drive the progress bar and end in
 * onCutEnded(), which unlocks the controls. Whether the Cut button is enabled doubles as the mark
 * of an idle dialog, so locking has to come before the start.
 */
#include "VectorCuttingDlg.h"

#include "ui_VectorCuttingDlg.h"

#include "VectorCuttingThread.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDesktopServices>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QSettings>
#include <QUrl>
#include <climits>
#include <osgDB/FileUtils>

namespace {

// The caller owns the returned object and must delete it on every way out, early returns included;
// the deletion also writes pending changes to the store.
QSettings* store()
{
    return new QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Quorvia"),
                         QStringLiteral("VectorCutting"));
}

} // namespace

VectorCuttingDlg::VectorCuttingDlg(QWidget* parent) : BaseDialog(parent), ui(new Ui::VectorCuttingDlg)
{
    ui->setupUi(this);
    addTitleRow(tr("Vector Cutting"), ui->verticalLayout, 10, 5);

    // The worker must exist before the path field is filled below, because that field's slot uses
    // it.
    thread = new VectorCuttingThread(this);
    connect(thread, &VectorCuttingThread::endVectorCuttingThread, this, &VectorCuttingDlg::onCutEnded);
    connect(thread, &VectorCuttingThread::setProgressMaxValue, this, &VectorCuttingDlg::on_setProgressMaxValue);
    connect(thread, &VectorCuttingThread::setProgressValue, this, &VectorCuttingDlg::on_setProgressValue);

    ui->methodCheckBox->hide();
    // A provisional range; the worker sends the real maximum when a cut begins.
    ui->progressBar->setRange(0, 100);
    ui->progressBar->setValue(0);
    ui->progressBar->hide();
    ui->stopPushButton->setEnabled(false);

    QSettings* settings = store();
    // The default of 90 by 90 degrees makes 4 columns and 2 rows, 8 blocks in all.
    const double w = settings->value(QStringLiteral("bloadWidth"), 90).toDouble();
    const double h = settings->value(QStringLiteral("bloadHeight"), 90).toDouble();
    ui->vectorLineEdit->setText(
        settings->value(QStringLiteral("shpPath"), QStringLiteral("/shps/chinashp.shp")).toString());
    ui->widthSpinBox->setValue(w);
    ui->heightSpinBox->setValue(h);
    delete settings;
}

VectorCuttingDlg::~VectorCuttingDlg()
{
    // A running cut ends at its next check between blocks. Waiting for it here keeps the worker
    // from outliving the dialog's widgets.
    thread->cancel();
    thread->wait();
    delete ui;
}

// Switches between idle (true) and cutting (false); Stop is the reverse of the rest. The width and
// height fields stay editable, which does not disturb a running cut, as it works on values copied
// at its start.
void VectorCuttingDlg::setCurrentEnabled(bool enabled)
{
    for (QWidget* w : {static_cast<QWidget*>(ui->chooseVectorPushButton), static_cast<QWidget*>(ui->vectorLineEdit),
                       static_cast<QWidget*>(ui->cuttingPushButton), static_cast<QWidget*>(ui->methodCheckBox),
                       static_cast<QWidget*>(ui->fontCodeComboBox), static_cast<QWidget*>(ui->driveComboBox)}) {
        w->setEnabled(enabled);
    }
    ui->stopPushButton->setEnabled(!enabled);
}

void VectorCuttingDlg::on_vectorLineEdit_textChanged(const QString& text)
{
    if (text.isEmpty()) {
        return;
    }
    // The path is remembered even while a cut runs, though it is not read then.
    QSettings* settings = store();
    settings->setValue(QStringLiteral("shpPath"), text);
    delete settings;
    ui->progressBar->setValue(0);
    if (thread->isRunning()) {
        return; // the worker uses the source: never replace it under a cut
    }
    thread->readVector(QString::fromStdString(osgDB::findDataFile(text.toStdString(), osgDB::CASE_SENSITIVE)));
    // 3 is OGR's wkbPolygon. Only for plain polygons is the choice of method shown, with the
    // centroid method preselected; other types, multipolygons (6) among them, hide it.
    if (thread->getGeometryType() == 3) {
        ui->methodCheckBox->show();
        ui->methodCheckBox->setChecked(true);
    } else {
        ui->methodCheckBox->hide();
    }
}

void VectorCuttingDlg::on_chooseVectorPushButton_clicked()
{
    const QString start =
        QString::fromStdString(osgDB::findDataFile(ui->vectorLineEdit->text().toStdString(), osgDB::CASE_SENSITIVE));
    const QString file =
        QFileDialog::getOpenFileName(this, tr("Open Vector"), start, QStringLiteral("*.shp | *.geojson"));
    if (!file.isEmpty()) {
        ui->vectorLineEdit->setText(file);
    }
}

QString VectorCuttingDlg::chooseSaveFolder(const QString& start)
{
    return QFileDialog::getExistingDirectory(this, QString(), start, QFileDialog::ShowDirsOnly);
}

void VectorCuttingDlg::openFolder(const QString& folder)
{
    QDesktopServices::openUrl(QUrl::fromLocalFile(folder));
}

bool VectorCuttingDlg::confirmOverwrite(int existing)
{
    // No is the default button, so pressing Enter by habit does not replace files.
    return QMessageBox::question(
               this, tr("Vector Cutting"),
               tr("%n block file(s) of this size exist in the folder and will be replaced. Go on?", nullptr, existing),
               QMessageBox::Yes | QMessageBox::No, QMessageBox::No) == QMessageBox::Yes;
}

void VectorCuttingDlg::refuseBlockSize()
{
    QMessageBox::warning(this, tr("Vector Cutting"), tr("The block size is too small: choose larger blocks."),
                         QMessageBox::Ok);
}

// Until the folder is chosen and any overwriting confirmed, only the block size has been stored;
// backing out leaves the controls and the saved folder as they were.
void VectorCuttingDlg::on_cuttingPushButton_clicked()
{
    if (thread->isRunning()) {
        return;
    }
    QSettings* settings = store();
    settings->setValue(QStringLiteral("bloadWidth"), ui->widthSpinBox->text());
    settings->setValue(QStringLiteral("bloadHeight"), ui->heightSpinBox->text());
    // Progress is counted in int, so the grid must fit. Blocks of 0.01 by 0.01 degrees give
    // 648,000,000 and pass; 0.001 by 0.001 gives 64,800,000,000 and is refused, as is a zero size,
    // whose quotient is infinite.
    if (VectorCuttingThread::blockCount(ui->widthSpinBox->value(), ui->heightSpinBox->value()) > double(INT_MAX)) {
        delete settings;
        refuseBlockSize();
        return;
    }
    QString folder = chooseSaveFolder(settings->value(QStringLiteral("savePath")).toString());
    if (folder.isEmpty()) {
        delete settings;
        return;
    }
    // The worker appends the block name directly to this path, so the separator has to be here.
    folder += QLatin1Char('/');
    // Blocks of this size from an earlier cut would be overwritten: ask first.
    const QString extension = ui->driveComboBox->currentText() == QLatin1String("GeoJSON") ? QStringLiteral("geojson")
                                                                                           : QStringLiteral("shp");
    // Must stay in step with VectorCuttingThread::blockName(): for 90 by 90 it gives
    // "90.000000_90.000000_*_*.shp", which matches any column and row but no other block size.
    const QString pattern =
        QString::asprintf("%0.6lf_%0.6lf_*_*.", ui->widthSpinBox->value(), ui->heightSpinBox->value()) + extension;
    const int existing = QDir(folder).entryList({pattern}, QDir::Files).size();
    if (existing > 0 && !confirmOverwrite(existing)) {
        delete settings;
        return;
    }
    setCurrentEnabled(false);
    // Stored before the start because onCutEnded() reads the folder back to open it.
    settings->setValue(QStringLiteral("savePath"), folder);
    delete settings;
    ui->progressBar->show();
    // The worker reads these members without a lock, so they are set while it is idle and before
    // start().
    thread->centroidMethod = ui->methodCheckBox->isChecked();
    thread->fontCode = ui->fontCodeComboBox->currentIndex();
    thread->blockWidth = ui->widthSpinBox->value();
    thread->blockHeight = ui->heightSpinBox->value();
    thread->driverName = ui->driveComboBox->currentText();
    thread->savePath = folder;
    thread->start();
}

void VectorCuttingDlg::on_stopPushButton_clicked()
{
    // The cut ends after its current block; the dialog returns to idle when
    // the worker reports its end.
    thread->cancel();
    // One request is enough; setCurrentEnabled() makes the button available again for the next
    // cut.
    ui->stopPushButton->setEnabled(false);
    if (!thread->isRunning()) {
        onCutEnded();
    }
}

void VectorCuttingDlg::onCutEnded()
{
    // Stop on a worker that has just ended and the worker's own report both
    // come here: the run ends once (the dialog is idle again after the first).
    if (ui->cuttingPushButton->isEnabled()) {
        return;
    }
    // Once unlocked, the user can start another cut, which is refused while the worker still runs;
    // so its end is awaited first.
    thread->wait();
    setCurrentEnabled(true);
    QSettings* settings = store();
    openFolder(settings->value(QStringLiteral("savePath")).toString());
    delete settings;
    ui->progressBar->hide();
}

void VectorCuttingDlg::on_setProgressMaxValue(int max)
{
    ui->progressBar->setMaximum(max);
}
void VectorCuttingDlg::on_setProgressValue(int value)
{
    ui->progressBar->setValue(value);
}
