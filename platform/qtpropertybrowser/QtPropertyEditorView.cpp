/*
 * Turns keyboard and mouse input on the property tree into editing, item signals and internal
 * moves. A press may open the value editor, then remembers the item and recomputes the flags of
 * its whole top-level branch, which decide what can be dragged from there. dropEvent later relies
 * on that remembered item as the source of the move. Item names containing a hyphen take part in
 * dragging and dropping, and the browser's private object, when set, supplies the properties and
 * the state of the open editor.
 */
#include "QtPropertyEditorView.h"

#include "QtPropertyEditorDelegate.h"
#include "QtTreePropertyBrowserPrivate.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

namespace {
// Selectable, editable, accepts drops, cannot be dragged.
const Qt::ItemFlags dropTargetFlags =
    Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemIsDropEnabled | Qt::ItemIsEnabled;
// Selectable, editable, can be dragged, accepts no drop onto itself.
const Qt::ItemFlags draggableFlags =
    Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemIsDragEnabled | Qt::ItemIsEnabled;
} // namespace

QtPropertyEditorView::QtPropertyEditorView(QWidget* parent) : QTreeWidget(parent)
{
    connect(header(), &QHeaderView::sectionDoubleClicked, this, &QtPropertyEditorView::resizeColumnToContents);
    setDragDropMode(QAbstractItemView::InternalMove);
    setAnimated(true);
    // The delay is in milliseconds, so a closed branch opens almost at once when something is
    // dragged over it.
    setAutoExpandDelay(2);
}

QTreeWidgetItem* QtPropertyEditorView::pressedItem() const
{
    // The index is tested first because m_pressedItem may point to a deleted item. Removing the
    // row invalidates the persistent index, and the comparison below uses the pointer without
    // reading through it.
    if (!m_pressedItem || !m_pressedIndex.isValid()) {
        return nullptr;
    }
    return itemFromIndex(m_pressedIndex) == m_pressedItem ? m_pressedItem : nullptr;
}

bool QtPropertyEditorView::containsHyphen(const QTreeWidgetItem* item)
{
    return item->text(0).contains(QLatin1Char('-'));
}

// Sets drag and drop flags below item. The recursion turns every childless item back into a drop
// target, so only hyphenated items with children stay draggable: "a-b" holding "x" can be dragged,
// while "x" and a childless "c-d" cannot.
void QtPropertyEditorView::applyBranchRule(QTreeWidgetItem* item)
{
    if (item->childCount() == 0) {
        item->setFlags(dropTargetFlags);
        return;
    }
    for (int i = 0; i < item->childCount(); ++i) {
        QTreeWidgetItem* child = item->child(i);
        child->setFlags(containsHyphen(child) ? draggableFlags : dropTargetFlags);
        applyBranchRule(child);
    }
}

void QtPropertyEditorView::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        // Start editing the value of the current row, unless an editor is
        // open already.
        if (state() != QAbstractItemView::EditingState) {
            if (const QTreeWidgetItem* item = currentItem()) {
                const Qt::ItemFlags needed = Qt::ItemIsEditable | Qt::ItemIsEnabled;
                if (item->columnCount() >= 2 && (item->flags() & needed) == needed) {
                    event->accept();
                    QModelIndex index = currentIndex();
                    if (index.column() == 0) {
                        // Rows are edited in the value column, so a current cell in the name
                        // column is redirected to its neighbour.
                        index = index.sibling(index.row(), 1);
                    }
                    edit(index);
                    // Returning here keeps the key from the base class; a row that cannot be
                    // edited falls through to the default handling.
                    return;
                }
            }
        }
        break;
    default:
        break;
    }
    QTreeWidget::keyPressEvent(event);
}

