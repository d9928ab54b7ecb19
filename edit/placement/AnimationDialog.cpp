/*
 * Edits a camera path held as two parallel lists, viewpoints in keyList and flight times in
 * durationList, and plays it. Adding or deleting a key renumbers the key box, whose index slot
 * then refreshes the time shown and the step buttons. Play hands the lists to the player thread
 * and starts a timer that shows the time since the pass began. The player's signals restart that
 * time after a pass and bring the controls back at the end. A paused player has to report its end
 * before Play can start another.
 */
#include "AnimationDialog.h"

#include "AnimationThread.h"
#include "ZRManip.h"
#include "ZRStringUtil.h"
#include "ui_AnimationDialog.h"

#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QTextStream>
#include <QTimeEdit>
#include <QTimer>
#include <memory>
#include <osgEarth/URI>
#include <osgEarth/XmlUtils>
#include <sstream>

namespace {
const char* const timeFormat = "mm:ss.zzz";

} // namespace

AnimationDialog::AnimationDialog(osg::ref_ptr<osgViewer::View> view, QWidget* parent)
    : BaseDialog(parent), ui(new Ui::AnimationDialog), view(view)
{
    // One clock runs for the dialog's whole life; a pass is timed by the difference to passStart,
    // so the clock itself is never restarted.
    clock.start();
    buildForm();

    playTimer = new QTimer(this);
    connect(playTimer, &QTimer::timeout, this, &AnimationDialog::on_playTimer);
    animationThread = new AnimationThread(this);
    connect(animationThread, &AnimationThread::endAnimationThread, this, &AnimationDialog::on_endAnimationThread);
    connect(animationThread, &AnimationThread::oneCycle, this, &AnimationDialog::on_oneCycle);

    if (view.valid()) {
        manip = dynamic_cast<ZRManip*>(view->getCameraManipulator());
    }
}

AnimationDialog::~AnimationDialog()
{
    // Acts as a press on Pause: the player is told to begin no further key and the timer stops.
    // This needs the form and the player, so both are deleted afterwards.
    if (playing) {
        on_playPushButton_clicked();
    }
    // The player's destructor wakes it and waits for its end.
    delete animationThread;
    animationThread = nullptr;
    manip = nullptr;
    view = nullptr;
    delete ui;
}

void AnimationDialog::buildForm()
{
    ui->setupUi(this);
    addTitleRow(tr("Add Animation"), ui->verticalLayout_title, 10, 5);
}

void AnimationDialog::showTime(QTimeEdit* edit, const QTime& time)
{
    // Totals of an hour or more would not fit minutes and seconds.
    edit->setDisplayFormat(time.hour() > 0 ? QStringLiteral("hh:mm:ss.zzz") : QString::fromLatin1(timeFormat));
    edit->setTime(time);
}

void AnimationDialog::addKeys(osgEarth::Viewpoint key, double duration)
{
    // Keys added in front shift the number of every later key, so the whole box is rebuilt and the
    // first key selected. Keys added at the end need just one new entry.
    if (ui->frontAddCheckBox->isChecked()) {
        keyList.prepend(key);
        durationList.prepend(duration);
        upataKeysList();
        if (keyList.size() >= 2) {
            ui->forwardPushButton->setEnabled(true);
        }
    } else {
        // Both lists grow before the box does, because the box's index slot reads them as soon as
        // the selection changes.
        keyList.append(key);
        durationList.append(duration);
        ui->keyListComboBox->addItem(QString::number(keyList.size()));
        ui->keyListComboBox->setCurrentIndex(keyList.size() - 1);
        if (keyList.size() >= 2) {
            ui->rewindPushButton->setEnabled(true);
        }
    }
    if (keyList.size() >= 2) {
        if (!awaitingEnd) {
            ui->playPushButton->setEnabled(true);
        }
        ui->resetPushButton->setEnabled(true);
        updateTime();
    }
}

