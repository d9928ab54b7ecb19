/*
 * Presents the property browser as a tree and hands nearly all work to the private object behind
 * d_ptr, which owns the item maps and reaches the view. Insertions, removals and changes of
 * browser items go down through itemInserted, itemRemoved and itemChanged. Signals of the view
 * come back through the slots, which either emit them again (mouse and drop) or pass them to the
 * private object to be translated into browser items. The getters and setters use the view without
 * a null check, so init has to run in the constructor before anything else.
 */
#include "qttreepropertybrowser.h"

#include "QtPropertyEditorDelegate.h"
#include "QtPropertyEditorView.h"
#include "QtTreePropertyBrowserPrivate.h"

#include <QHeaderView>

QtTreePropertyBrowser::QtTreePropertyBrowser(QWidget* parent)
    : QtAbstractPropertyBrowser(parent), d_ptr(new QtTreePropertyBrowserPrivate(this))
{
    d_ptr->init(this);
    // A browser item made current in code selects its row by this way. The private object ignores
    // the signal when the change began in the tree.
    connect(this, SIGNAL(currentItemChanged(QtBrowserItem*)), this,
            SLOT(slotCurrentBrowserItemChanged(QtBrowserItem*)));
}

QtTreePropertyBrowser::~QtTreePropertyBrowser()
{
    // Tree items first, while the browser items still name them; then the
    // view and the delegate, destroyed with the children, stop calling in.
    clear();
    // From here on a late signal of the view, such as collapsed, must not reach a slot that goes
    // through d_ptr.
    disconnect(d_ptr->m_treeWidget, nullptr, this, nullptr);
    d_ptr->m_treeWidget->setEditorPrivate(nullptr);
    d_ptr->m_delegate->setEditorPrivate(nullptr);
    delete d_ptr;
    d_ptr = nullptr;
}

int QtTreePropertyBrowser::indentation() const
{
    return d_ptr->m_treeWidget->indentation();
}

void QtTreePropertyBrowser::setIndentation(int i)
{
    d_ptr->m_treeWidget->setIndentation(i);
}

bool QtTreePropertyBrowser::rootIsDecorated() const
{
    return d_ptr->m_treeWidget->rootIsDecorated();
}

void QtTreePropertyBrowser::setRootIsDecorated(bool show)
{
    d_ptr->m_treeWidget->setRootIsDecorated(show);
    // The expand icon of a row without value depends on whether the root is decorated, so the rows
    // are filled again.
    for (QTreeWidgetItem* item : d_ptr->m_indexToItem) {
        d_ptr->updateItem(item);
    }
}

bool QtTreePropertyBrowser::alternatingRowColors() const
{
    return d_ptr->m_treeWidget->alternatingRowColors();
}

void QtTreePropertyBrowser::setAlternatingRowColors(bool enable)
{
    d_ptr->m_treeWidget->setAlternatingRowColors(enable);
}

bool QtTreePropertyBrowser::isHeaderVisible() const
{
    // Kept as a flag because the header's own isVisible is false whenever a parent widget is not
    // shown, whatever was asked for here.
    return d_ptr->m_headerVisible;
}

void QtTreePropertyBrowser::setHeaderVisible(bool visible)
{
    if (d_ptr->m_headerVisible == visible) {
        return;
    }
    d_ptr->m_headerVisible = visible;
    d_ptr->m_treeWidget->header()->setVisible(visible);
}

QtTreePropertyBrowser::ResizeMode QtTreePropertyBrowser::resizeMode() const
{
    return d_ptr->m_resizeMode;
}

void QtTreePropertyBrowser::setResizeMode(ResizeMode mode)
{
    if (d_ptr->m_resizeMode == mode) {
        return;
    }
    d_ptr->m_resizeMode = mode;
    // Also the fallback for a mode the switch does not list.
    QHeaderView::ResizeMode m = QHeaderView::Stretch;
    switch (mode) {
    case Interactive:
        m = QHeaderView::Interactive;
        break;
    case Fixed:
        m = QHeaderView::Fixed;
        break;
    case ResizeToContents:
        m = QHeaderView::ResizeToContents;
        break;
    case Stretch:
        m = QHeaderView::Stretch;
        break;
    }
    d_ptr->m_treeWidget->header()->setSectionResizeMode(m);
}