void QtPropertyEditorView::mousePressEvent(QMouseEvent* event)
{
    // The base class goes first, so selection and current item are updated before an editor is
    // opened.
    QTreeWidget::mousePressEvent(event);
    QTreeWidgetItem* item = itemAt(event->pos());
    if (!item) {
        return;
    }

    const Qt::ItemFlags editable = Qt::ItemIsEditable | Qt::ItemIsEnabled;
    // A press on the item already being edited must not open its editor again.
    const bool isEdited = m_editorPrivate && item == m_editorPrivate->editedItem();
    if (!isEdited && event->button() == Qt::LeftButton && header()->logicalIndexAt(event->pos().x()) == 1 &&
        (item->flags() & editable) == editable) {
        editItem(item, 1);
    } else if (m_editorPrivate && !m_editorPrivate->hasValue(item) && m_editorPrivate->markPropertiesWithoutValue() &&
               !rootIsDecorated()) {
        // Without root decoration there is no arrow to click, so the first 20 pixels of a marked
        // group row toggle it. The header offset accounts for scrolling: x = 5 with an offset of
        // 30 gives 35 and does not toggle.
        if (event->pos().x() + header()->offset() < 20) {
            item->setExpanded(!item->isExpanded());
        }
    }

    // A press on empty space returns earlier and leaves the previous item remembered.
    m_pressedItem = item;
    m_pressedIndex = QPersistentModelIndex(indexFromItem(item));

    QTreeWidgetItem* top = item;
    while (top->parent()) {
        top = top->parent();
    }
    // applyBranchRule sets only the flags of children when there are some, so the top item is set
    // here. It accepts drops but cannot be dragged itself.
    top->setFlags(dropTargetFlags);
    applyBranchRule(top);

    if (containsHyphen(item)) {
        emit mousePressItem(item);
    }
}

void QtPropertyEditorView::drawRow(QPainter* painter, const QStyleOptionViewItem& option,
                                   const QModelIndex& index) const
{
    QStyleOptionViewItem opt = option;
    QtProperty* property = m_editorPrivate ? m_editorPrivate->indexToProperty(index) : nullptr;
    if (property && !property->hasValue() && m_editorPrivate->markPropertiesWithoutValue()) {
        const QColor dark = option.palette.color(QPalette::Dark);
        painter->fillRect(option.rect, dark);
        // Alternating row colours are painted by the base class, which would otherwise cover the
        // dark fill on every second row.
        opt.palette.setColor(QPalette::AlternateBase, dark);
    }
    QTreeWidget::drawRow(painter, opt, index);
    const QColor grid = static_cast<QRgb>(QApplication::style()->styleHint(QStyle::SH_Table_GridLineColor, &opt));
    painter->save();
    painter->setPen(QPen(grid));
    // Drawn after the row so that the cells do not paint over it.
    painter->drawLine(opt.rect.x(), opt.rect.bottom(), opt.rect.right(), opt.rect.bottom());
    painter->restore();
}

void QtPropertyEditorView::contextMenuEvent(QContextMenuEvent* event)
{
    QTreeWidget::contextMenuEvent(event);
    // The item is looked up after the base class has handled the event, and a click on empty space
    // emits nothing.
    if (QTreeWidgetItem* item = itemAt(event->pos())) {
        emit rightButtonMenu(item);
    }
}

void QtPropertyEditorView::mouseDoubleClickEvent(QMouseEvent* event)
{
    QTreeWidget::mouseDoubleClickEvent(event);
    if (QTreeWidgetItem* item = itemAt(event->pos())) {
        emit mouseDoubleClickItem(item);
    }
}

void QtPropertyEditorView::dragEnterEvent(QDragEnterEvent* event)
{
    QTreeWidget::dragEnterEvent(event);
}

void QtPropertyEditorView::dropEvent(QDropEvent* event)
{
    QTreeWidgetItem* target = itemAt(event->pos());
    QTreeWidgetItem* pressed = pressedItem();
    // Moves stay among siblings: the target must share the pressed item's parent and have a hyphen
    // in its name. Dropping on empty space, or after the pressed item has gone, is refused.
    const bool accepted = target && pressed && target->parent() == pressed->parent() && containsHyphen(target);
    if (!accepted) {
        event->ignore();
        return;
    }
    // Emitted before the base class moves the row, so receivers still see the old order. The
    // target comes first, the dragged item second.
    emit dropItem(target, pressed);
    QTreeWidget::dropEvent(event);
}
