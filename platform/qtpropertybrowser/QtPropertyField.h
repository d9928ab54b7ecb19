#pragma once
// Sets one field of a property's data in a manager's map and announces it:
// the manager's propertyChanged, then the field's own signal. Nothing
// happens for a property the map does not hold or a field holding the value
// already.
#include "qtpropertybrowser.h"

#include <QMap>

template <class Manager, class Data, class Field, class Value, class Arg>
void qtSetPropertyField(Manager* manager, QMap<const QtProperty*, Data>& values, QtProperty* property,
                        Field Data::*field, const Value& value, void (Manager::*changed)(QtProperty*, Arg))
{
    auto it = values.find(property);
    if (it == values.end() || (*it).*field == value) {
        return;
    }
    (*it).*field = value;
    emit manager->propertyChanged(property);
    emit(manager->*changed)(property, value);
}
