#pragma once
// The scenario playback window: opens a red/blue engagement scenario file,
// builds every entity in the 3D globe and the 2D map, and plays it back on a
// 10 ms timer with start, pause, reset, speed, a jump in time, the entity
// looks and the model scaling; the view point chooser lets the 3D camera
// follow an entity.
//
// Sources: the window and its controls (ScenarioCtrDlg.cpp), reading the file
// and building the entities (ScenarioCtrDlgLoad.cpp), the tick with the
// engagement events (ScenarioCtrDlgPlayback.cpp), following an entity
// (ScenarioCtrDlgViewPoint.cpp).
#include "AnimationPathFrames.h"
#include "BaseDialog.h"
#include "LasterToTarget.h"
#include "NameMap.h"
#include "ScnEvent.h"
#include "ScnHeader.h"
#include "ScnPosition.h"
#include "TimeSlices.h"
#include "commonFunc.h"

#include <QString>
#include <cstdint>
#include <map>
#include <memory>
#include <osg/Group>
#include <osg/Image>
#include <osg/MatrixTransform>
#include <osg/observer_ptr>
#include <osg/ref_ptr>
#include <osgGA/NodeTrackerManipulator>
#include <osgViewer/View>
#include <set>
#include <string>
#include <vector>

class QTimer;
class ViewPointDialog;
class QTreeWidgetItem;

namespace Ui {
class ScenarioCtrDlg;
}
namespace osgEarth {
class MapNode;
class SpatialReference;
} // namespace osgEarth

class ScenarioCtrDlg : public BaseDialog
{
    Q_OBJECT
public:
    ScenarioCtrDlg(osg::Group* root, osgEarth::MapNode* mapNode3d, osgEarth::MapNode* mapNode2d,
                   QWidget* parent = nullptr);
    ~ScenarioCtrDlg() override;

    // Before every show: the last file path into the form, the 3D group (and
    // the 2D group, when a 2D root is known) under the scene roots.
    void initScenario();
    // The groups under the scene roots again (a document opened while the
    // window shows emptied the roots).
    void attachToScene();
    // The 2D scene root the 2D views of the entities hang under while shown.
    void setSceneRoot2d(osg::Group* root2d);

    // Loads the file and builds the scenario; the result is in the status line.
    void openScn(const QString& path);
    // The same a slice at a time from the event loop (the first slice now):
    // the window answers and the views draw the entities as they come. A
    // clear (another file, the window closed) stops it.
    void openScnInSlices(const QString& path);
    // True while a sliced open has steps left.
    bool isOpening() const { return opening.isRunning(); }
    // True while entities of the last scenario closed are still let go.
    bool isDropping() const { return dropping.isRunning(); }

    // The rotation the following camera looks at an entity with.
    osg::Quat getOrentQuat(const std::string& name, commonFunc::_tagBseInfo* entity);

    // The state a caller may look at.
    bool isScenarioLoaded() const { return scenarioLoaded; }
    unsigned int getTotalSeconds() const { return totalSeconds; }
    double getCurrentTime() const { return currentTime; }
    float getPlaybackRate() const { return playbackRate; }
    bool isPaused() const { return paused; }
    // The host draws while the entities move or a sliced open builds them.
    bool isDrawing() const { return frames.isRunning() || openingFrames.isRunning(); }
    const std::map<std::string, commonFunc::_tagBseInfo*>& entities() const { return entityTable; }
    osg::Group* group3d() const { return scenarioGroup3d.get(); }
    osg::Group* group2d() const { return scenarioGroup2d.get(); }
    osgGA::NodeTrackerManipulator* trackingManipulator() const { return trackManipulator.get(); }
    ViewPointDialog* chooser() const { return viewPointDialog; }

signals:
    void sendViewPointList(NameMap list);

public slots:
    void updateScenario();
    void setViewPoint();
    void setViewPointList();
    void on_chooseFilePushButton_clicked();
    void on_startButton_clicked();
    void on_pauseButton_clicked();
    void on_resetButton_clicked();
    void on_speedUpButton_clicked();
    void on_speedDownButton_clicked();
    void on_rateSlider_valueChanged(int value);
    void on_positionSlider_valueChanged(int value);
    void on_trackLineCheckBox_clicked(bool checked);
    void on_followLineCheckBox_clicked(bool checked);
    void on_labelCheckBox_clicked(bool checked);
    void on_redAndBlueCheckBox_clicked(bool checked);
    void on_iconCheckBox_clicked(bool checked);
    void on_dSolidCheckBox_clicked(bool checked);
    void on_autoScalingRadioButton_clicked(bool checked);
    void on_fixedMultipleRadioButton_clicked(bool checked);
    void on_autoSizeSlider_valueChanged(int value);
    void on_fixSizeSlider_valueChanged(int value);
    void on_showViewPointPushButton_clicked();

protected:
    typedef std::map<std::string, commonFunc::_tagBseInfo*>::iterator EntityIter;

    void closeEvent(QCloseEvent* event) override;
    // The file dialog of "Choose File" (tests answer it themselves).
    virtual QString chooseScenarioFile(const QString& startPath);

