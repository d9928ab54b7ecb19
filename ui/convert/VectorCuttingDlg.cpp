#include "VectorCuttingDlg.h"

#include "VectorCuttingThread.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDesktopServices>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QSettings>
#include <QUrl>
#include <QVBoxLayout>
#include <climits>
#include <osgDB/FileUtils>

namespace {

QSettings* store()
{
    return new QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Quorvia"),
                         QStringLiteral("VectorCutting"));
}

} // namespace

VectorCuttingDlg::VectorCuttingDlg(QWidget* parent) : BaseDialog(parent)
{
    setWindowTitle(QStringLiteral("Dialog"));
    resize(431, 192);
    auto* outer = new QVBoxLayout(this);
    outer->setSizeConstraint(QLayout::SetFixedSize);
    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(tr("Vector Path")), 0, 0);
    vectorLineEdit = new QLineEdit;
    vectorLineEdit->setObjectName(QStringLiteral("vectorLineEdit"));
    grid->addWidget(vectorLineEdit, 0, 1, 1, 3);
    chooseVectorPushButton = new QPushButton(tr("Choose Path"));
    chooseVectorPushButton->setObjectName(QStringLiteral("chooseVectorPushButton"));
    grid->addWidget(chooseVectorPushButton, 0, 4);
    grid->addWidget(new QLabel(tr("Block Size(w*h)")), 1, 0);
    const auto size = [](const char* name, double high) {
        auto* box = new QDoubleSpinBox;
        box->setObjectName(QLatin1String(name));
        box->setDecimals(6);
        box->setRange(0.000001, high);
        box->setValue(90);
        box->setMaximumWidth(80);
        return box;
    };
    widthSpinBox = size("widthSpinBox", 360);
    heightSpinBox = size("heightSpinBox", 180);
    grid->addWidget(widthSpinBox, 1, 1);
    grid->addWidget(heightSpinBox, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("°")), 1, 3);
    methodCheckBox = new QCheckBox(tr("Method"));
    methodCheckBox->setObjectName(QStringLiteral("methodCheckBox"));
    grid->addWidget(methodCheckBox, 1, 4);
    grid->addWidget(new QLabel(tr("Font Code")), 2, 0);
    fontCodeComboBox = new QComboBox;
    fontCodeComboBox->setObjectName(QStringLiteral("fontCodeComboBox"));
    fontCodeComboBox->addItems({QStringLiteral("system"), QStringLiteral("utf-8")});
    grid->addWidget(fontCodeComboBox, 2, 1);
    grid->addWidget(new QLabel(tr("Output Format")), 2, 2);
    driveComboBox = new QComboBox;
    driveComboBox->setObjectName(QStringLiteral("driveComboBox"));
    driveComboBox->addItems({QStringLiteral("ESRI Shapefile"), QStringLiteral("GeoJSON")});
    grid->addWidget(driveComboBox, 2, 3, 1, 2);
    outer->addLayout(grid);
    progressBar = new QProgressBar;
    progressBar->setObjectName(QStringLiteral("progressBar"));
    progressBar->setMaximumHeight(2);
    progressBar->setTextVisible(false);
    outer->addWidget(progressBar);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    stopPushButton = new QPushButton(tr("Stop"));
    stopPushButton->setObjectName(QStringLiteral("stopPushButton"));
    stopPushButton->setMaximumWidth(100);
    cuttingPushButton = new QPushButton(tr("Cutting"));
    cuttingPushButton->setObjectName(QStringLiteral("cuttingPushButton"));
    cuttingPushButton->setMaximumWidth(100);
    buttons->addWidget(stopPushButton);
    buttons->addWidget(cuttingPushButton);
    outer->addLayout(buttons);
    setTabOrder(cuttingPushButton, vectorLineEdit);
    setTabOrder(vectorLineEdit, chooseVectorPushButton);
    setTabOrder(chooseVectorPushButton, widthSpinBox);
    setTabOrder(widthSpinBox, heightSpinBox);
    setTabOrder(heightSpinBox, fontCodeComboBox);
    setTabOrder(fontCodeComboBox, driveComboBox);
    setTabOrder(driveComboBox, methodCheckBox);
    setTabOrder(methodCheckBox, stopPushButton);

    initTitle();
    setVerticalLayout(outer, 0, 10, 5);
    titleLabel->setText(tr("Vector Cutting"));

    thread = new VectorCuttingThread(this);
    connect(thread, &VectorCuttingThread::endVectorCuttingThread, this, &VectorCuttingDlg::onCutEnded);
    connect(thread, &VectorCuttingThread::setProgressMaxValue, this, &VectorCuttingDlg::on_setProgressMaxValue);
    connect(thread, &VectorCuttingThread::setProgressValue, this, &VectorCuttingDlg::on_setProgressValue);
    QMetaObject::connectSlotsByName(this);

    methodCheckBox->hide();
    progressBar->setRange(0, 100);
    progressBar->setValue(0);
    progressBar->hide();
    stopPushButton->setEnabled(false);

    QSettings* settings = store();
    const double w = settings->value(QStringLiteral("bloadWidth"), 90).toDouble();
    const double h = settings->value(QStringLiteral("bloadHeight"), 90).toDouble();
    vectorLineEdit->setText(
        settings->value(QStringLiteral("shpPath"), QStringLiteral("/shps/chinashp.shp")).toString());
    widthSpinBox->setValue(w);
    heightSpinBox->setValue(h);
    delete settings;
}

