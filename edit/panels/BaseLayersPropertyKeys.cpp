// Adding a key or block with its required children, removing a key or one
// element of a repeated key, clearing the property tree, and the extension
// and graticule blocks the add-layer dialog adds to the map document.
#include "BaseLayersProperty.h"
#include "LayerMenus.h"
#include "OptionPath.h"
#include "PublicProperty.h"
#include "SceneDock.h"
#include "qttreepropertybrowser.h"
#include "qtvariantproperty.h"

#include <QAction>

using osgEarth::Config;

// Looks the path up in the schema table and appends to parent either a single value or a whole
// block. Blocks are filled by recursion, so one call can add several levels. It may also return
// without adding anything, which is why callers test for the child afterwards.
void BaseLayersProperty::addKeyConf(Config& parent, QString optionPath)
{
    // The rows of a "features" block are the feature rows, as the row menus
    // read them.
    const PropertyMaps table = LayerMenus::rowTable(optionPath, getCurPropertyMaps(optionPath));
    const bool intersect = LayerMenus::inIntersectFeatures(optionPath);
    const keyPropert row = getCurrentKeyPropert(optionPath, table);
    // A row that is not a plain value becomes a block: it is built completely in a local Config
    // and added to parent at the end, because add stores a copy.
    if (row.kind != keyPropert::Value) {
        if (row.name.isEmpty()) {
            // A key the schema does not know: an empty key would make a
            // document that cannot be read again.
            return;
        }
        Config block(row.name.toStdString());
        // Style blocks do not take their children from the schema. They start with two altitude
        // declarations, and with a CSS type unless the key is "stylesub".
        if (row.name == getCurrentStyleKey()) {
            if (row.name != QLatin1String("stylesub")) {
                block.add("type", "text/css");
            }
            block.add("altitude-clamping", "terrain");
            block.add("altitude-technique", "gpu");
        } else {
            // Just the required children are created. For a path "a+b" with a required child "c",
            // the recursion runs with "a+b+c" and adds c to the new block b.
            for (const keyPropert& sub : table.value(row.name)) {
                if (sub.required) {
                    addKeyConf(block, optionPath + "+" + sub.name);
                }
            }
        }
        parent.add(block);
        return;
    }
    if (row.rename) {
        return;
    }
    // Inside the intersect features, values other than url and driver are left out, even when the
    // schema marks them as required.
    if (intersect && row.name != QLatin1String("url") && row.name != QLatin1String("driver")) {
        return;
    }
    parent.add(row.name.toStdString(), row.defaultText.toStdString());
}

// A plain key removes every child of that name. A key with an ordinal removes one element of a
// repeated key, by taking all of them out and putting the others back.
void BaseLayersProperty::delKeyConf(Config& block, QString key)
{
    const OptionPath::Segment segment = OptionPath::segment(key);
    if (!segment.repeated) {
        block.remove(key.toStdString());
        return;
    }
    const std::string name = segment.key.toStdString();
    const int k = segment.ordinal;
    // The elements are copied before the removal, since the loop below adds them back from this
    // list.
    const osgEarth::ConfigSet found = block.children(name);
    const std::vector<Config> elements(found.begin(), found.end());
    block.remove(name);
    // With three elements and ordinal 1, elements 0 and 2 are added back in their old order. They
    // land behind the block's other children, and an ordinal outside the list deletes nothing.
    for (int i = 0; i < int(elements.size()); ++i) {
        if (i != k) {
            block.add(elements[i]);
        }
    }
}

// The path may point at a single style declaration, which exists as a child just in tree form. The
// block is therefore expanded first and turned back into CSS text afterwards; leaving out the
// second conversion would store the tree form in the layer.
void BaseLayersProperty::addKeyNode(Config& conf, QString fullPath, QString restPath, int index)
{
    changeStyleOrConfig(conf, true);
    modifiedKeyNode(conf, fullPath, restPath, index, QVariant(), AddMode);
    changeStyleOrConfig(conf, false);
}

void BaseLayersProperty::delKeyNode(Config& conf, QString fullPath, QString restPath, int index)
{
    changeStyleOrConfig(conf, true);
    modifiedKeyNode(conf, fullPath, restPath, index, QVariant(), DeleteMode);
    changeStyleOrConfig(conf, false);
}

// The key to add travels in the whatsThis text of the triggering action, put there by
// addMenuEntry. The block it goes into comes from menuPath, so setMenuPath must have run for the
// clicked row.
void BaseLayersProperty::addNodeToLayer(int index)
{
    const QString block = OptionPath::path(menuPath);
    auto* action = qobject_cast<QAction*>(sender());
    const QString key = action ? action->whatsThis() : QString();
    Config conf = getParentLayConfig(index);
    const QString path = block + "+" + key;
    addKeyNode(conf, path, path, index);
    // The changed configuration has to be stored before updataAllLayer runs, because conf is a
    // local copy that the refresh does not receive.
    updataCurentLayer(conf, block, index);
    updataAllLayer();
}

void BaseLayersProperty::delNodeFromLayer(int index)
{
    // Unlike adding, deleting needs no key from the action: menuPath already ends in the row to be
    // removed.
    const QString path = OptionPath::path(menuPath);
    Config conf = getParentLayConfig(index);
    delKeyNode(conf, path, path, index);
    updataCurentLayer(conf, path, index);
    updataAllLayer();
}

void BaseLayersProperty::on_addNodeToLayer()
{
    addNodeToLayer(OptionPath::index(menuPath));
}

void BaseLayersProperty::on_delNodeFromLayer()
{
    delNodeFromLayer(OptionPath::index(menuPath));
}

