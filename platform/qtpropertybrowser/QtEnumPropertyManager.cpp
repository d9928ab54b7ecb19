/*
 * Keeps for each property its names, its icons by index and the chosen index. The names decide
 * which values setValue accepts, so they have to be set first.
 */
#include "qtpropertymanager.h"

QtEnumPropertyManager::~QtEnumPropertyManager()
{
    clear();
}

QStringList QtEnumPropertyManager::enumNames(const QtProperty* property) const
{
    return m_values.value(property).enumNames;
}

QMap<int, QIcon> QtEnumPropertyManager::enumIcons(const QtProperty* property) const
{
    return m_values.value(property).enumIcons;
}

void QtEnumPropertyManager::setValue(QtProperty* property, int val)
{
    auto it = m_values.find(property);
    if (it == m_values.end()) {
        return;
    }
    const int count = it->enumNames.count();
    // With three names 0 to 2 pass. With no names only -1 passes, as 0 is already not below the
    // count.
    if (val >= count || (val < 0 && count > 0) || val < -1) {
        return;
    }
    if (it->value == val) {
        return;
    }
    it->value = val;
    emit propertyChanged(property);
    emit valueChanged(property, val);
}

void QtEnumPropertyManager::setEnumNames(QtProperty* property, const QStringList& names)
{
    auto it = m_values.find(property);
    if (it == m_values.end() || it->enumNames == names) {
        return;
    }
    it->enumNames = names;
    // An index into the old names says nothing about the new ones, so the choice starts again at
    // the first name.
    it->value = names.isEmpty() ? -1 : 0;
    // Read before the signals go out, since a handler may change the record.
    const int val = it->value;
    // The names are announced before the value, so that an editor has its new rows when it is told
    // which one to select.
    emit enumNamesChanged(property, names);
    emit propertyChanged(property);
    emit valueChanged(property, val);
}

void QtEnumPropertyManager::setEnumIcons(QtProperty* property, const QMap<int, QIcon>& icons)
{
    auto it = m_values.find(property);
    if (it == m_values.end()) {
        return;
    }
    // QIcon has no equality operator, so there is no test for unchanged icons and setting the same
    // ones again is announced too.
    it->enumIcons = icons;
    emit enumIconsChanged(property, icons);
    emit propertyChanged(property);
}

QString QtEnumPropertyManager::valueText(const QtProperty* property) const
{
    const auto it = m_values.constFind(property);
    if (it == m_values.constEnd() || it->value < 0 || it->value >= it->enumNames.count()) {
        return QString();
    }
    return it->enumNames.at(it->value);
}

QIcon QtEnumPropertyManager::valueIcon(const QtProperty* property) const
{
    const auto it = m_values.constFind(property);
    // An index with no icon of its own gives a null one.
    return it == m_values.constEnd() ? QIcon() : it->enumIcons.value(it->value);
}
