#pragma once
// Small readers of schema tables for the property schema tests. Lists come
// back as std::string so that failures print readably.
#include "UserDefineClass.h"
#include "keyPropert.h"

#include <QStringList>
#include <string>

namespace schema_test {

inline std::string joined(const QStringList& list, const char* separator = " ")
{
    return list.join(QString::fromLatin1(separator)).toStdString();
}

// Row names of a group, in order, separated by blanks.
inline std::string order(const PropertyMaps& maps, const QString& group)
{
    return joined(UserDefineClass::getQPropertList(group, maps));
}

// Group names of a table, in order, separated by blanks.
inline std::string groupsOf(const PropertyMaps& maps)
{
    return joined(maps.keys());
}

// The `occurrence`-th row named `name` in `group`; a NotFound row when absent.
inline keyPropert rowOf(const PropertyMaps& maps, const QString& group, const QString& name, int occurrence = 0)
{
    for (const keyPropert& row : maps.value(group)) {
        if (row.name == name && occurrence-- == 0) {
            return row;
        }
    }
    return keyPropert(QString(), 0, keyPropert::NotFound, {}, QString(), true, false, false);
}

// Names of the rows of `group` that are required, separated by blanks.
inline std::string requiredOf(const PropertyMaps& maps, const QString& group)
{
    QStringList out;
    for (const keyPropert& row : maps.value(group)) {
        if (row.required) {
            out << row.name;
        }
    }
    return joined(out);
}

// The row names of `group` from position `first` on.
inline std::string orderFrom(const PropertyMaps& maps, const QString& group, int first)
{
    return joined(UserDefineClass::getQPropertList(group, maps).mid(first));
}

// The names of the first `count` rows of `group`.
inline std::string firstRows(const PropertyMaps& maps, const QString& group, int count)
{
    return joined(UserDefineClass::getQPropertList(group, maps).mid(0, count));
}

// The names of the last `count` rows of `group`.
inline std::string lastRows(const PropertyMaps& maps, const QString& group, int count)
{
    const QStringList names = UserDefineClass::getQPropertList(group, maps);
    return joined(names.mid(qMax(0, names.size() - count)));
}

inline int rowCount(const PropertyMaps& maps, const QString& group)
{
    return maps.value(group).size();
}

} // namespace schema_test
