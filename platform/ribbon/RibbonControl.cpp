#include "RibbonControl.h"

#include <cstdlib>

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QHBoxLayout>
#include <QMenu>
#include <QTimer>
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
    // A button keeps the width its label needs; a page too wide for the
    // window scrolls (RibbonBar).
    m_button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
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

QString RibbonControl::wrappedLabel(const QString& text)
{
    // Two lines, broken at the space nearest the middle, as large ribbon
    // buttons show their labels; a single word stays on one line.
    if (text.contains(QLatin1Char('\n'))) {
        return text;
    }
    int best = -1;
    for (int i = text.indexOf(QLatin1Char(' ')); i >= 0; i = text.indexOf(QLatin1Char(' '), i + 1)) {
        if (best < 0 || std::abs(2 * i - text.size()) < std::abs(2 * best - text.size())) {
            best = i;
        }
    }
    if (best < 0) {
        return text;
    }
    return text.left(best) + QLatin1Char('\n') + text.mid(best + 1);
}

void RibbonControl::applyLabel()
{
    const QAction* action = m_button->defaultAction();
    if (!action) {
        return;
    }
    // The button takes the action's text again whenever the action changes.
    const QString label = action->iconText();
    m_button->setText(m_button->toolButtonStyle() == Qt::ToolButtonTextUnderIcon ? wrappedLabel(label) : label);
}

void RibbonControl::applyPopupMode()
{
    applyLabel();
    const QAction* action = m_button->defaultAction();
    const bool hasMenu = action && action->menu();
    // DelayedPopup draws no arrow and, without a menu, acts as a plain button.
    m_button->setPopupMode(hasMenu ? m_menuMode : QToolButton::DelayedPopup);
    if (hasMenu) {
        connect(action->menu(), &QMenu::aboutToHide, this, &RibbonControl::menuClosed, Qt::UniqueConnection);
    }
}

void RibbonControl::menuClosed()
{
    // The menu is still up while it announces its hiding.
    QTimer::singleShot(0, this, [this] {
        if (!m_button->underMouse() || m_button->rect().contains(m_button->mapFromGlobal(QCursor::pos()))) {
            return;
        }
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(m_button, &leave);
        m_button->setAttribute(Qt::WA_UnderMouse, false);
        m_button->update();
    });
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
    applyLabel();
}

} // namespace Qtitan
