#pragma once
// Table operations on schema tables: merge, lookup, listing and removal.
#include "keyPropert.h"

#include <QObject>

class UserDefineClass : public QObject
{
    Q_OBJECT
public:
    UserDefineClass();
    ~UserDefineClass() override;

    // Appends the rows of every group of `from` to the same group of `into`
    // (after the rows already there; nothing is de-duplicated). Groups that only
    // one side holds are taken over unchanged.
    static void connectQPropertMaps(PropertyMaps& into, PropertyMaps from);

    // The first row named `name`, visiting groups in ascending name order and
    // rows in order; the not-found row (kind NotFound) when no group holds it.
    static keyPropert getKeyPropert(QString name, PropertyMaps table);

    // The names of the rows of `group`, in order, duplicates included.
    static QStringList getQPropertList(QString group, PropertyMaps table);

    // A copy of `table` without the rows named `name` in `group` and without the
    // group `name`; with `deep`, also without the groups below it.
    static PropertyMaps removeKeyPropert(QString name, QString group, PropertyMaps table, bool deep);
};
