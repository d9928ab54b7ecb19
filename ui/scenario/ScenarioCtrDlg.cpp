/*
 * Turns the playback window's buttons, sliders and boxes into changes on the entities' nodes and
 * on the osg::AnimationPathCallback of each view. Those callbacks hold the playing time, while the
 * timer switched by runClock drives updateScenario. Handlers walk entityTable and leave the scene
 * alone when it is empty; those that change time touch just the entities with a moving path. A
 * newly chosen file goes through clearScn before openScnInSlices, so two scenarios never mix in
 * the shared table and groups. Closing detaches both groups and clears them, so initScenario has
 * to run before the next show.
 */
#include "ScenarioCtrDlg.h"

#include "HighlightShaders.h"
#include "PluginData.h"
#include "ViewPointDialog.h"
#include "ui_ScenarioCtrDlg.h"

#include <QCloseEvent>
#include <QFileDialog>
#include <QSettings>
#include <QSignalBlocker>
#include <QTimer>
#include <QTreeWidget>
#include <osgDB/FileUtils>
#include <osgEarth/MapNode>
#include <osgEarth/SpatialReference>

namespace {

// The caller deletes the object right after use: the QSettings destructor writes pending changes
// out, and without the delete each call would leave one more child on the parent until the parent
// dies.
QSettings* scenarioSettings(QObject* parent)
{
    return new QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Quorvia"),
                         QStringLiteral("Scenario"), parent);
}

// Nodes of both views of every entity.
template <class Fn>
void forEachView(std::map<std::string, commonFunc::_tagBseInfo*>& table, Fn fn)
{
    // A view an entity lacks is null and is skipped, so fn can take its node by reference without
    // a check.
    for (auto& e : table) {
        for (commonFunc::_bseNode* node : {e.second->node3d, e.second->node2d}) {
            if (node) {
                fn(*node);
            }
        }
    }
}

} // namespace

// Prepares the form, the two groups, the line drawer and a stopped timer, but puts nothing in the
// scene; attachToScene does that. Neither root is owned: the 3D root is a plain pointer and must
// outlive the window, the 2D root is observed and may go first.
ScenarioCtrDlg::ScenarioCtrDlg(osg::Group* root, osgEarth::MapNode* mapNode3d, osgEarth::MapNode* mapNode2d,
                               QWidget* parent)
    : BaseDialog(parent), ui(std::make_unique<Ui::ScenarioCtrDlg>()), scenarioGroup3d(new osg::Group),
      scenarioGroup2d(new osg::Group), sceneRoot(root)
{
    ui->setupUi(this);
    addTitleRow(tr("Scenario Playback"), ui->verticalLayout_title, 10, 5);

    view3d = PluginData::get<osgViewer::View>(PluginData::View3d);
    trackManipulator = new osgGA::NodeTrackerManipulator;
    lines = std::make_unique<LasterToTarget>(scenarioGroup3d.get());
    lines->setParent2d(scenarioGroup2d.get());
    LasterToTarget::setCurrent(lines.get());
    // OVERRIDE makes the setting win over nodes below that switch lighting on themselves, unless
    // their state is marked PROTECTED.
    scenarioGroup3d->getOrCreateStateSet()->setMode(GL_LIGHTING,
                                                    osg::StateAttribute::OFF | osg::StateAttribute::OVERRIDE);

    // The flags start from the boxes as the form sets them, so the member defaults in the class
    // don't count after this point.
    showTrackLine = ui->trackLineCheckBox->isChecked();
    showFollowLine = ui->followLineCheckBox->isChecked();
    showLabel = ui->labelCheckBox->isChecked();
    showIcon = ui->iconCheckBox->isChecked();
    showSolid = ui->dSolidCheckBox->isChecked();
    redAndBlue = ui->redAndBlueCheckBox->isChecked();
    autoScaling = ui->autoScalingRadioButton->isChecked();

    viewPointDialog = ViewPointDialog::instance(this);
    connect(this, &ScenarioCtrDlg::sendViewPointList, viewPointDialog, &ViewPointDialog::setViewPointList);
    connect(viewPointDialog->getViewList(), &QTreeWidget::itemDoubleClicked, this, &ScenarioCtrDlg::setViewPoint);
    connect(viewPointDialog, &ViewPointDialog::setOrientation, this, &ScenarioCtrDlg::setViewPoint);

    // Without map nodes the entities are placed on WGS-84 and on a Mercator map.
    mapSRS3d =
        mapNode3d && mapNode3d->getMapSRS() ? mapNode3d->getMapSRS() : osgEarth::SpatialReference::create("wgs84");
    mapSRS2d = mapNode2d && mapNode2d->getMapSRS() ? mapNode2d->getMapSRS()
                                                   : osgEarth::SpatialReference::create("spherical-mercator");

    playTimer = new QTimer(this);
    connect(playTimer, &QTimer::timeout, this, &ScenarioCtrDlg::updateScenario);
}