void AnimationDialog::upataKeysList()
{
    // The box is emptied and refilled silently, so its slot doesn't run for half-built contents.
    // The index is left at -1 so that the last line, with signals on again, is a real change and
    // runs the slot once for the first key.
    ui->keyListComboBox->blockSignals(true);
    ui->keyListComboBox->clear();
    for (int i = 1; i <= keyList.size(); ++i) {
        ui->keyListComboBox->addItem(QString::number(i));
    }
    ui->keyListComboBox->setCurrentIndex(-1);
    ui->keyListComboBox->blockSignals(false);
    ui->keyListComboBox->setCurrentIndex(keyList.isEmpty() ? -1 : 0);
}

void AnimationDialog::updateCurrentTime(int index)
{
    // Adds up the steps up to and including the key at index: with a stop of 2 s and durations 5
    // and 3, index 0 shows 7 s and index 1 shows 12 s. An index of -1 shows zero.
    showTime(ui->currentTimeEdit, AnimationKeys::timeOf(AnimationKeys::cumulative(
                                      AnimationKeys::seconds(ui->stopTimeEdit->time()), durationList, index)));
}

void AnimationDialog::updateTime()
{
    showTime(ui->durationTimeEdit, AnimationKeys::timeOf(AnimationKeys::total(
                                       AnimationKeys::seconds(ui->stopTimeEdit->time()), durationList)));
}

void AnimationDialog::setPlayButton(bool playingState)
{
    ui->playPushButton->setText(playingState ? tr("Pause") : tr("Play"));
}

void AnimationDialog::setButtonEnable(bool playingState)
{
    if (playingState) {
        ui->rewindPushButton->setEnabled(false);
        ui->forwardPushButton->setEnabled(false);
    } else {
        // Which step buttons come back depends on the selected key, so the index slot is called
        // directly; the index itself has not changed and would send no signal.
        on_keyListComboBox_currentIndexChanged(ui->keyListComboBox->currentIndex());
    }
    for (QWidget* w : std::initializer_list<QWidget*>{
             ui->resetPushButton, ui->keyListComboBox, ui->updateKeysPushButton, ui->deletePushButton,
             ui->deleteAllPushButton, ui->addKeysPushButton, ui->importPushButton}) {
        w->setEnabled(!playingState);
    }
}

ZRManip* AnimationDialog::currentManipulator()
{
    if (view.valid()) {
        // The member is replaced only by a manipulator of the right type. Its reference keeps the
        // last one alive after the view has moved on to another.
        if (auto* installed = dynamic_cast<ZRManip*>(view->getCameraManipulator())) {
            manip = installed;
        }
    }
    return manip.get();
}

void AnimationDialog::on_addKeysPushButton_clicked()
{
    if (currentManipulator()) {
        addKeys(manip->getViewpoint(), AnimationKeys::seconds(ui->addTimeEdit->time()));
    }
}

void AnimationDialog::on_updateKeysPushButton_clicked()
{
    const int index = ui->keyListComboBox->currentIndex();
    if (!currentManipulator() || index < 0 || index >= keyList.size()) {
        return;
    }
    // The viewpoint and its duration are replaced together, as the same index must describe one
    // key in both lists.
    keyList[index] = manip->getViewpoint();
    durationList[index] = AnimationKeys::seconds(ui->addTimeEdit->time());
    if (keyList.size() >= 2) {
        updateTime();
        updateCurrentTime(index);
    }
}

void AnimationDialog::on_deletePushButton_clicked()
{
    const int index = ui->keyListComboBox->currentIndex();
    if (index < 0 || index >= keyList.size()) {
        return;
    }
    keyList.removeAt(index);
    durationList.removeAt(index);
    if (!keyList.isEmpty()) {
        upataKeysList();
        updateTime();
    } else {
        // Removing the last key takes the same way as clearing the path, which also zeroes the
        // times and disables the playing buttons.
        on_deleteAllPushButton_clicked();
    }
}

void AnimationDialog::on_deleteAllPushButton_clicked()
{
    // The lists are emptied before the box, so the slot that runs on the box's change to -1
    // already sees no keys and leaves the buttons alone.
    keyList.clear();
    durationList.clear();
    ui->keyListComboBox->clear();
    showTime(ui->currentTimeEdit, QTime(0, 0));
    showTime(ui->durationTimeEdit, QTime(0, 0));
    for (QWidget* w : std::initializer_list<QWidget*>{ui->rewindPushButton, ui->playPushButton, ui->forwardPushButton,
                                                      ui->resetPushButton}) {
        w->setEnabled(false);
    }
}

