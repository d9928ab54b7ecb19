#include "RibbonBar.h"

#include "RibbonPage.h"

#include <QTabWidget>
#include <QVBoxLayout>

namespace Qtitan {

RibbonBar::RibbonBar(QWidget* parent) : QWidget(parent), m_tabs(new QTabWidget(this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_tabs);
    m_tabs->setDocumentMode(true);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

RibbonBar::~RibbonBar() = default;

RibbonPage* RibbonBar::addPage(const QString& title)
{
    auto* page = new RibbonPage(m_tabs, title);
    m_tabs->addTab(page, title);
    return page;
}

RibbonPage* RibbonBar::page(int index) const
{
    return qobject_cast<RibbonPage*>(m_tabs->widget(index));
}

int RibbonBar::getPageCount() const
{
    return m_tabs->count();
}

void RibbonBar::setCurrentPageIndex(int index)
{
    m_tabs->setCurrentIndex(index);
}

int RibbonBar::currentPageIndex() const
{
    return m_tabs->currentIndex();
}

} // namespace Qtitan
