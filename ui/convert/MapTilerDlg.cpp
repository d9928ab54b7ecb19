#include "MapTilerDlg.h"

#include "BackgroundTask.h"
#include "ElevationLayerToTileSource.h"
#include "ImageLayerToTileSource.h"
#include "MapTilerThread.h"
#include "ProblemBox.h"
#include "ProgressReporter.h"
#include "StagedFile.h"
#include "ui_MapTilerDlg.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QPushButton>
#include <QSettings>
#include <QUrl>

#include <osgDB/FileUtils>
#include <osgDB/Options>
#include <osgEarth/Config>
#include <osgEarth/ElevationLayer>
#include <osgEarth/ImageLayer>
#include <osgEarth/SpatialReference>
#include <osgEarth/TileVisitor>

namespace {

std::string utf8(const QString& text)
{
    return text.toUtf8().toStdString();
}

QSettings settingsStore()
{
    return QSettings(QSettings::NativeFormat, QSettings::UserScope, "Quorvia", "MapTiler");
}

// An existing file or folder the text names through osgDB's data file search; empty when none.
QString foundPath(const QString& text)
{
    return text.isEmpty() ? QString() : QString::fromStdString(osgDB::findDataFile(utf8(text)));
}

} // namespace

MapTilerDlg::MapTilerDlg(QWidget* parent) : BaseDialog(parent), ui(new Ui::MapTilerDlg)
{
    ui->setupUi(this);
    addTitleRow(tr("MapTiler"), ui->verticalLayout, 10, 5);
    QSettings settings(QSettings::NativeFormat, QSettings::UserScope, "Quorvia", "MapTiler");
    // The last text that opened; it opens again off the GUI thread.
    ui->urlLineEdit->setText(settings.value("InUrl").toString());
    ui->threadsSpinBox->setValue(settings.value("Threads", 5).toInt());
    ui->optionsPushButton->setIcon(QIcon(":/tools/double_arrow_down"));
    ui->optionsGroupBox->hide();
    thread = new MapTilerThread(this);
    connect(thread, &MapTilerThread::endMapTilerThread, this, &MapTilerDlg::on_endMapTilerThread);
    ui->progressBar->hide();
    ui->formatLabel->hide();
    ui->inFormatComboBox->hide();
    // Enter finishes the Url (it opens the source); it presses no button.
    for (QPushButton* button : findChildren<QPushButton*>()) {
        button->setAutoDefault(false);
        button->setDefault(false);
    }
    opener = new BackgroundTask(this);
    connect(opener, &BackgroundTask::finished, this, [this] {
        const SourceOpen done = std::exchange(opening, SourceOpen());
        takeSource(done.id, done.request, done.opened ? *done.opened : osg::ref_ptr<osgEarth::TileSource>());
        startPendingOpen();
    });
    if (!ui->urlLineEdit->text().isEmpty())
        requestSource();
}

MapTilerDlg::~MapTilerDlg()
{
    // The worker uses this dialog while it runs: stop its visitor at the next tile first.
    if (progress.valid())
        progress->cancel();
    thread->wait();
    pendingOpen = SourceOpen();
    opener->wait();
    delete opener;
    delete thread;
    delete ui;
}

MapTilerDlg::SourceRequest MapTilerDlg::formRequest() const
{
    SourceRequest request;
    request.url = ui->urlLineEdit->text();
    request.folder = ui->dirCheckBox->isChecked();
    if (request.folder)
        request.extensions = ui->inFormatComboBox->currentText();
    return request;
}

osg::ref_ptr<osgEarth::TileSource> MapTilerDlg::openSource(const SourceRequest& request)
{
    // Without Dir Mode a folder is no source: reading one walks every file below it.
    if (request.url.isEmpty() || (!request.folder && QFileInfo(request.url).isDir()))
        return nullptr;
    osgEarth::Config conf;
    conf.set("url", utf8(request.url));
    conf.set("driver", "gdal");
    if (request.folder)
        conf.set("extensions", utf8(request.extensions));
    osg::ref_ptr<osgEarth::TileSource> s =
        osgEarth::TileSourceFactory::create(osgEarth::TileSourceOptions(osgEarth::ConfigOptions(conf)));
    if (!s.valid())
        return nullptr;
    osg::ref_ptr<osgDB::Options> options = new osgDB::Options;
    if (s->open(osgEarth::TileSource::MODE_READ, options.get()).isError())
        return nullptr;
    return s;
}

