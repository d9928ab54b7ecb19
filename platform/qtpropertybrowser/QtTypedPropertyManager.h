#pragma once
// The part every manager keeping one record of its own per property shares:
// the map of records (m_values), a fresh record for each new property, the
// record's removal when the property goes and the value getter (the record's
// member value). A manager adds its own getters, setters (slots) and
// signals; a compound manager that makes sub-properties overrides
// initializeProperty and uninitializeProperty.
//
// Each manager's destructor calls clear() itself: the properties deleted
// there still meet the whole manager (its texts, its own clean-up).
#include "qtpropertybrowser.h"

#include <QMap>

template <class Record>
class QtTypedPropertyManager : public QtAbstractPropertyManager
{
public:
    explicit QtTypedPropertyManager(QObject* parent = nullptr) : QtAbstractPropertyManager(parent) {}

    decltype(Record::value) value(const QtProperty* property) const { return m_values.value(property).value; }

protected:
    using Data = Record;

    void initializeProperty(QtProperty* property) override { m_values[property] = Data(); }
    void uninitializeProperty(QtProperty* property) override { m_values.remove(property); }

    QMap<const QtProperty*, Data> m_values;
};
