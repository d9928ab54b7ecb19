/*
 * Keeps a tree of QtBrowserItem objects in step with the properties shown. Adding a top-level
 * property builds an item for it and, recursively, for its sub-properties; from then on signals
 * from the properties' managers add, update and remove items, and the derived browser is told
 * through itemInserted, itemRemoved and itemChanged. A property can have several items, one per
 * place it appears, which is why the handlers look items up in propertyToIndexes. Separately,
 * managers are paired with the editor factories that createEditor uses, and these pairs are
 * counted in a table shared by all browsers.
 */
#include "QtAbstractPropertyBrowserPrivate.h"

QMap<QPair<QtAbstractEditorFactoryBase*, QtAbstractPropertyManager*>, int>& QtAbstractPropertyBrowserPrivate::joins()
{
    static QMap<QPair<QtAbstractEditorFactoryBase*, QtAbstractPropertyManager*>, int> table;
    return table;
}

void QtAbstractPropertyBrowserPrivate::attach(QtProperty* property)
{
    QtAbstractPropertyManager* manager = property->propertyManager();
    // Only a manager's first item gets past this test: with three items the count goes 1, 2, 3 and
    // the last two calls return. Connecting once per item would deliver each signal several times
    // and insert duplicate children.
    if (managerUse[manager]++ > 0) {
        return;
    }
    QObject::connect(manager, SIGNAL(propertyInserted(QtProperty*, QtProperty*, QtProperty*)), q_ptr,
                     SLOT(slotPropertyInserted(QtProperty*, QtProperty*, QtProperty*)));
    QObject::connect(manager, SIGNAL(propertyRemoved(QtProperty*, QtProperty*)), q_ptr,
                     SLOT(slotPropertyRemoved(QtProperty*, QtProperty*)));
    QObject::connect(manager, SIGNAL(propertyDestroyed(QtProperty*)), q_ptr, SLOT(slotPropertyDestroyed(QtProperty*)));
    QObject::connect(manager, SIGNAL(propertyChanged(QtProperty*)), q_ptr, SLOT(slotPropertyDataChanged(QtProperty*)));
    // addFactory may have made this same connection already; without the unique flag the slot
    // would run twice.
    QObject::connect(manager, SIGNAL(destroyed(QObject*)), q_ptr, SLOT(slotManagerDestroyed(QObject*)),
                     Qt::UniqueConnection);
}

void QtAbstractPropertyBrowserPrivate::detach(QtProperty* property)
{
    QtAbstractPropertyManager* manager = property->propertyManager();
    auto it = managerUse.find(manager);
    // Three items count down 2, 1, 0, and only the last call goes on to disconnect. A manager
    // without an entry is ignored.
    if (it == managerUse.end() || --it.value() > 0) {
        return;
    }
    managerUse.erase(it);
    QObject::disconnect(manager, SIGNAL(propertyInserted(QtProperty*, QtProperty*, QtProperty*)), q_ptr,
                        SLOT(slotPropertyInserted(QtProperty*, QtProperty*, QtProperty*)));
    QObject::disconnect(manager, SIGNAL(propertyRemoved(QtProperty*, QtProperty*)), q_ptr,
                        SLOT(slotPropertyRemoved(QtProperty*, QtProperty*)));
    QObject::disconnect(manager, SIGNAL(propertyDestroyed(QtProperty*)), q_ptr,
                        SLOT(slotPropertyDestroyed(QtProperty*)));
    QObject::disconnect(manager, SIGNAL(propertyChanged(QtProperty*)), q_ptr,
                        SLOT(slotPropertyDataChanged(QtProperty*)));
    // While the manager still has a factory here, its destroyed signal is needed so that
    // slotManagerDestroyed can drop that pairing.
    if (!managerToFactory.contains(manager)) {
        QObject::disconnect(manager, SIGNAL(destroyed(QObject*)), q_ptr, SLOT(slotManagerDestroyed(QObject*)));
    }
}

