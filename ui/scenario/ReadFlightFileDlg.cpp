/*
 * Loads a flight log and a model as their paths change, and plays the flight when OK is pressed.
 * readCSV sorts logs by column count: rows of seven fields become points for an animation path
 * built here, while a row of nine sets replay, and OK then hands the file on through csvPath and
 * initThread. For a path, OK needs both points and a model; it hangs the model under a moving
 * transform, adds a ribbon and a key handler, and makes the camera follow. removePlayback takes
 * the transform, ribbon and handler out again before a new start and on clearing.
 */
#include "ReadFlightFileDlg.h"

#include "ColouredRibbonEffect.h"
#include "KeyboardEventHandler.h"
#include "ui_ReadFlightFileDlg.h"

#include <QFile>
#include <QFileDialog>
#include <QSettings>
#include <QTextStream>
#include <osgDB/FileUtils>
#include <osgDB/ReadFile>
#include <osgDB/Registry>
#include <osgEarth/GeoPoint>
#include <osgEarth/Registry>
#include <osgGA/NodeTrackerManipulator>
#include <osgViewer/View>

namespace {
QSettings store()
{
    // QSettings cannot be copied; returning a fresh temporary relies on C++17 building it directly
    // in the caller.
    return QSettings(QStringLiteral("Quorvia"), QStringLiteral("FlightFilePath"));
}
} // namespace

ReadFlightFileDlg::ReadFlightFileDlg(osg::Group* g, osgViewer::View* v, BaseFly* parent)
    : BaseFly(g, v, true, parent), ui(new Ui::ReadFlightFileDlg), group(g), view(v)
{
    ui->setupUi(this);
    addTitleRow(tr("Read Flight File"), ui->verticalLayout, 10, 5);
    QSettings settings = store();
    // Setting the text fires the textChanged slots, so the remembered model and log load at once;
    // setupUi must have connected them first.
    ui->modelPathLineEdit->setText(settings.value("modelPath", "/model_flight/J10.ive").toString());
    ui->filePathLineEdit->setText(settings.value("filePath", "../samples/fly.csv").toString());
}

ReadFlightFileDlg::~ReadFlightFileDlg()
{
    clearNode();
    delete ui;
}

void ReadFlightFileDlg::removePlayback()
{
    if (group) {
        if (movingTransform.valid()) {
            group->removeChild(movingTransform.get());
        }
        if (ribbon.valid()) {
            group->removeChild(ribbon.get());
        }
    }
    if (view && keyHandler.valid()) {
        view->removeEventHandler(keyHandler.get());
    }
    // The references go last because the removals above need them. modelTransform stays, so the
    // next OK can reuse the loaded model.
    movingTransform = nullptr;
    ribbon = nullptr;
    keyHandler = nullptr;
    pathFrames.clear();
}

void ReadFlightFileDlg::clearNode()
{
    removePlayback();
    BaseFly::clearNode();
}

void ReadFlightFileDlg::initCSVFile()
{
    // The log the search found, not the path as typed: a relative path that
    // only the search resolves replays too.
    csvPath = foundPath.isEmpty() ? ui->filePathLineEdit->text() : foundPath;
    initThread();
    hide();
}

void ReadFlightFileDlg::on_chooseFilePushButton_clicked()
{
    const QString path = QFileDialog::getOpenFileName(this, tr("Choose Flight File"), QString(), "*.csv | *.txt");
    if (!path.isEmpty()) {
        ui->filePathLineEdit->setText(path);
    }
}

void ReadFlightFileDlg::on_chooseModelPushButton_clicked()
{
    const QString path = QFileDialog::getOpenFileName(this, tr("Choose Model File"), QString(), "*.*");
    if (!path.isEmpty()) {
        ui->modelPathLineEdit->setText(path);
    }
}

void ReadFlightFileDlg::on_filePathLineEdit_textChanged(const QString& text)
{
    store().setValue("filePath", text);
    readCSV();
}

void ReadFlightFileDlg::on_modelPathLineEdit_textChanged(const QString& text)
{
    // Runs on every keystroke; while the typed path resolves to no file, createSceneGraph returns
    // early and the last model stays.
    store().setValue("modelPath", text);
    createSceneGraph();
}

void ReadFlightFileDlg::createSceneGraph()
{
    const std::string path = osgDB::findDataFile(ui->modelPathLineEdit->text().toStdString(), osgDB::CASE_SENSITIVE);
    if (path.empty()) {
        return;
    }
    osg::ref_ptr<osg::Node> model = osgDB::readRefNodeFile(path, osgDB::Registry::instance()->getOptions());
    if (!model.valid()) {
        return;
    }
    // The transform is kept and only its child swapped, so a running playback shows the new model
    // without a restart. This comes after a successful load, so a failed one leaves the old model
    // in place.
    if (!modelTransform.valid()) {
        modelTransform = new osg::MatrixTransform;
    } else {
        modelTransform->removeChildren(0, modelTransform->getNumChildren());
    }
    modelTransform->addChild(model.get());
    osg::StateSet* ss = modelTransform->getOrCreateStateSet();
    ss->setMode(GL_RESCALE_NORMAL, osg::StateAttribute::ON | osg::StateAttribute::OVERRIDE);
    ss->setMode(GL_LIGHTING, osg::StateAttribute::OFF | osg::StateAttribute::OVERRIDE);
}

