// The panels whose entries are blocks standing directly under the map
// document: listing them, showing one as a property tree, taking one out of
// the document and the three deletions.
#include "BaseLayersProperty.h"
#include "OptionPath.h"
#include "PropertyRowWriter.h"
#include "PublicProperty.h"
#include "SceneDock.h"

#include <QTreeWidgetItem>

using osgEarth::Config;

void BaseLayersProperty::listDocumentBlocks()
{
    listEntries(getExtensionsNameList(), false);
}

// layIndex counts only children whose key is in blockKeys. With the children options, A, B and the
// keys A and B, index 1 shows B. An index past the last block leaves the present tree as it is.
void BaseLayersProperty::showDocumentBlock(const QString& rootPrefix)
{
    const Config doc = documentConfig();
    int count = 0;
    for (const Config& block : doc.children()) {
        if (!blockKeys.contains(QString::fromStdString(block.key()))) {
            continue;
        }
        if (count == layIndex) {
            // The old tree is released before rootProperty is overwritten, as the pointer to the
            // old root is lost after that.
            releaseTree();
            rootProperty = PublicProperty::setPropertyName(rootPrefix, variantManager, count, QString());
            registerRoot(rootProperty);
            showBlockTree(count, block);
            return;
        }
        ++count;
    }
}

// Fills the tree below rootProperty, so the root must have been created first. Paths start with
// the block's key and a "+", the separator used between path parts.
void BaseLayersProperty::showBlockTree(int index, const Config& block)
{
    layerKey = QString::fromStdString(block.key());
    const QString path = layerKey + QLatin1Char('+');
    const PropertyMaps table = getPropertyMaps(layerKey, path);
    setKeyNode(index, block, rootProperty, path, layerKey, table, QString());
}

// Takes out all blocks with a known key and adds them back in their old order without the one at
// index. The kept blocks therefore end up behind the document's other children. An index that
// matches no block never calls removeLive.
void BaseLayersProperty::removeDocumentBlock(int index, const std::function<void(int)>& removeLive)
{
    // The untouched copy is needed for the second loop, since doc loses its blocks in the first.
    const Config old = documentConfig();
    Config doc = old;
    for (const QString& key : blockKeys) {
        doc.remove(key.toStdString());
    }
    int count = 0;
    for (const Config& block : old.children()) {
        if (!blockKeys.contains(QString::fromStdString(block.key()))) {
            continue;
        }
        if (count++ == index) {
            removeLive(index);
            continue;
        }
        doc.add(block);
    }
    // Both copies: the host saves the map's document.
    setDocumentConfig(doc);
}

// Deletes the selected entry, or the children of the current item, or everything in the category,
// in that order of preference. removeOne must remove exactly the entry at the index it is given.
void BaseLayersProperty::deleteDocumentEntries(const std::function<void(int)>& removeOne,
                                               const std::function<int()>& count)
{
    if (layIndex >= 0) {
        removeOne(layIndex);
        if (sceneWidget) {
            sceneWidget->delNode(category, -1);
        }
    } else if (currentItem) {
        // Runs from the last child to the first, so a removal does not shift the indices still to
        // be used: three entries go as 2, 1, 0.
        for (int i = currentItem->childCount() - 1; i >= 0; --i) {
            const int index = currentItem->child(i)->statusTip(0).toInt();
            removeOne(index);
            if (sceneWidget) {
                sceneWidget->delNode(category, index);
            }
        }
    } else {
        // Counts down for the same reason; the category's node in the scene tree is cleared once
        // at the end.
        for (int i = count() - 1; i >= 0; --i) {
            removeOne(i);
        }
        if (sceneWidget) {
            sceneWidget->delLayerItem(category);
        }
    }
}

void BaseLayersProperty::deleteDocumentBlocks(const std::function<void(int)>& removeBlock)
{
    deleteDocumentEntries(removeBlock, [this] { return getExtensionsNumber(); });
    if (map3d.valid()) {
        map3d->mapChange();
    }
    // The qualified name runs this class's own deleteNode, even when a derived panel overrides it.
    BaseLayersProperty::deleteNode();
}

// Picks the row builder whose name equals the first key of path, once the group prefix is taken
// off. A key without a builder leaves the table empty before the block row is written.
PropertyMaps BaseLayersProperty::documentBlockRows(const QString& group, QString path,
                                                   std::initializer_list<std::pair<const char*, BlockRows>> rows)
{
    path.remove(group + "+");
    const QString key = OptionPath::firstKey(path);
    PropertyMaps table;
    for (const auto& row : rows) {
        if (key == QLatin1String(row.first)) {
            table = row.second(key);
            break;
        }
    }
    PropertyRowWriter(table, group).block(key, QString(), PropertyRowWriter::Many);
    return table;
}