// Builds the item for property and the whole subtree below it; a null parentIndex means top level.
// Each item is entered in the lists before itemInserted runs, so the derived browser can already
// look it up, and a parent is announced before its children.
QtBrowserItem* QtAbstractPropertyBrowserPrivate::createBrowserIndex(QtProperty* property, QtBrowserItem* parentIndex,
                                                                    QtBrowserItem* afterIndex)
{
    auto* index = new QtBrowserItem(q_ptr, property, parentIndex);
    if (parentIndex) {
        QList<QtBrowserItem*>& siblings = parentIndex->d_ptr->children;
        // A null afterIndex means first place. With siblings A, B, C and afterIndex B, indexOf
        // gives 1 and the new item goes in at 2, before C. An item that is not found gives -1 and
        // so also lands at 0.
        const int pos = afterIndex ? siblings.indexOf(afterIndex) + 1 : 0;
        siblings.insert(pos, index);
    } else {
        topLevelPropertyToIndex[property] = index;
        const int pos = afterIndex ? topLevelIndexes.indexOf(afterIndex) + 1 : 0;
        topLevelIndexes.insert(pos, index);
    }
    propertyToIndexes[property].append(index);
    attach(property);
    q_ptr->itemInserted(index, afterIndex);

    // Handing each new child on as the predecessor of the next keeps the sub-properties in their
    // own order.
    QtBrowserItem* after = nullptr;
    const QList<QtProperty*> children = property->subProperties();
    for (QtProperty* child : children) {
        after = createBrowserIndex(child, index, after);
    }
    return index;
}

// Takes a subtree down from the leaves up. itemRemoved runs while the item is still linked to its
// parent and property, so the derived browser can still find its place.
void QtAbstractPropertyBrowserPrivate::removeBrowserIndex(QtBrowserItem* index)
{
    // children() returns a copy, which the loop needs because each recursive call shortens the
    // real list.
    const QList<QtBrowserItem*> children = index->children();
    for (int i = children.count() - 1; i >= 0; --i) {
        removeBrowserIndex(children.at(i));
    }
    q_ptr->itemRemoved(index);

    QtProperty* property = index->property();
    if (QtBrowserItem* parent = index->parent()) {
        parent->d_ptr->children.removeAll(index);
    } else {
        topLevelPropertyToIndex.remove(property);
        topLevelIndexes.removeAll(index);
    }
    // The reference points into the map, so it must not be used after the remove below.
    QList<QtBrowserItem*>& list = propertyToIndexes[property];
    list.removeAll(index);
    if (list.isEmpty()) {
        propertyToIndexes.remove(property);
    }
    // Cleared before the signal, so a slot that asks for currentItem() gets null and not the item
    // about to be deleted.
    if (currentItem == index) {
        currentItem = nullptr;
        emit q_ptr->currentItemChanged(nullptr);
    }
    delete index;
    // Reads the manager from the property, so the property itself must still be alive when its
    // items are removed.
    detach(property);
}

QtAbstractPropertyBrowser::QtAbstractPropertyBrowser(QWidget* parent)
    : QWidget(parent), d_ptr(new QtAbstractPropertyBrowserPrivate(this))
{
}

QtAbstractPropertyBrowser::~QtAbstractPropertyBrowser()
{
    // Items are left to the derived browser, which is gone already; only
    // the bookkeeping is dropped here.
    const QList<QtAbstractPropertyManager*> managers = d_ptr->managerToFactory.keys();
    // Works on a copy of the keys because each call takes an entry out of managerToFactory. Going
    // through this function also keeps the shared counts right for the other browsers.
    for (QtAbstractPropertyManager* manager : managers) {
        unsetFactoryForManager(manager);
    }
    // Each item is listed once under its property and does not delete its children, so this flat
    // pass deletes each item exactly once.
    for (auto it = d_ptr->propertyToIndexes.begin(); it != d_ptr->propertyToIndexes.end(); ++it) {
        for (QtBrowserItem* item : it.value()) {
            delete item;
        }
    }
    delete d_ptr;
}

QList<QtProperty*> QtAbstractPropertyBrowser::properties() const
{
    return d_ptr->topLevelProperties;
}

QList<QtBrowserItem*> QtAbstractPropertyBrowser::items(QtProperty* property) const
{
    return d_ptr->propertyToIndexes.value(property);
}

