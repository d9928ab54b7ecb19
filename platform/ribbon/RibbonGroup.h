#pragma once
// A titled group of controls on a ribbon page, one control per action.
#include "RibbonControlSizeDefinition.h"

#include <QIcon>
#include <QToolButton>
#include <QWidget>

class QHBoxLayout;
class QLabel;
class QMenu;

namespace Qtitan {

class RibbonControl;

class RibbonGroup : public QWidget
{
    Q_OBJECT
public:
    explicit RibbonGroup(QWidget* parent = nullptr, const QString& title = QString());
    ~RibbonGroup() override;

    QString title() const;
    void setTitle(const QString& title);

    // Adds a control for a new action and returns the action. With a menu the
    // control's button pops it up in the given mode (the drop-down arrow of
    // MenuButtonPopup shows only then).
    QAction* addAction(const QIcon& icon, const QString& text, Qt::ToolButtonStyle style = Qt::ToolButtonTextUnderIcon,
                       QMenu* menu = nullptr, QToolButton::ToolButtonPopupMode mode = QToolButton::MenuButtonPopup);
    // Adds a control for an existing action and returns it.
    QAction* addAction(QAction* action, Qt::ToolButtonStyle style = Qt::ToolButtonTextUnderIcon, QMenu* menu = nullptr,
                       QToolButton::ToolButtonPopupMode mode = QToolButton::MenuButtonPopup);

    // The control showing an action of this group, or null.
    RibbonControl* controlByAction(QAction* action) const;
    // The button showing an action of this group, or null.
    QToolButton* buttonByAction(QAction* action) const;

    RibbonControlSizeDefinition::GroupSize currentSize() const { return m_currentSize; }
    // Shows every control of the group at that size.
    void setCurrentSize(RibbonControlSizeDefinition::GroupSize size);

protected:
    QHBoxLayout* m_buttons;
    QLabel* m_titleLabel;
    RibbonControlSizeDefinition::GroupSize m_currentSize;
};

} // namespace Qtitan
