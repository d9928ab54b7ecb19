#pragma once
// The getters the managers of bounded numbers (int, double) share: range,
// single step and read-only state of a record with the members value,
// minVal, maxVal, singleStep and readOnly. Their setters go through
// QtRangeStore.
#include "QtTypedPropertyManager.h"

template <class Record>
class QtRangePropertyManager : public QtTypedPropertyManager<Record>
{
public:
    using QtTypedPropertyManager<Record>::QtTypedPropertyManager;

    decltype(Record::minVal) minimum(const QtProperty* property) const { return record(property).minVal; }
    decltype(Record::maxVal) maximum(const QtProperty* property) const { return record(property).maxVal; }
    decltype(Record::singleStep) singleStep(const QtProperty* property) const { return record(property).singleStep; }
    bool isReadOnly(const QtProperty* property) const { return record(property).readOnly; }

private:
    Record record(const QtProperty* property) const { return this->m_values.value(property); }
};
