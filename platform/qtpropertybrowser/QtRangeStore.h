#pragma once
// Value, range, single step and read-only state of bounded numbers, shared by
// the int and double managers. Works on the manager's own map of per-property
// data (with the members value, minVal, maxVal, singleStep and readOnly) and
// announces changes through the manager's signals.
#include "QtPropertyField.h"
#include "qtpropertybrowser.h"

#include <QMap>
#include <QtGlobal>

template <class Manager, class Data>
class QtRangeStore
{
public:
    using Value = decltype(Data::value);

    QtRangeStore(Manager* manager, QMap<const QtProperty*, Data>& values) : m_manager(manager), m_values(values) {}

    // Clamped into the range.
    void setValue(QtProperty* property, Value val)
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
        emit m_manager->propertyChanged(property);
        emit m_manager->valueChanged(property, val);
    }

    // Raises the maximum along when it falls below.
    void setMinimum(QtProperty* property, Value minVal)
    {
        const auto it = m_values.constFind(property);
        if (it == m_values.constEnd()) {
            return;
        }
        setRange(property, minVal, qMax(minVal, it->maxVal));
    }

    // Lowers the minimum along when it rises above.
    void setMaximum(QtProperty* property, Value maxVal)
    {
        const auto it = m_values.constFind(property);
        if (it == m_values.constEnd()) {
            return;
        }
        setRange(property, qMin(maxVal, it->minVal), maxVal);
    }

    // Swaps bounds given the wrong way round and moves the value inside.
    void setRange(QtProperty* property, Value minVal, Value maxVal)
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
        const Value oldValue = it->value;
        it->value = qBound(minVal, oldValue, maxVal);
        const Value newValue = it->value;
        emit m_manager->rangeChanged(property, minVal, maxVal);
        if (newValue != oldValue) {
            emit m_manager->propertyChanged(property);
            emit m_manager->valueChanged(property, newValue);
        }
    }

    // Negative steps become 0.
    void setSingleStep(QtProperty* property, Value step)
    {
        auto it = m_values.find(property);
        if (it == m_values.end()) {
            return;
        }
        step = qMax(Value(0), step);
        if (it->singleStep == step) {
            return;
        }
        it->singleStep = step;
        emit m_manager->singleStepChanged(property, step);
    }

    void setReadOnly(QtProperty* property, bool readOnly)
    {
        qtSetPropertyField(m_manager, m_values, property, &Data::readOnly, readOnly, &Manager::readOnlyChanged);
    }

private:
    Manager* m_manager;
    QMap<const QtProperty*, Data>& m_values;
};
