#pragma once
// Ribbon bar: a row of tabs, each a RibbonPage of titled groups of actions.
#include <QWidget>

class QTabWidget;

namespace Qtitan {

class RibbonPage;

class RibbonBar : public QWidget
{
    Q_OBJECT
public:
    explicit RibbonBar(QWidget* parent = nullptr);
    ~RibbonBar() override;

    RibbonPage* addPage(const QString& title);
    RibbonPage* page(int index) const;
    int getPageCount() const;
    void setCurrentPageIndex(int index);
    int currentPageIndex() const;

private:
    QTabWidget* m_tabs;
};

} // namespace Qtitan
