#include "QtFilePathPropertyManager.h"

#include "QtPropertyField.h"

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
    qtSetPropertyField(this, d_ptr->values, property, &QtFilePathPropertyManagerPrivate::Data::value, val,
                       &QtFilePathPropertyManager::valueChanged);
}

void QtFilePathPropertyManager::setFilterName(QtProperty* property, const QString& filterName)
{
    qtSetPropertyField(this, d_ptr->values, property, &QtFilePathPropertyManagerPrivate::Data::filter, filterName,
                       &QtFilePathPropertyManager::filterNameChanged);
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
