/*
 * Holds the property graph, in which one property may sit under several parents, and passes each
 * effective change on to the property's manager. Links are kept on both sides, in subItems of the
 * parent and parentItems of the child, and must be changed together before the manager is
 * notified. Values are not stored here but asked of the manager. The memory of a deleted property
 * is normally held back until the event loop runs again.
 */
#include "qtpropertybrowser.h"

#include <QCoreApplication>
#include <QThread>
#include <QTimer>

#include <vector>

namespace {
std::vector<void*>& pendingStorage()
{
    static std::vector<void*> pending;
    return pending;
}

bool releaseScheduled = false;

void releasePendingStorage()
{
    // Reset before the storage is freed, so a later deletion schedules a new release. Swapping the
    // list out leaves the shared one empty for new entries.
    releaseScheduled = false;
    std::vector<void*> pending;
    pending.swap(pendingStorage());
    // The destructors have already run by now; this frees raw memory only.
    for (void* p : pending) {
        ::operator delete(p);
    }
}
} // namespace

void* QtProperty::operator new(std::size_t size)
{
    return ::operator new(size);
}

// Defers freeing so that a property created before the next event loop pass cannot get the address
// of one just deleted, which matters wherever pointers serve as keys.
void QtProperty::operator delete(void* p)
{
    if (!p) {
        return;
    }
    QCoreApplication* app = QCoreApplication::instance();
    // Without a running application no timer would fire, and the pending list has no lock, so
    // other threads must not touch it. Both cases free at once.
    if (!app || QCoreApplication::closingDown() || app->thread() != QThread::currentThread()) {
        ::operator delete(p);
        return;
    }
    static bool postRoutineAdded = false;
    if (!postRoutineAdded) {
        postRoutineAdded = true;
        // Frees what is still waiting when the application is destroyed before the timer fires.
        qAddPostRoutine(releasePendingStorage);
    }
    pendingStorage().push_back(p);
    // One timer serves all deletions made before it fires: deleting ten properties in a row queues
    // ten blocks but a single release.
    if (!releaseScheduled) {
        releaseScheduled = true;
        QTimer::singleShot(0, app, releasePendingStorage);
    }
}

class QtPropertyPrivate
{
public:
    QList<QtProperty*> subItems;
    QSet<QtProperty*> parentItems;
    QString toolTip;
    QString statusTip;
    QString whatsThis;
    QString name;
    bool enabled = true;
    bool modified = false;
};

QtProperty::QtProperty(QtAbstractPropertyManager* manager) : d_ptr(new QtPropertyPrivate), m_manager(manager) {}

QtProperty::~QtProperty()
{
    // Leave every parent first, so browsers drop the items shown under them.
    const QSet<QtProperty*> parents = d_ptr->parentItems;
    // Iterates over a copy because the loop removes entries from parentItems. Each parent's
    // manager hears of the removal after both links are cut.
    for (QtProperty* parent : parents) {
        parent->d_ptr->subItems.removeAll(this);
        d_ptr->parentItems.remove(parent);
        parent->m_manager->notifyRemoved(this, parent);
    }
    // Browsers drop top-level items and factories their editors here; the
    // manager's clean-up may delete sub-properties, which then leave us.
    m_manager->notifyDestroyed(this);
    // Read after notifyDestroyed, so children deleted during that call are no longer in the list.
    // Those remaining are not deleted; they only lose their link to this parent.
    const QList<QtProperty*> children = d_ptr->subItems;
    for (QtProperty* child : children) {
        child->d_ptr->parentItems.remove(this);
    }
    delete d_ptr;
}

QList<QtProperty*> QtProperty::subProperties() const
{
    return d_ptr->subItems;
}

QtAbstractPropertyManager* QtProperty::propertyManager() const
{
    return m_manager;
}

QString QtProperty::toolTip() const
{
    return d_ptr->toolTip;
}

QString QtProperty::statusTip() const
{
    return d_ptr->statusTip;
}

