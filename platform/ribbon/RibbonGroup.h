#pragma once
// A titled group of tool buttons on a ribbon page.
#include <QIcon>
#include <QWidget>

class QHBoxLayout;
class QLabel;
class QToolButton;

namespace Qtitan {

class RibbonGroup : public QWidget
{
    Q_OBJECT
public:
    explicit RibbonGroup(QWidget* parent = nullptr, const QString& title = QString());
    ~RibbonGroup() override;

    QString title() const;
    void setTitle(const QString& title);

    // Adds a button for a new action and returns the action.
    QAction* addAction(const QIcon& icon, const QString& text,
                       Qt::ToolButtonStyle style = Qt::ToolButtonTextUnderIcon);
    // Adds a button for an existing action.
    void addAction(QAction* action, Qt::ToolButtonStyle style = Qt::ToolButtonTextUnderIcon);

    // The button showing an action of this group, or null.
    QToolButton* buttonByAction(QAction* action) const;

protected:
    QHBoxLayout* m_buttons;
    QLabel* m_titleLabel;
};

} // namespace Qtitan