    // Reading and building (ScenarioCtrDlgLoad.cpp).
    bool loadScnRunData(const std::string& path);
    void processBseData();
    // The explosion, sensor and wake templates every entity copies.
    void readTemplates();
    // Builds the entity of the first position line of its name (a later line
    // of a built entity adds nothing).
    void addEntity(const ScnPosition& p);
    // The end of an open: the status line, the host drawing, both views flown.
    void scenarioOpened();
    void processTrackData();
    void processEventData();
    void createBsePath();
    // Flies both views to where the scenario's entities are.
    void showScenarioArea();
    void addLastTrackPoint();
    void createBseGroup(commonFunc::_bseNode* node, commonFunc::__bseDeployInfo* deploy, bool is3D);
    osg::ref_ptr<osg::Node> getBaseNode(const std::string& code);
    // A copy of the explosion template with particle systems of its own.
    osg::ref_ptr<osg::Node> newExplosion();
    osg::ref_ptr<osg::Node> getNodeByName(const std::string& code);
    // Map and world position, local and world attitude of a sample.
    void placeSample(const ScnPosition& p, osg::Vec3d& mapPos, osg::Vec3d& worldPos, osg::Quat& local,
                     osg::Quat& world) const;
    // True when the type code may name data files (no folder steps in it).
    static bool isSafeCode(const std::string& code);

    // The tick and its steps (ScenarioCtrDlgPlayback.cpp).
    void updateCurrentTime();
    void updateSimTimeAndPercentLabel();
    void updateBseEngageEvent();
    void shipDownInWater();
    void updateBseState();
    void setBseBaseState(EntityIter it);
    void setBseHideState(EntityIter it);
    void setBseObjSmaller(EntityIter it);
    void setBseDestroyState(EntityIter it);
    void setBseNormalState(EntityIter it);
    void addOrRemoveTrackLine(EntityIter source, EntityIter target, bool add);
    void createShaders(osg::StateSet* stateSet, osg::Vec4f color);
    // Node mask 1 (shown) or 0.
    static void showNode(osg::Node* node, bool shown);
    static bool isPlayable(const commonFunc::_tagBseInfo* entity);
    // Every playable entity's animation time has reached the end.
    bool reachedEnd() const;

    // The playback timer on or off.
    void runClock(bool on);
    // Start (timer on, callbacks running) or Pause, for the playable entities.
    void setPlaying(bool play);
    // A scenario is loaded and has entities: what the controls need.
    bool hasEntities() const;
    // A display box: its flag, the part of each view it shows or hides (none:
    // nothing), and the status text.
    void switchDisplay(bool* flag, bool checked, osg::Node* (*part)(commonFunc::_bseNode&), const QString& info);
    // Every model of both views scaled by s, with (or without) the auto-transform
    // keeping it sized to the screen; scaleModels keeps the auto-transform.
    void setScaling(bool toScreen, double s);
    void scaleModels(double v);

    // The rate of every playable entity's callbacks, keeping their time.
    void applyRate();
    // The Playback Speed slider and its label show the rate (without applying
    // it again).
    void showRateOnSlider();
    void clearScn();

    // The event clock second last evaluated, shared by every dialog.
    static std::uint64_t lastEventSecond;

    std::unique_ptr<Ui::ScenarioCtrDlg> ui;
    QTimer* playTimer = nullptr;
    AnimationPathFrames frames; // the entities' callbacks, while they move
    // A sliced open and the host drawing while it builds; the entities of a
    // scenario cleared, let go a slice at a time.
    TimeSlices opening;
    AnimationFrames openingFrames;
    TimeSlices dropping;
    std::vector<commonFunc::_tagBseInfo*> dropped;
    // Steps of at least each slice: a file of a few entities opens at once.
    static constexpr int openingLeastSteps = 25;
    static constexpr int droppingLeastEntities = 10;
    osgViewer::View* view3d = nullptr;
    osg::ref_ptr<osgGA::NodeTrackerManipulator> trackManipulator;
    bool scenarioLoaded = false;
    std::unique_ptr<ScnHeader> scenarioHeader;
    std::vector<ScnEvent*> eventRecords;
    std::vector<ScnPosition*> positionRecords;
    osg::ref_ptr<osg::Node> explosionTemplate;
    osg::ref_ptr<osg::MatrixTransform> sensorTemplate;
    osg::ref_ptr<osg::Node> wakeTemplate;
    std::map<std::string, commonFunc::_tagBseInfo*> entityTable;
    std::map<std::string, osg::ref_ptr<osg::Node>> modelCache;
    std::set<std::string> missingModels;                       // type codes without a model file
    std::map<std::string, osg::ref_ptr<osg::Image>> iconCache; // icon files read (null: missing)
    osg::ref_ptr<osg::Group> scenarioGroup3d;
    osg::ref_ptr<osg::Group> scenarioGroup2d;
    osg::Group* sceneRoot = nullptr;
    osg::observer_ptr<osg::Group> sceneRoot2d;
    osg::ref_ptr<const osgEarth::SpatialReference> mapSRS2d;
    osg::ref_ptr<const osgEarth::SpatialReference> mapSRS3d;
    std::vector<double> sinkDepths;
    std::vector<bool> sinkFlags;
    unsigned int totalSeconds = 0;
    int skippedLines = 0; // lines of the last file refused for their time or place
    float playbackRate = 1.0f;
    double currentTime = 0.0;
    bool paused = true;
    double modelScale = 10.0;
    bool showTrackLine = true;
    bool showFollowLine = true;
    bool showLabel = true;
    bool showIcon = true;
    bool showSolid = true;
    bool redAndBlue = false;
    bool autoScaling = false;
    ViewPointDialog* viewPointDialog = nullptr;
    std::unique_ptr<LasterToTarget> lines;
};
