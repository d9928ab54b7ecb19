/*
 * Keeps integer properties within their bounds by handing each change to a temporary QtRangeStore,
 * which works directly on m_values and emits this manager's signals, so nothing is lost when the
 * temporary goes.
 */
#include "qtpropertymanager.h"

#include "QtRangeStore.h"

QtIntPropertyManager::~QtIntPropertyManager()
{
    clear();
}

void QtIntPropertyManager::setValue(QtProperty* property, int val)
{
    // With a range of 0 to 100, a val of 150 is stored and announced as 100.
    QtRangeStore(this, m_values).setValue(property, val);
}

void QtIntPropertyManager::setMinimum(QtProperty* property, int minVal)
{
    QtRangeStore(this, m_values).setMinimum(property, minVal);
}

void QtIntPropertyManager::setMaximum(QtProperty* property, int maxVal)
{
    QtRangeStore(this, m_values).setMaximum(property, maxVal);
}

void QtIntPropertyManager::setRange(QtProperty* property, int minVal, int maxVal)
{
    QtRangeStore(this, m_values).setRange(property, minVal, maxVal);
}

void QtIntPropertyManager::setSingleStep(QtProperty* property, int step)
{
    QtRangeStore(this, m_values).setSingleStep(property, step);
}

void QtIntPropertyManager::setReadOnly(QtProperty* property, bool readOnly)
{
    QtRangeStore(this, m_values).setReadOnly(property, readOnly);
}

QString QtIntPropertyManager::valueText(const QtProperty* property) const
{
    // The lookup tells an unknown property, shown as empty text, from one whose value is 0.
    const auto it = m_values.constFind(property);
    return it == m_values.constEnd() ? QString() : QString::number(it->value);
}
