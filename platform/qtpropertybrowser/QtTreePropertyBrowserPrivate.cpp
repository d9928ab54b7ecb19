/*
 * Builds the tree view and keeps one row for each browser item, paired through m_indexToItem and
 * m_itemToIndex, which are filled and emptied together. Inserted and changed browser items end in
 * updateItem, which copies the property's texts, icons and enabled state into the row. In the
 * other direction the view's signals go to slots of q_ptr, which pass them back here to be
 * translated from rows or model indexes into browser items. Tree and browser each have a current
 * item, and m_browserChangedBlocked keeps one from answering the other. init comes first, since it
 * creates the view and the delegate.
 */
#include "QtTreePropertyBrowserPrivate.h"

#include "QtPropertyEditorDelegate.h"
#include "QtPropertyEditorView.h"

#include <QApplication>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>

namespace {
// Branch indicator for rows of properties without value when the root is
// not decorated: closed as the Off state, open as the On state.
QIcon drawExpandIcon()
{
    QIcon icon;
    const QStyle* style = QApplication::style();
    const QSize size(14, 14);
    QStyleOption opt;
    opt.rect = QRect(QPoint(0, 0), size);
    opt.palette = QApplication::palette();
    // The two arrays run in step: the Selected pixmaps reuse the Active colours, and only the
    // Disabled ones lack State_Enabled. Three modes with two states each give six pixmaps.
    const QPalette::ColorGroup groups[3] = {QPalette::Active, QPalette::Disabled, QPalette::Active};
    const QIcon::Mode modes[3] = {QIcon::Normal, QIcon::Disabled, QIcon::Selected};
    for (int i = 0; i < 3; ++i) {
        opt.palette.setCurrentColorGroup(groups[i]);
        for (const bool open : {false, true}) {
            QPixmap pixmap(size);
            pixmap.fill(Qt::transparent);
            {
                // The inner block ends the painter before the pixmap is handed to the icon.
                QPainter painter(&pixmap);
                opt.state = QStyle::State_Children | (open ? QStyle::State_Open : QStyle::State_None);
                if (groups[i] != QPalette::Disabled) {
                    opt.state |= QStyle::State_Enabled;
                }
                style->drawPrimitive(QStyle::PE_IndicatorBranch, &opt, &painter);
            }
            icon.addPixmap(pixmap, modes[i], open ? QIcon::On : QIcon::Off);
        }
    }
    return icon;
}
} // namespace

QtTreePropertyBrowserPrivate::QtTreePropertyBrowserPrivate(QtTreePropertyBrowser* q) : QObject(nullptr), q_ptr(q) {}

void QtTreePropertyBrowserPrivate::init(QWidget* parent)
{
    auto* layout = new QHBoxLayout(parent);
    layout->setContentsMargins(0, 0, 0, 0);
    m_treeWidget = new QtPropertyEditorView(parent);
    m_treeWidget->setEditorPrivate(this);
    m_treeWidget->setIconSize(QSize(18, 18));
    layout->addWidget(m_treeWidget);

    m_treeWidget->setColumnCount(2);
    // Translated here first, then in the browser's own context.
    const QByteArray property = tr("Property").toUtf8();
    const QByteArray value = tr("Value").toUtf8();
    // A lookup that finds nothing returns its key, so an untranslated label stays Property or
    // Value. A text found by the first lookup becomes the key of the second. The byte arrays are
    // named variables because constData points into them during the calls.
    m_treeWidget->setHeaderLabels({QCoreApplication::translate("QtTreePropertyBrowser", property.constData()),
                                   QCoreApplication::translate("QtTreePropertyBrowser", value.constData())});
    m_treeWidget->setAlternatingRowColors(true);
    // The edit key is the only built-in trigger left on; a double click opens no editor through
    // the view's own triggers.
    m_treeWidget->setEditTriggers(QAbstractItemView::EditKeyPressed);
    m_delegate = new QtPropertyEditorDelegate(parent);
    m_delegate->setEditorPrivate(this);
    m_treeWidget->setItemDelegate(m_delegate);
    m_treeWidget->header()->setSectionsMovable(false);
    m_treeWidget->header()->setSectionResizeMode(QHeaderView::Stretch);
    m_expandIcon = drawExpandIcon();

    // These connections are matched by signature text at run time, so renaming a slot or changing
    // its parameters still compiles but leaves the signal unconnected with a warning.
    connect(m_treeWidget, SIGNAL(rightButtonMenu(QTreeWidgetItem*)), q_ptr,
            SLOT(slotRightButtonMenu(QTreeWidgetItem*)));
    connect(m_treeWidget, SIGNAL(mouseDoubleClickItem(QTreeWidgetItem*)), q_ptr,
            SLOT(slotMouseDoubleClickItem(QTreeWidgetItem*)));
    connect(m_treeWidget, SIGNAL(mousePressItem(QTreeWidgetItem*)), q_ptr, SLOT(slotMousePressItem(QTreeWidgetItem*)));
    connect(m_treeWidget, SIGNAL(dropItem(QTreeWidgetItem*, QTreeWidgetItem*)), q_ptr,
            SLOT(slotDropItem(QTreeWidgetItem*, QTreeWidgetItem*)));
    connect(m_treeWidget, SIGNAL(collapsed(const QModelIndex&)), q_ptr, SLOT(slotCollapsed(const QModelIndex&)));
    connect(m_treeWidget, SIGNAL(expanded(const QModelIndex&)), q_ptr, SLOT(slotExpanded(const QModelIndex&)));
    connect(m_treeWidget, SIGNAL(currentItemChanged(QTreeWidgetItem*, QTreeWidgetItem*)), q_ptr,
            SLOT(slotCurrentTreeItemChanged(QTreeWidgetItem*, QTreeWidgetItem*)));
}