QtBrowserItem* QtAbstractPropertyBrowser::topLevelItem(QtProperty* property) const
{
    return d_ptr->topLevelPropertyToIndex.value(property);
}

QList<QtBrowserItem*> QtAbstractPropertyBrowser::topLevelItems() const
{
    return d_ptr->topLevelIndexes;
}

void QtAbstractPropertyBrowser::clear()
{
    const QList<QtProperty*> list = properties();
    for (int i = list.count() - 1; i >= 0; --i) {
        removeProperty(list.at(i));
    }
}

QtBrowserItem* QtAbstractPropertyBrowser::addProperty(QtProperty* property)
{
    QtProperty* after = d_ptr->topLevelProperties.isEmpty() ? nullptr : d_ptr->topLevelProperties.last();
    return insertProperty(property, after);
}

// Puts property after afterProperty, or first when that is null. Returns null and changes nothing
// if property is null or already top level, or if afterProperty is not top level.
QtBrowserItem* QtAbstractPropertyBrowser::insertProperty(QtProperty* property, QtProperty* afterProperty)
{
    if (!property || d_ptr->topLevelProperties.contains(property)) {
        return nullptr;
    }
    int pos = 0;
    if (afterProperty) {
        pos = d_ptr->topLevelProperties.indexOf(afterProperty);
        if (pos < 0) {
            return nullptr;
        }
        ++pos;
    }
    d_ptr->topLevelProperties.insert(pos, property);
    QtBrowserItem* afterIndex = afterProperty ? d_ptr->topLevelPropertyToIndex.value(afterProperty) : nullptr;
    return d_ptr->createBrowserIndex(property, nullptr, afterIndex);
}

// Removes the top-level item and its subtree; items of the same property below other parents stay.
void QtAbstractPropertyBrowser::removeProperty(QtProperty* property)
{
    if (!d_ptr->topLevelProperties.contains(property)) {
        return;
    }
    d_ptr->topLevelProperties.removeAll(property);
    if (QtBrowserItem* index = d_ptr->topLevelPropertyToIndex.value(property)) {
        d_ptr->removeBrowserIndex(index);
    }
}

// Parts the manager from its factory in this browser. If two browsers use the same pair, the first
// call lowers the count from 2 to 1 and leaves the factory connected; the second reaches 0 and
// breaks the connection.
void QtAbstractPropertyBrowser::unsetFactoryForManager(QtAbstractPropertyManager* manager)
{
    QtAbstractEditorFactoryBase* factory = d_ptr->managerToFactory.take(manager);
    if (!factory) {
        return;
    }
    auto& joins = QtAbstractPropertyBrowserPrivate::joins();
    const auto key = qMakePair(factory, manager);
    if (--joins[key] <= 0) {
        joins.remove(key);
        factory->breakConnection(manager);
    }
    // One factory can serve several managers, so its destroyed signal stays connected while
    // another entry still names it.
    bool factoryUsed = false;
    for (QtAbstractEditorFactoryBase* f : d_ptr->managerToFactory) {
        factoryUsed = factoryUsed || f == factory;
    }
    if (!factoryUsed) {
        disconnect(factory, SIGNAL(destroyed(QObject*)), this, SLOT(slotFactoryDestroyed(QObject*)));
    }
}

bool QtAbstractPropertyBrowser::addFactory(QtAbstractPropertyManager* manager, QtAbstractEditorFactoryBase* factory)
{
    if (!manager || !factory) {
        return false;
    }
    // Repeating an existing pairing must not raise the shared count, or a single unset would no
    // longer bring it to 0.
    if (d_ptr->managerToFactory.value(manager) == factory) {
        return false;
    }
    // Has to come before the new entry is written, as it finds the old factory through the old
    // entry.
    unsetFactoryForManager(manager);
    d_ptr->managerToFactory[manager] = factory;
    ++QtAbstractPropertyBrowserPrivate::joins()[qMakePair(factory, manager)];
    connect(factory, SIGNAL(destroyed(QObject*)), this, SLOT(slotFactoryDestroyed(QObject*)), Qt::UniqueConnection);
    connect(manager, SIGNAL(destroyed(QObject*)), this, SLOT(slotManagerDestroyed(QObject*)), Qt::UniqueConnection);
    return true;
}

