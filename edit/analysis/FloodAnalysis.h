#pragma once
// The flood tool of the 3D globe: the user draws a region, the dialog samples
// the terrain inside it and lays a transparent, animated water surface at the
// lowest point, raised step by step under a timer or by the slider until it
// passes the highest point, with optional walls on the outline and the
// submerged area as it rises. Steps per second and the rise per step are
// remembered ("Quorvia"/"FloodAnalysis").
#include "AnimationFrames.h"
#include "RegionAnalysisDialog.h"

#include <QList>
#include <QTimer>
#include <osg/Geometry>
#include <osg/MatrixTransform>
#include <osg/Texture2D>
#include <osg/observer_ptr>
#include <osg/ref_ptr>
#include <osgEarth/MapNode>
#include <osgViewer/View>
#include <string>

namespace Ui {
class FloodAnalysis;
}
struct FloodMouseHandler;
class QLineEdit;

class FloodAnalysis : public RegionAnalysisDialog
{
    Q_OBJECT
public:
    explicit FloodAnalysis(QString title, QWidget* parent = nullptr);
    ~FloodAnalysis() override;

    void init(osgEarth::MapNode* mapNode, osgViewer::View* view);
    // A finished region (at least 3 points) from the tool.
    void mapClick(QList<osg::Vec3d> region);
    bool isRun() const { return running; }
    // Takes the water and the walls off the globe and forgets the region.
    void removeWaterGeode();

    Ui::FloodAnalysis* form() const { return ui; }
    osg::MatrixTransform* waterTransform() const { return surfaceMT.get(); }
    osg::Geometry* waterGeometry() const { return surfaceGeom.get(); }
    const QTimer& animationTimer() const { return timer; }
    // The host draws while the water shows.
    bool isDrawing() const { return frames.isRunning(); }
    double waterLevel() const { return level; }
    int steps() const { return stepCount; }

public slots:
    void on_run();
    void on_startPushButton_clicked();
    void on_restartPushButton_clicked();
    void on_defaultPushButton_clicked();
    void on_timesSpinBox_valueChanged(int value);
    void on_eachHeightSpinBox_valueChanged(double value);
    void on_horizontalSlider_valueChanged(int value);
    void on_groundCheckBox_clicked(bool checked);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void initFloodVal();
    void drawWater(QList<osg::Vec3d> outline);
    void drawWaterGround(QList<osg::Vec3d> outline);
    osg::Texture2D* creatText2D(const std::string& path);
    void initShader();
    void setWaterNormal();
    void showSubmerged();
    void showRegionArea(QLineEdit* edit);
    void updateWater(const QList<osg::Vec3d>& raised);

    osg::Vec3Array* getXYZList(QList<osg::Vec3d> points);
    osg::Vec3Array* getGroundList(QList<osg::Vec3d> points, double rise);

    Ui::FloodAnalysis* ui;
    QTimer timer;
    AnimationFrames frames;
    QList<osg::Vec3d> waterOutline;
    bool running = false;
    double level = 0.0;
    int stepCount = 0;
    osg::Vec3d waterOrigin;
    std::string vertexSource;
    std::string fragmentSource;
};