QString QtProperty::whatsThis() const
{
    return d_ptr->whatsThis;
}

QString QtProperty::propertyName() const
{
    return d_ptr->name;
}

bool QtProperty::isEnabled() const
{
    return d_ptr->enabled;
}

bool QtProperty::isModified() const
{
    return d_ptr->modified;
}

bool QtProperty::hasValue() const
{
    return m_manager->hasValue(this);
}

QIcon QtProperty::valueIcon() const
{
    return m_manager->valueIcon(this);
}

QString QtProperty::valueText() const
{
    return m_manager->valueText(this);
}

QString QtProperty::displayText() const
{
    return m_manager->displayText(this);
}

void QtProperty::setToolTip(const QString& text)
{
    // Setting the same text again returns early and so causes no notification; the other setters
    // follow the same rule.
    if (d_ptr->toolTip == text) {
        return;
    }
    d_ptr->toolTip = text;
    propertyChanged();
}

void QtProperty::setStatusTip(const QString& text)
{
    if (d_ptr->statusTip == text) {
        return;
    }
    d_ptr->statusTip = text;
    propertyChanged();
}

void QtProperty::setWhatsThis(const QString& text)
{
    if (d_ptr->whatsThis == text) {
        return;
    }
    d_ptr->whatsThis = text;
    propertyChanged();
}

void QtProperty::setPropertyName(const QString& text)
{
    if (d_ptr->name == text) {
        return;
    }
    d_ptr->name = text;
    propertyChanged();
}

void QtProperty::setEnabled(bool enable)
{
    if (d_ptr->enabled == enable) {
        return;
    }
    d_ptr->enabled = enable;
    propertyChanged();
}

void QtProperty::setModified(bool modified)
{
    if (d_ptr->modified == modified) {
        return;
    }
    d_ptr->modified = modified;
    propertyChanged();
}

bool QtProperty::isSubProperty() const
{
    return !d_ptr->parentItems.isEmpty();
}

void QtProperty::addSubProperty(QtProperty* property)
{
    // Passing the last child as the predecessor appends; with no children, null leads to position
    // 0, which is the same place.
    QtProperty* after = d_ptr->subItems.isEmpty() ? nullptr : d_ptr->subItems.last();
    insertSubProperty(property, after);
}

// Inserts property right behind afterProperty, or at the front when that is null. Null, the
// property itself, an existing child or an unknown predecessor is silently ignored.
void QtProperty::insertSubProperty(QtProperty* property, QtProperty* afterProperty)
{
    if (!property || property == this || d_ptr->subItems.contains(property)) {
        return;
    }
    if (afterProperty && !d_ptr->subItems.contains(afterProperty)) {
        return;
    }
    // Refuse cycles: this must not lie below property.
    QList<QtProperty*> pending = property->subProperties();
    // Walks everything below property level by level. It ends because no cycle is ever let in,
    // though a property with two parents may be visited twice.
    while (!pending.isEmpty()) {
        QtProperty* p = pending.takeFirst();
        if (p == this) {
            return;
        }
        pending += p->subProperties();
    }
    // With children A and B and afterProperty A, the index is 0 + 1, giving A, property, B.
    const int pos = afterProperty ? d_ptr->subItems.indexOf(afterProperty) + 1 : 0;
    d_ptr->subItems.insert(pos, property);
    property->d_ptr->parentItems.insert(this);
    m_manager->notifyInserted(property, this, afterProperty);
}

// Only unlinks: the property stays alive and keeps its other parents.
void QtProperty::removeSubProperty(QtProperty* property)
{
    if (!property || !d_ptr->subItems.contains(property)) {
        return;
    }
    d_ptr->subItems.removeAll(property);
    property->d_ptr->parentItems.remove(this);
    m_manager->notifyRemoved(property, this);
}

void QtProperty::propertyChanged()
{
    m_manager->notifyChanged(this);
}
