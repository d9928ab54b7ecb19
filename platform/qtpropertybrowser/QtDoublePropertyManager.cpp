/*
 * Keeps a double per property together with its range, step, precision and read-only flag. The
 * value, range, step and read-only setters hand over to a QtRangeStore made for the one call on
 * top of m_values, while the precision goes through qtSetPropertyField.
 */
#include "qtpropertymanager.h"

#include "QtPropertyField.h"

#include "QtRangeStore.h"

#include <QLocale>

QtDoublePropertyManager::~QtDoublePropertyManager()
{
    clear();
}

int QtDoublePropertyManager::decimals(const QtProperty* property) const
{
    // An unknown property gives the precision of a default-constructed record.
    return m_values.value(property).decimals;
}

void QtDoublePropertyManager::setDecimals(QtProperty* property, int prec)
{
    // Bounded to 0 to 13 before it is stored: 20 becomes 13 and -1 becomes 0.
    qtSetPropertyField(this, m_values, property, &QtDoublePropertyManager::Data::decimals, qBound(0, prec, 13),
                       &QtDoublePropertyManager::decimalsChanged);
}

void QtDoublePropertyManager::setValue(QtProperty* property, double val)
{
    QtRangeStore(this, m_values).setValue(property, val);
}

void QtDoublePropertyManager::setMinimum(QtProperty* property, double minVal)
{
    QtRangeStore(this, m_values).setMinimum(property, minVal);
}

void QtDoublePropertyManager::setMaximum(QtProperty* property, double maxVal)
{
    QtRangeStore(this, m_values).setMaximum(property, maxVal);
}

void QtDoublePropertyManager::setRange(QtProperty* property, double minVal, double maxVal)
{
    QtRangeStore(this, m_values).setRange(property, minVal, maxVal);
}

void QtDoublePropertyManager::setSingleStep(QtProperty* property, double step)
{
    QtRangeStore(this, m_values).setSingleStep(property, step);
}

void QtDoublePropertyManager::setReadOnly(QtProperty* property, bool readOnly)
{
    QtRangeStore(this, m_values).setReadOnly(property, readOnly);
}

QString QtDoublePropertyManager::valueText(const QtProperty* property) const
{
    const auto it = m_values.constFind(property);
    // Fixed notation in the default locale: 1.5 with two decimals reads "1.50" in English and
    // "1,50" in German.
    return it == m_values.constEnd() ? QString() : QLocale().toString(it->value, 'f', it->decimals);
}