osgEarth::TileSource* MapTilerDlg::getInputTileSource()
{
    osg::ref_ptr<osgEarth::TileSource> s = openSource(formRequest());
    takeSource(++openAsked, formRequest(), s);
    return s.release();
}

void MapTilerDlg::requestSource()
{
    const SourceRequest request = formRequest();
    if (source.valid() && sourceRequest == request)
        return;
    source = nullptr;
    sourceRequest = request;
    // An open not yet begun is for an older form: only the latest one runs.
    pendingOpen.id = ++openAsked;
    pendingOpen.request = request;
    startPendingOpen();
}

void MapTilerDlg::startPendingOpen()
{
    if (pendingOpen.id == 0 || opener->isRunning())
        return;
    SourceOpen next = std::exchange(pendingOpen, SourceOpen());
    next.opened = std::make_shared<osg::ref_ptr<osgEarth::TileSource>>();
    // The destructor waits for the opener, so the dialog outlives the open.
    // The end of the open before it, should it still be queued, is handled
    // inside start(): the running open is recorded only after it.
    if (!opener->start([opened = next.opened, request = next.request](osgEarth::ProgressCallback&) {
            *opened = openSource(request);
        })) {
        pendingOpen = next;
        return;
    }
    opening = next;
}

void MapTilerDlg::takeSource(int id, const SourceRequest& request, const osg::ref_ptr<osgEarth::TileSource>& opened)
{
    openAnswered = std::max(openAnswered, id);
    // The form changed while it opened: a later request brings its own source.
    if (id != openAsked || !(request == formRequest()))
        return;
    source = opened;
    sourceRequest = request;
    if (opened.valid()) {
        // Only a text that opened is offered again at the next opening.
        settingsStore().setValue("InUrl", request.url);
        if (!opened->getDataExtents().empty()) {
            const osgEarth::DataExtent& e = opened->getDataExtents().front();
            if (e.maxLevel().isSet())
                ui->maxLevelSpinBox->setValue(static_cast<int>(e.maxLevel().get()));
            if (e.minLevel().isSet())
                ui->minLevelSpinBox->setValue(static_cast<int>(e.minLevel().get()));
        }
    }
}

void MapTilerDlg::on_urlLineEdit_textChanged(const QString&)
{
    // The source of another text is no longer the form's; the new text opens
    // when the user has finished it.
    if (!(sourceRequest == formRequest()))
        source = nullptr;
}

void MapTilerDlg::on_urlLineEdit_editingFinished()
{
    requestSource();
}

void MapTilerDlg::on_dirCheckBox_clicked(bool)
{
    requestSource();
}

void MapTilerDlg::on_inFormatComboBox_currentTextChanged(const QString&)
{
    requestSource();
}

void MapTilerDlg::on_chooseParhPushButton_clicked()
{
    const QString start = foundPath(ui->urlLineEdit->text());
    const QString answer = ui->dirCheckBox->isChecked() ? chooseFolder(start) : chooseOpenFile(start);
    if (!answer.isEmpty()) {
        ui->urlLineEdit->setText(answer);
        requestSource();
    }
}

void MapTilerDlg::on_optionsPushButton_clicked()
{
    const bool show = ui->optionsGroupBox->isHidden();
    ui->optionsGroupBox->setVisible(show);
    ui->optionsPushButton->setIcon(QIcon(show ? ":/tools/double_arrow_up" : ":/tools/double_arrow_down"));
}

void MapTilerDlg::on_convertPushButton_clicked()
{
    if (thread->isRunning())
        return;
    QSettings settings = settingsStore();
    const QString last = settings.value("OutUrl").toString();
    const QString folder = last.isEmpty() ? QString() : foundPath(QFileInfo(last).absolutePath());
    settings.setValue("Threads", ui->threadsSpinBox->value());
    const bool tms = ui->outDriverComboBox->currentText() == "tms";
    const QString extension = tms ? ".xml" : ".db";
    const QString name = tms ? "/tms" : "/untitled";
    const QString answer = chooseSaveFile(folder + name + extension, "*" + extension);
    if (answer.isEmpty())
        return;
    settings.setValue("OutUrl", answer);
    outPath = answer;

    // Everything the worker uses, read from the form now.
    run = RunSettings();
    run.request = formRequest();
    // A source still opening, or never asked for, opens on the worker.
    if (sourceRequest == run.request)
        run.input = source;
    run.outPath = utf8(outPath);
    run.outDriver = utf8(ui->outDriverComboBox->currentText());
    run.elevation = ui->hfRadioButton->isChecked();
    if (run.elevation)
        ui->outFormatComboBox->setCurrentText("tif"); // elevation tiles are always GeoTIFF
    run.format = utf8(ui->outFormatComboBox->currentText());
    run.minLevel = static_cast<unsigned>(ui->minLevelSpinBox->value());
    run.maxLevel = static_cast<unsigned>(ui->maxLevelSpinBox->value());
    run.useExtent = ui->extentsGroupBox->isChecked();
    run.minLon = ui->minLonSpinBox->value();
    run.minLat = ui->minLatSpinBox->value();
    run.maxLon = ui->maxLonSpinBox->value();
    run.maxLat = ui->maxLatSpinBox->value();
    run.threads = static_cast<unsigned>(ui->threadsSpinBox->value());
    progress = new PackageQt::ProgressReporter;

    ui->convertPushButton->setText(tr("Tiling"));
    ui->progressBar->show();
    thread->start();
}