// The order matters. clearScn still writes to the form's labels, so it comes before ui.reset. It
// may also leave entities queued in dropped, and the queued step uses this object, so dropping is
// finished while the members are alive. The line drawer was given the 3D group and goes before
// that group is released.
ScenarioCtrDlg::~ScenarioCtrDlg()
{
    runClock(false);
    clearScn();
    dropping.finish();
    lines.reset();
    ui.reset();
    modelCache.clear();
    scenarioGroup3d = nullptr;
    scenarioGroup2d = nullptr;
    trackManipulator = nullptr;
}

void ScenarioCtrDlg::setSceneRoot2d(osg::Group* root2d)
{
    sceneRoot2d = root2d;
}

void ScenarioCtrDlg::initScenario()
{
    QSettings* store = scenarioSettings(this);
    ui->filePathLineEdit->setText(store->value(QStringLiteral("filePath")).toString());
    delete store;
    attachToScene();
}

void ScenarioCtrDlg::attachToScene()
{
    // osg::Group accepts the same child twice and would then draw it twice; the check lets this
    // run again at any time.
    if (sceneRoot && !sceneRoot->containsNode(scenarioGroup3d.get())) {
        sceneRoot->addChild(scenarioGroup3d.get());
    }
    // The 2D views of the entities show in the 2D map while the window is open.
    osg::ref_ptr<osg::Group> root2d;
    // The lock gives a counted reference for the length of the block, or fails when the 2D root is
    // gone, and then the 2D group stays unattached.
    if (sceneRoot2d.lock(root2d) && !root2d->containsNode(scenarioGroup2d.get())) {
        root2d->addChild(scenarioGroup2d.get());
    }
}

QString ScenarioCtrDlg::chooseScenarioFile(const QString& startPath)
{
    return QFileDialog::getOpenFileName(this, tr("Choose File"), startPath, QStringLiteral("*.txt"));
}

void ScenarioCtrDlg::on_chooseFilePushButton_clicked()
{
    // findDataFile gives an empty string for a file it can't find, and the dialog then opens
    // without a start path.
    const std::string found =
        osgDB::findDataFile(ui->filePathLineEdit->text().toUtf8().toStdString(), osgDB::CASE_SENSITIVE);
    const QString file = chooseScenarioFile(QString::fromUtf8(found.c_str()));
    if (file.isEmpty()) {
        return;
    }
    ui->filePathLineEdit->setText(file);
    QSettings* store = scenarioSettings(this);
    store->setValue(QStringLiteral("filePath"), file);
    delete store;
    // Reached only after a file was picked, so cancelling the dialog leaves the current scenario
    // playing.
    clearScn();
    openScnInSlices(file);
}

// Empties the window for the next file, for closing and for destruction, and does no harm with
// nothing loaded. modelCache is left as it is, while the icon cache and the list of missing models
// are emptied, so those files are looked for afresh.
void ScenarioCtrDlg::clearScn()
{
    scenarioLoaded = false;
    // Stopped before the table is touched, or a later slice would go on adding entities of the old
    // file.
    opening.stop();
    openingFrames.setRunning(false);
    frames.clear();
    // The entities' nodes are many: they are let go a slice at a time.
    for (auto& e : entityTable) {
        dropped.push_back(e.second);
    }
    entityTable.clear();
    if (!dropped.empty() && !dropping.isRunning()) {
        // The step deletes one entity from the back and returns whether more are left. If an
        // earlier clear is still being worked off, no second run is started: the new entities were
        // appended to the same vector and the running step reaches them too.
        dropping.start(
            [this] {
                if (!dropped.empty()) {
                    delete dropped.back();
                    dropped.pop_back();
                }
                return !dropped.empty();
            },
            droppingLeastEntities);
    }
    for (ScnEvent* e : eventRecords) {
        delete e;
    }
    eventRecords.clear();
    for (ScnPosition* p : positionRecords) {
        delete p;
    }
    positionRecords.clear();
    missingModels.clear();
    iconCache.clear();
    sinkFlags.clear();
    sinkDepths.clear();
    // Emptying the groups takes the old scenario out of both views at once, although its entities
    // may wait in dropped for some slices yet.
    scenarioGroup3d->removeChildren(0, scenarioGroup3d->getNumChildren());
    scenarioGroup2d->removeChildren(0, scenarioGroup2d->getNumChildren());
    if (ui) {
        ui->labelInfo->setText(QString());
        ui->simTimeLabel->setText(QString());
    }
    runClock(false);
}

