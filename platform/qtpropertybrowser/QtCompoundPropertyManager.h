#pragma once
// The part the managers of compound values (colour, font, flags) share on
// top of QtTypedPropertyManager: the property each sub-property belongs to,
// the sub-properties deleted with their property, and a sub-property that
// its own manager deletes dropped from its property's record. A manager
// names the sub-properties of a record (subPropertiesOf) and how one leaves
// it (forgetSubProperty); its sub-managers' propertyDestroyed reaches
// subPropertyDestroyed.
#include "QtTypedPropertyManager.h"

#include <QList>
#include <QMap>

template <class Record>
class QtCompoundPropertyManager : public QtTypedPropertyManager<Record>
{
public:
    using QtTypedPropertyManager<Record>::QtTypedPropertyManager;

protected:
    using Data = Record;

    // sub belongs to property from now on.
    void adoptSubProperty(QtProperty* property, QtProperty* sub) { m_owners[sub] = property; }

    // The property sub belongs to, or none.
    QtProperty* ownerOf(const QtProperty* sub) const { return m_owners.value(sub); }

    // Deletes the sub-properties, which no record holds any longer.
    void deleteSubProperties(const QList<QtProperty*>& subs)
    {
        for (QtProperty* sub : subs) {
            if (sub) {
                m_owners.remove(sub);
                delete sub;
            }
        }
    }

    // The manager of sub is deleting it.
    void subPropertyDestroyed(QtProperty* sub)
    {
        QtProperty* property = m_owners.take(sub);
        auto it = property ? this->m_values.find(property) : this->m_values.end();
        if (it != this->m_values.end()) {
            forgetSubProperty(*it, sub);
        }
    }

    void uninitializeProperty(QtProperty* property) override
    {
        auto it = this->m_values.find(property);
        if (it == this->m_values.end()) {
            return;
        }
        const Data data = *it;
        this->m_values.erase(it);
        deleteSubProperties(subPropertiesOf(data));
    }

    // Every sub-property the record holds (null ones are passed over).
    virtual QList<QtProperty*> subPropertiesOf(const Data& data) const = 0;
    // sub is gone: the record no longer holds it.
    virtual void forgetSubProperty(Data& data, QtProperty* sub) = 0;

private:
    QMap<const QtProperty*, QtProperty*> m_owners;
};
