#include "OsgEarthConvDlg.h"

#include "OsgEarthConvThread.h"
#include "ProblemBox.h"
#include "ui_OsgEarthConvDlg.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QSettings>
#include <QUrl>

#include <osgDB/FileUtils>
#include <osgDB/Options>
#include <osgEarth/Config>

#include <memory>

namespace {

std::string utf8(const QString& text)
{
    return text.toUtf8().toStdString();
}

// The text resolved through osgDB's data file search; empty when nothing is found.
QString findDataFile(const QString& text)
{
    if (text.isEmpty())
        return QString();
    return QString::fromStdString(osgDB::findDataFile(utf8(text)));
}

// The titles of the modes, for the translation tools.
const char* const kTitles[] = {
    QT_TRANSLATE_NOOP("OsgEarthConvDlg", "TMS To MBTiles"), QT_TRANSLATE_NOOP("OsgEarthConvDlg", "TFS To MBTiles"),
    QT_TRANSLATE_NOOP("OsgEarthConvDlg", "MBTiles To TMS"), QT_TRANSLATE_NOOP("OsgEarthConvDlg", "MBTiles To BigTif"),
    QT_TRANSLATE_NOOP("OsgEarthConvDlg", "MBTiles To TFS"), QT_TRANSLATE_NOOP("OsgEarthConvDlg", "MBTiles Merge"),
    QT_TRANSLATE_NOOP("OsgEarthConvDlg", "Tile Stitching"), QT_TRANSLATE_NOOP("OsgEarthConvDlg", "Map Tiler"),
};

} // namespace

OsgEarthConvDlg::OsgEarthConvDlg(ConvType mode, QWidget* parent)
    : BaseDialog(parent), ui(new Ui::OsgEarthConvDlg), convType(mode)
{
    (void)kTitles;
    ui->setupUi(this);
    addTitleRow(QString(), ui->verticalLayout, 10, 5);
    formats = QStringList{"jpg", "png", "tif"};
    ui->formatComboBox->clear();
    ui->formatComboBox->addItems(formats);
    ui->progressBar->hide();
    configDriver();
    QSettings settings(QSettings::NativeFormat, QSettings::UserScope, "Quorvia", settingsApp);
    ui->urlLineEdit->setText(settings.value("InUrl").toString());
    ui->urlLineEdit2->setText(settings.value("InUrl2").toString());
    thread = new OsgEarthConvThread(this);
    connect(thread, &OsgEarthConvThread::endOsgEarthConvThread, this, &OsgEarthConvDlg::on_endOsgEarthConvThread);
    connect(thread, &OsgEarthConvThread::setProgressBarMax, this, &OsgEarthConvDlg::on_setProgressBarMax);
    connect(thread, &OsgEarthConvThread::setProgressBarVal, this, &OsgEarthConvDlg::on_setProgressBarVal);
}

OsgEarthConvDlg::~OsgEarthConvDlg()
{
    // The worker uses this dialog while it runs: stop it at its next tile first.
    thread->requestStop();
    thread->wait();
    delete thread;
    delete ui;
}

void OsgEarthConvDlg::configDriver()
{
    ui->inLabel2->hide();
    ui->urlLineEdit2->hide();
    ui->chooseParhPushButton2->hide();
    const ConvTypeInfo* info = convTypeInfo(convType);
    if (!info) {
        titleLabel->setText(QString());
        return;
    }
    inType = QString::fromLatin1(info->inKind);
    outType = QString::fromLatin1(info->outKind);
    settingsApp = QString::fromLatin1(info->settings);
    if (!info->showsFormat) {
        ui->outGroupBox->hide();
        formats.clear();
        ui->formatComboBox->clear();
    }
    if (convType == Merge) {
        ui->inLabel2->show();
        ui->urlLineEdit2->show();
        ui->chooseParhPushButton2->show();
        ui->convertPushButton->setText(tr("Merge"));
    }
    titleLabel->setText(QCoreApplication::translate("OsgEarthConvDlg", info->title));
}

void OsgEarthConvDlg::on_urlLineEdit_textChanged(const QString& text)
{
    QSettings(QSettings::NativeFormat, QSettings::UserScope, "Quorvia", settingsApp).setValue("InUrl", text);
}

void OsgEarthConvDlg::on_urlLineEdit2_textChanged(const QString& text)
{
    QSettings(QSettings::NativeFormat, QSettings::UserScope, "Quorvia", settingsApp).setValue("InUrl2", text);
}

QString OsgEarthConvDlg::chooseInput(const QString& current, const QString& filter)
{
    return chooseOpenFile(tr("Choose File"), findDataFile(current), filter);
}

void OsgEarthConvDlg::on_chooseParhPushButton_clicked()
{
    const QString filter = inType == "mbtiles"                  ? QStringLiteral("*.db")
                           : inType == "tms" || inType == "tfs" ? QStringLiteral("*.xml")
                                                                : QStringLiteral("*.*");
    const QString answer = chooseInput(ui->urlLineEdit->text(), filter);
    if (!answer.isEmpty())
        ui->urlLineEdit->setText(answer);
}

void OsgEarthConvDlg::on_chooseParhPushButton2_clicked()
{
    const QString answer = chooseInput(ui->urlLineEdit2->text(), "*.db");
    if (!answer.isEmpty())
        ui->urlLineEdit2->setText(answer);
}

