/*
 * Opens, places and paints the cells of the tree browser. createEditor gets the widget from the
 * browser's private object and records which item is being edited; the record is cleared when the
 * widget is destroyed or when forgetItem reports that the item is going. Painting asks the same
 * private object for the property behind a cell, and falls back to plain item painting while none
 * is set. The bookkeeping fields are mutable because createEditor is const.
 */
#include "QtPropertyEditorDelegate.h"

#include "QtPropertyEditorView.h"
#include "QtTreePropertyBrowserPrivate.h"

#include <QApplication>
#include <QFocusEvent>
#include <QPainter>

QtPropertyEditorDelegate::QtPropertyEditorDelegate(QObject* parent) : QItemDelegate(parent) {}

QWidget* QtPropertyEditorDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&,
                                                const QModelIndex& index) const
{
    // Only column 1 holds values, so the name column never gets an editor.
    if (index.column() != 1 || !m_editorPrivate) {
        return nullptr;
    }
    QtProperty* property = m_editorPrivate->indexToProperty(index);
    QTreeWidgetItem* item = m_editorPrivate->indexToItem(index);
    if (!property || !item || !(item->flags() & Qt::ItemIsEnabled)) {
        return nullptr;
    }
    QWidget* editor = m_editorPrivate->createEditor(property, parent);
    if (editor) {
        // Keeps the value text painted in the cell from showing through the editor.
        editor->setAutoFillBackground(true);
        // Ties the bookkeeping to the widget's real lifetime, whoever deletes it.
        connect(editor, SIGNAL(destroyed(QObject*)), this, SLOT(slotEditorDestroyed(QObject*)));
        m_editorToProperty[editor] = property;
        m_editedItem = item;
        m_editedWidget = editor;
    }
    return editor;
}

void QtPropertyEditorDelegate::updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                                                    const QModelIndex&) const
{
    // Leaves the lowest pixel row free for the horizontal grid line that the view draws: a cell 20
    // pixels high gets an editor of 19.
    editor->setGeometry(option.rect.adjusted(0, 0, 0, -1));
}

void QtPropertyEditorDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                     const QModelIndex& index) const
{
    QStyleOptionViewItem opt = option;
    QtProperty* property = m_editorPrivate ? m_editorPrivate->indexToProperty(index) : nullptr;
    // A cell without a known property counts as having a value, so it is not painted as a group
    // heading.
    const bool hasValue = !property || property->hasValue();
    if (property && property->isModified()) {
        opt.font.setBold(true);
    }
    if (!hasValue && m_editorPrivate && m_editorPrivate->markPropertiesWithoutValue()) {
        opt.font.setBold(true);
        const QColor dark = option.palette.color(QPalette::Dark);
        // Filled before the base class paints, so that text and icon land on top of the dark
        // background.
        painter->fillRect(option.rect, dark);
        opt.palette.setColor(QPalette::Text, option.palette.color(QPalette::BrightText));
    }
    QItemDelegate::paint(painter, opt, index);

    // The line between the name and the value column.
    const QColor grid = static_cast<QRgb>(QApplication::style()->styleHint(QStyle::SH_Table_GridLineColor, &opt));
    painter->save();
    painter->setPen(QPen(grid));
    if (index.column() == 0 && (!m_editorPrivate || !m_editorPrivate->lastColumn(0))) {
        // In right-to-left layouts the value column lies to the left of the name, so the line
        // moves to the left edge.
        const int right = option.direction == Qt::LeftToRight ? option.rect.right() : option.rect.left();
        painter->drawLine(right, option.rect.y(), right, option.rect.bottom());
    }
    painter->restore();
}

QSize QtPropertyEditorDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    // Adds room around the contents: a hint of 80 by 16 becomes 83 by 20.
    return QItemDelegate::sizeHint(option, index) + QSize(3, 4);
}

bool QtPropertyEditorDelegate::eventFilter(QObject* object, QEvent* event)
{
    // Opening a dialog from the editor (a file or colour chooser) takes the
    // window's focus; that must neither commit nor close the editor.
    if (event->type() == QEvent::FocusOut &&
        static_cast<QFocusEvent*>(event)->reason() == Qt::ActiveWindowFocusReason) {
        return false;
    }
    // Escape, Enter and Return reaching the editor are handled here as for
    // any item view editor.
    return QItemDelegate::eventFilter(object, event);
}

// Has to be called before the item is deleted, or editedItem would return a dangling pointer.
void QtPropertyEditorDelegate::forgetItem(QTreeWidgetItem* item)
{
    if (m_editedItem == item) {
        m_editedItem = nullptr;
    }
}

void QtPropertyEditorDelegate::slotEditorDestroyed(QObject* object)
{
    // The widget part is already destroyed when this signal arrives, so the pointer serves only as
    // a key and is not dereferenced.
    m_editorToProperty.remove(object);
    // If another editor has been opened in the meantime, the late end of the old one must not
    // clear the new one's record.
    if (m_editedWidget == object) {
        m_editedWidget = nullptr;
        m_editedItem = nullptr;
    }
}
