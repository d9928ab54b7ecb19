/*
 * Keeps a path and a dialog filter per property. Both setters go through qtSetPropertyField, each
 * naming the field to write and the signal that goes with it.
 */
#include "QtFilePathPropertyManager.h"

#include "QtPropertyField.h"

QtFilePathPropertyManager::~QtFilePathPropertyManager()
{
    clear();
}

QString QtFilePathPropertyManager::filterName(const QtProperty* property) const
{
    // An unknown property gives an empty filter, taken from a default-constructed record.
    return m_values.value(property).filter;
}

void QtFilePathPropertyManager::setValue(QtProperty* property, const QString& val)
{
    qtSetPropertyField(this, m_values, property, &Data::value, val, &QtFilePathPropertyManager::valueChanged);
}

void QtFilePathPropertyManager::setFilterName(QtProperty* property, const QString& filterName)
{
    qtSetPropertyField(this, m_values, property, &Data::filter, filterName,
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
