#pragma once
// One control of a ribbon group: a tool button showing an action, drawn after
// the size definition of the group size it is shown at.
#include "RibbonControlSizeDefinition.h"

#include <QToolButton>
#include <QWidget>

class QAction;

namespace Qtitan {

class RibbonControl : public QWidget
{
    Q_OBJECT
public:
    RibbonControl(QAction* action, Qt::ToolButtonStyle style, QWidget* parent = nullptr);
    ~RibbonControl() override;

    QAction* defaultAction() const;
    QToolButton* button() const { return m_button; }

    // How the button pops up its action's menu. Only an action with a menu
    // gets the mode (and, for MenuButtonPopup, the drop-down arrow); without
    // one the button is plain. A menu given to the action later is followed.
    void setMenuPopupMode(QToolButton::ToolButtonPopupMode mode);
    QToolButton::ToolButtonPopupMode menuPopupMode() const { return m_menuMode; }

    // The definition for a group size; the control keeps it.
    RibbonControlSizeDefinition* sizeDefinition(RibbonControlSizeDefinition::GroupSize size) const;

    RibbonControlSizeDefinition::GroupSize currentSize() const { return m_currentSize; }
    // Shows the control as its definition for that size says.
    void setCurrentSize(RibbonControlSizeDefinition::GroupSize size);

    // The label as a large button shows it: two lines broken at the space
    // nearest the middle (one word: unchanged).
    static QString wrappedLabel(const QString& text);

private:
    void applyPopupMode();
    // After the button's menu closed: the pointer left the button for the
    // menu, which took the leave event; a button no longer under the pointer
    // stops drawing highlighted.
    void menuClosed();
    void applyLabel();

    QToolButton* m_button;
    QToolButton::ToolButtonPopupMode m_menuMode = QToolButton::MenuButtonPopup;
    Qt::ToolButtonStyle m_style;
    RibbonControlSizeDefinition::GroupSize m_currentSize;
    mutable RibbonControlSizeDefinition m_definitions[4];
};

} // namespace Qtitan
