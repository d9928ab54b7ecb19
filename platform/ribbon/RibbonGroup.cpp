#include "RibbonGroup.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

namespace Qtitan {

RibbonGroup::RibbonGroup(QWidget* parent, const QString& title)
    : QWidget(parent), m_buttons(new QHBoxLayout), m_titleLabel(new QLabel(title))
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

QAction* RibbonGroup::addAction(const QIcon& icon, const QString& text, Qt::ToolButtonStyle style)
{
    auto* action = new QAction(icon, text, this);
    addAction(action, style);
    return action;
}

void RibbonGroup::addAction(QAction* action, Qt::ToolButtonStyle style)
{
    if (!action) {
        return;
    }
    QWidget::addAction(action);
    auto* button = new QToolButton(this);
    button->setDefaultAction(action);
    button->setToolButtonStyle(style);
    button->setAutoRaise(true);
    m_buttons->addWidget(button);
}

QToolButton* RibbonGroup::buttonByAction(QAction* action) const
{
    for (QToolButton* b : findChildren<QToolButton*>()) {
        if (b->defaultAction() == action) {
            return b;
        }
    }
    return nullptr;
}

} // namespace Qtitan
