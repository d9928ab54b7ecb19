#pragma once
// The value items of a property tree: one item of the row's type made by the
// panel's property manager from the value a block holds, with the type's
// attributes (read-only, file filter, enumeration names, bounds and steps)
// taken from the row's options.
#include <QString>
#include <QStringList>
#include <osgEarth/Config>

class QtVariantProperty;
class QtVariantPropertyManager;

class TreeValueItems
{
public:
    explicit TreeValueItems(QtVariantPropertyManager* manager);

    // The item for the value of key in block (elementIndex >= 0: the
    // element's ordinal shown with the name); null when block has no such
    // key or the type makes no item. Setting its value writes nothing back:
    // the item is not registered with the panel yet.
    QtVariantProperty* item(const QString& key, int type, const QStringList& options, const osgEarth::Config& block,
                            int elementIndex) const;

private:
    QtVariantPropertyManager* manager;
};
