/*
 * Builds a row of controls above a centred title. The group's child widgets serve as its list of
 * controls: lookup and resizing walk the direct children. The current size is remembered so that
 * controls added later match those already there.
 */
#include "RibbonGroup.h"

#include "RibbonControl.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QToolButton>
#include <QVBoxLayout>

namespace Qtitan {

RibbonGroup::RibbonGroup(QWidget* parent, const QString& title)
    : QWidget(parent), m_buttons(new QHBoxLayout), m_titleLabel(new QLabel(title)),
      m_currentSize(RibbonControlSizeDefinition::GroupLarge)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(2);
    m_buttons->setSpacing(2);
    layout->addLayout(m_buttons, 1);
    m_titleLabel->setAlignment(Qt::AlignHCenter);
    layout->addWidget(m_titleLabel);
}

RibbonGroup::~RibbonGroup() = default;

QString RibbonGroup::title() const
{
    return m_titleLabel->text();
}

void RibbonGroup::setTitle(const QString& title)
{
    m_titleLabel->setText(title);
}

QAction* RibbonGroup::addAction(const QIcon& icon, const QString& text, Qt::ToolButtonStyle style, QMenu* menu,
                                QToolButton::ToolButtonPopupMode mode)
{
    auto* action = new QAction(icon, text, this);
    addAction(action, style, menu, mode);
    return action;
}

// The action's parent is left alone here, while the overload above makes the group the parent of
// the action it creates. A null menu keeps any menu the action already has.
QAction* RibbonGroup::addAction(QAction* action, Qt::ToolButtonStyle style, QMenu* menu,
                                QToolButton::ToolButtonPopupMode mode)
{
    if (!action) {
        return nullptr;
    }
    // The qualified name matters: a plain addAction(action) would pick this very overload through
    // its default arguments and recurse without end.
    QWidget::addAction(action);
    auto* control = new RibbonControl(action, style, this);
    if (menu) {
        action->setMenu(menu);
    }
    control->setMenuPopupMode(mode);
    // A new control starts out large, so a group already shown small has to pass its size on.
    control->setCurrentSize(m_currentSize);
    m_buttons->addWidget(control);
    return action;
}

RibbonControl* RibbonGroup::controlByAction(QAction* action) const
{
    if (!action) {
        return nullptr;
    }
    // If an action was added twice, the control added first is found.
    for (RibbonControl* control : findChildren<RibbonControl*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (control->defaultAction() == action) {
            return control;
        }
    }
    return nullptr;
}

QToolButton* RibbonGroup::buttonByAction(QAction* action) const
{
    RibbonControl* control = controlByAction(action);
    return control ? control->button() : nullptr;
}

void RibbonGroup::setCurrentSize(RibbonControlSizeDefinition::GroupSize size)
{
    m_currentSize = size;
    for (RibbonControl* control : findChildren<RibbonControl*>(QString(), Qt::FindDirectChildrenOnly)) {
        control->setCurrentSize(size);
    }
}

} // namespace Qtitan
