#pragma once
// The tree of the scene and region tabs: turns mouse, key, context-menu and
// drop events into item signals for the scene dock.
#include <QKeyEvent>
#include <QTreeWidget>

class ResourceTreeView : public QTreeWidget
{
    Q_OBJECT
public:
    explicit ResourceTreeView(QWidget* parent = nullptr);
    ~ResourceTreeView() override;

    QSize sizeHint() const override;

    // The item under the last left-button press.
    QTreeWidgetItem* getPressedItem() const { return pressedItem; }

signals:
    void rightButtonMenu(QTreeWidgetItem* item);
    void mouseDoubleClickItem(QTreeWidgetItem* item);
    void mouseReleaseItem(QTreeWidgetItem* item);
    void mousePressItem(QTreeWidgetItem* item, Qt::MouseButton button);
    void dropItem(QTreeWidgetItem* current, QTreeWidgetItem* previous);
    void keyReleaseItem(QKeyEvent* event);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    bool contains(const QTreeWidgetItem* item) const;

    QTreeWidgetItem* pressedItem = nullptr;
};
