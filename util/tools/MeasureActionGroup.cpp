/*
 * Makes checkable measuring actions in two forms, for a tool bar with its menu or for a ribbon
 * group, and works on lists of them by their checked state. The number checked sets the cursor id,
 * 1 for some and 0 for none. countChecked dereferences each entry, so the lists must hold no null;
 * present drops nulls and keeps the order.
 */
#include "MeasureActionGroup.h"
#include "RibbonGroup.h"
#include "ZRCommon.h"
#include "ZRStringUtil.h"

#include <QAction>
#include <QIcon>
#include <QMenu>
#include <QToolBar>
#include <QWidget>
#include <algorithm>

QAction* MeasureActionGroup::barAction(QToolBar* bar, QMenu* menu, const Row& row, const QString& text)
{
    // The resource icon is the fallback when the icon theme lacks the name. The bar is the
    // action's parent and so deletes it.
    auto* a = new QAction(QIcon::fromTheme(row.theme, QIcon(row.icon)), text, bar);
    a->setCheckable(true);
    bar->addAction(a);
    menu->addAction(a);
    return a;
}

QAction* MeasureActionGroup::ribbonAction(Qtitan::RibbonGroup* group, const Row& row)
{
    QAction* a = ZRCommon::getAction(group, row.icon, ZRStringUtil::getBarTranslate(row.text), false);
    a->setCheckable(true);
    return a;
}

QList<QAction*> MeasureActionGroup::actions(Qtitan::RibbonGroup* group, QWidget* bar)
{
    return group ? group->actions() : bar->actions();
}

int MeasureActionGroup::uncheckOthers(const QList<QAction*>& actions, QAction* keep)
{
    // A keep that is not in the list gives -1, which matches no index, so every checkable action
    // is unchecked.
    const int n = actions.indexOf(keep);
    for (int i = 0; i < actions.size(); ++i) {
        if (i != n && actions[i]->isCheckable()) {
            actions[i]->setChecked(false);
        }
    }
    return countChecked(actions);
}

int MeasureActionGroup::countChecked(const QList<QAction*>& actions)
{
    return static_cast<int>(std::count_if(actions.begin(), actions.end(), [](QAction* a) { return a->isChecked(); }));
}

int MeasureActionGroup::markCursor(const QList<QAction*>& actions)
{
    const int checked = countChecked(actions);
    ZRStringUtil::setCurID(checked > 0 ? 1 : 0);
    return checked;
}

QList<QAction*> MeasureActionGroup::present(std::initializer_list<QAction*> actions)
{
    QList<QAction*> list;
    for (QAction* a : actions) {
        if (a) {
            list.append(a);
        }
    }
    return list;
}

void MeasureActionGroup::cancelChecked(bool& cancel, std::initializer_list<QAction*> actions)
{
    if (cancel) {
        for (QAction* a : actions) {
            // cancel is the caller's variable, read again at each step because a slot run by
            // setChecked(false) may clear it; later actions then stay checked.
            if (cancel && a && a->isChecked()) {
                a->setChecked(false);
            }
        }
        if (cancel) {
            ZRStringUtil::setCurID(0);
        }
    }
    cancel = false;
}