VectorCuttingDlg::~VectorCuttingDlg()
{
    thread->requestInterruption();
    thread->wait();
}

void VectorCuttingDlg::setCurrentEnabled(bool enabled)
{
    for (QWidget* w : {static_cast<QWidget*>(chooseVectorPushButton), static_cast<QWidget*>(vectorLineEdit),
                       static_cast<QWidget*>(cuttingPushButton), static_cast<QWidget*>(methodCheckBox),
                       static_cast<QWidget*>(fontCodeComboBox), static_cast<QWidget*>(driveComboBox)}) {
        w->setEnabled(enabled);
    }
    stopPushButton->setEnabled(!enabled);
}

void VectorCuttingDlg::on_vectorLineEdit_textChanged(const QString& text)
{
    if (text.isEmpty()) {
        return;
    }
    QSettings* settings = store();
    settings->setValue(QStringLiteral("shpPath"), text);
    delete settings;
    progressBar->setValue(0);
    if (thread->isRunning()) {
        return; // the worker uses the source: never replace it under a cut
    }
    thread->readVector(QString::fromStdString(osgDB::findDataFile(text.toStdString(), osgDB::CASE_SENSITIVE)));
    if (thread->getGeometryType() == 3) {
        methodCheckBox->show();
        methodCheckBox->setChecked(true);
    } else {
        methodCheckBox->hide();
    }
}

void VectorCuttingDlg::on_chooseVectorPushButton_clicked()
{
    const QString start =
        QString::fromStdString(osgDB::findDataFile(vectorLineEdit->text().toStdString(), osgDB::CASE_SENSITIVE));
    const QString file =
        QFileDialog::getOpenFileName(this, tr("Open Vector"), start, QStringLiteral("*.shp | *.geojson"));
    if (!file.isEmpty()) {
        vectorLineEdit->setText(file);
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

void VectorCuttingDlg::refuseBlockSize()
{
    QMessageBox::warning(this, tr("Vector Cutting"), tr("The block size is too small: choose larger blocks."),
                         QMessageBox::Ok);
}

void VectorCuttingDlg::on_cuttingPushButton_clicked()
{
    if (thread->isRunning()) {
        return;
    }
    QSettings* settings = store();
    settings->setValue(QStringLiteral("bloadWidth"), widthSpinBox->text());
    settings->setValue(QStringLiteral("bloadHeight"), heightSpinBox->text());
    if (VectorCuttingThread::blockCount(widthSpinBox->value(), heightSpinBox->value()) > double(INT_MAX)) {
        delete settings;
        refuseBlockSize();
        return;
    }
    QString folder = chooseSaveFolder(settings->value(QStringLiteral("savePath")).toString());
    if (folder.isEmpty()) {
        delete settings;
        return;
    }
    folder += QLatin1Char('/');
    setCurrentEnabled(false);
    settings->setValue(QStringLiteral("savePath"), folder);
    delete settings;
    progressBar->show();
    thread->centroidMethod = methodCheckBox->isChecked();
    thread->fontCode = fontCodeComboBox->currentIndex();
    thread->blockWidth = widthSpinBox->value();
    thread->blockHeight = heightSpinBox->value();
    thread->driverName = driveComboBox->currentText();
    thread->savePath = folder;
    thread->start();
}

void VectorCuttingDlg::on_stopPushButton_clicked()
{
    // The cut ends after its current block; the dialog returns to idle when
    // the worker reports its end.
    thread->requestInterruption();
    stopPushButton->setEnabled(false);
    if (!thread->isRunning()) {
        onCutEnded();
    }
}

void VectorCuttingDlg::onCutEnded()
{
    thread->wait();
    setCurrentEnabled(true);
    QSettings* settings = store();
    openFolder(settings->value(QStringLiteral("savePath")).toString());
    delete settings;
    progressBar->hide();
}

void VectorCuttingDlg::on_setProgressMaxValue(int max)
{
    progressBar->setMaximum(max);
}
void VectorCuttingDlg::on_setProgressValue(int value)
{
    progressBar->setValue(value);
}