void ScenarioCtrDlg::runClock(bool on)
{
    if (on) {
        playTimer->start(10);
    } else {
        playTimer->stop();
    }
}

// The groups leave the roots before the clear, and the window keeps them, so attachToScene can
// hang the same groups in again.
void ScenarioCtrDlg::closeEvent(QCloseEvent* event)
{
    if (sceneRoot) {
        sceneRoot->removeChild(scenarioGroup3d.get());
    }
    osg::ref_ptr<osg::Group> root2d;
    if (sceneRoot2d.lock(root2d)) {
        root2d->removeChild(scenarioGroup2d.get());
    }
    clearScn();
    if (viewPointDialog) {
        viewPointDialog->close();
    }
    BaseDialog::closeEvent(event);
}

void ScenarioCtrDlg::showNode(osg::Node* node, bool shown)
{
    if (node) {
        node->setNodeMask(shown ? 1 : 0);
    }
}

// Both views must exist and have a path of non-zero length. A period is the last time minus the
// first, so an entity with a single sample at 10 s has period 0 and counts as standing still.
bool ScenarioCtrDlg::isPlayable(const commonFunc::_tagBseInfo* entity)
{
    for (const commonFunc::_bseNode* node : {entity->node3d, entity->node2d}) {
        if (!node || !node->pathCallback.valid() || !node->pathCallback->getAnimationPath() ||
            node->pathCallback->getAnimationPath()->getPeriod() == 0.0) {
            return false;
        }
    }
    return true;
}

// The timer follows the button even if no entity can move, but paused changes only when at least
// one playable entity is found.
void ScenarioCtrDlg::setPlaying(bool play)
{
    if (!hasEntities()) {
        return;
    }
    runClock(play);
    for (auto& e : entityTable) {
        if (isPlayable(e.second)) {
            paused = !play;
            e.second->node3d->pathCallback->setPause(!play);
            e.second->node2d->pathCallback->setPause(!play);
        }
    }
    ui->labelInfo->setText(play ? ui->startButton->text() : ui->pauseButton->text());
}

void ScenarioCtrDlg::on_startButton_clicked()
{
    setPlaying(true);
}

void ScenarioCtrDlg::on_pauseButton_clicked()
{
    setPlaying(false);
}

// Plays again from the start, also out of a pause. reset forgets the first time, so the next
// update counts from its own frame, and the zero offset removes what a jump or a rate change left
// behind. The rate stays.
void ScenarioCtrDlg::on_resetButton_clicked()
{
    if (!hasEntities()) {
        return;
    }
    runClock(true);
    for (auto& e : entityTable) {
        if (isPlayable(e.second)) {
            paused = false;
            for (commonFunc::_bseNode* node : {e.second->node2d, e.second->node3d}) {
                node->pathCallback->reset();
                node->pathCallback->setTimeOffset(0.0);
                node->pathCallback->setPause(false);
            }
        }
    }
    ui->labelInfo->setText(ui->resetButton->text());
}

