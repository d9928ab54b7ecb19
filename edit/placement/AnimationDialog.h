#pragma once
// The camera path dialog: records key viewpoints of the 3D view with flight
// durations, edits them, writes and reads ".animation" files, takes the
// viewpoints of ".xml" and ".earth" documents, and plays the path through
// its player thread while showing the elapsed time of the pass.
#include "AnimationKeys.h"
#include "BaseDialog.h"

#include <QElapsedTimer>
#include <QList>
#include <osg/ref_ptr>
#include <osgEarth/Viewpoint>
#include <osgViewer/View>

class AnimationThread;
class QTimeEdit;
class QTimer;
class ZRManip;

namespace Ui {
class AnimationDialog;
}

class AnimationDialog : public BaseDialog
{
    Q_OBJECT
public:
    AnimationDialog(osg::ref_ptr<osgViewer::View> view, QWidget* parent = nullptr);
    ~AnimationDialog() override;

    // What Export and Import do with a chosen file.
    bool exportKeys(const QString& path) const;
    void importKeys(const QString& path);

    const QList<osgEarth::Viewpoint>& keys() const { return keyList; }
    const QList<double>& durations() const { return durationList; }
    bool isPlaying() const { return playing; }
    AnimationThread* player() const { return animationThread; }
    ZRManip* manipulator() const { return manip.get(); }

private slots:
    void on_importPushButton_clicked();
    void on_addKeysPushButton_clicked();
    void on_updateKeysPushButton_clicked();
    void on_deletePushButton_clicked();
    void on_deleteAllPushButton_clicked();
    void on_keyListComboBox_currentIndexChanged(int index);
    void on_rewindPushButton_clicked();
    void on_forwardPushButton_clicked();
    void on_resetPushButton_clicked();
    void on_playPushButton_clicked();
    void on_cycleCheckBox_clicked(bool checked);
    void on_stopTimeEdit_timeChanged(const QTime& time);
    void on_exportPushButton_clicked();

private:
    // The play timer's and the player's receivers (connected by pointer:
    // no control of the form carries their names).
    void on_playTimer();
    void on_oneCycle();
    void on_endAnimationThread();

    void buildForm();
    void addKeys(osgEarth::Viewpoint key, double duration);
    void upataKeysList();
    void updateCurrentTime(int index);
    void updateTime();
    void setButtonEnable(bool playingState);
    void setPlayButton(bool playingState);
    static void showTime(QTimeEdit* edit, const QTime& time);
    // The view's globe manipulator of the moment (the host installs a new
    // one for every document); the one last seen when the view has another.
    ZRManip* currentManipulator();

    Ui::AnimationDialog* ui;
    osg::ref_ptr<osgViewer::View> view;
    QList<osgEarth::Viewpoint> keyList;
    QList<double> durationList;
    osg::ref_ptr<ZRManip> manip;
    bool cycle = false;
    bool playing = false;
    QTimer* playTimer = nullptr;
    qint64 passStart = 0;
    AnimationThread* animationThread = nullptr;
    // A paused player still sleeping out its wait: Play waits for its end.
    bool awaitingEnd = false;
    QElapsedTimer clock;
};
