/*
 * Keeps a bit mask per property and shows it as boolean sub-properties, where bit i belongs to
 * name i. A new mask goes down to the flags in setValue; a switched flag comes back through
 * slotBoolChanged, which changes its bit and calls setValue. The names decide which bits are
 * allowed, so setFlagNames has to come before the value, which it resets to 0.
 */
#include "qtpropertymanager.h"

#include <utility>

QtFlagPropertyManager::QtFlagPropertyManager(QObject* parent)
    : QtCompoundPropertyManager(parent), m_boolManager(new QtBoolPropertyManager(this))
{
    connect(m_boolManager, SIGNAL(valueChanged(QtProperty*, bool)), this, SLOT(slotBoolChanged(QtProperty*, bool)));
    connect(m_boolManager, SIGNAL(propertyDestroyed(QtProperty*)), this, SLOT(slotPropertyDestroyed(QtProperty*)));
}

QtFlagPropertyManager::~QtFlagPropertyManager()
{
    // Runs here because deleting a property still needs this class's subPropertiesOf.
    clear();
}

QtBoolPropertyManager* QtFlagPropertyManager::subBoolPropertyManager() const
{
    return m_boolManager;
}

QStringList QtFlagPropertyManager::flagNames(const QtProperty* property) const
{
    return m_values.value(property).flagNames;
}

void QtFlagPropertyManager::setValue(QtProperty* property, int val)
{
    auto it = m_values.find(property);
    if (it == m_values.end() || it->value == val) {
        return;
    }
    // Bit 31 is the sign of an int, so at most 31 names count towards the mask.
    const int count = qMin(it->flagNames.count(), 31);
    // Three names give 8 - 1 = 7, so a value of 8 is refused. Unsigned arithmetic lets 31 names
    // reach 0x7fffffff without overflow.
    const int all = count > 0 ? int((1u << count) - 1u) : 0;
    if (val < 0 || (val & ~all) != 0) {
        return;
    }
    // Stored before the flags are set: the change of a flag comes back through slotBoolChanged,
    // which then finds its bit already right and stops at the equality test above.
    it->value = val;
    const QList<QtProperty*> flags = it->flags;
    for (int i = 0; i < flags.size(); ++i) {
        m_boolManager->setValue(flags.at(i), (val & (1 << i)) != 0);
    }
    emit propertyChanged(property);
    emit valueChanged(property, val);
}

void QtFlagPropertyManager::setFlagNames(QtProperty* property, const QStringList& names)
{
    auto it = m_values.find(property);
    if (it == m_values.end() || it->flagNames == names) {
        return;
    }
    it->flagNames = names;
    it->value = 0;
    // The record's list is emptied before the flags are deleted, because deleteSubProperties
    // expects that no record still holds them.
    deleteSubProperties(std::exchange(it->flags, {}));
    QList<QtProperty*> flags;
    for (const QString& name : names) {
        QtProperty* flag = m_boolManager->addProperty(name);
        adoptSubProperty(property, flag);
        flags.append(flag);
    }
    // The record has its flags before they are attached, so handlers of the insertion find it
    // complete.
    m_values[property].flags = flags;
    for (QtProperty* flag : flags) {
        property->addSubProperty(flag);
    }
    emit flagNamesChanged(property, names);
    emit propertyChanged(property);
    emit valueChanged(property, 0);
}

QString QtFlagPropertyManager::valueText(const QtProperty* property) const
{
    const auto it = m_values.constFind(property);
    if (it == m_values.constEnd()) {
        return QString();
    }
    QStringList set;
    for (int i = 0; i < it->flagNames.size() && i < 31; ++i) {
        // Mask 5 with the names A, B and C gives "A|C".
        if (it->value & (1 << i)) {
            set.append(it->flagNames.at(i));
        }
    }
    return set.join(QLatin1Char('|'));
}

QList<QtProperty*> QtFlagPropertyManager::subPropertiesOf(const Data& data) const
{
    return data.flags;
}

void QtFlagPropertyManager::forgetSubProperty(Data& data, QtProperty* flag)
{
    data.flags.removeAll(flag);
}

void QtFlagPropertyManager::slotBoolChanged(QtProperty* flag, bool value)
{
    QtProperty* property = ownerOf(flag);
    if (!property) {
        return;
    }
    const int bit = m_values.value(property).flags.indexOf(flag);
    if (bit < 0) {
        return;
    }
    int mask = m_values.value(property).value;
    // With mask 5, switching on bit 1 gives 7 and switching off bit 2 gives 1.
    mask = value ? (mask | (1 << bit)) : (mask & ~(1 << bit));
    setValue(property, mask);
}

void QtFlagPropertyManager::slotPropertyDestroyed(QtProperty* flag)
{
    subPropertyDestroyed(flag);
}
