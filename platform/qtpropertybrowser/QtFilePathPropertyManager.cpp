#include "QtFilePathPropertyManager.h"

#include <QMap>

class QtFilePathPropertyManagerPrivate
{
public:
    struct Data
    {
        QString filter;
        QString value;
    };
    QMap<const QtProperty*, Data> values;
};

QtFilePathPropertyManager::QtFilePathPropertyManager(QObject* parent)
    : QtAbstractPropertyManager(parent), d_ptr(new QtFilePathPropertyManagerPrivate)
{
}

QtFilePathPropertyManager::~QtFilePathPropertyManager()
{
    clear();
    delete d_ptr;
}

QString QtFilePathPropertyManager::value(const QtProperty* property) const
{
    return d_ptr->values.value(property).value;
}

QString QtFilePathPropertyManager::filterName(const QtProperty* property) const
{
    return d_ptr->values.value(property).filter;
}

void QtFilePathPropertyManager::setValue(QtProperty* property, const QString& val)
{
    auto it = d_ptr->values.find(property);
    if (it == d_ptr->values.end() || it->value == val) {
        return;
    }
    it->value = val;
    emit propertyChanged(property);
    emit valueChanged(property, val);
}

void QtFilePathPropertyManager::setFilterName(QtProperty* property, const QString& filterName)
{
    auto it = d_ptr->values.find(property);
    if (it == d_ptr->values.end() || it->filter == filterName) {
        return;
    }
    it->filter = filterName;
    emit propertyChanged(property);
    emit filterNameChanged(property, filterName);
}

QString QtFilePathPropertyManager::valueText(const QtProperty* property) const
{
    return value(property);
}

QString QtFilePathPropertyManager::displayText(const QtProperty* property) const
{
    // What a line edit in normal echo mode shows: the path itself.
    return value(property);
}

void QtFilePathPropertyManager::initializeProperty(QtProperty* property)
{
    d_ptr->values[property] = QtFilePathPropertyManagerPrivate::Data();
}

void QtFilePathPropertyManager::uninitializeProperty(QtProperty* property)
{
    d_ptr->values.remove(property);
}
