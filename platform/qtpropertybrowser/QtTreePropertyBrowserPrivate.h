/*
 * Declares the link between browser items and tree rows: two maps that mirror each other, the
 * translation from model indexes, and the slots that keep expansion and the current item in step.
 * init has to run before the view is used, because the view and delegate pointers are null until
 * then. Both receive a pointer back to this object there, and the browser clears it before
 * deleting the object.
 */
#pragma once
// Private part of the tree browser: the tree items of the browser items and
// the view's set-up. A QObject of its own so its texts translate in the
// context "QtTreePropertyBrowserPrivate".
#include "qttreepropertybrowser.h"

#include <QIcon>
#include <QMap>
#include <QObject>

class QTreeWidgetItem;
class QtPropertyEditorView;
class QtPropertyEditorDelegate;

class QtTreePropertyBrowserPrivate : public QObject
{
    Q_OBJECT
public:
    // Has no QObject parent; the browser passed as q deletes it in its destructor.
    explicit QtTreePropertyBrowserPrivate(QtTreePropertyBrowser* q);

    void init(QWidget* parent);

    void propertyInserted(QtBrowserItem* index, QtBrowserItem* afterIndex);
    void propertyRemoved(QtBrowserItem* index);
    void propertyChanged(QtBrowserItem* index);
    QWidget* createEditor(QtProperty* property, QWidget* parent) const;

    QtProperty* indexToProperty(const QModelIndex& index) const;
    QTreeWidgetItem* indexToItem(const QModelIndex& index) const;
    QtBrowserItem* indexToBrowserItem(const QModelIndex& index) const;
    QtBrowserItem* itemToBrowserItem(QTreeWidgetItem* item) const { return m_itemToIndex.value(item); }
    QTreeWidgetItem* browserItemToItem(QtBrowserItem* index) const { return m_indexToItem.value(index); }
    bool lastColumn(int column) const;
    void disableItem(QTreeWidgetItem* item) const;
    void enableItem(QTreeWidgetItem* item) const;
    bool hasValue(QTreeWidgetItem* item) const;

    void slotCollapsed(const QModelIndex& index);
    void slotExpanded(const QModelIndex& index);
    void slotCurrentBrowserItemChanged(QtBrowserItem* item);
    void slotCurrentTreeItemChanged(QTreeWidgetItem* current, QTreeWidgetItem*);

    // Null when the tree has no current row or the row is not in the map.
    QtBrowserItem* currentItem() const;
    // The item whose editor is open, or none.
    QTreeWidgetItem* editedItem() const;
    void editItem(QtBrowserItem* index);
    void updateItem(QTreeWidgetItem* item);

    QtPropertyEditorView* treeWidget() const { return m_treeWidget; }
    QtPropertyEditorDelegate* delegate() const { return m_delegate; }
    bool markPropertiesWithoutValue() const { return m_markPropertiesWithoutValue; }
    const QIcon& expandIcon() const { return m_expandIcon; }

    QtTreePropertyBrowser* q_ptr;
    // Each pair enters both maps in propertyInserted and leaves them in propertyRemoved.
    QMap<QtBrowserItem*, QTreeWidgetItem*> m_indexToItem;
    QMap<QTreeWidgetItem*, QtBrowserItem*> m_itemToIndex;
    // A child of the widget given to init, which deletes it; the same holds for the delegate.
    QtPropertyEditorView* m_treeWidget = nullptr;
    bool m_headerVisible = true;
    // Has to agree with the mode init gives the header, since setResizeMode returns early when the
    // modes are equal.
    QtTreePropertyBrowser::ResizeMode m_resizeMode = QtTreePropertyBrowser::Stretch;
    QtPropertyEditorDelegate* m_delegate = nullptr;
    bool m_markPropertiesWithoutValue = false;
    // True only while slotCurrentTreeItemChanged is setting the browser's current item.
    bool m_browserChangedBlocked = false;
    QIcon m_expandIcon;
};
