#include "qtpropertymanager.h"

QtIntPropertyManager::QtIntPropertyManager(QObject* parent) : QtAbstractPropertyManager(parent) {}

QtIntPropertyManager::~QtIntPropertyManager()
{
    clear();
}

int QtIntPropertyManager::value(const QtProperty* property) const
{
    return m_values.value(property).value;
}

int QtIntPropertyManager::minimum(const QtProperty* property) const
{
    return m_values.value(property).minVal;
}

int QtIntPropertyManager::maximum(const QtProperty* property) const
{
    return m_values.value(property).maxVal;
}

int QtIntPropertyManager::singleStep(const QtProperty* property) const
{
    return m_values.value(property).singleStep;
}

bool QtIntPropertyManager::isReadOnly(const QtProperty* property) const
{
    return m_values.value(property).readOnly;
}

void QtIntPropertyManager::setValue(QtProperty* property, int val)
{
    auto it = m_values.find(property);
    if (it == m_values.end()) {
        return;
    }
    val = qBound(it->minVal, val, it->maxVal);
    if (it->value == val) {
        return;
    }
    it->value = val;
    emit propertyChanged(property);
    emit valueChanged(property, val);
}

void QtIntPropertyManager::setMinimum(QtProperty* property, int minVal)
{
    const auto it = m_values.constFind(property);
    if (it == m_values.constEnd()) {
        return;
    }
    setRange(property, minVal, qMax(minVal, it->maxVal));
}

void QtIntPropertyManager::setMaximum(QtProperty* property, int maxVal)
{
    const auto it = m_values.constFind(property);
    if (it == m_values.constEnd()) {
        return;
    }
    setRange(property, qMin(maxVal, it->minVal), maxVal);
}

void QtIntPropertyManager::setRange(QtProperty* property, int minVal, int maxVal)
{
    auto it = m_values.find(property);
    if (it == m_values.end()) {
        return;
    }
    if (maxVal < minVal) {
        qSwap(minVal, maxVal);
    }
    if (it->minVal == minVal && it->maxVal == maxVal) {
        return;
    }
    it->minVal = minVal;
    it->maxVal = maxVal;
    const int oldValue = it->value;
    it->value = qBound(minVal, oldValue, maxVal);
    const int newValue = it->value;
    emit rangeChanged(property, minVal, maxVal);
    if (newValue != oldValue) {
        emit propertyChanged(property);
        emit valueChanged(property, newValue);
    }
}

void QtIntPropertyManager::setSingleStep(QtProperty* property, int step)
{
    auto it = m_values.find(property);
    if (it == m_values.end()) {
        return;
    }
    step = qMax(0, step);
    if (it->singleStep == step) {
        return;
    }
    it->singleStep = step;
    emit singleStepChanged(property, step);
}

void QtIntPropertyManager::setReadOnly(QtProperty* property, bool readOnly)
{
    auto it = m_values.find(property);
    if (it == m_values.end() || it->readOnly == readOnly) {
        return;
    }
    it->readOnly = readOnly;
    emit propertyChanged(property);
    emit readOnlyChanged(property, readOnly);
}

QString QtIntPropertyManager::valueText(const QtProperty* property) const
{
    const auto it = m_values.constFind(property);
    return it == m_values.constEnd() ? QString() : QString::number(it->value);
}

void QtIntPropertyManager::initializeProperty(QtProperty* property)
{
    m_values[property] = Data();
}

void QtIntPropertyManager::uninitializeProperty(QtProperty* property)
{
    m_values.remove(property);
}
