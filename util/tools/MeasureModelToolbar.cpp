#include "MeasureModelToolbar.h"
#include "MeasureActionGroup.h"
#include "MeasureModelAreaTool.h"
#include "MeasureModelDistanceTool.h"
#include "MeasureModelHeightTool.h"
#include "MeasureModelSurfaceAreaTool.h"
#include "MeasureToolbar.h"
#include "PluginData.h"
#include "RibbonGroup.h"
#include "RibbonPage.h"
#include "ZRCommon.h"
#include "ZRStringUtil.h"
#include "osgApp.h"

#include <QAction>
#include <QMenu>
#include <QTimer>
#include <algorithm>
#include <osgViewer/View>

bool MeasureModelToolbar::isMeasureModelCancel = false;

namespace {

// Display order.
const MeasureActionGroup::Row modelRows[] = {
    {"Measure Distance", ":/measuring/model_distance", "measure_distance"},
    {"Measure Area", ":/measuring/model_area", "measure_area"},
    {"Measure Surface Area", ":/measuring/model_surface_area", "measure_surface_area"},
    {"Measure Height", ":/measuring/model_height", "measure_height"},
};

} // namespace

MeasureModelToolbar::MeasureModelToolbar(osgApp* app, QMainWindow* window) : QToolBar(nullptr)
{
    (void)window;
    _app = app;
    setWindowTitle(tr("Measure Bar"));
    setIconSize(QSize(32, 32));
    auto* menu = new QMenu(tr("Measure(&M)"), this);
    makeActions(menu);
    connect(this, &QToolBar::actionTriggered, this, &MeasureModelToolbar::setOtherUnchecked);
    initMeasure(app);
}

MeasureModelToolbar::MeasureModelToolbar(Qtitan::RibbonPage* page) : QToolBar(nullptr)
{
    creatGroupMeasuring(page);
}

void MeasureModelToolbar::creatGroupMeasuring(Qtitan::RibbonPage* page)
{
    _group = page ? page->addGroup(ZRStringUtil::getBarTranslate("Measure Model")) : nullptr;
    if (!_group) {
        return;
    }
    makeActions(nullptr);
}

void MeasureModelToolbar::makeActions(QMenu* menu)
{
    QAction** const members[] = {&_distance, &_area, &_surfaceArea, &_height};
    void (MeasureModelToolbar::*const handlers[])(bool) = {
        &MeasureModelToolbar::measureModelDistanceToggled, &MeasureModelToolbar::measureModelAreaToggled,
        &MeasureModelToolbar::measureModelSurfaceAreaToggled, &MeasureModelToolbar::measureModelHeightToggled};
    MeasureActionGroup::makeActions(this, _group, menu, modelRows, members, handlers,
                                    [](const char* text) { return ZRStringUtil::getBarTranslate(text); });
}

MeasureModelToolbar::~MeasureModelToolbar()
{
    if (_timer) {
        disconnect(_timer, &QTimer::timeout, this, &MeasureModelToolbar::checkAreaCancel);
    }
    isMeasureModelCancel = true;
}

void MeasureModelToolbar::initMeasure(osgApp* app)
{
    _app = app;
    _view3d = PluginData::get<osgViewer::View>(PluginData::View3d);
    _view2d = PluginData::get<osgViewer::View>(PluginData::View2d);
    _timer = new QTimer(this);
    connect(_timer, &QTimer::timeout, this, &MeasureModelToolbar::checkAreaCancel);
    _timer->start(500);
}

QList<QAction*> MeasureModelToolbar::measureActions() const
{
    return MeasureActionGroup::present({_distance, _area, _surfaceArea, _height});
}

PluginInterface* MeasureModelToolbar::tool(int displayIndex) const
{
    const osg::ref_ptr<MousePicker> tools[] = {_distanceTool, _areaTool, _surfaceAreaTool, _heightTool};
    return displayIndex >= 0 && displayIndex < 4 ? dynamic_cast<PluginInterface*>(tools[displayIndex].get()) : nullptr;
}

void MeasureModelToolbar::setOtherUnchecked(QAction* action)
{
    MeasureToolbar::isMeasureCancel = true;
    // The ribbon group holds the actions whenever there is one; otherwise the
    // tool bar's own.
    _checkedCount = MeasureActionGroup::uncheckOthers(MeasureActionGroup::actions(_group, this), action);
    QTimer::singleShot(600, this, &MeasureModelToolbar::setCurMouse);
}

void MeasureModelToolbar::setCurMouse()
{
    // Only while an action of this toolbar is still checked.
    _checkedCount = MeasureActionGroup::markCursor(MeasureActionGroup::actions(_group, this));
}

template <class Tool>
void MeasureModelToolbar::toggle(QAction* action, bool checked, osg::ref_ptr<MousePicker>& tool)
{
    if (checked) {
        setOtherUnchecked(action);
    } else {
        ZRStringUtil::setCurID(0);
    }
    if (!_app) {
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
        if (auto* p = dynamic_cast<PluginInterface*>(tool.get())) {
            p->clear();
        }
        MousePicker::removeNode();
        if (_view3d) {
            _view3d->removeEventHandler(tool.get());
        }
        tool = nullptr;
    }
}

void MeasureModelToolbar::measureModelDistanceToggled(bool checked)
{
    toggle<MeasureModelDistanceTool>(_distance, checked, _distanceTool);
}

void MeasureModelToolbar::measureModelSurfaceAreaToggled(bool checked)
{
    toggle<MeasureModelSurfaceAreaTool>(_surfaceArea, checked, _surfaceAreaTool);
}

void MeasureModelToolbar::measureModelAreaToggled(bool checked)
{
    toggle<MeasureModelAreaTool>(_area, checked, _areaTool);
}

void MeasureModelToolbar::measureModelHeightToggled(bool checked)
{
    toggle<MeasureModelHeightTool>(_height, checked, _heightTool);
}

void MeasureModelToolbar::checkAreaCancel()
{
    MeasureActionGroup::cancelChecked(isMeasureModelCancel, {_distance, _surfaceArea, _area, _height});
}

void MeasureModelToolbar::releaseTools()
{
    const bool cancel = isMeasureModelCancel;
    isMeasureModelCancel = true;
    checkAreaCancel();
    isMeasureModelCancel = cancel;
}
