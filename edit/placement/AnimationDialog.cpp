#include "AnimationDialog.h"

#include "AnimationThread.h"
#include "PlacementWidgets.h"
#include "ZRManip.h"
#include "ZRStringUtil.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QSpacerItem>
#include <QTextStream>
#include <QTimeEdit>
#include <QTimer>
#include <QVBoxLayout>
#include <memory>
#include <osgEarth/URI>
#include <osgEarth/XmlUtils>
#include <sstream>

namespace {
const char* const timeFormat = "mm:ss.zzz";

QTimeEdit* timeEdit(const char* name, const QTime& time, QWidget* parent)
{
    auto* edit = new QTimeEdit(parent);
    edit->setObjectName(name);
    edit->setDisplayFormat(timeFormat);
    edit->setTime(time);
    return edit;
}

} // namespace

AnimationDialog::AnimationDialog(osg::ref_ptr<osgViewer::View> view, QWidget* parent) : BaseDialog(parent), view(view)
{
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
    if (playing) {
        on_playPushButton_clicked();
    }
    // The player's destructor wakes it and waits for its end.
    delete animationThread;
    animationThread = nullptr;
    manip = nullptr;
    view = nullptr;
}

void AnimationDialog::buildForm()
{
    setObjectName("AnimationDialog");
    resize(343, 535);
    auto* outer = new QVBoxLayout(this);
    outer->setSizeConstraint(QLayout::SetFixedSize);
    auto* inner = new QVBoxLayout;
    outer->addLayout(inner);

    auto* create = new QGroupBox(tr("Creat"), this);
    create->setObjectName("groupBox");
    auto* createLayout = new QGridLayout(create);
    importPushButton = PlacementWidgets::button("importPushButton", tr("Import"), false, create);
    addKeysPushButton = PlacementWidgets::button("addKeysPushButton", tr("Add Keys"), false, create);
    createLayout->addWidget(importPushButton, 0, 0);
    createLayout->addWidget(addKeysPushButton, 0, 1);
    auto* addLabel = new QLabel(tr("Add Time"), create);
    addLabel->setObjectName("label");
    addTimeEdit = timeEdit("addTimeEdit", QTime(0, 0, 3), create);
    addTimeEdit->setMinimumTime(QTime(0, 0));
    frontAddCheckBox = new QCheckBox(tr("Front Add"), create);
    frontAddCheckBox->setObjectName("frontAddCheckBox");
    createLayout->addWidget(addLabel, 1, 0);
    createLayout->addWidget(addTimeEdit, 1, 1);
    createLayout->addWidget(frontAddCheckBox, 1, 2);
    inner->addWidget(create);

    auto* edit = new QGroupBox(tr("Edit"), this);
    edit->setObjectName("groupBox_2");
    auto* editLayout = new QGridLayout(edit);
    updateKeysPushButton = PlacementWidgets::button("updateKeysPushButton", tr("Update Keys"), false, edit);
    editLayout->addWidget(updateKeysPushButton, 0, 0);
    auto* keyLabel = new QLabel(tr("Key list"), edit);
    keyLabel->setObjectName("label_2");
    keyListComboBox = new QComboBox(edit);
    keyListComboBox->setObjectName("keyListComboBox");
    editLayout->addWidget(keyLabel, 1, 0);
    editLayout->addWidget(keyListComboBox, 1, 1);
    deletePushButton = PlacementWidgets::button("deletePushButton", tr("Delete"), false, edit);
    deleteAllPushButton = PlacementWidgets::button("deleteAllPushButton", tr("Delete All"), false, edit);
    editLayout->addWidget(deletePushButton, 2, 0);
    editLayout->addWidget(deleteAllPushButton, 2, 1);
    inner->addWidget(edit);

    auto* playback = new QGroupBox(tr("Playback"), this);
    playback->setObjectName("groupBox_3");
    auto* playLayout = new QGridLayout(playback);
    const struct
    {
        const char* label;
        const char* text;
        QTimeEdit** edit;
        const char* name;
        QTime time;
    } times[] = {{"label_5", "Stop Time", &stopTimeEdit, "stopTimeEdit", QTime(0, 0, 2)},
                 {"label_3", "Current Time", &currentTimeEdit, "currentTimeEdit", QTime(0, 0)},
                 {"label_4", "Duration Time", &durationTimeEdit, "durationTimeEdit", QTime(0, 0)}};
    int row = 0;
    for (const auto& t : times) {
        auto* label = new QLabel(tr(t.text), playback);
        label->setObjectName(t.label);
        *t.edit = timeEdit(t.name, t.time, playback);
        playLayout->addWidget(label, row, 0);
        playLayout->addWidget(*t.edit, row, 1, 1, 2);
        ++row;
    }
    rewindPushButton = PlacementWidgets::button("rewindPushButton", tr("Rewind"), false, playback);
    playPushButton = PlacementWidgets::button("playPushButton", tr("Play"), false, playback);
    forwardPushButton = PlacementWidgets::button("forwardPushButton", tr("Forward"), false, playback);
    playLayout->addWidget(rewindPushButton, row, 0);
    playLayout->addWidget(playPushButton, row, 1);
    playLayout->addWidget(forwardPushButton, row, 2);
    ++row;
    auto* resetRow = new QHBoxLayout;
    resetPushButton = PlacementWidgets::button("resetPushButton", tr("Reset"), false, playback);
    cycleCheckBox = new QCheckBox(tr("Cycle"), playback);
    cycleCheckBox->setObjectName("cycleCheckBox");
    resetRow->addWidget(resetPushButton);
    resetRow->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    resetRow->addWidget(cycleCheckBox);
    playLayout->addLayout(resetRow, row, 0, 1, 3);
    inner->addWidget(playback);

    exportPushButton = PlacementWidgets::button("exportPushButton", tr("Export"), false, this);
    inner->addWidget(exportPushButton);

    initTitle();
    titleLabel->setText(tr("Add Animation"));
    setVerticalLayout(inner, 0, 10, 5);

    connect(importPushButton, &QPushButton::clicked, this, &AnimationDialog::on_importPushButton_clicked);
    connect(addKeysPushButton, &QPushButton::clicked, this, &AnimationDialog::on_addKeysPushButton_clicked);
    connect(updateKeysPushButton, &QPushButton::clicked, this, &AnimationDialog::on_updateKeysPushButton_clicked);
    connect(deletePushButton, &QPushButton::clicked, this, &AnimationDialog::on_deletePushButton_clicked);
    connect(deleteAllPushButton, &QPushButton::clicked, this, &AnimationDialog::on_deleteAllPushButton_clicked);
    connect(keyListComboBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &AnimationDialog::on_keyListComboBox_currentIndexChanged);
    connect(rewindPushButton, &QPushButton::clicked, this, &AnimationDialog::on_rewindPushButton_clicked);
    connect(forwardPushButton, &QPushButton::clicked, this, &AnimationDialog::on_forwardPushButton_clicked);
    connect(resetPushButton, &QPushButton::clicked, this, &AnimationDialog::on_resetPushButton_clicked);
    connect(playPushButton, &QPushButton::clicked, this, &AnimationDialog::on_playPushButton_clicked);
    connect(cycleCheckBox, &QCheckBox::clicked, this, &AnimationDialog::on_cycleCheckBox_clicked);
    connect(stopTimeEdit, &QTimeEdit::timeChanged, this, &AnimationDialog::on_stopTimeEdit_timeChanged);
    connect(exportPushButton, &QPushButton::clicked, this, &AnimationDialog::on_exportPushButton_clicked);
}

