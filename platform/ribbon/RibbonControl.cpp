#include "RibbonControl.h"

#include <QAction>
#include <QHBoxLayout>
#include <QToolButton>

namespace Qtitan {

RibbonControl::RibbonControl(QAction* action, Qt::ToolButtonStyle style, QWidget* parent)
    : QWidget(parent), m_button(new QToolButton(this)), m_style(style),
      m_currentSize(RibbonControlSizeDefinition::GroupLarge)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_button);
    m_button->setDefaultAction(action);
    m_button->setToolButtonStyle(style);
    m_button->setAutoRaise(true);
    if (action) {
        connect(action, &QAction::changed, this, &RibbonControl::applyPopupMode);
    }
    applyPopupMode();
}

void RibbonControl::setMenuPopupMode(QToolButton::ToolButtonPopupMode mode)
{
    m_menuMode = mode;
    applyPopupMode();
}

void RibbonControl::applyPopupMode()
{
    const QAction* action = m_button->defaultAction();
    const bool hasMenu = action && action->menu();
    // DelayedPopup draws no arrow and, without a menu, acts as a plain button.
    m_button->setPopupMode(hasMenu ? m_menuMode : QToolButton::DelayedPopup);
}

RibbonControl::~RibbonControl() = default;

QAction* RibbonControl::defaultAction() const
{
    return m_button->defaultAction();
}

RibbonControlSizeDefinition* RibbonControl::sizeDefinition(RibbonControlSizeDefinition::GroupSize size) const
{
    const int index = int(size);
    if (index < 0 || index > 3) {
        return nullptr;
    }
    return &m_definitions[index];
}

void RibbonControl::setCurrentSize(RibbonControlSizeDefinition::GroupSize size)
{
    const RibbonControlSizeDefinition* definition = sizeDefinition(size);
    if (!definition) {
        return;
    }
    m_currentSize = size;
    const int pixels = RibbonControlSizeDefinition::pixelSize(definition->imageSize());
    if (pixels > 0) {
        m_button->setIconSize(QSize(pixels, pixels));
    }
    if (!definition->isLabelVisible()) {
        m_button->setToolButtonStyle(Qt::ToolButtonIconOnly);
    } else if (pixels == 0) {
        m_button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    } else {
        m_button->setToolButtonStyle(m_style);
    }
}

} // namespace Qtitan
