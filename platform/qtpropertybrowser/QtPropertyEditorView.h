#pragma once
// The tree of the tree browser. Besides the kit's click-to-edit rules it
// raises item signals for right clicks, double clicks, presses and drops,
// and allows internal moves of hyphenated branches (see mousePressEvent).
#include <QPersistentModelIndex>
#include <QTreeWidget>

class QtTreePropertyBrowserPrivate;

class QtPropertyEditorView : public QTreeWidget
{
    Q_OBJECT
public:
    explicit QtPropertyEditorView(QWidget* parent = nullptr);

    void setEditorPrivate(QtTreePropertyBrowserPrivate* editorPrivate) { m_editorPrivate = editorPrivate; }
    QTreeWidgetItem* indexToItem(const QModelIndex& index) const { return itemFromIndex(index); }
    // The item last pressed in this view; none once the tree has let it go.
    QTreeWidgetItem* pressedItem() const;

    QSize sizeHint() const override { return QSize(300, 200); }

Q_SIGNALS:
    void rightButtonMenu(QTreeWidgetItem* item);
    void mouseDoubleClickItem(QTreeWidgetItem* item);
    void mousePressItem(QTreeWidgetItem* item);
    void dropItem(QTreeWidgetItem* current, QTreeWidgetItem* previous);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void drawRow(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    static bool containsHyphen(const QTreeWidgetItem* item);
    static void applyBranchRule(QTreeWidgetItem* item);

    QtTreePropertyBrowserPrivate* m_editorPrivate = nullptr;
    QTreeWidgetItem* m_pressedItem = nullptr;
    // Follows the pressed item's row so a deleted item is never read.
    QPersistentModelIndex m_pressedIndex;
};
