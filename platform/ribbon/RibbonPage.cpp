/*
 * Keeps groups in two places, the layout for display and m_groups for index and membership, and
 * changes both together.
 */
#include "RibbonPage.h"

#include "RibbonGroup.h"

#include <QHBoxLayout>

namespace Qtitan {

RibbonPage::RibbonPage(QWidget* parent, const QString& title)
    : QWidget(parent), m_title(title), m_layout(new QHBoxLayout(this))
{
    m_layout->setContentsMargins(2, 2, 2, 2);
    m_layout->setSpacing(4);
    // Takes up the spare width, so groups stay packed to the left.
    m_layout->addStretch(1);
}

RibbonPage::~RibbonPage() = default;

RibbonGroup* RibbonPage::addGroup(const QString& title)
{
    auto* group = new RibbonGroup(this, title);
    addGroup(group);
    return group;
}

void RibbonPage::addGroup(RibbonGroup* group)
{
    if (!group || m_groups.contains(group)) {
        return;
    }
    group->setParent(this);
    // Keep the trailing stretch last.
    m_layout->insertWidget(m_layout->count() - 1, group);
    m_groups.append(group);
    // A widget stays hidden after a change of parent until it is shown.
    group->show();
}

void RibbonPage::removeGroup(RibbonGroup* group)
{
    if (m_groups.removeOne(group)) {
        m_layout->removeWidget(group);
        group->hide();
        // Without a parent the group belongs to the caller, who has to delete it or add it again.
        group->setParent(nullptr);
    }
}

int RibbonPage::groupCount() const
{
    return m_groups.size();
}

RibbonGroup* RibbonPage::getGroup(int index) const
{
    return m_groups.value(index, nullptr);
}

} // namespace Qtitan
