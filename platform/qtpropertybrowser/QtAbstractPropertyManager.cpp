/*
 * Owns a set of properties and passes on their life events as signals. addProperty creates, names,
 * registers and initializes a property; notifyDestroyed undoes this when one goes away. The value
 * functions are neutral defaults: empty text, empty icon, normal echo.
 */
#include "qtpropertybrowser.h"

class QtAbstractPropertyManagerPrivate
{
public:
    QSet<QtProperty*> properties;
};

QtAbstractPropertyManager::QtAbstractPropertyManager(QObject* parent)
    : QObject(parent), d_ptr(new QtAbstractPropertyManagerPrivate)
{
}

QtAbstractPropertyManager::~QtAbstractPropertyManager()
{
    // Must precede the delete, because notifyDestroyed works on the set in d_ptr.
    clear();
    delete d_ptr;
}

QSet<QtProperty*> QtAbstractPropertyManager::properties() const
{
    return d_ptr->properties;
}

void QtAbstractPropertyManager::clear() const
{
    // Deleting one property may delete others (compound values), so take
    // them one at a time from the live set.
    while (!d_ptr->properties.isEmpty()) {
        // The loop ends only if each deletion takes the property out of the set, which is done by
        // notifyDestroyed.
        delete *d_ptr->properties.begin();
    }
}

QtProperty* QtAbstractPropertyManager::addProperty(const QString& name)
{
    QtProperty* property = createProperty();
    // createProperty may give null; then nothing is registered and the caller gets null.
    if (property) {
        property->setPropertyName(name);
        d_ptr->properties.insert(property);
        initializeProperty(property);
    }
    return property;
}

bool QtAbstractPropertyManager::hasValue(const QtProperty*) const
{
    return true;
}

QIcon QtAbstractPropertyManager::valueIcon(const QtProperty*) const
{
    return QIcon();
}

QString QtAbstractPropertyManager::valueText(const QtProperty*) const
{
    return QString();
}

QString QtAbstractPropertyManager::displayText(const QtProperty* property) const
{
    return valueText(property);
}

QLineEdit::EchoMode QtAbstractPropertyManager::echoMode(const QtProperty*) const
{
    return QLineEdit::Normal;
}

void QtAbstractPropertyManager::uninitializeProperty(QtProperty*) {}

QtProperty* QtAbstractPropertyManager::createProperty()
{
    return new QtProperty(this);
}

void QtAbstractPropertyManager::notifyInserted(QtProperty* property, QtProperty* parent, QtProperty* after)
{
    emit propertyInserted(property, parent, after);
}

void QtAbstractPropertyManager::notifyRemoved(QtProperty* property, QtProperty* parent)
{
    emit propertyRemoved(property, parent);
}

void QtAbstractPropertyManager::notifyChanged(QtProperty* property)
{
    emit propertyChanged(property);
}

void QtAbstractPropertyManager::notifyDestroyed(QtProperty* property)
{
    // A property that is not registered, or no longer is, is skipped, so it is announced and
    // uninitialized only once.
    if (!d_ptr->properties.contains(property)) {
        return;
    }
    // Listeners run first, while the property is still registered and uninitializeProperty has not
    // yet been called.
    emit propertyDestroyed(property);
    uninitializeProperty(property);
    d_ptr->properties.remove(property);
}