QStringList BaseLayersProperty::getExtensionsNameList()
{
    QStringList names;
    // Blocks are picked by whether their key is one of blockKeys. Nothing is merged, so two blocks
    // with the same key give two names and count twice.
    for (const Config& child :
         documentBlocks([this](const std::string& key) { return blockKeys.contains(QString::fromStdString(key)); })) {
        names << QString::fromStdString(child.key());
    }
    return names;
}

int BaseLayersProperty::getExtensionsNumber()
{
    return getExtensionsNameList().size();
}

void BaseLayersProperty::addKeyToExtensions(QString key)
{
    showStatusMessage(PublicProperty::getTranslateString(QStringLiteral("processing data...")), 1000);
    // The dock's parent item is set up while the list is still empty, before the first block is
    // stored. Later additions find a non-empty list and skip this.
    if (getExtensionsNumber() == 0 && sceneWidget) {
        sceneWidget->initExtensionsItem();
    }
    const QString path = QStringLiteral("extensions+") + key;
    // The outer block is a temporary holder that lets addKeyConf work on a full path; just the
    // child below it is stored.
    Config conf("extensions");
    addKeyConf(conf, path);
    changeStyleOrConfig(conf, false);
    // A key the schema does not know leaves the holder empty, and then nothing is stored.
    // Otherwise the layer count serves as the index of the new entry.
    if (conf.hasChild(key.toStdString())) {
        setLayConfig(getLayerCount(), conf.child(key.toStdString()));
    }
}

void BaseLayersProperty::addKeyToOtherLayer(QString key)
{
    showStatusMessage(PublicProperty::getTranslateString(QStringLiteral("processing data...")), 1000);
    if (getExtensionsNumber() == 0 && sceneWidget) {
        sceneWidget->initOtherItem();
    }
    const QString path = QStringLiteral("otherlayers+") + key;
    Config conf("otherlayers");
    addKeyConf(conf, path);
    changeStyleOrConfig(conf, false);
    if (conf.hasChild(key.toStdString())) {
        setLayConfig(getLayerCount(), conf.child(key.toStdString()));
    }
}

// A root is listed once, however often it is registered, because releaseTree deletes each listed
// pointer and a second entry would delete it twice.
void BaseLayersProperty::registerRoot(QtProperty* root)
{
    if (root && !builtRoots.contains(root)) {
        builtRoots.append(root);
    }
}

void BaseLayersProperty::showEntryTree(const QString& rootPrefix, const QString& key, TreeDriver driver)
{
    // The old items go first: the new root and rows are entered in the same tables, which
    // releaseTree empties.
    releaseTree();
    rootProperty = PublicProperty::setPropertyName(rootPrefix, variantManager, layIndex, QString());
    registerRoot(rootProperty);
    const osgEarth::Config entry = getLayConfig(layIndex);
    layerKey = key.isEmpty() ? QString::fromStdString(entry.key()) : key;
    // Just the Entry mode reads the driver from the configuration. None looks up the schema with
    // an empty driver, and the remaining case uses the driverName already held by the panel.
    if (driver == TreeDriver::Entry) {
        driverName = QString::fromStdString(entry.value("driver"));
    }
    const PropertyMaps maps = getPropertyMaps(layerKey, driver == TreeDriver::None ? QString() : driverName);
    setKeyNode(layIndex, entry, rootProperty, layerKey + "+", layerKey, maps, QString());
}

void BaseLayersProperty::setLayerTree(const LayerTree& tree)
{
    layerTree = tree;
}

void BaseLayersProperty::showLayerTree()
{
    if (layerTree) {
        showEntryTree(layerTree->rootPrefix, layerTree->key, layerTree->driver);
    }
}

void BaseLayersProperty::showTreeAgain(int code)
{
    deleteProperty();
    setMapLayerPropert(Qt::LeftButton);
    if (sceneWidget) {
        sceneWidget->updataAllLayer(code, Qt::LeftButton);
    }
}

// Takes a dying item out of the lookup tables, so that none of them keeps a dangling pointer.
void BaseLayersProperty::forgetProperty(QtProperty* property)
{
    builtRoots.removeAll(property);
    auto found = propertyPaths.find(property);
    if (found == propertyPaths.end()) {
        return;
    }
    // The path is copied out before the erase, which invalidates the iterator it is read from.
    const QString path = found.value();
    propertyPaths.erase(found);
    // The path may already belong to a newer item; its entry is removed just when it still points
    // at the dying one.
    if (variantPropertys.value(path) == property) {
        variantPropertys.remove(path);
    }
}

void BaseLayersProperty::releaseTree()
{
    // This comes first, while the items it deals with still exist.
    updataExpandState();
    // Deleting an item makes the manager report it (forgetProperty), which
    // edits the tables: work on copies.
    const QList<QtProperty*> values = propertyPaths.keys();
    const QList<QtProperty*> roots = builtRoots;
    propertyPaths.clear();
    variantPropertys.clear();
    builtRoots.clear();
    // Deleting a QtProperty does not delete its sub-properties, so the rows need their own delete
    // in addition to the roots.
    for (QtProperty* item : values) {
        delete item;
    }
    for (QtProperty* root : roots) {
        delete root;
    }
    expandStates.clear();
    layerPaths.clear();
}

// Also forgets the selected item, which releaseTree leaves alone: showEntryTree rebuilds the rows
// for a selection that stays, and the style key is still derived from currentItem.
void BaseLayersProperty::deleteProperty()
{
    releaseTree();
    itemChosen = false;
    currentItem = nullptr;
}
