#pragma once
// Item delegate of the tree browser: asks the browser's factories for the
// value column's editor and forgets it when it is gone. Editors commit
// through their own signals, so no model data is written here.
#include <QItemDelegate>
#include <QMap>

class QTreeWidgetItem;
class QtProperty;
class QtTreePropertyBrowserPrivate;

class QtPropertyEditorDelegate : public QItemDelegate
{
    Q_OBJECT
public:
    explicit QtPropertyEditorDelegate(QObject* parent = nullptr);

    void setEditorPrivate(QtTreePropertyBrowserPrivate* editorPrivate) { m_editorPrivate = editorPrivate; }

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const override;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setModelData(QWidget*, QAbstractItemModel*, const QModelIndex&) const override {}
    void setEditorData(QWidget*, const QModelIndex&) const override {}
    bool eventFilter(QObject* object, QEvent* event) override;

    // The tree item whose editor is open, or none.
    QTreeWidgetItem* editedItem() const { return m_editedItem; }
    // The tree item is going away.
    void forgetItem(QTreeWidgetItem* item);

private Q_SLOTS:
    void slotEditorDestroyed(QObject* object);

private:
    QtTreePropertyBrowserPrivate* m_editorPrivate = nullptr;
    mutable QMap<QObject*, QtProperty*> m_editorToProperty;
    mutable QTreeWidgetItem* m_editedItem = nullptr;
    mutable QObject* m_editedWidget = nullptr;
};