void AnimationDialog::on_keyListComboBox_currentIndexChanged(int index)
{
    updateCurrentTime(index);
    if (keyList.size() >= 2) {
        // The ends of the path block one direction each: of three keys, index 0 allows only
        // forward, index 1 both and index 2 only rewind.
        ui->rewindPushButton->setEnabled(index != 0);
        ui->forwardPushButton->setEnabled(index != keyList.size() - 1);
    }
}

void AnimationDialog::on_rewindPushButton_clicked()
{
    const int index = ui->keyListComboBox->currentIndex();
    updateCurrentTime(index);
    if (index <= 0) {
        return;
    }
    // The index slot does the main work here, showing the time of the newly selected key and
    // setting both step buttons.
    ui->keyListComboBox->setCurrentIndex(index - 1);
    if (index == 1) {
        ui->rewindPushButton->setEnabled(false);
        if (keyList.size() > 1) {
            ui->forwardPushButton->setEnabled(true);
        }
    }
}

void AnimationDialog::on_forwardPushButton_clicked()
{
    const int index = ui->keyListComboBox->currentIndex();
    updateCurrentTime(index);
    if (index + 1 >= keyList.size()) {
        return;
    }
    ui->keyListComboBox->setCurrentIndex(index + 1);
    // Tests the position just reached: with three keys, a step from index 1 to 2 arrives at size -
    // 1 and turns forward off.
    if (index + 1 == keyList.size() - 1) {
        ui->forwardPushButton->setEnabled(false);
        if (keyList.size() > 1) {
            ui->rewindPushButton->setEnabled(true);
        }
    }
}

void AnimationDialog::on_resetPushButton_clicked()
{
    if (!keyList.isEmpty()) {
        ui->keyListComboBox->setCurrentIndex(0);
    }
}

void AnimationDialog::on_playPushButton_clicked()
{
    // The conditions apply only to starting. A pause must get through even when the view no longer
    // offers a manipulator.
    if (!playing && (!currentManipulator() || awaitingEnd)) {
        return;
    }
    playing = !playing;
    setPlayButton(playing);
    setButtonEnable(playing);
    if (!playing) {
        // Pausing ends the pass instead of holding its place; the next Play begins again at the
        // first key.
        animationThread->setFinished(true);
        playTimer->stop();
        if (animationThread->isRunning()) {
            // The player ends after its present wait; Play comes back then.
            awaitingEnd = true;
            ui->playPushButton->setEnabled(false);
        }
        return;
    }
    // A player that has reported its end may still be returning.
    animationThread->wait();
    // The lists must be handed over after the wait, since the player ignores new ones while it
    // runs. They are passed by value, so the player doesn't work on the dialog's own members.
    animationThread->initAnimationThread(cycle, manip.get(), keyList, durationList);
    animationThread->setStopTime(AnimationKeys::seconds(ui->stopTimeEdit->time()));
    animationThread->start();
    playTimer->start(10);
    // The timer can't fire until this slot returns to the event loop, so its first tick already
    // finds the new start.
    passStart = clock.elapsed();
}

void AnimationDialog::on_cycleCheckBox_clicked(bool checked)
{
    cycle = checked;
    // Reaches a running player too: it reads the flag at the end of each pass, so unchecking lets
    // the present pass play out.
    animationThread->setCycle(checked);
    ui->rewindPushButton->setEnabled(false);
}

void AnimationDialog::on_stopTimeEdit_timeChanged(const QTime& time)
{
    // A running player reads the stop time before each hold, so a change counts from the next key
    // on. The wait in progress keeps its length.
    animationThread->setStopTime(AnimationKeys::seconds(time));
    updateTime();
    updateCurrentTime(keyList.size() - 1);
}

