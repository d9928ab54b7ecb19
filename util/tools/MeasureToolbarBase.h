#pragma once
// What both measuring toolbars share: the two forms (a tool bar or a ribbon
// group), the scene record and views, the actions kept to one checked, the
// cancel flags polled every 500 ms, the current-tool id and the release of
// the tools. Each toolbar gives its table (texts, icons, the slot of each
// action, flags) and its tool slots; its texts are translated in its own
// context.
#include "MeasureActionGroup.h"

#include <QToolBar>

class QAction;
class QMainWindow;
class QMenu;
class QTimer;
class osgApp;
namespace osgViewer {
class View;
}
namespace Qtitan {
class RibbonGroup;
class RibbonPage;
} // namespace Qtitan

class MeasureToolbarBase : public QToolBar
{
    Q_OBJECT
public:
    // A tool slot of a toolbar, taken as the base's (the toolbar's own slot
    // cast up).
    using Toggle = void (MeasureToolbarBase::*)(bool);

    // A toolbar's table.
    struct Form
    {
        // The ribbon group's title, before the bar translation.
        const char* groupTitle;
        // The actions in display order.
        MeasureActionGroup::Row rows[4];
        // The slot each action's toggled(bool) runs, in display order.
        Toggle toggled[4];
        // The request to uncheck every action of this toolbar, and of the other one.
        bool* ownCancel;
        bool* otherCancel;
        // The display positions in the order checkAreaCancel unchecks them.
        int cancelOrder[4];
    };

    ~MeasureToolbarBase() override;

    // Binds the toolbar to the scene record and the views and starts the
    // cancel polling; called once per toolbar.
    void initMeasure(osgApp* app);
    // Switches every tool off (a new document was opened).
    void releaseTools();
    Qtitan::RibbonGroup* ribbonGroup() const { return _group; }
    // The actions made, in display order.
    QList<QAction*> measureActions() const;

protected slots:
    // Sets the other toolbar's flag, unchecks this toolbar's other actions and
    // marks the cursor 600 ms later.
    void setOtherUnchecked(QAction* action);
    // While the own flag is set: unchecks the actions (switching their tools
    // off) and sets the id 0; clears the flag.
    void checkAreaCancel();
    // The current-tool id 1 while an action of this toolbar is checked, else 0.
    void setCurMouse();

protected:
    // The tool-bar form: titled, its actions on the bar and in its menu with
    // the texts barText gives.
    MeasureToolbarBase(const Form& form, osgApp* app, const QString& title, const QString& menuTitle,
                       QString (*barText)(const char*));
    // The ribbon form: the actions in a group of the page; none when the page
    // gives no group.
    MeasureToolbarBase(const Form& form, Qtitan::RibbonPage* page);

    // A toolbar's slot as the form holds it.
    template <class Bar>
    static constexpr Toggle toggleSlot(void (Bar::*slot)(bool))
    {
        return static_cast<Toggle>(slot);
    }
    // What every tool slot does first: keeps the checked action the only one,
    // or sets the id 0 when unchecked; false without a scene record.
    bool beginToggle(QAction* action, bool checked);

    // In display order; null in a ribbon form without a group.
    QAction* _actions[4] = {};
    osgApp* _app = nullptr;
    Qtitan::RibbonGroup* _group = nullptr;
    QTimer* _timer = nullptr;
    osgViewer::View* _view3d = nullptr;
    osgViewer::View* _view2d = nullptr;
    int _checkedCount = 0;

private:
    void creatGroupMeasuring(Qtitan::RibbonPage* page);
    // Connects each action made to its slot in the form.
    void connectToggles();

    const Form& _form;
};
