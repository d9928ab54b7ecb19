/*
 * Merges, searches, lists and prunes schema tables through static functions that keep no state
 * between calls. The merge changes its first argument in place; the others leave the caller's
 * table alone and return a result. Removal relies on the link between a block row and the group of
 * the same name: it takes away both, and follows that link down when asked to go deep.
 */
#include "UserDefineClass.h"

UserDefineClass::UserDefineClass() : QObject(nullptr) {}

UserDefineClass::~UserDefineClass() = default;

void UserDefineClass::connectQPropertMaps(PropertyMaps& into, PropertyMaps from)
{
    PropertyMaps result;
    // The key list is a snapshot, because the loop removes groups from `into` while it runs.
    const QStringList groups = into.keys();
    for (const QString& group : groups) {
        auto other = from.find(group);
        if (other == from.end()) {
            continue;
        }
        QList<keyPropert> rows = into.value(group);
        rows.append(other.value());
        // A group that is empty on both sides gets no rows and so no place.
        if (!rows.isEmpty()) {
            result.insert(group, rows);
        }
        // Taking the merged group out of both tables leaves only one-sided groups for the loops
        // below, so they cannot overwrite a merged one.
        into.remove(group);
        from.erase(other);
    }
    for (auto it = into.cbegin(); it != into.cend(); ++it) {
        result.insert(it.key(), it.value());
    }
    for (auto it = from.cbegin(); it != from.cend(); ++it) {
        result.insert(it.key(), it.value());
    }
    into = result;
}

keyPropert UserDefineClass::getKeyPropert(QString name, PropertyMaps table)
{
    for (auto it = table.cbegin(); it != table.cend(); ++it) {
        for (const keyPropert& row : it.value()) {
            if (row.name == name) {
                return row;
            }
        }
    }
    // Callers should test the kind for NotFound; the other fields are mere fillers.
    return keyPropert(QString(), 0, keyPropert::NotFound, QStringList(), QStringLiteral("default"), true, false, false);
}

QStringList UserDefineClass::getQPropertList(QString group, PropertyMaps table)
{
    QStringList names;
    const QList<keyPropert> rows = table.value(group);
    for (const keyPropert& row : rows) {
        names.append(row.name);
    }
    return names;
}

PropertyMaps UserDefineClass::removeKeyPropert(QString name, QString group, PropertyMaps table, bool deep)
{
    PropertyMaps result = table;
    if (table.contains(group)) {
        QList<keyPropert> kept;
        for (const keyPropert& row : table.value(group)) {
            if (row.name != name) {
                kept.append(row);
            }
        }
        if (kept.isEmpty()) {
            result.remove(group);
        } else {
            result.insert(group, kept);
        }
    }
    // This happens even if `group` held no row of that name.
    result.remove(name);
    if (deep) {
        // The child block's rows as the table held them; a group removed on an
        // earlier round reads as empty, so groups naming each other still end.
        for (const keyPropert& row : table.value(name)) {
            // Passing `result` on, not `table`, carries each removal into the next round.
            result = removeKeyPropert(row.name, name, result, true);
        }
    }
    return result;
}
