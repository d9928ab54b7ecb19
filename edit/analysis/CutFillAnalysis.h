#pragma once
// The cut-and-fill tool of the 3D globe: the user draws a region, the dialog
// samples the terrain inside it and lays a translucent reference plane at a
// chosen elevation with walls from the lowest point up to it, and shows the
// ground above the plane (to cut) and below it (to fill): areas in square
// metres, volumes in ten thousand cubic metres.
#include "RegionAnalysisDialog.h"

#include <QList>
#include <osg/Geometry>
#include <osg/MatrixTransform>
#include <osg/observer_ptr>
#include <osg/ref_ptr>
#include <osgEarth/MapNode>
#include <osgViewer/View>

namespace Ui {
class CutFillAnalysis;
}
struct CutFillMouseHandler;

class CutFillAnalysis : public RegionAnalysisDialog
{
    Q_OBJECT
public:
    explicit CutFillAnalysis(QString title, QWidget* parent = nullptr);
    ~CutFillAnalysis() override;

    void init(osgEarth::MapNode* mapNode, osgViewer::View* view);
    // A finished region (at least 3 points) from the tool.
    void mapClick(QList<osg::Vec3d> region);
    // Takes the plane and the walls off the globe and forgets the region.
    void removeCutFillGeode();

    // The readouts' figures for reference elevation r over the samples
    // (fill below r, cut above it; a sample exactly at r counts for neither
    // volume and belongs to the cut area).
    struct Figures
    {
        double fillArea = 0.0;
        double cutArea = 0.0;
        double fillVolume = 0.0;
        double cutVolume = 0.0;
    };
    static Figures compute(const RegionSampling::Result& sampling, double regionArea, double r);

    Ui::CutFillAnalysis* form() const { return ui; }
    osg::MatrixTransform* planeTransform() const { return surfaceMT.get(); }
    osg::Geometry* planeGeometry() const { return surfaceGeom.get(); }
    double referenceElevation() const { return reference; }

public slots:
    void on_eleSpinBox_valueChanged(double value);
    void on_okPushButton_clicked();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void computerArea();
    void computerCutFill();
    void drawCutFill(QList<osg::Vec3d> outline);
    void drawCutFillGround(QList<osg::Vec3d> outline);
    void initCutFillVal();

    osg::Vec3Array* getXYZList(QList<osg::Vec3d> points);
    osg::Vec3Array* getGroundList(QList<osg::Vec3d> points, double rise);

    Ui::CutFillAnalysis* ui;
    QList<osg::Vec3d> baseOutline;
    double reference = 0.0;
    double regionArea = 0.0;
};