void AnimationDialog::on_playTimer()
{
    showTime(ui->currentTimeEdit, AnimationKeys::timeOfMilliseconds(int(clock.elapsed() - passStart)));
}

void AnimationDialog::on_oneCycle()
{
    // The next pass counts from zero again; without this the time shown would run on through all
    // the repeats.
    passStart = clock.elapsed();
}

void AnimationDialog::on_endAnimationThread()
{
    // Runs after a pause as well as after the last key, so it must be fit to repeat what the pause
    // has already done.
    playing = false;
    setPlayButton(false);
    setButtonEnable(false);
    playTimer->stop();
    passStart = 0;
    // Clearing the flag prepares the next start: a player started with it still set would leave
    // its loop before the first key.
    animationThread->setFinished(false);
    if (awaitingEnd) {
        awaitingEnd = false;
        ui->playPushButton->setEnabled(true);
    }
}

bool AnimationDialog::exportKeys(const QString& path) const
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text)) {
        return false;
    }
    QTextStream out(&file);
    for (int i = 0; i < keyList.size() && i < durationList.size(); ++i) {
        out << AnimationKeys::keyLine(keyList.at(i), durationList.at(i));
    }
    return true;
}

void AnimationDialog::importKeys(const QString& path)
{
    // An import replaces the path rather than extending it. The new keys go through addKeys, which
    // keeps the box, the buttons and the total in step.
    on_deleteAllPushButton_clicked();
    int refused = 0;
    const QString suffix = QFileInfo(path).suffix();
    if (suffix == QLatin1String("animation")) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
            return;
        }
        QTextStream in(&file);
        while (!in.atEnd()) {
            AnimationKey key;
            bool bad = false;
            // A line without seven fields, such as a blank one, is skipped quietly. Only lines
            // with an unusable number set bad and are counted for the message.
            if (AnimationKeys::parseKeyLine(in.readLine(), key, &bad)) {
                addKeys(key.viewpoint, key.duration);
            }
            refused += bad ? 1 : 0;
        }
    } else if (suffix == QLatin1String("xml") || suffix == QLatin1String("earth")) {
        const osgEarth::ReadResult text = osgEarth::URI(path.toStdString()).readString();
        if (text.failed()) {
            return;
        }
        std::istringstream in(text.getString());
        // The context carries the document's own path, so that relative references in it are
        // resolved from there.
        osg::ref_ptr<osgEarth::XmlDocument> doc =
            osgEarth::XmlDocument::load(in, osgEarth::URIContext(path.toStdString()));
        if (!doc.valid()) {
            return;
        }
        for (const AnimationKey& key :
             AnimationKeys::documentKeys(doc->getConfig(), suffix == QLatin1String("earth"), &refused)) {
            addKeys(key.viewpoint, key.duration);
        }
    }
    if (refused > 0) {
        // Said without stopping the dialog: the keys that could be read are in.
        auto* box = new QMessageBox(QMessageBox::Warning, tr("Import camera path"),
                                    tr("%1 keys were left out: a number is not finite or a duration is longer than "
                                       "a day.")
                                        .arg(refused),
                                    QMessageBox::Ok, this);
        box->setObjectName(QStringLiteral("refusedKeysMessage"));
        // Nobody keeps a pointer to the box after open() returns, so it deletes itself when
        // closed.
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->open();
    }
}

void AnimationDialog::on_exportPushButton_clicked()
{
    const QString path = QFileDialog::getSaveFileName(this, ZRStringUtil::getMainTranslate("Save Animation File"),
                                                      "out.animation", QStringLiteral("Animation files (*.animation)"));
    if (!path.isEmpty()) {
        exportKeys(path);
    }
}

void AnimationDialog::on_importPushButton_clicked()
{
    const QString path =
        QFileDialog::getOpenFileName(this, ZRStringUtil::getMainTranslate("Open Animation File"), "out.animation",
                                     QStringLiteral("Animation files (*.animation);;*.earth;;*.xml"));
    // An empty path means the file choice was cancelled; the keys must then stay, and importKeys
    // would clear them.
    if (!path.isEmpty()) {
        importKeys(path);
    }
}
