/*
 * Builds four actions from the table a toolbar passes in, on a tool bar with a menu or in a ribbon
 * group, and connects them to that toolbar's slots. Checking one goes through beginToggle to
 * setOtherUnchecked, which unchecks the rest and raises the other toolbar's cancel flag for that
 * toolbar's timer to find. The tool bar form binds itself to the scene with initMeasure; the
 * ribbon form needs that call from outside, and until then beginToggle returns false.
 */
#include "MeasureToolbarBase.h"
#include "PluginData.h"
#include "RibbonPage.h"
#include "ZRStringUtil.h"

#include <QMenu>
#include <QTimer>
#include <osgViewer/View>

MeasureToolbarBase::MeasureToolbarBase(const Form& form, osgApp* app, const QString& title, const QString& menuTitle,
                                       QString (*barText)(const char*))
    : QToolBar(nullptr), _app(app), _form(form)
{
    setWindowTitle(title);
    setIconSize(QSize(32, 32));
    auto* menu = new QMenu(menuTitle, this);
    for (int i = 0; i < 4; ++i) {
        _actions[i] = MeasureActionGroup::barAction(this, menu, form.rows[i], barText(form.rows[i].text));
    }
    connectToggles();
    connect(this, &QToolBar::actionTriggered, this, &MeasureToolbarBase::setOtherUnchecked);
    initMeasure(app);
}

MeasureToolbarBase::MeasureToolbarBase(const Form& form, Qtitan::RibbonPage* page) : QToolBar(nullptr), _form(form)
{
    creatGroupMeasuring(page);
}

void MeasureToolbarBase::creatGroupMeasuring(Qtitan::RibbonPage* page)
{
    _group = page ? page->addGroup(ZRStringUtil::getBarTranslate(_form.groupTitle)) : nullptr;
    if (!_group) {
        return;
    }
    for (int i = 0; i < 4; ++i) {
        _actions[i] = MeasureActionGroup::ribbonAction(_group, _form.rows[i]);
    }
    connectToggles();
}

void MeasureToolbarBase::connectToggles()
{
    // Runs during base construction although the slots belong to the derived toolbar, so no action
    // may be toggled before the constructors have finished.
    for (int i = 0; i < 4; ++i) {
        if (_actions[i]) {
            connect(_actions[i], &QAction::toggled, this, _form.toggled[i]);
        }
    }
}

MeasureToolbarBase::~MeasureToolbarBase()
{
    if (_timer) {
        disconnect(_timer, &QTimer::timeout, this, &MeasureToolbarBase::checkAreaCancel);
    }
    *_form.ownCancel = true;
}

void MeasureToolbarBase::initMeasure(osgApp* app)
{
    _app = app;
    _view3d = PluginData::get<osgViewer::View>(PluginData::View3d);
    _view2d = PluginData::get<osgViewer::View>(PluginData::View2d);
    _timer = new QTimer(this);
    connect(_timer, &QTimer::timeout, this, &MeasureToolbarBase::checkAreaCancel);
    _timer->start(500);
}

QList<QAction*> MeasureToolbarBase::measureActions() const
{
    return MeasureActionGroup::present({_actions[0], _actions[1], _actions[2], _actions[3]});
}

void MeasureToolbarBase::setOtherUnchecked(QAction* action)
{
    *_form.otherCancel = true;
    // The ribbon group holds the actions whenever there is one; otherwise the
    // tool bar's own.
    _checkedCount = MeasureActionGroup::uncheckOthers(MeasureActionGroup::actions(_group, this), action);
    // Longer than one polling period: the other toolbar sees its flag within about 500 ms and sets
    // the id 0, so the mark made at 600 ms comes after that and the id ends at 1.
    QTimer::singleShot(600, this, &MeasureToolbarBase::setCurMouse);
}

void MeasureToolbarBase::checkAreaCancel()
{
    const int* order = _form.cancelOrder;
    MeasureActionGroup::cancelChecked(*_form.ownCancel,
                                      {_actions[order[0]], _actions[order[1]], _actions[order[2]], _actions[order[3]]});
}

void MeasureToolbarBase::setCurMouse()
{
    // Only while an action of this toolbar is still checked.
    _checkedCount = MeasureActionGroup::markCursor(MeasureActionGroup::actions(_group, this));
}

bool MeasureToolbarBase::beginToggle(QAction* action, bool checked)
{
    if (checked) {
        setOtherUnchecked(action);
    } else {
        ZRStringUtil::setCurID(0);
    }
    // Tested last, so the actions and the id are kept in step even without a scene record.
    return _app != nullptr;
}

void MeasureToolbarBase::releaseTools()
{
    // Every checked action at once, whatever the flag says.
    const bool cancel = *_form.ownCancel;
    *_form.ownCancel = true;
    // Called directly, so the actions are unchecked on return and not at the next poll. The call
    // clears the flag, hence the saved value: a request that was already pending is put back for
    // the timer.
    checkAreaCancel();
    *_form.ownCancel = cancel;
}