// Jumps to value percent of the scenario. A callback's path time is (latest - first - offset) *
// multiplier, and after reset the first term starts at zero, so a negative offset moves ahead.
// With value 50, 600 s and rate 2 the offset is -150, which the multiplier turns into 300 s, half
// way.
void ScenarioCtrDlg::on_positionSlider_valueChanged(int value)
{
    if (!hasEntities()) {
        return;
    }
    const double offset = double(-float(value)) * 0.01 * totalSeconds / playbackRate;
    for (auto& e : entityTable) {
        bool moving = false;
        for (const commonFunc::_bseNode* node : {e.second->node2d, e.second->node3d}) {
            moving = moving || node->pathCallback->getAnimationPath()->getPeriod() != 0.0;
        }
        if (!moving) {
            continue;
        }
        paused = false;
        for (commonFunc::_bseNode* node : {e.second->node2d, e.second->node3d}) {
            node->pathCallback->reset();
            node->pathCallback->setTimeOffset(offset);
            node->pathCallback->setPause(false);
        }
    }
    // paused is false here if something was moved or was playing already, so a jump also ends a
    // pause.
    if (!paused) {
        runClock(true);
    }
}

// Changing the multiplier alone would make the entities leap, since it scales all the time passed
// so far. Each callback therefore gets a new offset that gives a running path the same time under
// the new rate.
void ScenarioCtrDlg::applyRate()
{
    const double r = int(playbackRate);
    for (auto& e : entityTable) {
        if (!isPlayable(e.second)) {
            continue;
        }
        for (commonFunc::_bseNode* node : {e.second->node3d, e.second->node2d}) {
            osg::AnimationPathCallback* cb = node->pathCallback.get();
            const double m = cb->getTimeMultiplier();
            const double first = cb->_firstTime;
            const double latest = cb->_latestTime;
            double offset = 0.0;
            // DBL_MAX marks a callback that has no first time yet; the formula would be
            // meaningless with it, so the offset is zero.
            if (first != DBL_MAX) {
                ui->labelInfo->setText(tr("速率:") + QString::asprintf("%f", r));
                // Solves (latest - first - new offset) * r = (latest - first - old offset) * m.
                // With 10 s passed, offset 0, m 1 and r 2 this gives -10 * 0.5 + 10 = 5, and (10 -
                // 5) * 2 is still 10 s.
                offset = (first - latest + cb->getTimeOffset()) * (m / r) + latest - first;
            }
            cb->setTimeMultiplier(r);
            cb->setTimeOffset(offset);
        }
    }
}

void ScenarioCtrDlg::on_rateSlider_valueChanged(int value)
{
    // applyRate divides by the rate, so zero must not get through.
    if (value <= 0) {
        return;
    }
    playbackRate = float(value);
    if (!hasEntities()) {
        return;
    }
    applyRate();
}

// Steps by one up to 1000: from 999 the step is taken, from 1000 it is refused.
// on_speedDownButton_clicked stops at 1 in the same way, which keeps the rate above zero.
void ScenarioCtrDlg::on_speedUpButton_clicked()
{
    if (entityTable.empty() || playbackRate + 1.0f > 1000.0f) {
        return;
    }
    playbackRate += 1.0f;
    applyRate();
    showRateOnSlider();
}

void ScenarioCtrDlg::showRateOnSlider()
{
    // The slider is moved without its signal (the rate is applied already),
    // so the label its signal feeds is set here as well.
    const QSignalBlocker block(ui->rateSlider);
    ui->rateSlider->setValue(int(playbackRate));
    // Read back from the slider, which clamps to its range, so label and handle agree.
    // playbackRate itself isn't clamped, because the blocked signal can't write the slider's value
    // back.
    ui->rateLabel->setNum(ui->rateSlider->value());
}

void ScenarioCtrDlg::on_speedDownButton_clicked()
{
    if (entityTable.empty() || !(playbackRate > 1.0f)) {
        return;
    }
    playbackRate -= 1.0f;
    applyRate();
    showRateOnSlider();
}

bool ScenarioCtrDlg::hasEntities() const
{
    return scenarioLoaded && !entityTable.empty();
}

void ScenarioCtrDlg::switchDisplay(bool* flag, bool checked, osg::Node* (*part)(commonFunc::_bseNode&),
                                   const QString& info)
{
    if (!hasEntities()) {
        return;
    }
    if (flag) {
        *flag = checked;
    }
    if (part) {
        // part is a plain function pointer, so the lambdas passed in can't capture anything;
        // showNode accepts a null part of a view.
        forEachView(entityTable, [checked, part](commonFunc::_bseNode& n) { showNode(part(n), checked); });
    }
    ui->labelInfo->setText(info);
}