void OsgEarthConvDlg::on_convertPushButton_clicked()
{
    const QString input = ui->urlLineEdit->text();
    if (input.isEmpty() || thread->isRunning())
        return;
    QSettings settings(QSettings::NativeFormat, QSettings::UserScope, "Quorvia", settingsApp);
    const QString lastOut = settings.value("OutUrl").toString();
    const QString proposal = lastOut.isEmpty() ? QString() : findDataFile(QFileInfo(lastOut).absolutePath());

    if (convType == TileStitching)
        inType = QFileInfo(input).suffix() == "db" ? "mbtiles" : "tms";

    QString suffix, filter = "*.*";
    if (outType == "tms" || outType == "tfs") {
        suffix = "xml";
        filter = "*.xml";
    } else if (outType == "mbtiles") {
        suffix = "db";
        filter = "*.db";
    }
    if (inType == "bigTif")
        filter = "*.db;;*.xml";

    const QString answer = outType == "bigTif"
                               ? chooseFolder(tr("Save File"), proposal)
                               : chooseSaveFile(tr("Save File"), proposal + "/untitled." + suffix, filter);
    if (answer.isEmpty())
        return;
    settings.setValue("OutUrl", answer);
    if (inType == "bigTif") {
        const QString s = QFileInfo(answer).suffix();
        if (s == "db")
            outType = "mbtiles";
        else if (s == "xml")
            outType = "tms";
    }
    outPath = answer;

    if (convType == Merge) {
        if (!isCompareDataBase())
            return;
        ui->convertPushButton->setText(tr("Merging"));
    } else {
        ui->convertPushButton->setText(tr("Converting"));
    }
    ui->progressBar->setMaximum(0);
    ui->progressBar->setValue(0);
    ui->progressBar->show();
    thread->setRun(input, ui->urlLineEdit2->text(), outPath, inType, outType, ui->formatComboBox->currentText(),
                   formats);
    thread->start();
}

bool OsgEarthConvDlg::isCompareDataBase()
{
    bool same = false;
    const QString a = ui->urlLineEdit->text(), b = ui->urlLineEdit2->text();
    if (QFileInfo::exists(a) && QFileInfo::exists(b)) {
        std::unique_ptr<OsgEarthConvThread::Store> first = OsgEarthConvThread::openMBTiles(a);
        std::unique_ptr<OsgEarthConvThread::Store> second = OsgEarthConvThread::openMBTiles(b);
        same = OsgEarthConvThread::compareHeaders(first.get(), second.get());
    }
    if (same)
        return true;
    return askYesNo(tr("Warning"), tr("Two Mbtiles files have different headers!\nAre you sure about a merger?"));
}

bool OsgEarthConvDlg::isRunQThread()
{
    return convType == Merge ? isCompareDataBase() : true;
}

void OsgEarthConvDlg::on_setProgressBarMax(int max)
{
    ui->progressBar->setMaximum(max);
}

void OsgEarthConvDlg::on_setProgressBarVal(int value)
{
    ui->progressBar->setValue(value);
}

void OsgEarthConvDlg::on_endOsgEarthConvThread()
{
    ui->convertPushButton->setText(convType == Merge ? tr("Merge") : tr("Convert"));
    openFolder(outType == "bigTif" ? outPath : QFileInfo(outPath).absolutePath());
    if (inType == "bigTif")
        ui->progressBar->setMaximum(100);
    ui->progressBar->setValue(ui->progressBar->maximum());
    ui->progressBar->hide();
    if (!thread->problemText().isEmpty())
        showProblem(thread->problemText());
}

osgEarth::TileSource* OsgEarthConvDlg::openTileSource(const QString& path, const QString& kind)
{
    osgEarth::Config conf;
    conf.set("url", utf8(path));
    // The "mbtiles" driver names its store "filename".
    if (kind == "mbtiles")
        conf.set("filename", utf8(path));
    conf.set("driver", kind == "bigTif" ? std::string("gdal") : utf8(kind));
    osg::ref_ptr<osgEarth::TileSource> source =
        osgEarth::TileSourceFactory::create(osgEarth::TileSourceOptions(osgEarth::ConfigOptions(conf)));
    if (!source.valid())
        return nullptr;
    osg::ref_ptr<osgDB::Options> options = new osgDB::Options;
    if (source->open(osgEarth::TileSource::MODE_READ, options.get()).isError())
        return nullptr;
    return source.release();
}

osgEarth::TileSource* OsgEarthConvDlg::getInputTileSource()
{
    return openTileSource(thread->inputPath(), thread->inputKind());
}

QString OsgEarthConvDlg::chooseOpenFile(const QString& title, const QString& start, const QString& filter)
{
    return QFileDialog::getOpenFileName(this, title, start, filter);
}

QString OsgEarthConvDlg::chooseSaveFile(const QString& title, const QString& start, const QString& filter)
{
    return QFileDialog::getSaveFileName(this, title, start, filter);
}

QString OsgEarthConvDlg::chooseFolder(const QString& title, const QString& start)
{
    return QFileDialog::getExistingDirectory(this, title, start, QFileDialog::ShowDirsOnly);
}

bool OsgEarthConvDlg::askYesNo(const QString& title, const QString& text)
{
    return QMessageBox::question(this, title, text, QMessageBox::Yes | QMessageBox::No) != QMessageBox::No;
}

void OsgEarthConvDlg::openFolder(const QString& folder)
{
    QDesktopServices::openUrl(QUrl::fromLocalFile(folder));
}

void OsgEarthConvDlg::showProblem(const QString& text)
{
    ProblemBox::open(this, titleLabel->text(), text, "conversionProblem");
}
