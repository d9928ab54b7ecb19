#pragma once
// Private parts of the abstract browser and of its items.
#include "qtpropertybrowser.h"

#include <QMap>
#include <QPair>

class QtBrowserItemPrivate
{
public:
    QtAbstractPropertyBrowser* browser;
    QtProperty* property;
    QtBrowserItem* parent;
    QList<QtBrowserItem*> children;
};

class QtAbstractPropertyBrowserPrivate
{
public:
    explicit QtAbstractPropertyBrowserPrivate(QtAbstractPropertyBrowser* q) : q_ptr(q) {}

    QtBrowserItem* createBrowserIndex(QtProperty* property, QtBrowserItem* parentIndex, QtBrowserItem* afterIndex);
    void removeBrowserIndex(QtBrowserItem* index);
    void attach(QtProperty* property);
    void detach(QtProperty* property);

    static QtBrowserItemPrivate* itemData(QtBrowserItem* item) { return item->d_ptr; }

    QtAbstractPropertyBrowser* q_ptr;
    QList<QtProperty*> topLevelProperties;
    QList<QtBrowserItem*> topLevelIndexes;
    QMap<QtProperty*, QtBrowserItem*> topLevelPropertyToIndex;
    QMap<QtProperty*, QList<QtBrowserItem*>> propertyToIndexes;
    // Number of items in this browser whose property each manager holds; the
    // browser listens to a manager while it is above zero.
    QMap<QtAbstractPropertyManager*, int> managerUse;
    QMap<QtAbstractPropertyManager*, QtAbstractEditorFactoryBase*> managerToFactory;
    QtBrowserItem* currentItem = nullptr;

    // Joins of one factory and one manager, counted over all browsers, so
    // that a factory is parted from a manager only when no browser uses it.
    static QMap<QPair<QtAbstractEditorFactoryBase*, QtAbstractPropertyManager*>, int>& joins();
};