// True enables the path controls and clears replay; false disables them and makes OK take the
// initCSVFile route.
void ReadFlightFileDlg::setCurrentVisible(bool visible)
{
    ui->modelPathLineEdit->setEnabled(visible);
    ui->sendPeriodSpinBox->setEnabled(visible);
    ui->chooseModelPushButton->setEnabled(visible);
    replay = !visible;
}

void ReadFlightFileDlg::readCSV()
{
    const std::string path = osgDB::findDataFile(ui->filePathLineEdit->text().toStdString(), osgDB::CASE_SENSITIVE);
    if (path.empty()) {
        return;
    }
    points.clear();
    // Read only: flight files need not be writable.
    QFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        return;
    }
    foundPath = QString::fromStdString(path);
    setCurrentVisible(true);
    QTextStream in(&file);
    bool header = true;
    double sum = 0.0;
    double previous = 0.0;
    while (!in.atEnd()) {
        const QStringList fields = in.readLine().split(',');
        // One nine-field row marks the whole log as a replay and ends the parsing; points read
        // before it stay, but OK does not use them.
        if (fields.size() == 9) {
            setCurrentVisible(false);
            break;
        }
        if (fields.size() != 7) {
            continue;
        }
        // The first seven-field row is dropped as the header without a look at its content.
        if (header) {
            header = false;
            continue;
        }
        FlightData d = FlightData::zeroed();
        d.lon = fields[1].toDouble();
        d.lat = fields[2].toDouble();
        d.alt = fields[3].toDouble();
        d.pitch = fields[4].toDouble();
        d.heading = fields[5].toDouble();
        d.roll = fields[6].toDouble();
        const double time = fields[0].toDouble();
        if (!points.empty()) {
            sum += (time - previous) * 1000.0;
        }
        previous = time;
        points.push_back(d);
    }
    // Average gap in whole milliseconds: times 0, 0.5 and 1 s sum to 1000 over two gaps, which
    // gives 500. The floor of 1 below covers logs with fewer than two points and keeps the
    // division in createAnimationPathCallback valid.
    period = points.size() > 1 ? int(sum / double(points.size() - 1)) : 0;
    if (period <= 0) {
        period = 1;
    }
    ui->sendPeriodSpinBox->setValue(period);
}

osg::ref_ptr<osg::AnimationPathCallback> ReadFlightFileDlg::createAnimationPathCallback()
{
    osg::ref_ptr<osg::AnimationPath> path = new osg::AnimationPath;
    path->setLoopMode(osg::AnimationPath::NO_LOOPING);
    const int step = int(ui->sendPeriodSpinBox->value()) / period + 1;
    const osgEarth::SpatialReference* srs = osgEarth::Registry::instance()->getGlobalGeodeticProfile()->getSRS();
    for (size_t row = 0; row < points.size(); row += size_t(step)) {
        const FlightData& d = points[row];
        const osgEarth::GeoPoint point(srs, d.lon, d.lat, d.alt, osgEarth::ALTMODE_ABSOLUTE);
        osg::Matrixd local;
        point.createLocalToWorld(local);
        // OSG multiplies row vectors, so the attitude turns the model in the local east-north-up
        // frame first and local then carries it to world axes.
        const osg::Quat q = (osg::Matrixd::rotate(d.attitude()) * local).getRotate();
        // Keys use the row number, not the logged time, so skipped rows leave the speed unchanged:
        // at period 500, row 4 is keyed at 2.0 s. Uneven gaps in the log are evened out.
        path->insert(double(period) * double(row) / 1000.0,
                     osg::AnimationPath::ControlPoint(local.getTrans(), q, osg::Vec3d(1, 1, 1)));
    }
    return new osg::AnimationPathCallback(path.get());
}

void ReadFlightFileDlg::on_okPushButton_clicked()
{
    if (replay) {
        initCSVFile();
        return;
    }
    if (points.empty() || !modelTransform.valid() || !group) {
        return;
    }
    // A second OK replaces the first playback.
    removePlayback();
    movingTransform = new osg::MatrixTransform;
    movingTransform->addChild(modelTransform.get());
    osg::ref_ptr<osg::AnimationPathCallback> callback = createAnimationPathCallback();
    movingTransform->setUpdateCallback(callback.get());
    keyHandler = new KeyboardEventHandler;
    keyHandler->registerAnimationPathCallback(callback.get());
    if (view) {
        view->addEventHandler(keyHandler.get());
    }
    pathFrames.watch(callback.get());
    group->addChild(movingTransform.get());
    ribbon = new ColouredRibbonEffect(movingTransform.get());
    ribbon->creat();
    group->addChild(ribbon.get());
    if (view) {
        const double r = modelTransform->getBound().radius();
        osg::ref_ptr<osgGA::NodeTrackerManipulator> tracker = new osgGA::NodeTrackerManipulator;
        // Puts the eye two model radii back along -Y, looking at the centre with Z up. Automatic
        // computing is turned off below so that this home position stays.
        tracker->setHomePosition(osg::Vec3d(0, -2 * r, 0), osg::Vec3d(), osg::Vec3d(0, 0, 1));
        tracker->setAutoComputeHomePosition(false);
        tracker->setTrackerMode(osgGA::NodeTrackerManipulator::NODE_CENTER_AND_ROTATION);
        tracker->setRotationMode(osgGA::NodeTrackerManipulator::TRACKBALL);
        tracker->setTrackNode(modelTransform.get());
        view->setCameraManipulator(tracker.get(), true);
    }
    hide();
}

void ReadFlightFileDlg::on_cancelPushButton_clicked()
{
    close();
}
