#pragma once
// Switches the model measuring tools (distance, area, surface area, height;
// 3D view only) on and off, as a tool bar or as a ribbon group. A tool is made
// at every check and released at every uncheck. The drawing tools, the model
// tools and model flattening ask for the switch-off by setting
// isMeasureModelCancel, which the toolbar polls every 500 ms.
#include "MeasureToolbarBase.h"
#include <osg/ref_ptr>

class MousePicker;
class PluginInterface;

class MeasureModelToolbar : public MeasureToolbarBase
{
    Q_OBJECT
public:
    MeasureModelToolbar(osgApp* app, QMainWindow* window);
    explicit MeasureModelToolbar(Qtitan::RibbonPage* page);
    // Out of line: the tools are declared only.
    ~MeasureModelToolbar() override;

    // The tool of the action at that display position (distance, area,
    // surface area, height); null while unchecked.
    PluginInterface* tool(int displayIndex) const;

    static bool isMeasureModelCancel;

protected slots:
    void measureModelDistanceToggled(bool checked);
    void measureModelSurfaceAreaToggled(bool checked);
    void measureModelAreaToggled(bool checked);
    void measureModelHeightToggled(bool checked);

private:
    // Display positions of the actions.
    enum Action
    {
        Distance,
        Area,
        SurfaceArea,
        Height
    };

    static const Form form;

    template <class Tool>
    void toggle(Action action, bool checked, osg::ref_ptr<MousePicker>& tool);

    osg::ref_ptr<MousePicker> _distanceTool;
    osg::ref_ptr<MousePicker> _surfaceAreaTool;
    osg::ref_ptr<MousePicker> _areaTool;
    osg::ref_ptr<MousePicker> _heightTool;
};
