/*
 * Turns the tree's raw input events into signals about items. The mouse, key and menu handlers run
 * the inherited handling first and emit afterwards. A left press on an item also stores it in
 * pressedItem, which dropEvent later takes as the dragged item. A drop works the other way round:
 * it is announced first, and the standard move follows only if both items are still in the tree.
 */
#include "ResourceTreeView.h"

#include <QAbstractScrollArea>
#include <QContextMenuEvent>
#include <QDropEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTreeWidgetItemIterator>

ResourceTreeView::ResourceTreeView(QWidget* parent) : QTreeWidget(parent)
{
    connect(header(), &QHeaderView::sectionDoubleClicked, this, &QTreeView::resizeColumnToContents);
    setRootIsDecorated(true);
    setHeaderHidden(true);
    setAlternatingRowColors(true);
    setAnimated(true);
    // The delay is in milliseconds, so a closed item under a drag opens almost at once.
    setAutoExpandDelay(2);
    setDragDropMode(QAbstractItemView::InternalMove);
}

ResourceTreeView::~ResourceTreeView() = default;

QSize ResourceTreeView::sizeHint() const
{
    return QSize(200, 200);
}

void ResourceTreeView::mousePressEvent(QMouseEvent* event)
{
    QTreeWidget::mousePressEvent(event);
    QTreeWidgetItem* item = itemAt(event->pos());
    if (!item) {
        return;
    }
    if (event->button() == Qt::LeftButton) {
        // A press on empty space or with another button leaves the former value. Nothing here
        // clears it when the item is deleted, so check it with contains() before using it.
        pressedItem = item;
        emit mousePressItem(item, Qt::LeftButton);
    } else if (event->button() == Qt::RightButton) {
        emit mousePressItem(item, Qt::RightButton);
    }
}

void ResourceTreeView::mouseReleaseEvent(QMouseEvent* event)
{
    QTreeWidget::mouseReleaseEvent(event);
    QTreeWidgetItem* item = itemAt(event->pos());
    if (item && event->button() == Qt::LeftButton) {
        emit mouseReleaseItem(item);
    }
}

void ResourceTreeView::mouseDoubleClickEvent(QMouseEvent* event)
{
    QTreeWidget::mouseDoubleClickEvent(event);
    QTreeWidgetItem* item = itemAt(event->pos());
    if (item && event->button() == Qt::LeftButton) {
        emit mouseDoubleClickItem(item);
    }
}

void ResourceTreeView::keyReleaseEvent(QKeyEvent* event)
{
    QWidget::keyReleaseEvent(event);
    emit keyReleaseItem(event);
}

void ResourceTreeView::contextMenuEvent(QContextMenuEvent* event)
{
    QAbstractScrollArea::contextMenuEvent(event);
    // Over empty space itemAt() gives null and the signal still goes out, so receivers must accept
    // a null item.
    emit rightButtonMenu(itemAt(event->pos()));
}

void ResourceTreeView::dragEnterEvent(QDragEnterEvent* event)
{
    QTreeWidget::dragEnterEvent(event);
}

void ResourceTreeView::dropEvent(QDropEvent* event)
{
    QTreeWidgetItem* target = itemAt(event->pos());
    // Only reordering among siblings is allowed; two top-level items both have a null parent and
    // count as siblings. contains() must come before pressedItem->parent(), which would otherwise
    // read a deleted item.
    if (!target || !pressedItem || !contains(pressedItem) || pressedItem->parent() != target->parent()) {
        event->ignore();
        return;
    }
    emit dropItem(target, pressedItem);
    // A panel that reorders its layers rebuilds the category, which deletes
    // both items; the standard handling then has nothing left to move.
    if (!contains(target) || !contains(pressedItem)) {
        pressedItem = contains(pressedItem) ? pressedItem : nullptr;
        // After a drag that ends as a move, Qt removes the selected rows from the source.
        // IgnoreAction prevents that, so the rebuilt category keeps its rows.
        event->setDropAction(Qt::IgnoreAction);
        event->accept();
        return;
    }
    QTreeWidget::dropEvent(event);
}

bool ResourceTreeView::contains(const QTreeWidgetItem* item) const
{
    // Compares addresses only: item may already be deleted.
    for (QTreeWidgetItemIterator it(const_cast<ResourceTreeView*>(this)); *it; ++it) {
        if (*it == item) {
            return true;
        }
    }
    return false;
}