void AnimationDialog::showTime(QTimeEdit* edit, const QTime& time)
{
    // Totals of an hour or more would not fit minutes and seconds.
    edit->setDisplayFormat(time.hour() > 0 ? QStringLiteral("hh:mm:ss.zzz") : QString::fromLatin1(timeFormat));
    edit->setTime(time);
}

void AnimationDialog::addKeys(osgEarth::Viewpoint key, double duration)
{
    if (frontAddCheckBox->isChecked()) {
        keyList.prepend(key);
        durationList.prepend(duration);
        upataKeysList();
        if (keyList.size() >= 2) {
            forwardPushButton->setEnabled(true);
        }
    } else {
        keyList.append(key);
        durationList.append(duration);
        keyListComboBox->addItem(QString::number(keyList.size()));
        keyListComboBox->setCurrentIndex(keyList.size() - 1);
        if (keyList.size() >= 2) {
            rewindPushButton->setEnabled(true);
        }
    }
    if (keyList.size() >= 2) {
        if (!awaitingEnd) {
            playPushButton->setEnabled(true);
        }
        resetPushButton->setEnabled(true);
        updateTime();
    }
}

void AnimationDialog::upataKeysList()
{
    keyListComboBox->blockSignals(true);
    keyListComboBox->clear();
    for (int i = 1; i <= keyList.size(); ++i) {
        keyListComboBox->addItem(QString::number(i));
    }
    keyListComboBox->setCurrentIndex(-1);
    keyListComboBox->blockSignals(false);
    keyListComboBox->setCurrentIndex(keyList.isEmpty() ? -1 : 0);
}

