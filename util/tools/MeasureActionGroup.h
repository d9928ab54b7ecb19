#pragma once
// The checkable actions of a measuring toolbar: the ribbon group's when the
// toolbar has one, otherwise the tool bar's own, kept to one checked action.
#include <QList>

#include <QAction>
#include <QString>
#include <initializer_list>

class QMenu;
class QToolBar;
class QWidget;
namespace Qtitan {
class RibbonGroup;
}

class MeasureActionGroup
{
public:
    MeasureActionGroup() = delete;

    // One action of a toolbar's table: source text, resource icon, theme icon name.
    struct Row
    {
        const char* text;
        const char* icon;
        const char* theme;
    };
    // The tool-bar form: a checkable action with the themed icon, on the bar and in its menu.
    static QAction* barAction(QToolBar* bar, QMenu* menu, const Row& row, const QString& text);
    // The ribbon form: a checkable action of the group, its text through the bar translation.
    static QAction* ribbonAction(Qtitan::RibbonGroup* group, const Row& row);

    static QList<QAction*> actions(Qtitan::RibbonGroup* group, QWidget* bar);
    // Unchecks every action but the given one; returns how many stay checked.
    static int uncheckOthers(const QList<QAction*>& actions, QAction* keep);
    static int countChecked(const QList<QAction*>& actions);
    // The measuring cursor while any action is checked, the plain one otherwise; returns the count checked.
    static int markCursor(const QList<QAction*>& actions);
    // The actions made so far, in the given order.
    static QList<QAction*> present(std::initializer_list<QAction*> actions);
    // While cancel is set, unchecks the checked actions in the given order (an unchecked tool may
    // clear cancel) and restores the plain cursor; cancel is cleared in the end.
    static void cancelChecked(bool& cancel, std::initializer_list<QAction*> actions);
};
