// A layer's Config shown as a typed property tree built from the schema rows,
// each value item registered under the property path that leads back into
// the Config. The value items themselves are made by TreeValueItems.
#include "BaseLayersProperty.h"
#include "OptionPath.h"
#include "PublicPropertMaps.h"
#include "PublicProperty.h"
#include "TreeValueItems.h"
#include "UserDefineClass.h"
#include "qttreepropertybrowser.h"
#include "qtvariantproperty.h"

using osgEarth::Config;

namespace {

// The fall-back row of a failed look-up.
keyPropert fallbackRow()
{
    keyPropert row(QString(), 0, -1, QStringList(), QStringLiteral("default"), true, false, false);
    return row;
}

// setKeyConf makes an editable item from a row of these two kinds and treats a row of another kind
// as a block with rows of its own.
bool isValueKind(int kind)
{
    return kind == keyPropert::Value || kind == keyPropert::Flag;
}

} // namespace

// Converts the whole Config once and then starts the recursion, which goes through setKeyConf and
// not through here. conf is a copy, so the caller's Config keeps its form. editKeyNode applies the
// same conversion before it follows a path, so the paths made here fit the Config there.
void BaseLayersProperty::setKeyNode(int index, Config conf, QtProperty* parent, QString path, QString group,
                                    PropertyMaps table, QString prefix)
{
    changeStyleOrConfig(conf, true);
    setKeyConf(index, conf, parent, path, group, table, prefix);
}

// Walks the schema rows of group, not the Config's children, so items appear in schema order and a
// child without a row is not shown. A row is handled as a single block, a repeated block or a
// value; blocks recurse with their own name as the next group and a longer path.
void BaseLayersProperty::setKeyConf(int index, Config conf, QtProperty* parent, QString path, QString group,
                                    PropertyMaps table, QString prefix)
{
    // A block whose name has no rows keeps its item but gets no children.
    if (!table.contains(group)) {
        return;
    }
    // The rows are copied out before the loop, so changing table for a nested block does not
    // disturb the iteration.
    const QList<keyPropert> rows = table.value(group);
    for (const keyPropert& row : rows) {
        const std::string name = row.name.toStdString();
        if (!isValueKind(row.kind) && row.single) {
            Config block = conf.child(name);
            if (!conf.hasChild(name)) {
                if (!row.required) {
                    continue;
                }
                block = Config(name);
            }
            // The rows of this block's driver must hold only for its subtree; without the restore
            // below, the next rows of this level would be read with them.
            const PropertyMaps saved = table;
            const QString driver = QString::fromStdString(block.value("driver"));
            // A features block starts from an empty table, so only the rows for its own driver
            // apply. Other blocks add their driver's rows to those already there.
            if (row.name == QLatin1String("features")) {
                table.clear();
                PublicPropertMaps::addFeaturesQPropertMaps(table, driver);
            } else if (!driver.isEmpty()) {
                addDriverQPropertMaps(table, driver, false);
            }
            // A block that holds only its key (an absent required block) still shows.
            if (!block.empty()) {
                QtProperty* item = PublicProperty::setPropertyName(row.name, variantManager);
                registerRoot(item);
                // With path "a+" and a row "b" the children get the path "a+b+", to which a value
                // row adds its own name.
                setKeyConf(index, block, item, path + row.name + "+", row.name, table, prefix);
                if (parent) {
                    parent->addSubProperty(item);
                }
            }
            table = saved;
        } else if (!isValueKind(row.kind)) {
            // k counts only the children of this key, so it is the element's place among its like
            // and not among all children.
            int k = 0;
            for (const Config& child : conf.children()) {
                if (child.key() != name) {
                    continue;
                }
                const PropertyMaps saved = table;
                const QString driver = QString::fromStdString(child.value("driver"));
                if (!driver.isEmpty()) {
                    addDriverQPropertMaps(table, driver, false);
                }
                QtProperty* item = PublicProperty::setPropertyName(row.name, variantManager, k, QStringLiteral("*"));
                registerRoot(item);
                setKeyConf(index, child, item, path + OptionPath::element(row.name, k) + "+", row.name, table, prefix);
                table = saved;
                if (parent) {
                    parent->addSubProperty(item);
                }
                ++k;
            }
        } else {
            QString valuePath = path;
            if (!prefix.isEmpty()) {
                valuePath = prefix + OptionPath::numberFirst(valuePath, index);
            }
            // Each row works on its own copy, so the children added for one row are not seen by
            // the next.
            Config copy = conf;
            // The text of the block itself is offered as a child, so it can be shown like another
            // value; handleBranchValue moves it back when it is edited.
            if (row.name == QLatin1String("code_segment")) {
                copy.add("code_segment", conf.value());
            }
            // A flag is true by being present, whatever its value. The explicit text also gives an
            // absent flag a value to show.
            if (row.kind == keyPropert::Flag) {
                const bool present = conf.hasChild(name);
                copy.remove(name);
                copy.add(name, present ? "true" : "false");
            }
            if (!copy.hasChild(name) && row.required) {
                copy.add(name, row.defaultText.toStdString());
            }
            setValuePropert(valuePath, row.name, row.type, row.options, index, copy, parent, row.single);
        }
    }
}

