#include "MeasureActionGroup.h"
#include "RibbonGroup.h"

#include <QAction>
#include <QWidget>
#include <algorithm>

QList<QAction*> MeasureActionGroup::actions(Qtitan::RibbonGroup* group, QWidget* bar)
{
    return group ? group->actions() : bar->actions();
}

int MeasureActionGroup::uncheckOthers(const QList<QAction*>& actions, QAction* keep)
{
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