void MapTilerDlg::on_cancelPushButton_clicked()
{
    // During a run: stop the tiling at its next tile (what was written stays). Idle: close.
    if (thread->isRunning() && progress.valid())
        progress->cancel();
    else
        close();
}

void MapTilerDlg::on_endMapTilerThread()
{
    ui->convertPushButton->setText(tr("Tiler"));
    openFolder(QFileInfo(outPath).absolutePath());
    ui->progressBar->hide();
    if (!result.error.isEmpty())
        showProblem(result.error);
    else if (result.stopped)
        showProblem(
            tr("The tiling was cancelled after %1 tiles: %2 was left as it was.").arg(result.written).arg(outPath));
    else if (result.failed > 0)
        showProblem(tr("%1 of %2 tiles could not be written to %3.")
                        .arg(result.failed)
                        .arg(result.failed + result.written)
                        .arg(outPath));
}

void MapTilerDlg::convertSystem()
{
    result = tile(run, progress.get());
}

void MapTilerDlg::getMinMaxLevel(const osgEarth::TileSource* source, unsigned& minLevel, unsigned& maxLevel)
{
    if (!source)
        return;
    for (const osgEarth::DataExtent& e : source->getDataExtents()) {
        if (e.maxLevel().isSet() && e.maxLevel().get() < maxLevel)
            maxLevel = e.maxLevel().get();
        if (e.minLevel().isSet() && e.minLevel().get() > minLevel)
            minLevel = e.minLevel().get();
    }
}

osgEarth::TileSource* MapTilerDlg::getOutputTileSource(const RunSettings& run, const osgEarth::TileSource* input,
                                                       const std::string& path)
{
    osgEarth::Config conf;
    conf.set("driver", run.outDriver);
    conf.set("url", path);
    // The store is named after the chosen file, whatever file it is written to.
    conf.set("name", utf8(QFileInfo(QString::fromStdString(run.outPath)).completeBaseName()));
    if (run.outDriver == "mbtiles")
        conf.set("filename", path); // the "mbtiles" driver names its store so
    conf.set("format", run.elevation ? std::string("tif") : run.format);
    conf.set("profile", input->getProfile()->toProfileOptions().getConfig());
    osg::ref_ptr<osgEarth::TileSource> out =
        osgEarth::TileSourceFactory::create(osgEarth::TileSourceOptions(osgEarth::ConfigOptions(conf)));
    if (!out.valid())
        return nullptr;
    const osgEarth::Profile* outProfile = input->getProfile();
    for (const osgEarth::DataExtent& e : input->getDataExtents()) {
        const osgEarth::GeoExtent area = e.transform(outProfile->getSRS());
        const unsigned maxLevel =
            outProfile->getEquivalentLOD(input->getProfile(), e.maxLevel().isSet() ? e.maxLevel().get() : 0u);
        out->getDataExtents().push_back(osgEarth::DataExtent(area, 0u, maxLevel));
    }
    osg::ref_ptr<osgDB::Options> options = new osgDB::Options;
    if (out->open(osgEarth::TileSource::MODE_CREATE | osgEarth::TileSource::MODE_WRITE, options.get()).isError())
        return nullptr;
    return out.release();
}

osgEarth::TerrainLayer* MapTilerDlg::getTerrainLayer(osgEarth::TileSource* source, bool elevation)
{
    osg::ref_ptr<osgEarth::TerrainLayer> layer;
    if (elevation)
        layer = new osgEarth::ElevationLayer(osgEarth::ElevationLayerOptions());
    else
        layer = new osgEarth::ImageLayer(osgEarth::ImageLayerOptions());
    layer->setTileSource(source);
    if (layer->open().isError() || !layer->getProfile())
        return nullptr;
    return layer.release();
}

