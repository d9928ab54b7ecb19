#pragma once
// A fly-through along points on the globe: a model flies the points in a
// loop, trailing a coloured ribbon, watched by a camera that tracks it. The
// user chooses the model, how heading and pitch are set (along the route or
// one fixed direction), the height (absolute or above the points) and the
// duration, generates the per-point data into the table and starts with OK.
#include "AnimationPathFrames.h"
#include "BaseDialog.h"

#include <QList>
#include <osg/AnimationPath>
#include <osg/Group>
#include <osg/MatrixTransform>
#include <osg/Vec2d>
#include <osg/Vec3d>
#include <osg/ref_ptr>
#include <vector>

namespace Ui {
class FlightDlg;
}
namespace osgViewer {
class View;
}
class ColouredRibbonEffect;
class KeyboardEventHandler;
class QStandardItemModel;

class FlightDlg : public BaseDialog
{
    Q_OBJECT
public:
    FlightDlg(osg::ref_ptr<osg::Group> root, std::vector<osg::Vec3d> points, QWidget* parent = nullptr);
    ~FlightDlg() override;

    // Takes the fly-through out of the scene; the camera stays as it is.
    void clearNode();

    // Times from the start, in proportion to the distance flown over a
    // polyline on the 6378137 m sphere; the whole flight lasts total seconds.
    // Coincident points share the duration evenly.
    static QList<double> flightTimes(const std::vector<osg::Vec3d>& points, double total);

    QStandardItemModel* table() const { return pointModel; }
    const std::vector<osg::Vec3d>& generatedPoints() const { return pathPoints; }
    const QList<double>& pointTimes() const { return times; }
    const QList<osg::Vec2d>& pointHeadingPitch() const { return headingPitch; }
    bool isGenerated() const { return generated; }
    osg::MatrixTransform* flightNode() const { return transform.get(); }
    ColouredRibbonEffect* trail() const { return ribbon.get(); }

public slots:
    void on_pushButtonChoose_clicked();
    void on_radioButton_clicked();
    void on_radioButton_2_clicked();
    void on_pushButtonGenerate_clicked();
    void on_pushButtonClear_clicked();
    void on_pushButtonOK_clicked();
    void on_pushButtonCancel_clicked();

private:
    QStandardItemModel* createMailModel(QObject* parent);
    void addMail(QStandardItemModel* model, int id, osg::Vec3d point);
    void addMail(QStandardItemModel* model, int id, osg::Vec3d point, double time, osg::Vec2d hp);
    void initFlight();
    void initListVec3dEnd();
    void getTimes();
    void getHP();
    osg::ref_ptr<osg::AnimationPathCallback> createAnimationPathCallback(std::vector<osg::Vec3d> pts, QList<double> t,
                                                                         QList<osg::Vec2d> hp);
    osg::ref_ptr<osg::Node> createSceneGraph();
    void setNodeTransparency(osg::Node* node);
    void removeItemModel();
    void setEnabled(bool enabled, bool);

    Ui::FlightDlg* ui;
    QStandardItemModel* pointModel;
    std::vector<osg::Vec3d> points;
    std::vector<osg::Vec3d> pathPoints;
    QList<double> times;
    QList<osg::Vec2d> headingPitch;
    int headingMode = 0;
    int pointCount = 0;
    osgViewer::View* view = nullptr;
    osg::ref_ptr<osg::Group> root;
    bool generated = false;
    osg::ref_ptr<osg::MatrixTransform> transform;
    osg::ref_ptr<ColouredRibbonEffect> ribbon;
    osg::ref_ptr<KeyboardEventHandler> keyHandler;
    AnimationPathFrames frames;
};
