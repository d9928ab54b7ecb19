/*
 * Connects four checkable actions to the model measuring tools in the 3D view. The slots pass
 * their tool type and member to toggle, which makes and attaches the tool on check and clears,
 * detaches and drops it on uncheck. Nothing of a tool is carried over to its next use. The order
 * of the actions in form, the Action enum and the table in tool() have to agree.
 */
#include "MeasureModelToolbar.h"
#include "MeasureActionGroup.h"
#include "MeasureModelAreaTool.h"
#include "MeasureModelDistanceTool.h"
#include "MeasureModelHeightTool.h"
#include "MeasureModelSurfaceAreaTool.h"
#include "MeasureToolbar.h"
#include "ZRStringUtil.h"
#include "osgApp.h"

#include <QAction>
#include <algorithm>
#include <osgViewer/View>

bool MeasureModelToolbar::isMeasureModelCancel = false;

// The slots stand in the same order as the entries above them. Just the addresses of the two
// cancel flags are stored, so it does not matter which file's statics are set up first.
const MeasureToolbarBase::Form MeasureModelToolbar::form = {
    "Measure Model",
    {
        {"Measure Distance", ":/measuring/model_distance", "measure_distance"},
        {"Measure Area", ":/measuring/model_area", "measure_area"},
        {"Measure Surface Area", ":/measuring/model_surface_area", "measure_surface_area"},
        {"Measure Height", ":/measuring/model_height", "measure_height"},
    },
    {toggleSlot(&MeasureModelToolbar::measureModelDistanceToggled),
     toggleSlot(&MeasureModelToolbar::measureModelAreaToggled),
     toggleSlot(&MeasureModelToolbar::measureModelSurfaceAreaToggled),
     toggleSlot(&MeasureModelToolbar::measureModelHeightToggled)},
    &MeasureModelToolbar::isMeasureModelCancel,
    &MeasureToolbar::isMeasureCancel,
    // Member order: distance, surface area, area, height.
    {0, 2, 1, 3},
};

MeasureModelToolbar::MeasureModelToolbar(osgApp* app, QMainWindow* /*window*/)
    : MeasureToolbarBase(form, app, tr("Measure Bar"), tr("Measure(&M)"),
                         [](const char* text) { return ZRStringUtil::getBarTranslate(text); })
{
}

MeasureModelToolbar::MeasureModelToolbar(Qtitan::RibbonPage* page) : MeasureToolbarBase(form, page) {}

MeasureModelToolbar::~MeasureModelToolbar() = default;

PluginInterface* MeasureModelToolbar::tool(int displayIndex) const
{
    // In display order, unlike the members. The result is not owned: it is valid while the member
    // holds the tool. An unchecked action has a null member, which the cast passes on as null.
    const osg::ref_ptr<MousePicker> tools[] = {_distanceTool, _areaTool, _surfaceAreaTool, _heightTool};
    return displayIndex >= 0 && displayIndex < 4 ? dynamic_cast<PluginInterface*>(tools[displayIndex].get()) : nullptr;
}

// Tool has to be named by the caller, because the members are all plain MousePicker references and
// do not tell which class to create.
template <class Tool>
void MeasureModelToolbar::toggle(Action action, bool checked, osg::ref_ptr<MousePicker>& tool)
{
    if (!beginToggle(_actions[action], checked)) {
        return;
    }
    if (checked) {
        if (!tool.valid()) {
            tool = new Tool(_app->_root.get(), _app->_mapNode.get());
        }
        if (_view3d) {
            _view3d->addEventHandler(tool.get());
        }
        return;
    }
    if (tool.valid()) {
        // clear() is called through PluginInterface, and while the tool is still alive and
        // attached, so that its drawing leaves the scene first.
        if (auto* p = dynamic_cast<PluginInterface*>(tool.get())) {
            p->clear();
        }
        MousePicker::removeNode();
        if (_view3d) {
            // The view holds its own reference to the handler. Unless both that one and the member
            // go, the tool lives on, and a destructor such as the height tool's does not run to
            // take its line out of the map node.
            _view3d->removeEventHandler(tool.get());
        }
        tool = nullptr;
    }
}

void MeasureModelToolbar::measureModelDistanceToggled(bool checked)
{
    toggle<MeasureModelDistanceTool>(Distance, checked, _distanceTool);
}

void MeasureModelToolbar::measureModelSurfaceAreaToggled(bool checked)
{
    toggle<MeasureModelSurfaceAreaTool>(SurfaceArea, checked, _surfaceAreaTool);
}

void MeasureModelToolbar::measureModelAreaToggled(bool checked)
{
    toggle<MeasureModelAreaTool>(Area, checked, _areaTool);
}

void MeasureModelToolbar::measureModelHeightToggled(bool checked)
{
    toggle<MeasureModelHeightTool>(Height, checked, _heightTool);
}