QtBrowserItem* QtAbstractPropertyBrowser::currentItem() const
{
    return d_ptr->currentItem;
}

void QtAbstractPropertyBrowser::setCurrentItem(QtBrowserItem* item)
{
    if (item == d_ptr->currentItem) {
        return;
    }
    d_ptr->currentItem = item;
    emit currentItemChanged(item);
}

// Gives null when the property's manager has no factory in this browser, so callers must check the
// result.
QWidget* QtAbstractPropertyBrowser::createEditor(QtProperty* property, QWidget* parent)
{
    QtAbstractEditorFactoryBase* factory = d_ptr->managerToFactory.value(property->propertyManager());
    return factory ? factory->createEditor(property, parent) : nullptr;
}

// Adds one child item under each item of the parent. If the parent is not shown here the list is
// empty and nothing happens.
void QtAbstractPropertyBrowser::slotPropertyInserted(QtProperty* property, QtProperty* parent, QtProperty* after)
{
    const QList<QtBrowserItem*> parentIndexes = d_ptr->propertyToIndexes.value(parent);
    for (QtBrowserItem* parentIndex : parentIndexes) {
        QtBrowserItem* afterIndex = nullptr;
        if (after) {
            for (QtBrowserItem* child : parentIndex->children()) {
                if (child->property() == after) {
                    afterIndex = child;
                }
            }
        }
        d_ptr->createBrowserIndex(property, parentIndex, afterIndex);
    }
}

void QtAbstractPropertyBrowser::slotPropertyRemoved(QtProperty* property, QtProperty* parent)
{
    const QList<QtBrowserItem*> parentIndexes = d_ptr->propertyToIndexes.value(parent);
    for (QtBrowserItem* parentIndex : parentIndexes) {
        for (QtBrowserItem* child : parentIndex->children()) {
            if (child->property() == property) {
                // This deletes child, so the loop is left straight after it.
                d_ptr->removeBrowserIndex(child);
                break;
            }
        }
    }
}

// Acts on top-level properties only, as removeProperty ignores others.
void QtAbstractPropertyBrowser::slotPropertyDestroyed(QtProperty* property)
{
    removeProperty(property);
}

void QtAbstractPropertyBrowser::slotPropertyDataChanged(QtProperty* property)
{
    const QList<QtBrowserItem*> indexes = d_ptr->propertyToIndexes.value(property);
    for (QtBrowserItem* index : indexes) {
        itemChanged(index);
    }
}

// The factory is already being destroyed, so its pointer is only compared and breakConnection is
// not called. The pair's count is dropped whole, whatever its value, and other browsers handling
// the same signal then find nothing left to remove.
void QtAbstractPropertyBrowser::slotFactoryDestroyed(QObject* factory)
{
    auto& joins = QtAbstractPropertyBrowserPrivate::joins();
    for (auto it = d_ptr->managerToFactory.begin(); it != d_ptr->managerToFactory.end();) {
        if (it.value() == factory) {
            joins.remove(qMakePair(it.value(), it.key()));
            it = d_ptr->managerToFactory.erase(it);
        } else {
            ++it;
        }
    }
}

void QtAbstractPropertyBrowser::slotManagerDestroyed(QObject* manager)
{
    // The manager has deleted its properties already, so only the factory
    // join is left.
    for (auto it = d_ptr->managerToFactory.begin(); it != d_ptr->managerToFactory.end();) {
        if (it.key() == manager) {
            QtAbstractPropertyBrowserPrivate::joins().remove(qMakePair(it.value(), it.key()));
            it = d_ptr->managerToFactory.erase(it);
        } else {
            ++it;
        }
    }
    // A stale count would make attach treat a new manager at the same address as already
    // connected.
    for (auto it = d_ptr->managerUse.begin(); it != d_ptr->managerUse.end();) {
        it = it.key() == manager ? d_ptr->managerUse.erase(it) : std::next(it);
    }
}