// Makes one item for a single value, or one for each child of that key. It returns false as soon
// as an item cannot be made; items entered before that stay.
bool BaseLayersProperty::setValuePropert(QString path, QString key, int type, QStringList options, int index,
                                         Config block, QtProperty* parent, bool single)
{
    auto enter = [&](QtVariantProperty* item, const QString& propertyPath) {
        addProperty(item, propertyPath);
        // valueChanged ignores an edit whose path is in none of these lists.
        layerPaths[index].append(propertyPath);
        if (parent) {
            parent->addSubProperty(item);
        }
    };
    if (single) {
        QtVariantProperty* item = setValueType(key, type, options, block, -1);
        if (!item) {
            return false;
        }
        enter(item, OptionPath::propertyPath(path + key, index));
        return true;
    }
    const std::string name = key.toStdString();
    int k = 0;
    for (const Config& child : block.children()) {
        if (child.key() != name) {
            continue;
        }
        // Each item gets a block holding just its own value, since a look-up by key in the full
        // block would find the first element every time.
        Config one(block.key());
        one.add(child.key(), child.value());
        QtVariantProperty* item = setValueType(key, type, options, one, k);
        if (!item) {
            return false;
        }
        // The path carries the element's number, which tells the write-back which of the equal
        // keys to change.
        enter(item, OptionPath::propertyPath(path + OptionPath::element(key, k), index));
        ++k;
    }
    return true;
}

QtVariantProperty* BaseLayersProperty::setValueType(QString key, int type, QStringList options, Config block,
                                                    int elementIndex)
{
    return TreeValueItems(variantManager).item(key, type, options, block, elementIndex);
}

// The last two keys of the path decide: the parent's key selects a row list and the last key the
// first row of that name. A path without two keys, or a name without a row, gives the fall-back
// row.
keyPropert BaseLayersProperty::getCurrentKeyPropert(QString optionPath, PropertyMaps table)
{
    QString parentKey;
    QString key;
    if (!OptionPath::lastTwoKeys(optionPath, parentKey, key)) {
        return fallbackRow();
    }
    for (const keyPropert& row : table.value(parentKey)) {
        if (row.name == key) {
            return row;
        }
    }
    return fallbackRow();
}

// For the listed categories the member driverName counts and the argument is ignored; for the
// others the argument is passed on. The write-back calls this with an option path. The layer key
// comes from layIndex, the current layer.
PropertyMaps BaseLayersProperty::getCurPropertyMaps(QString driver)
{
    const QString key = QString::fromStdString(getLayConfig(layIndex).key());
    switch (category) {
    case 0:
    case 1:
    case 3:
    case 4:
    case 7:
    case 100:
        return getPropertyMaps(key, driverName);
    default:
        return getPropertyMaps(key, driver);
    }
}

QString BaseLayersProperty::getCurPropertyName(QString optionPath, bool keepIndex)
{
    return OptionPath::lastKey(optionPath, keepIndex);
}

void BaseLayersProperty::updataExpandState()
{
    for (QtBrowserItem* item : propertyBrowser->topLevelItems()) {
        auto found = propertyPaths.constFind(item->property());
        if (found != propertyPaths.constEnd()) {
            // The state is kept under the property path and not under the item, so it can be found
            // again for a new item with the same path. Only top-level items are recorded.
            expandStates.insert(found.value(), propertyBrowser->isExpanded(item));
        }
    }
}
