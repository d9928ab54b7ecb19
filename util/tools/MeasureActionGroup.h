#pragma once
// The checkable actions of a measuring toolbar: the ribbon group's when the
// toolbar has one, otherwise the tool bar's own, kept to one checked action.
#include <QList>

class QAction;
class QWidget;
namespace Qtitan {
class RibbonGroup;
}

class MeasureActionGroup
{
public:
    MeasureActionGroup() = delete;

    static QList<QAction*> actions(Qtitan::RibbonGroup* group, QWidget* bar);
    // Unchecks every action but the given one; returns how many stay checked.
    static int uncheckOthers(const QList<QAction*>& actions, QAction* keep);
    static int countChecked(const QList<QAction*>& actions);
};