QWidget* QtTreePropertyBrowserPrivate::createEditor(QtProperty* property, QWidget* parent) const
{
    return q_ptr->createEditor(property, parent);
}

QtBrowserItem* QtTreePropertyBrowserPrivate::currentItem() const
{
    if (QTreeWidgetItem* item = m_treeWidget->currentItem()) {
        return m_itemToIndex.value(item);
    }
    return nullptr;
}

QTreeWidgetItem* QtTreePropertyBrowserPrivate::editedItem() const
{
    // The delegate is null until init has created it.
    return m_delegate ? m_delegate->editedItem() : nullptr;
}

void QtTreePropertyBrowserPrivate::editItem(QtBrowserItem* index)
{
    if (QTreeWidgetItem* item = m_indexToItem.value(index)) {
        // Column 1 holds the value. Making the row current first also carries a changed current
        // item over to the browser, through slotCurrentTreeItemChanged.
        m_treeWidget->setCurrentItem(item, 1);
        m_treeWidget->editItem(item, 1);
    }
}

QtProperty* QtTreePropertyBrowserPrivate::indexToProperty(const QModelIndex& index) const
{
    QtBrowserItem* browserItem = indexToBrowserItem(index);
    return browserItem ? browserItem->property() : nullptr;
}

QTreeWidgetItem* QtTreePropertyBrowserPrivate::indexToItem(const QModelIndex& index) const
{
    return m_treeWidget->indexToItem(index);
}

QtBrowserItem* QtTreePropertyBrowserPrivate::indexToBrowserItem(const QModelIndex& index) const
{
    // A row that is not in the map gives null, so callers test the result before using it.
    return m_itemToIndex.value(indexToItem(index));
}

bool QtTreePropertyBrowserPrivate::lastColumn(int column) const
{
    // Compares the place on screen, not the column number; with two columns in their usual order,
    // column 1 gives true.
    return m_treeWidget->header()->visualIndex(column) == m_treeWidget->columnCount() - 1;
}

void QtTreePropertyBrowserPrivate::disableItem(QTreeWidgetItem* item) const
{
    Qt::ItemFlags flags = item->flags();
    // A row that is already disabled ends the recursion, and its children are not visited.
    if (flags & Qt::ItemIsEnabled) {
        flags &= ~Qt::ItemIsEnabled;
        item->setFlags(flags);
        m_delegate->forgetItem(item);
        for (int i = 0; i < item->childCount(); ++i) {
            disableItem(item->child(i));
        }
    }
}

void QtTreePropertyBrowserPrivate::enableItem(QTreeWidgetItem* item) const
{
    Qt::ItemFlags flags = item->flags();
    flags |= Qt::ItemIsEnabled;
    item->setFlags(flags);
    for (int i = 0; i < item->childCount(); ++i) {
        QTreeWidgetItem* child = item->child(i);
        QtBrowserItem* index = m_itemToIndex.value(child);
        // Goes down only into children whose own property is enabled. A child with a disabled
        // property is skipped together with everything below it.
        if (index && index->property()->isEnabled()) {
            enableItem(child);
        }
    }
}

bool QtTreePropertyBrowserPrivate::hasValue(QTreeWidgetItem* item) const
{
    QtBrowserItem* index = m_itemToIndex.value(item);
    return index ? index->property()->hasValue() : false;
}

