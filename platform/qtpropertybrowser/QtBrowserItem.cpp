/*
 * Gives read access to an item's place in the tree; QtAbstractPropertyBrowserPrivate does the
 * linking.
 */
#include "QtAbstractPropertyBrowserPrivate.h"

QtBrowserItem::QtBrowserItem(QtAbstractPropertyBrowser* browser, QtProperty* property, QtBrowserItem* parent)
    : d_ptr(new QtBrowserItemPrivate{browser, property, parent, {}})
{
}

// Frees only the item's own data; the child items and the property are left alone.
QtBrowserItem::~QtBrowserItem()
{
    delete d_ptr;
}

QtProperty* QtBrowserItem::property() const
{
    return d_ptr->property;
}

QtBrowserItem* QtBrowserItem::parent() const
{
    return d_ptr->parent;
}

QList<QtBrowserItem*> QtBrowserItem::children() const
{
    return d_ptr->children;
}

QtAbstractPropertyBrowser* QtBrowserItem::browser() const
{
    return d_ptr->browser;
}
