/*
 * Presents browser items as rows of a tree widget and turns the widget's events into signals. The
 * base browser calls itemInserted, itemChanged and itemRemoved as properties change, and these
 * keep the rows in step. In the other direction, the private slots receive tree items or model
 * indexes and pass them on, as browser items where the signal calls for it.
 */
#pragma once
// Browser showing properties as a two-column tree (name, value).
#include "qtpropertybrowser.h"

class QModelIndex;
class QTreeWidgetItem;
class QtTreePropertyBrowserPrivate;

class QtTreePropertyBrowser : public QtAbstractPropertyBrowser
{
    Q_OBJECT
    Q_PROPERTY(int indentation READ indentation WRITE setIndentation)
    Q_PROPERTY(bool rootIsDecorated READ rootIsDecorated WRITE setRootIsDecorated)
    Q_PROPERTY(bool alternatingRowColors READ alternatingRowColors WRITE setAlternatingRowColors)
    Q_PROPERTY(bool headerVisible READ isHeaderVisible WRITE setHeaderVisible)
    Q_PROPERTY(ResizeMode resizeMode READ resizeMode WRITE setResizeMode)
    Q_PROPERTY(int splitterPosition READ splitterPosition WRITE setSplitterPosition)
    Q_PROPERTY(
        bool propertiesWithoutValueMarked READ propertiesWithoutValueMarked WRITE setPropertiesWithoutValueMarked)
public:
    // Has the names and order of QHeaderView::ResizeMode (Interactive is 0, ResizeToContents is
    // 3), so inserting or reordering entries would break a plain cast between the two.
    enum ResizeMode
    {
        Interactive,
        Stretch,
        Fixed,
        ResizeToContents
    };
    // Registers the names with the meta-object, so the resizeMode property can be read and written
    // as text.
    Q_ENUM(ResizeMode)

    explicit QtTreePropertyBrowser(QWidget* parent = nullptr);
    // Once this destructor has finished, itemRemoved is pure virtual again, so the base destructor
    // must not call it.
    ~QtTreePropertyBrowser() override;

    int indentation() const;
    void setIndentation(int i);
    bool rootIsDecorated() const;
    void setRootIsDecorated(bool show);
    bool alternatingRowColors() const;
    void setAlternatingRowColors(bool enable);
    bool isHeaderVisible() const;
    void setHeaderVisible(bool visible);
    ResizeMode resizeMode() const;
    void setResizeMode(ResizeMode mode);
    int splitterPosition() const;
    void setSplitterPosition(int position);
    // Concerns properties whose hasValue() is false.
    bool propertiesWithoutValueMarked() const;
    void setPropertiesWithoutValueMarked(bool mark);

    // False, or a no-op, for an item that has no row here.
    bool isExpanded(QtBrowserItem* item) const;
    void setExpanded(QtBrowserItem* item, bool expanded);
    bool isItemVisible(QtBrowserItem* item) const;
    void setItemVisible(QtBrowserItem* item, bool visible);

    void editItem(QtBrowserItem* item);

Q_SIGNALS:
    // Hands out a row of the inner tree. Such a pointer should not be kept, since the row goes
    // when its browser item is removed.
    void rightButtonMenu(QTreeWidgetItem* item);
    void mouseDoubleClickItem(QTreeWidgetItem* item);
    void mousePressItem(QTreeWidgetItem* item);
    void dropItem(QTreeWidgetItem* current, QTreeWidgetItem* previous);
    void collapsed(QtBrowserItem* item);
    void expanded(QtBrowserItem* item);

protected:
    void itemInserted(QtBrowserItem* item, QtBrowserItem* afterItem) override;
    void itemRemoved(QtBrowserItem* item) override;
    void itemChanged(QtBrowserItem* item) override;

private Q_SLOTS:
    void slotRightButtonMenu(QTreeWidgetItem* item);
    void slotMouseDoubleClickItem(QTreeWidgetItem* item);
    void slotMousePressItem(QTreeWidgetItem* item);
    void slotDropItem(QTreeWidgetItem* current, QTreeWidgetItem* previous);
    // The tree view reports a model index, which has to be mapped to its browser item before
    // collapsed can be emitted.
    void slotCollapsed(const QModelIndex& index);
    void slotExpanded(const QModelIndex& index);
    // This slot and the next carry the current item in opposite directions, so an update from one
    // side must not bounce back endlessly.
    void slotCurrentBrowserItemChanged(QtBrowserItem* item);
    void slotCurrentTreeItemChanged(QTreeWidgetItem* current, QTreeWidgetItem* previous);

private:
    QtTreePropertyBrowserPrivate* d_ptr;
    friend class QtTreePropertyBrowserPrivate;
};