MapTilerDlg::RunResult MapTilerDlg::tile(const RunSettings& run, osgEarth::ProgressCallback* progress)
{
    RunResult result;
    osg::ref_ptr<osgEarth::TileSource> input = run.input;
    if (!input.valid())
        input = openSource(run.request);
    if (!input.valid() || !input->getProfile()) {
        result.error = tr("The source cannot be opened: nothing was tiled.");
        return result;
    }
    // The user confirmed replacing the chosen file in the save dialog: the
    // run writes beside it and the new file takes its place when the run
    // has done its work, so a failed run leaves the old one as it was.
    const QString target = QString::fromStdString(run.outPath);
    QDir().mkpath(QFileInfo(target).absolutePath());
    StagedFile staged(target);
    if (staged.isValid())
        QFile::remove(staged.path()); // both drivers make their store where none is
    osg::ref_ptr<osgEarth::TileSource> output =
        staged.isValid() ? getOutputTileSource(run, input.get(), utf8(staged.path())) : nullptr;
    if (!output.valid()) {
        result.error = tr("%1 cannot be created: nothing was tiled.").arg(target);
        return result;
    }
    osg::ref_ptr<const osgEarth::Profile> profile = output->getProfile();
    osg::ref_ptr<osgEarth::MultithreadedTileVisitor> visitor = new osgEarth::MultithreadedTileVisitor;
    visitor->setNumThreads(run.threads);
    osg::ref_ptr<osgEarth::TerrainLayer> layer = getTerrainLayer(input.get(), run.elevation);
    if (!layer.valid()) {
        result.error = tr("The source gives no tiles: nothing was tiled.");
        return result;
    }
    osg::ref_ptr<ElevationLayerToTileSource> heights;
    osg::ref_ptr<ImageLayerToTileSource> images;
    if (run.elevation) {
        heights = new ElevationLayerToTileSource(static_cast<osgEarth::ElevationLayer*>(layer.get()), output.get());
        visitor->setTileHandler(heights.get());
    } else {
        images = new ImageLayerToTileSource(static_cast<osgEarth::ImageLayer*>(layer.get()), output.get());
        visitor->setTileHandler(images.get());
    }
    unsigned minLevel = run.minLevel, maxLevel = run.maxLevel;
    getMinMaxLevel(input.get(), minLevel, maxLevel);
    visitor->setMinLevel(minLevel);
    if (maxLevel != 0)
        visitor->setMaxLevel(profile->getEquivalentLOD(input->getProfile(), maxLevel));
    if (run.useExtent)
        visitor->addExtent(osgEarth::GeoExtent(osgEarth::SpatialReference::create("wgs84"), run.minLon, run.minLat,
                                               run.maxLon, run.maxLat));
    if (!input->getDataExtents().empty())
        visitor->addExtent(input->getDataExtents().front());
    visitor->setProgressCallback(progress);
    visitor->run(profile.get());
    result.written = heights.valid() ? heights->getNumWrites() : images->getNumWrites();
    result.failed = heights.valid() ? heights->getNumFailedWrites() : images->getNumFailedWrites();
    result.stopped = progress && progress->isCanceled();
    visitor = nullptr;
    heights = nullptr;
    images = nullptr;
    output = nullptr; // closes the store
    // A cancelled run is no store: the chosen file stays as it was.
    if (result.stopped)
        staged.discard();
    else if (!staged.commit())
        result.error = tr("%1 could not be replaced: the tiles were not kept.").arg(target);
    return result;
}

QString MapTilerDlg::chooseOpenFile(const QString& start)
{
    return QFileDialog::getOpenFileName(this, tr("Choose File"), start, "*.*");
}

QString MapTilerDlg::chooseFolder(const QString& start)
{
    return QFileDialog::getExistingDirectory(this, tr("Choose Directory"), start, QFileDialog::ShowDirsOnly);
}

QString MapTilerDlg::chooseSaveFile(const QString& start, const QString& filter)
{
    return QFileDialog::getSaveFileName(this, tr("Save File"), start, filter);
}

void MapTilerDlg::openFolder(const QString& folder)
{
    QDesktopServices::openUrl(QUrl::fromLocalFile(folder));
}

void MapTilerDlg::showProblem(const QString& text)
{
    ProblemBox::open(this, tr("MapTiler"), text, "mapTilerProblem");
}