// The splitter position is the width of the first column in pixels.
int QtTreePropertyBrowser::splitterPosition() const
{
    return d_ptr->m_treeWidget->header()->sectionSize(0);
}

void QtTreePropertyBrowser::setSplitterPosition(int position)
{
    // Takes hold in the Interactive and Fixed modes; in Stretch, the initial mode, and in
    // ResizeToContents the header works out the widths itself.
    d_ptr->m_treeWidget->header()->resizeSection(0, position);
}

bool QtTreePropertyBrowser::propertiesWithoutValueMarked() const
{
    return d_ptr->m_markPropertiesWithoutValue;
}

void QtTreePropertyBrowser::setPropertiesWithoutValueMarked(bool mark)
{
    if (d_ptr->m_markPropertiesWithoutValue == mark) {
        return;
    }
    d_ptr->m_markPropertiesWithoutValue = mark;
    // The mark is an icon stored in the row, so a repaint alone would not show the change;
    // updateItem has to set or clear it.
    for (QTreeWidgetItem* item : d_ptr->m_indexToItem) {
        d_ptr->updateItem(item);
    }
    d_ptr->m_treeWidget->viewport()->update();
}

bool QtTreePropertyBrowser::isExpanded(QtBrowserItem* item) const
{
    QTreeWidgetItem* treeItem = d_ptr->m_indexToItem.value(item);
    // A browser item without a row counts as collapsed.
    return treeItem ? treeItem->isExpanded() : false;
}

void QtTreePropertyBrowser::setExpanded(QtBrowserItem* item, bool expanded)
{
    if (QTreeWidgetItem* treeItem = d_ptr->m_indexToItem.value(item)) {
        treeItem->setExpanded(expanded);
    }
}

bool QtTreePropertyBrowser::isItemVisible(QtBrowserItem* item) const
{
    QTreeWidgetItem* treeItem = d_ptr->m_indexToItem.value(item);
    // Looks at the row's own hidden flag only: a row below a collapsed or hidden parent still
    // counts as visible.
    return treeItem ? !treeItem->isHidden() : false;
}

void QtTreePropertyBrowser::setItemVisible(QtBrowserItem* item, bool visible)
{
    if (QTreeWidgetItem* treeItem = d_ptr->m_indexToItem.value(item)) {
        treeItem->setHidden(!visible);
    }
}

void QtTreePropertyBrowser::editItem(QtBrowserItem* item)
{
    d_ptr->editItem(item);
}

void QtTreePropertyBrowser::itemInserted(QtBrowserItem* item, QtBrowserItem* afterItem)
{
    d_ptr->propertyInserted(item, afterItem);
}

void QtTreePropertyBrowser::itemRemoved(QtBrowserItem* item)
{
    d_ptr->propertyRemoved(item);
}

void QtTreePropertyBrowser::itemChanged(QtBrowserItem* item)
{
    d_ptr->propertyChanged(item);
}

void QtTreePropertyBrowser::slotRightButtonMenu(QTreeWidgetItem* item)
{
    emit rightButtonMenu(item);
}

void QtTreePropertyBrowser::slotMouseDoubleClickItem(QTreeWidgetItem* item)
{
    emit mouseDoubleClickItem(item);
}

void QtTreePropertyBrowser::slotMousePressItem(QTreeWidgetItem* item)
{
    emit mousePressItem(item);
}

void QtTreePropertyBrowser::slotDropItem(QTreeWidgetItem* current, QTreeWidgetItem* previous)
{
    emit dropItem(current, previous);
}

void QtTreePropertyBrowser::slotCollapsed(const QModelIndex& index)
{
    d_ptr->slotCollapsed(index);
}

void QtTreePropertyBrowser::slotExpanded(const QModelIndex& index)
{
    d_ptr->slotExpanded(index);
}

void QtTreePropertyBrowser::slotCurrentBrowserItemChanged(QtBrowserItem* item)
{
    d_ptr->slotCurrentBrowserItemChanged(item);
}

void QtTreePropertyBrowser::slotCurrentTreeItemChanged(QTreeWidgetItem* current, QTreeWidgetItem* previous)
{
    d_ptr->slotCurrentTreeItemChanged(current, previous);
}