void ScenarioCtrDlg::on_trackLineCheckBox_clicked(bool checked)
{
    // The return type is spelled out because the group pointer has another type than osg::Node*,
    // and the lambda would not convert to the function pointer without it.
    switchDisplay(
        &showTrackLine, checked, [](commonFunc::_bseNode& n) -> osg::Node* { return n.trackLineGroup.get(); },
        tr("Path state is changed."));
}

void ScenarioCtrDlg::on_followLineCheckBox_clicked(bool checked)
{
    switchDisplay(nullptr, checked, nullptr, tr("coming soon..."));
}

void ScenarioCtrDlg::on_labelCheckBox_clicked(bool checked)
{
    switchDisplay(
        &showLabel, checked, [](commonFunc::_bseNode& n) { return n.labelNode.get(); }, tr("Label state is changed."));
}

void ScenarioCtrDlg::on_iconCheckBox_clicked(bool checked)
{
    switchDisplay(
        &showIcon, checked, [](commonFunc::_bseNode& n) -> osg::Node* { return n.iconGroup.get(); },
        ui->iconCheckBox->text());
}

void ScenarioCtrDlg::on_dSolidCheckBox_clicked(bool checked)
{
    switchDisplay(
        &showSolid, checked, [](commonFunc::_bseNode& n) { return n.modelNode.get(); }, tr("3DObj state is changed."));
}

// Switches the look through the one shared program instead of visiting entities: an osg::Program
// without shaders means fixed-function drawing, so state sets that use it can stay as they are.
void ScenarioCtrDlg::on_redAndBlueCheckBox_clicked(bool checked)
{
    if (!hasEntities()) {
        return;
    }
    redAndBlue = checked;
    if (checked) {
        if (highlightProgram->getNumShaders() == 0) {
            highlightProgram->addShader(highlightVertexShader.get());
            highlightProgram->addShader(highlightFragmentShader.get());
        }
    } else {
        highlightProgram->removeShader(highlightVertexShader.get());
        highlightProgram->removeShader(highlightFragmentShader.get());
    }
    ui->labelInfo->setText(ui->redAndBlueCheckBox->text());
}

// Sets the mode and the size together, for a change of radio button. Each view present must have
// both its transforms.
void ScenarioCtrDlg::setScaling(bool toScreen, double s)
{
    autoScaling = toScreen;
    forEachView(entityTable, [toScreen, s](commonFunc::_bseNode& n) {
        n.autoTransform->setAutoScaleToScreen(toScreen);
        n.scaleTransform->setMatrix(osg::Matrixd::scale(s, s, s));
        // While auto-scaling, osg::AutoTransform works out its own scale during cull; without this
        // line the last one would remain after the mode is switched off.
        n.autoTransform->setScale(osg::Vec3d(s, s, s));
    });
}

void ScenarioCtrDlg::scaleModels(double v)
{
    forEachView(entityTable,
                [v](commonFunc::_bseNode& n) { n.scaleTransform->setMatrix(osg::Matrixd::scale(v, v, v)); });
}

void ScenarioCtrDlg::on_autoScalingRadioButton_clicked(bool checked)
{
    if (checked && hasEntities()) {
        setScaling(true, ui->autoSizeSlider->value());
    }
}

void ScenarioCtrDlg::on_fixedMultipleRadioButton_clicked(bool checked)
{
    if (checked && hasEntities()) {
        setScaling(false, ui->fixSizeSlider->value());
    }
}

// Each size slider acts only while its own mode is chosen; otherwise the new value waits until the
// radio button is clicked, which reads it.
void ScenarioCtrDlg::on_autoSizeSlider_valueChanged(int value)
{
    if (ui->autoScalingRadioButton->isChecked() && hasEntities()) {
        scaleModels(value);
    }
}

void ScenarioCtrDlg::on_fixSizeSlider_valueChanged(int value)
{
    if (ui->fixedMultipleRadioButton->isChecked() && hasEntities()) {
        scaleModels(value);
    }
}

void ScenarioCtrDlg::on_showViewPointPushButton_clicked()
{
    if (viewPointDialog && !viewPointDialog->isShow()) {
        viewPointDialog->setShow(true);
        viewPointDialog->show();
    }
}