void QtTreePropertyBrowserPrivate::propertyInserted(QtBrowserItem* index, QtBrowserItem* afterIndex)
{
    // A null afterIndex finds no row, and QTreeWidgetItem then places the new one first among its
    // siblings. The parent's row has to exist already: without it the new row lands at the top
    // level.
    QTreeWidgetItem* afterItem = m_indexToItem.value(afterIndex);
    QTreeWidgetItem* parentItem = m_indexToItem.value(index->parent());
    QTreeWidgetItem* newItem =
        parentItem ? new QTreeWidgetItem(parentItem, afterItem) : new QTreeWidgetItem(m_treeWidget, afterItem);
    // Both maps are filled before updateItem, which returns at once for a row it cannot find
    // there.
    m_itemToIndex[newItem] = index;
    m_indexToItem[index] = newItem;
    newItem->setFlags(newItem->flags() | Qt::ItemIsEditable);
    newItem->setExpanded(true);
    updateItem(newItem);
}

void QtTreePropertyBrowserPrivate::propertyRemoved(QtBrowserItem* index)
{
    QTreeWidgetItem* item = m_indexToItem.take(index);
    if (!item) {
        return;
    }
    // Cleared while the row still exists, so the browser's current item becomes null as well.
    // Otherwise the view would choose a neighbouring row when this one is deleted.
    if (m_treeWidget->currentItem() == item) {
        m_treeWidget->setCurrentItem(nullptr);
    }
    m_delegate->forgetItem(item);
    m_itemToIndex.remove(item);
    // The delegate and both maps have let go of the row by now. Deleting it also deletes its child
    // rows without touching the maps, so children have to be removed before their parent.
    delete item;
}

void QtTreePropertyBrowserPrivate::propertyChanged(QtBrowserItem* index)
{
    if (QTreeWidgetItem* item = m_indexToItem.value(index)) {
        updateItem(item);
    }
}

void QtTreePropertyBrowserPrivate::updateItem(QTreeWidgetItem* item)
{
    QtBrowserItem* index = m_itemToIndex.value(item);
    if (!index) {
        return;
    }
    QtProperty* property = index->property();
    QIcon nameIcon;
    if (property->hasValue()) {
        const QString toolTip = property->toolTip();
        const QString text = property->displayText();
        // Without a tool tip of its own the value cell shows its full text, which helps when the
        // column cuts it off.
        item->setToolTip(1, toolTip.isEmpty() ? text : toolTip);
        item->setIcon(1, property->valueIcon());
        item->setText(1, text);
    } else if (m_markPropertiesWithoutValue && !m_treeWidget->rootIsDecorated()) {
        nameIcon = m_expandIcon;
    }
    // An empty icon clears one set earlier, for example after the root became decorated.
    item->setIcon(0, nameIcon);
    // A property without value has nothing for column 1, so its name takes the whole row.
    item->setFirstColumnSpanned(!property->hasValue());
    item->setToolTip(0, property->toolTip().isEmpty() ? property->propertyName() : property->toolTip());
    item->setStatusTip(0, property->statusTip());
    item->setWhatsThis(0, property->whatsThis());
    item->setText(0, property->propertyName());

    const bool wasEnabled = item->flags() & Qt::ItemIsEnabled;
    bool isEnabled = false;
    if (property->isEnabled()) {
        // A row is enabled only if its property and its parent row both are: an enabled property
        // below a disabled row gives false. A top-level row depends on its property alone.
        QTreeWidgetItem* parent = item->parent();
        isEnabled = !parent || (parent->flags() & Qt::ItemIsEnabled);
    }
    // The subtree is walked only when the state really changes, not on every change of a value.
    if (wasEnabled != isEnabled) {
        if (isEnabled) {
            enableItem(item);
        } else {
            disableItem(item);
        }
    }
    m_treeWidget->viewport()->update();
}

void QtTreePropertyBrowserPrivate::slotCollapsed(const QModelIndex& index)
{
    if (QtBrowserItem* browserItem = indexToBrowserItem(index)) {
        emit q_ptr->collapsed(browserItem);
    }
}

void QtTreePropertyBrowserPrivate::slotExpanded(const QModelIndex& index)
{
    if (QtBrowserItem* browserItem = indexToBrowserItem(index)) {
        emit q_ptr->expanded(browserItem);
    }
}

void QtTreePropertyBrowserPrivate::slotCurrentBrowserItemChanged(QtBrowserItem* item)
{
    // Skips changes that came from the tree and rows that are already current. A null item, or one
    // without a row, clears the tree's current row.
    if (!m_browserChangedBlocked && item != currentItem()) {
        m_treeWidget->setCurrentItem(m_indexToItem.value(item));
    }
}

void QtTreePropertyBrowserPrivate::slotCurrentTreeItemChanged(QTreeWidgetItem* current, QTreeWidgetItem*)
{
    QtBrowserItem* browserItem = current ? m_itemToIndex.value(current) : nullptr;
    // setCurrentItem can emit currentItemChanged, which leads into slotCurrentBrowserItemChanged
    // before the call returns; the flag makes that call do nothing.
    m_browserChangedBlocked = true;
    q_ptr->setCurrentItem(browserItem);
    m_browserChangedBlocked = false;
}
