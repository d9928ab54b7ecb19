/*
 * Puts each page in its own scroll area and each scroll area in a tab, so a page's index is its
 * tab index. The tab widget holds the only list of pages; the bar keeps none beside it.
 */
#include "RibbonBar.h"

#include "RibbonPage.h"

#include <QScrollArea>
#include <QScrollBar>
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

namespace {

// Holds one page; a page wider than the window scrolls sideways instead of
// squeezing its buttons. The height keeps room for the scroll bar.
class PageScroller : public QScrollArea
{
public:
    explicit PageScroller(QWidget* parent) : QScrollArea(parent)
    {
        setWidgetResizable(true);
        setFrameShape(QFrame::NoFrame);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    }
    QSize sizeHint() const override
    {
        // QScrollArea caps its own hint, so the page's is used: a page of 900 by 90 with a scroll
        // bar 14 high gives 900 by 104.
        const QSize page = widget() ? widget()->sizeHint() : QSize();
        return QSize(page.width(), page.height() + horizontalScrollBar()->sizeHint().height());
    }
    // Zero width lets the window become narrower than the page; the height stays fixed.
    QSize minimumSizeHint() const override { return QSize(0, sizeHint().height()); }
};

} // namespace

RibbonPage* RibbonBar::addPage(const QString& title)
{
    auto* scroller = new PageScroller(m_tabs);
    auto* page = new RibbonPage(scroller, title);
    scroller->setWidget(page);
    m_tabs->addTab(scroller, title);
    return page;
}

RibbonPage* RibbonBar::page(int index) const
{
    // An index out of range gives a null widget, which the cast passes on, so the result is null.
    auto* scroller = qobject_cast<QScrollArea*>(m_tabs->widget(index));
    return scroller ? qobject_cast<RibbonPage*>(scroller->widget()) : nullptr;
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
