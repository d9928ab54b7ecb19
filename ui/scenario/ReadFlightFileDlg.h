#pragma once
// Plays a recorded flight on the 3D globe. A flight log of the flight
// monitor (nine fields a line) is replayed by the monitor this dialog is;
// a seven-field track (time, longitude, latitude, altitude, pitch, heading,
// roll, after one header line) moves the chosen model along an animation
// path, with a coloured trail, a tracking camera and "p" to pause.
#include "AnimationPathFrames.h"
#include "BaseFly.h"

#include <QString>
#include <osg/AnimationPath>
#include <osg/MatrixTransform>
#include <osg/ref_ptr>
#include <vector>

namespace Ui {
class ReadFlightFileDlg;
}
class ColouredRibbonEffect;
class KeyboardEventHandler;

class ReadFlightFileDlg : public BaseFly
{
    Q_OBJECT
public:
    ReadFlightFileDlg(osg::Group* group, osgViewer::View* view, BaseFly* parent = nullptr);
    ~ReadFlightFileDlg() override;

    // Takes the model, the trail and the key handler away and ends the monitor.
    void clearNode();

    const std::vector<FlightData>& trackPoints() const { return points; }
    int trackPeriod() const { return period; }
    bool isReplay() const { return replay; }
    QString replayPath() const { return csvPath; }
    osg::MatrixTransform* movingNode() const { return movingTransform.get(); }
    osg::MatrixTransform* modelNode() const { return modelTransform.get(); }
    ColouredRibbonEffect* trail() const { return ribbon.get(); }
    // The host draws while the track plays.
    bool isPlaying() const { return pathFrames.isRunning(); }
    // The animation path of the track at the current send period.
    osg::ref_ptr<osg::AnimationPathCallback> createAnimationPathCallback();

public slots:
    void on_chooseFilePushButton_clicked();
    void on_chooseModelPushButton_clicked();
    void on_filePathLineEdit_textChanged(const QString& text);
    void on_modelPathLineEdit_textChanged(const QString& text);
    void on_okPushButton_clicked();
    void on_cancelPushButton_clicked();

protected:
    void initCSVFile() override;

private:
    void readCSV();
    void createSceneGraph();
    void setCurrentVisible(bool visible);
    void removePlayback();

    Ui::ReadFlightFileDlg* ui;
    osg::Group* group;
    osgViewer::View* view;
    osg::ref_ptr<osg::MatrixTransform> movingTransform;
    osg::ref_ptr<osg::MatrixTransform> modelTransform;
    std::vector<FlightData> points;
    int period = 1;
    osg::ref_ptr<ColouredRibbonEffect> ribbon;
    osg::ref_ptr<KeyboardEventHandler> keyHandler;
    AnimationPathFrames pathFrames;
    QString foundPath; // the track or log as the data file search found it
};