void AnimationDialog::updateCurrentTime(int index)
{
    showTime(currentTimeEdit, AnimationKeys::timeOf(AnimationKeys::cumulative(
                                  AnimationKeys::seconds(stopTimeEdit->time()), durationList, index)));
}

void AnimationDialog::updateTime()
{
    showTime(durationTimeEdit,
             AnimationKeys::timeOf(AnimationKeys::total(AnimationKeys::seconds(stopTimeEdit->time()), durationList)));
}

void AnimationDialog::setPlayButton(bool playingState)
{
    playPushButton->setText(playingState ? tr("Pause") : tr("Play"));
}

void AnimationDialog::setButtonEnable(bool playingState)
{
    if (playingState) {
        rewindPushButton->setEnabled(false);
        forwardPushButton->setEnabled(false);
    } else {
        on_keyListComboBox_currentIndexChanged(keyListComboBox->currentIndex());
    }
    for (QWidget* w :
         std::initializer_list<QWidget*>{resetPushButton, keyListComboBox, updateKeysPushButton, deletePushButton,
                                         deleteAllPushButton, addKeysPushButton, importPushButton}) {
        w->setEnabled(!playingState);
    }
}

ZRManip* AnimationDialog::currentManipulator()
{
    if (view.valid()) {
        if (auto* installed = dynamic_cast<ZRManip*>(view->getCameraManipulator())) {
            manip = installed;
        }
    }
    return manip.get();
}

void AnimationDialog::on_addKeysPushButton_clicked()
{
    if (currentManipulator()) {
        addKeys(manip->getViewpoint(), AnimationKeys::seconds(addTimeEdit->time()));
    }
}

void AnimationDialog::on_updateKeysPushButton_clicked()
{
    const int index = keyListComboBox->currentIndex();
    if (!currentManipulator() || index < 0 || index >= keyList.size()) {
        return;
    }
    keyList[index] = manip->getViewpoint();
    durationList[index] = AnimationKeys::seconds(addTimeEdit->time());
    if (keyList.size() >= 2) {
        updateTime();
        updateCurrentTime(index);
    }
}

void AnimationDialog::on_deletePushButton_clicked()
{
    const int index = keyListComboBox->currentIndex();
    if (index < 0 || index >= keyList.size()) {
        return;
    }
    keyList.removeAt(index);
    durationList.removeAt(index);
    if (!keyList.isEmpty()) {
        upataKeysList();
        updateTime();
    } else {
        on_deleteAllPushButton_clicked();
    }
}

