#pragma once
// Switches the model measuring tools (distance, area, surface area, height;
// 3D view only) on and off, as a tool bar or as a ribbon group. A tool is made
// at every check and released at every uncheck. The drawing tools, the model
// tools and model flattening ask for the switch-off by setting
// isMeasureModelCancel, which the toolbar polls every 500 ms.
#include <QToolBar>
#include <osg/ref_ptr>

class QAction;
class QMainWindow;
class QMenu;
class QTimer;
class osgApp;
class MousePicker;
class PluginInterface;
namespace osgViewer {
class View;
}
namespace Qtitan {
class RibbonGroup;
class RibbonPage;
} // namespace Qtitan

class MeasureModelToolbar : public QToolBar
{
    Q_OBJECT
public:
    MeasureModelToolbar(osgApp* app, QMainWindow* window);
    explicit MeasureModelToolbar(Qtitan::RibbonPage* page);
    ~MeasureModelToolbar() override;

    void initMeasure(osgApp* app);
    // Switches every tool off (a new document was opened).
    void releaseTools();

    // In display order: distance, area, surface area, height.
    QList<QAction*> measureActions() const;
    Qtitan::RibbonGroup* ribbonGroup() const { return _group; }
    // The tool of the action at that display position; null while unchecked.
    PluginInterface* tool(int displayIndex) const;

    static bool isMeasureModelCancel;

protected slots:
    void setOtherUnchecked(QAction* action);
    void measureModelDistanceToggled(bool checked);
    void measureModelSurfaceAreaToggled(bool checked);
    void measureModelAreaToggled(bool checked);
    void measureModelHeightToggled(bool checked);
    void checkAreaCancel();
    void setCurMouse();

private:
    void creatGroupMeasuring(Qtitan::RibbonPage* page);
    // The actions in the ribbon group when there is one, otherwise on the bar and in the menu.
    void makeActions(QMenu* menu);
    template <class Tool>
    void toggle(QAction* action, bool checked, osg::ref_ptr<MousePicker>& tool);

    osgApp* _app = nullptr;
    Qtitan::RibbonGroup* _group = nullptr;
    QAction* _distance = nullptr;
    QAction* _surfaceArea = nullptr;
    QAction* _area = nullptr;
    QAction* _height = nullptr;
    QTimer* _timer = nullptr;
    osg::ref_ptr<MousePicker> _distanceTool;
    osg::ref_ptr<MousePicker> _surfaceAreaTool;
    osg::ref_ptr<MousePicker> _areaTool;
    osg::ref_ptr<MousePicker> _heightTool;
    osgViewer::View* _view3d = nullptr;
    osgViewer::View* _view2d = nullptr;
    int _checkedCount = 0;
};
