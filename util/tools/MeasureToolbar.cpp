/*
 * Switches the globe measuring tools on and off, in the 3D view and, except for height, in the 2D
 * view at the same time. A tool is made at the first toggle, set up once by configure and then
 * kept, so later toggles just attach it or clear and detach it. releaseTools ends that life: it
 * detaches the tools and drops them, after which the next toggle makes new ones.
 */
#include "MeasureToolbar.h"
#include "MeasureActionGroup.h"
#include "MeasureAngleTool.h"
#include "MeasureAreaTool.h"
#include "MeasureDistanceTool.h"
#include "MeasureHeightTool.h"
#include "MeasureModelToolbar.h"
#include "ZRStringUtil.h"
#include "osgApp.h"

#include <QAction>
#include <algorithm>
#include <osgViewer/View>

bool MeasureToolbar::isMeasureCancel = false;

// Entries, slots and enum positions follow one order. The last list maps straight through because
// display and member order are the same here, unlike in the model toolbar.
const MeasureToolbarBase::Form MeasureToolbar::form = {
    "Measuring",
    {
        {"Measure Distance", ":/measuring/measure_distance", "measure_distance"},
        {"Measure Area", ":/measuring/measure_area", "measure_area"},
        {"Measure Angle", ":/measuring/measure_angle", "measure_angle"},
        {"Measure Height", ":/measuring/measure_height", "measure_height"},
    },
    {toggleSlot(&MeasureToolbar::measureDistanceToggled), toggleSlot(&MeasureToolbar::measureAreaToggled),
     toggleSlot(&MeasureToolbar::measureAngleToggled), toggleSlot(&MeasureToolbar::measureHeightToggled)},
    &MeasureToolbar::isMeasureCancel,
    &MeasureModelToolbar::isMeasureModelCancel,
    {0, 1, 2, 3},
};

MeasureToolbar::MeasureToolbar(osgApp* app, QMainWindow* /*window*/)
    : MeasureToolbarBase(form, app, tr("Measure Bar"), tr("Measure(&M)"), [](const char* text) { return tr(text); })
{
}

MeasureToolbar::MeasureToolbar(Qtitan::RibbonPage* page) : MeasureToolbarBase(form, page) {}

MeasureToolbar::~MeasureToolbar() = default;

// Null until the action is first toggled, and again after releaseTools; afterwards the tool stays
// available even while unchecked.
MeasureDistanceTool* MeasureToolbar::distanceTool(bool is3d) const
{
    return is3d ? _distance3d.get() : _distance2d.get();
}
MeasureAreaTool* MeasureToolbar::areaTool(bool is3d) const
{
    return is3d ? _area3d.get() : _area2d.get();
}
MeasureAngleTool* MeasureToolbar::angleTool(bool is3d) const
{
    return is3d ? _angle3d.get() : _angle2d.get();
}
MeasureHeightTool* MeasureToolbar::heightTool() const
{
    return _height3d.get();
}

// Called once per tool, right after it is made. The map node and the tool both need the mask bit:
// without it on the node, the tool's intersections would not enter the map.
void MeasureToolbar::configure(GlobeMeasureTool* tool, bool is3d)
{
    tool->setIsPath(true);
    osgEarth::MapNode* mapNode = is3d ? _app->_mapNode.get() : _app->_mapNode2d.get();
    // The globe tools pick with the mask 1; the map node gains that bit and
    // keeps the others, which the drawing tools' picks (0x4 and the pickable
    // bit) need.
    if (mapNode) {
        // Adds the bit without losing others: 0x4 becomes 0x5.
        mapNode->setNodeMask(mapNode->getNodeMask() | 1u);
    }
    tool->setIntersectionMask(1);
    // Edges between picked points follow the shortest path over the globe.
    tool->setGeoInterpolation(osgEarth::GEOINTERP_GREAT_CIRCLE);
}

template <class Tool>
void MeasureToolbar::toggle(Action action, bool checked, osg::ref_ptr<Tool>& tool3d, osg::ref_ptr<Tool>* tool2d)
{
    if (!beginToggle(_actions[action], checked)) {
        return;
    }
    // Pairs a tool with its view, so that one loop serves both. The pointer leads to the toolbar's
    // member, which lets the loop store a new tool there.
    struct Side
    {
        osg::ref_ptr<Tool>* tool;
        bool is3d;
        osgViewer::View* view;
    };
    std::vector<Side> sides = {{&tool3d, true, _view3d}};
    if (tool2d) {
        sides.push_back({tool2d, false, _view2d});
    }
    for (Side& s : sides) {
        osg::ref_ptr<Tool>& tool = *s.tool;
        // Also runs on an uncheck that comes first, so the code below can use the tool without a
        // null test.
        if (!tool.valid()) {
            tool = new Tool(s.is3d ? _app->_root.get() : _app->_root2d.get(),
                            s.is3d ? _app->_mapNode.get() : _app->_mapNode2d.get());
            configure(tool.get(), s.is3d);
        }
        // Without a view the tool is made and kept but gets no events; a later check attaches it
        // once the view exists.
        if (!s.view) {
            continue;
        }
        auto& handlers = s.view->getEventHandlers();
        // The tool outlives an uncheck, so it may already be in the list. Adding it twice would
        // make it handle each event twice.
        const bool attached = std::find(handlers.begin(), handlers.end(), tool.get()) != handlers.end();
        if (checked && !attached) {
            s.view->addEventHandler(tool.get());
        } else if (!checked) {
            // Cleared before it is detached, because the kept tool would otherwise leave its
            // drawing in the scene and bring it into the next use.
            tool->clear();
            s.view->removeEventHandler(tool.get());
        }
    }
}

void MeasureToolbar::measureDistanceToggled(bool checked)
{
    toggle(Distance, checked, _distance3d, &_distance2d);
}

void MeasureToolbar::measureAreaToggled(bool checked)
{
    toggle(Area, checked, _area3d, &_area2d);
}

void MeasureToolbar::measureAngleToggled(bool checked)
{
    toggle(Angle, checked, _angle3d, &_angle2d);
}

void MeasureToolbar::measureHeightToggled(bool checked)
{
    // Height has no 2D side. The tool type is written out because it cannot be deduced from
    // nullptr.
    toggle<MeasureHeightTool>(Height, checked, _height3d, nullptr);
}

void MeasureToolbar::releaseTools()
{
    MeasureToolbarBase::releaseTools();
    // The tools share no typed list, so their pointers go through the common handler base. Tools
    // whose action was not used are null and are skipped.
    for (auto* tool : std::initializer_list<osgGA::GUIEventHandler*>{_distance3d.get(), _area3d.get(), _angle3d.get(),
                                                                     _height3d.get()}) {
        if (tool && _view3d) {
            _view3d->removeEventHandler(tool);
        }
    }
    for (auto* tool :
         std::initializer_list<osgGA::GUIEventHandler*>{_distance2d.get(), _area2d.get(), _angle2d.get()}) {
        if (tool && _view2d) {
            _view2d->removeEventHandler(tool);
        }
    }
    // Comes after the detaching, which needs the pointers. Dropping them here gives up the
    // toolbar's own references, and the null members make toggle build new tools from the map
    // nodes current at that time.
    _distance3d = nullptr;
    _area3d = nullptr;
    _angle3d = nullptr;
    _height3d = nullptr;
    _distance2d = nullptr;
    _area2d = nullptr;
    _angle2d = nullptr;
}
