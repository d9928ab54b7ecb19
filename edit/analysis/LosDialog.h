#pragma once
// The line-of-sight tool of the 3D globe: point-to-point or radial, placed
// with two left clicks on the terrain (observer, then target or radius) and
// drawn by the engine's line-of-sight nodes with their draggable editors.
#include "BaseLayersProperty.h"

#include <QColor>
#include <osg/Group>
#include <osg/observer_ptr>
#include <osg/ref_ptr>
#include <osgEarth/GeoPoint>
#include <osgEarth/MapNode>
#include <osgViewer/View>

namespace Ui {
class LosDialog;
}
class LosMouseHandler;
class QCheckBox;
class QDoubleSpinBox;
class QPushButton;
class QRadioButton;

namespace osgEarth {
namespace Util {
class LinearLineOfSightNode;
class RadialLineOfSightNode;
} // namespace Util
} // namespace osgEarth

class LosDialog : public BaseLayersProperty
{
    Q_OBJECT
public:
    LosDialog(QString title, QWidget* parent = nullptr);
    ~LosDialog() override;

    void init(osg::ref_ptr<osgEarth::MapNode> node, osg::ref_ptr<osg::Group> root);
    // One terrain point (map SRS, terrain height as z) from the handler.
    void mapClick(osgEarth::GeoPoint point, bool last);

    // The observer's altitude over a clicked terrain height: the height box
    // above the terrain when relative, terrain + height box when absolute.
    static double observerAltitude(bool relative, double terrain, double height);
    // The target's altitude: 1 m above the terrain when relative, else the terrain.
    static double targetAltitude(bool relative, double terrain);
    // The radius of a radial analysis: 1.22 times the ground distance.
    static double radialRadius(const osgEarth::GeoPoint& center, const osgEarth::GeoPoint& point);

    void setButtonAlpha(QPushButton* button, QColor color);
    float getAlpha() const;
    int getAlphaInt() const;

    osgEarth::Util::LinearLineOfSightNode* linearNode() const { return linear.get(); }
    osgEarth::Util::RadialLineOfSightNode* radialNode() const { return radial.get(); }
    osg::Group* analysisGroup() const { return group.get(); }
    LosMouseHandler* mouseHandler() const { return handler.get(); }
    QDoubleSpinBox* heightBox() const;
    QCheckBox* relativeBox() const;
    QRadioButton* ptpButton() const;
    QRadioButton* radialButton() const;
    QDoubleSpinBox* alphaBox() const;
    int getMode() const { return mode; }

    // Replaces the colour question of the colour buttons (tests).
    using ColorQuestion = std::function<QColor()>;
    static void setColorQuestion(ColorQuestion question);

public slots:
    void on_radioButtonPTP_clicked();
    void on_radioButtonRadial_clicked();
    void on_doubleSpinBoxSpokes_valueChanged(double v);
    void on_headingDoubleSpinBox_valueChanged(double v);
    void on_pitchSpinBox_valueChanged(double v);
    void on_rollSpinBox_valueChanged(double v);
    void on_fillCheckBox_clicked(bool checked);
    void on_checkBoxDepthTest_clicked(bool checked);
    void on_heightSpinBox_valueChanged(double v);
    void on_checkBoxRelative_clicked(bool checked);
    void on_goodColorPushButton_clicked();
    void on_badColorPushButton_clicked();
    void on_fullColorPushButton_clicked();
    void on_outlineColorPushButton_clicked();
    void on_alphaDoubleSpinBox_valueChanged(double a);
    void on_pushButtonOK_clicked();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void removeAnalysis();
    void restartPlacement(int newMode);
    osg::Vec4f toVec(const QColor& color) const;
    void applyColors();
    void pickColor(QColor& stored, QPushButton* button);
    osgEarth::GeoPoint geoAt(const osgEarth::GeoPoint& point, double altitude, bool relative) const;
    // A control's new value handed to the radial analysis, when there is one.
    template <class T>
    void setOnRadial(void (osgEarth::Util::RadialLineOfSightNode::*set)(T), T value);

    Ui::LosDialog* ui;
    int mode = 1;
    osg::observer_ptr<osgViewer::View> view; // the viewer may go before the dialog
    osg::ref_ptr<osgEarth::MapNode> mapNode;
    osg::ref_ptr<osg::Group> root;
    const osgEarth::SpatialReference* geoSRS = nullptr;
    osg::ref_ptr<LosMouseHandler> handler;
    osg::ref_ptr<osg::Group> group;
    osg::ref_ptr<osgEarth::Util::LinearLineOfSightNode> linear;
    osg::ref_ptr<osgEarth::Util::RadialLineOfSightNode> radial;
    osgEarth::GeoPoint start;
    osgEarth::GeoPoint end;
    double startTerrain = 0.0; // terrain heights under the clicked points
    double endTerrain = 0.0;
    int clickCount = 0;
    QColor good, bad, full, outline;
};
