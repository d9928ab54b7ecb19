#pragma once
// One tab of the ribbon: groups laid out from left to right.
#include <QWidget>

class QHBoxLayout;

namespace Qtitan {

class RibbonGroup;

class RibbonPage : public QWidget
{
    Q_OBJECT
public:
    explicit RibbonPage(QWidget* parent = nullptr, const QString& title = QString());
    ~RibbonPage() override;

    RibbonGroup* addGroup(const QString& title);
    void addGroup(RibbonGroup* group);
    void removeGroup(RibbonGroup* group);
    int groupCount() const;
    RibbonGroup* getGroup(int index) const;

    QString title() const { return m_title; }
    void setTitle(const QString& title) { m_title = title; }

private:
    QString m_title;
    QHBoxLayout* m_layout;
    QList<RibbonGroup*> m_groups;
};

} // namespace Qtitan
