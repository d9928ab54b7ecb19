#pragma once
// Switches the globe measuring tools (distance, area, angle on both views;
// height on the 3D view) on and off, as a tool bar or as a ribbon group.
// One action at a time is checked; a tool asks to be switched off by setting
// isMeasureCancel, which the toolbar polls every 500 ms.
#include "MeasureToolbarBase.h"
#include <osg/ref_ptr>

class MeasureDistanceTool;
class MeasureAreaTool;
class MeasureAngleTool;
class MeasureHeightTool;
class GlobeMeasureTool;

class MeasureToolbar : public MeasureToolbarBase
{
    Q_OBJECT
public:
    MeasureToolbar(osgApp* app, QMainWindow* window);
    explicit MeasureToolbar(Qtitan::RibbonPage* page);
    // Out of line: the tools are declared only.
    ~MeasureToolbar() override;

    // Switches every tool off and drops the tools made for the old map nodes
    // (a new document was opened).
    void releaseTools();

    MeasureDistanceTool* distanceTool(bool is3d) const;
    MeasureAreaTool* areaTool(bool is3d) const;
    MeasureAngleTool* angleTool(bool is3d) const;
    MeasureHeightTool* heightTool() const;

    static bool isMeasureCancel;

protected slots:
    void measureDistanceToggled(bool checked);
    void measureAreaToggled(bool checked);
    void measureAngleToggled(bool checked);
    void measureHeightToggled(bool checked);

private:
    // Display positions of the actions.
    enum Action
    {
        Distance,
        Area,
        Angle,
        Height
    };

    static const Form form;

    template <class Tool>
    void toggle(Action action, bool checked, osg::ref_ptr<Tool>& tool3d, osg::ref_ptr<Tool>* tool2d);
    void configure(GlobeMeasureTool* tool, bool is3d);

    osg::ref_ptr<MeasureDistanceTool> _distance3d;
    osg::ref_ptr<MeasureAreaTool> _area3d;
    osg::ref_ptr<MeasureAngleTool> _angle3d;
    osg::ref_ptr<MeasureHeightTool> _height3d;
    osg::ref_ptr<MeasureDistanceTool> _distance2d;
    osg::ref_ptr<MeasureAreaTool> _area2d;
    osg::ref_ptr<MeasureAngleTool> _angle2d;
};