void AnimationDialog::on_deleteAllPushButton_clicked()
{
    keyList.clear();
    durationList.clear();
    keyListComboBox->clear();
    showTime(currentTimeEdit, QTime(0, 0));
    showTime(durationTimeEdit, QTime(0, 0));
    for (QWidget* w :
         std::initializer_list<QWidget*>{rewindPushButton, playPushButton, forwardPushButton, resetPushButton}) {
        w->setEnabled(false);
    }
}

void AnimationDialog::on_keyListComboBox_currentIndexChanged(int index)
{
    updateCurrentTime(index);
    if (keyList.size() >= 2) {
        rewindPushButton->setEnabled(index != 0);
        forwardPushButton->setEnabled(index != keyList.size() - 1);
    }
}

void AnimationDialog::on_rewindPushButton_clicked()
{
    const int index = keyListComboBox->currentIndex();
    updateCurrentTime(index);
    if (index <= 0) {
        return;
    }
    keyListComboBox->setCurrentIndex(index - 1);
    if (index == 1) {
        rewindPushButton->setEnabled(false);
        if (keyList.size() > 1) {
            forwardPushButton->setEnabled(true);
        }
    }
}

void AnimationDialog::on_forwardPushButton_clicked()
{
    const int index = keyListComboBox->currentIndex();
    updateCurrentTime(index);
    if (index + 1 >= keyList.size()) {
        return;
    }
    keyListComboBox->setCurrentIndex(index + 1);
    if (index + 1 == keyList.size() - 1) {
        forwardPushButton->setEnabled(false);
        if (keyList.size() > 1) {
            rewindPushButton->setEnabled(true);
        }
    }
}

void AnimationDialog::on_resetPushButton_clicked()
{
    if (!keyList.isEmpty()) {
        keyListComboBox->setCurrentIndex(0);
    }
}

void AnimationDialog::on_playPushButton_clicked()
{
    if (!playing && (!currentManipulator() || awaitingEnd)) {
        return;
    }
    playing = !playing;
    setPlayButton(playing);
    setButtonEnable(playing);
    if (!playing) {
        animationThread->setFinished(true);
        playTimer->stop();
        if (animationThread->isRunning()) {
            // The player ends after its present wait; Play comes back then.
            awaitingEnd = true;
            playPushButton->setEnabled(false);
        }
        return;
    }
    // A player that has reported its end may still be returning.
    animationThread->wait();
    animationThread->initAnimationThread(cycle, manip.get(), keyList, durationList);
    animationThread->setStopTime(AnimationKeys::seconds(stopTimeEdit->time()));
    animationThread->start(QThread::InheritPriority);
    playTimer->start(10);
    passStart = clock.elapsed();
}

void AnimationDialog::on_cycleCheckBox_clicked(bool checked)
{
    cycle = checked;
    animationThread->setCycle(checked);
    rewindPushButton->setEnabled(false);
}

void AnimationDialog::on_stopTimeEdit_timeChanged(const QTime& time)
{
    animationThread->setStopTime(AnimationKeys::seconds(time));
    updateTime();
    updateCurrentTime(keyList.size() - 1);
}

void AnimationDialog::on_playTimer()
{
    showTime(currentTimeEdit, AnimationKeys::timeOfMilliseconds(int(clock.elapsed() - passStart)));
}

void AnimationDialog::on_oneCycle()
{
    passStart = clock.elapsed();
}

void AnimationDialog::on_endAnimationThread()
{
    playing = false;
    setPlayButton(false);
    setButtonEnable(false);
    playTimer->stop();
    passStart = 0;
    animationThread->setFinished(false);
    if (awaitingEnd) {
        awaitingEnd = false;
        playPushButton->setEnabled(true);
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
    if (!path.isEmpty()) {
        importKeys(path);
    }
}
