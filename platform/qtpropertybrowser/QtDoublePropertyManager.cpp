#include "qtpropertymanager.h"

#include <QLocale>

QtDoublePropertyManager::QtDoublePropertyManager(QObject* parent) : QtAbstractPropertyManager(parent) {}

QtDoublePropertyManager::~QtDoublePropertyManager()
{
    clear();
}

double QtDoublePropertyManager::value(const QtProperty* property) const
{
    return m_values.value(property).value;
}

double QtDoublePropertyManager::minimum(const QtProperty* property) const
{
    return m_values.value(property).minVal;
}

double QtDoublePropertyManager::maximum(const QtProperty* property) const
{
    return m_values.value(property).maxVal;
}

double QtDoublePropertyManager::singleStep(const QtProperty* property) const
{
    return m_values.value(property).singleStep;
}

int QtDoublePropertyManager::decimals(const QtProperty* property) const
{
    return m_values.value(property).decimals;
}

void QtDoublePropertyManager::setDecimals(QtProperty* property, int prec)
{
    auto it = m_values.find(property);
    if (it == m_values.end()) {
        return;
    }
    prec = qBound(0, prec, 13);
    if (it->decimals == prec) {
        return;
    }
    it->decimals = prec;
    emit propertyChanged(property);
    emit decimalsChanged(property, prec);
}

bool QtDoublePropertyManager::isReadOnly(const QtProperty* property) const
{
    return m_values.value(property).readOnly;
}

void QtDoublePropertyManager::setValue(QtProperty* property, double val)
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

void QtDoublePropertyManager::setMinimum(QtProperty* property, double minVal)
{
    const auto it = m_values.constFind(property);
    if (it == m_values.constEnd()) {
        return;
    }
    setRange(property, minVal, qMax(minVal, it->maxVal));
}

void QtDoublePropertyManager::setMaximum(QtProperty* property, double maxVal)
{
    const auto it = m_values.constFind(property);
    if (it == m_values.constEnd()) {
        return;
    }
    setRange(property, qMin(maxVal, it->minVal), maxVal);
}

void QtDoublePropertyManager::setRange(QtProperty* property, double minVal, double maxVal)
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
    const double oldValue = it->value;
    it->value = qBound(minVal, oldValue, maxVal);
    const double newValue = it->value;
    emit rangeChanged(property, minVal, maxVal);
    if (newValue != oldValue) {
        emit propertyChanged(property);
        emit valueChanged(property, newValue);
    }
}

void QtDoublePropertyManager::setSingleStep(QtProperty* property, double step)
{
    auto it = m_values.find(property);
    if (it == m_values.end()) {
        return;
    }
    step = qMax(0.0, step);
    if (it->singleStep == step) {
        return;
    }
    it->singleStep = step;
    emit singleStepChanged(property, step);
}

void QtDoublePropertyManager::setReadOnly(QtProperty* property, bool readOnly)
{
    auto it = m_values.find(property);
    if (it == m_values.end() || it->readOnly == readOnly) {
        return;
    }
    it->readOnly = readOnly;
    emit propertyChanged(property);
    emit readOnlyChanged(property, readOnly);
}

QString QtDoublePropertyManager::valueText(const QtProperty* property) const
{
    const auto it = m_values.constFind(property);
    return it == m_values.constEnd() ? QString() : QLocale().toString(it->value, 'f', it->decimals);
}

void QtDoublePropertyManager::initializeProperty(QtProperty* property)
{
    m_values[property] = Data();
}

void QtDoublePropertyManager::uninitializeProperty(QtProperty* property)
{
    m_values.remove(property);
}
