#pragma once
// Switches the globe measuring tools (distance, area, angle on both views;
// height on the 3D view) on and off, as a tool bar or as a ribbon group.
// One action at a time is checked; a tool asks to be switched off by setting
// isMeasureCancel, which the toolbar polls every 500 ms.
#include <QToolBar>
#include <osg/ref_ptr>

class QAction;
class QMainWindow;
class QMenu;
class QTimer;
class osgApp;
class MeasureDistanceTool;
class MeasureAreaTool;
class MeasureAngleTool;
class MeasureHeightTool;
class GlobeMeasureTool;
namespace osgViewer {
class View;
}
namespace Qtitan {
class RibbonGroup;
class RibbonPage;
} // namespace Qtitan

class MeasureToolbar : public QToolBar
{
    Q_OBJECT
public:
    MeasureToolbar(osgApp* app, QMainWindow* window);
    explicit MeasureToolbar(Qtitan::RibbonPage* page);
    ~MeasureToolbar() override;

    void initMeasure(osgApp* app);

    // Switches every tool off and drops the tools made for the old map nodes
    // (a new document was opened).
    void releaseTools();

    QList<QAction*> measureActions() const;
    Qtitan::RibbonGroup* ribbonGroup() const { return _group; }
    MeasureDistanceTool* distanceTool(bool is3d) const;
    MeasureAreaTool* areaTool(bool is3d) const;
    MeasureAngleTool* angleTool(bool is3d) const;
    MeasureHeightTool* heightTool() const;

    static bool isMeasureCancel;

protected slots:
    void setOtherUnchecked(QAction* action);
    void measureDistanceToggled(bool checked);
    void measureAreaToggled(bool checked);
    void measureAngleToggled(bool checked);
    void measureHeightToggled(bool checked);
    void checkAreaCancel();
    void setCurMouse();

private:
    void creatGroupMeasuring(Qtitan::RibbonPage* page);
    // The actions in the ribbon group when there is one, otherwise on the bar and in the menu.
    void makeActions(QMenu* menu);
    template <class Tool>
    void toggle(QAction* action, bool checked, osg::ref_ptr<Tool>& tool3d, osg::ref_ptr<Tool>* tool2d);
    void configure(GlobeMeasureTool* tool, bool is3d);

    osgApp* _app = nullptr;
    Qtitan::RibbonGroup* _group = nullptr;
    QAction* _distance = nullptr;
    QAction* _area = nullptr;
    QAction* _angle = nullptr;
    QAction* _height = nullptr;
    QTimer* _timer = nullptr;
    osg::ref_ptr<MeasureDistanceTool> _distance3d;
    osg::ref_ptr<MeasureAreaTool> _area3d;
    osg::ref_ptr<MeasureAngleTool> _angle3d;
    osg::ref_ptr<MeasureHeightTool> _height3d;
    osg::ref_ptr<MeasureDistanceTool> _distance2d;
    osg::ref_ptr<MeasureAreaTool> _area2d;
    osg::ref_ptr<MeasureAngleTool> _angle2d;
    osgViewer::View* _view3d = nullptr;
    osgViewer::View* _view2d = nullptr;
    int _checkedCount = 0;
};
