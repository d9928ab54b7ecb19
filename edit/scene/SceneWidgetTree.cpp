// SceneWidget: the tree model. Category items in code order, workgroup group
// items, layer leaves with gapless status-tip indices, the hidden and expanded
// stores and the check-state refresh from the maps.
#include "SceneWidget.h"

#include "AnnotationProperty.h"
#include "OtherLayersProperty.h"
#include "ProgramFolder.h"
#include "PropertyWidget.h"
#include "PublicProperty.h"
#include "ResourceTreeView.h"
#include "SceneCategories.h"
#include "osgApp.h"

#include <QSettings>
#include <QTreeWidgetItem>
#include <osgEarth/ImageLayer>
#include <osgEarth/Map>
#include <utility>

namespace {

// Categories whose info has group set, and the workgroups below them, get these flags together
// with a check state; the others get kPlainFlags and no check state.
const Qt::ItemFlags kGroupFlags(121);
const Qt::ItemFlags kPlainFlags(41);

// The hidden states live in this file beside the program, whereas the expanded states come from
// the settings object in initCategory.
QString hiddenStorePath()
{
    return ProgramFolder::path() + QLatin1String("/config_pro.ini");
}

} // namespace

// Maps a category code to the member that holds its item. It returns a reference so that callers
// can set or clear the member through it.
QTreeWidgetItem*& SceneWidget::categoryItem(int category)
{
    static QTreeWidgetItem* none = nullptr;
    // An unknown code gets this shared slot. It is reset on each call, so a pointer written
    // through an earlier reference is not handed out later.
    none = nullptr;
    switch (category) {
    case 0:
        return itemImage;
    case 1:
        return itemElevation;
    case 2:
        return itemFeatureModel;
    case 3:
        return itemFeatureSource;
    case 4:
        return itemModel;
    case 5:
        return itemAnnotation;
    case 6:
        return itemOther;
    case 7:
        return itemSimple;
    case 8:
        return itemExtensions;
    case 9:
        return itemMask;
    case 10:
        return itemViewPoint;
    default:
        return none;
    }
}

// Creates the item of one category, places it among its siblings and restores its expanded and
// hidden states. An unknown code, or a call before sceneRoot exists, does nothing.
void SceneWidget::initCategory(int category)
{
    const SceneCategoryInfo* info = SceneCategories::byCode(category);
    if (!info || !sceneRoot) {
        return;
    }
    itemPresent[category] = true;
    auto* item = new QTreeWidgetItem;
    // The item has to be in the tree before setExpanded and setHidden, which have no effect on an
    // item outside a tree widget.
    setItemPosition(category, item);
    item->setToolTip(0, QLatin1String(info->key));
    item->setText(0, PublicProperty::getTranslateString(QLatin1String(info->key)));
    item->setFlags(info->group ? kGroupFlags : kPlainFlags);
    if (info->group) {
        item->setCheckState(0, Qt::Checked);
    }
    categoryItem(category) = item;
    QSettings expanded(QStringLiteral("Quorvia"), QStringLiteral("SceneWidget"));
    item->setExpanded(expanded.value(QLatin1String(info->itemKey), info->expanded).toBool());
    // This is the label that stays; the untranslated key remains available in the tool tip.
    item->setText(0, tr(info->key));
    // setHiddenItem writes under the same key, itemKey plus "Hidden", so both places must build it
    // alike.
    initHiddenItem(QLatin1String(info->itemKey) + QLatin1String("Hidden"), item);
}

// This and the following starters only fix the category code. The codes must agree with the switch
// in categoryItem, with SceneCategories and with the index ranges used below.
void SceneWidget::initImageItem()
{
    initCategory(0);
}
void SceneWidget::initElevationItem()
{
    initCategory(1);
}
void SceneWidget::initFeatureModelItem()
{
    initCategory(2);
}
void SceneWidget::initFeatureSourceItem()
{
    initCategory(3);
}
void SceneWidget::initModelItem()
{
    initCategory(4);
}
void SceneWidget::initAnnotationItem()
{
    initCategory(5);
}
void SceneWidget::initOtherItem()
{
    initCategory(6);
}
void SceneWidget::initSimpleItem()
{
    initCategory(7);
}
void SceneWidget::initExtensionsItem()
{
    initCategory(8);
}
void SceneWidget::initMaskItem()
{
    initCategory(9);
}
void SceneWidget::initViewPointItem()
{
    initCategory(10);
}

// Adds a plain item, placed by its category code directly under sceneRoot or appended under
// another parent. A null parent adds nothing.
void SceneWidget::initItem(int category, QString name, QTreeWidgetItem* parent, bool first, bool second, bool checkable)
{
    QTreeWidgetItem* item = nullptr;
    if (parent && parent == sceneRoot) {
        item = new QTreeWidgetItem;
        setItemPosition(category, item);
    } else if (parent) {
        item = new QTreeWidgetItem(parent);
    } else {
        return;
    }
    item->setToolTip(0, name);
    item->setText(0, PublicProperty::getTranslateString(name));
    Qt::ItemFlags flags = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    if (checkable) {
        flags |= Qt::ItemIsUserCheckable;
    }
    // The two switches choose the drag and drop role: neither gives a drop target, second alone a
    // draggable item, first alone a drop target whose tick follows its children, and both together
    // none of these.
    if (!first && !second) {
        flags |= Qt::ItemIsDropEnabled;
    } else if (!first && second) {
        flags |= Qt::ItemIsDragEnabled;
    } else if (first && !second) {
        flags |= Qt::ItemIsDropEnabled | Qt::ItemIsAutoTristate;
    }
    item->setFlags(flags);
    if (checkable) {
        item->setCheckState(0, Qt::Checked);
    }
}

// Inserts an item so that the categories stay in code order. The row is the number of present
// categories with a lower code: with 0, 2 and 5 present, category 4 gets row 2, between 2 and 5.
void SceneWidget::setItemPosition(int category, QTreeWidgetItem* item)
{
    if (!sceneRoot || !item) {
        return;
    }
    int position = 0;
    for (int c = 0; c < category && c < 12; ++c) {
        // Correct rows depend on itemPresent matching the tree, so each removal of a category item
        // must also clear its flag.
        if (itemPresent[c]) {
            ++position;
        }
    }
    sceneRoot->insertChild(category <= 0 ? 0 : position, item);
}

// A key that is not stored leaves the item visible.
void SceneWidget::initHiddenItem(QString key, QTreeWidgetItem* item)
{
    QSettings hidden(hiddenStorePath(), QSettings::IniFormat);
    item->setHidden(hidden.value(key, false).toBool());
}

// Toggles a category between hidden and visible and stores the new state, which initHiddenItem
// restores when the item is created again. An absent category is left alone.
void SceneWidget::setHiddenItem(int category)
{
    const SceneCategoryInfo* info = SceneCategories::byCode(category);
    QTreeWidgetItem* item = info ? categoryItem(category) : nullptr;
    if (!item) {
        return;
    }
    const bool hide = !item->isHidden();
    QSettings hidden(hiddenStorePath(), QSettings::IniFormat);
    hidden.setValue(QLatin1String(info->itemKey) + QLatin1String("Hidden"), hide);
    // Writes the file at once, so the choice does not wait for the settings object to be
    // destroyed.
    hidden.sync();
    item->setHidden(hide);
}

void SceneWidget::setHiddenItem(QString key)
{
    if (const SceneCategoryInfo* info = SceneCategories::byKey(key)) {
        setHiddenItem(info->code);
    }
}

QTreeWidgetItem* SceneWidget::getTypeItem(int category)
{
    return categoryItem(category);
}

// The map is returned by value, but the item pointers in it still belong to the tree and become
// invalid when a workgroup is deleted.
QMap<QString, QTreeWidgetItem*> SceneWidget::getTypeQMap(int category)
{
    return category >= 0 && category <= 10 ? workgroupItems[category] : QMap<QString, QTreeWidgetItem*>();
}

// Adds one layer leaf, below its workgroup if one is named, otherwise directly below the category.
// It returns null if the category item has not been created, and it leaves the category's check
// state to its callers.
QTreeWidgetItem* SceneWidget::fileNode(const QString& name, int category, const QString& workgroup, int index,
                                       bool checked)
{
    const SceneCategoryInfo* info = SceneCategories::byCode(category);
    QTreeWidgetItem* top = info ? categoryItem(category) : nullptr;
    if (!top) {
        return nullptr;
    }
    QTreeWidgetItem* parent = top;
    if (!workgroup.isEmpty()) {
        parent = workgroupItems[category].value(workgroup, nullptr);
        // A workgroup item is made when its first layer arrives and found in the map by name from
        // then on.
        if (!parent) {
            parent = new QTreeWidgetItem(top);
            parent->setFlags(info->group ? kGroupFlags : kPlainFlags);
            if (info->group) {
                parent->setCheckState(0, Qt::Checked);
            }
            // delSubNode uses this untranslated name as the key for removing the workgroup from
            // the map, so it must not be replaced by the translated text.
            parent->setToolTip(0, workgroup);
            parent->setText(0, PublicProperty::getTranslateString(workgroup));
            // This marker lets delSubNode recognise a workgroup. Its status tip stays empty, which
            // makes getCurrentItem search inside it.
            parent->setWhatsThis(0, QStringLiteral("workgroup"));
            workgroupItems[category].insert(workgroup, parent);
        }
    }
    auto* leaf = new QTreeWidgetItem(parent);
    leaf->setToolTip(0, name);
    leaf->setText(0, PublicProperty::getTranslateString(name));
    leaf->setFlags(Qt::ItemFlags(info->leafFlags));
    if (info->leafFlags & Qt::ItemIsUserCheckable) {
        leaf->setCheckState(0, checked ? Qt::Checked : Qt::Unchecked);
    }
    leaf->setWhatsThis(0, QLatin1String(info->leafKind));
    // The index counts through the whole category, across workgroups, and setCheckState uses it to
    // match a leaf with its layer.
    leaf->setStatusTip(0, QString::number(index));
    // updataLayerName falls back on this leaf when no layer is selected, so whatever deletes the
    // leaf has to clear the pointer.
    lastItem = leaf;
    return leaf;
}

// Adds the leaf as ticked for the moment; deriveCheckStates then brings the ticks of the whole
// category into line with the maps, at once or after a hold.
void SceneWidget::addNode(QString name, int category, QString workgroup, int index)
{
    if (fileNode(name, category, workgroup, index, true)) {
        deriveCheckStates(category);
    }
}

// For callers that already know the layer's state, so the maps need not be read again for each
// added leaf.
void SceneWidget::addCheckedNode(QString name, int category, QString workgroup, int index, bool checked)
{
    if (!fileNode(name, category, workgroup, index, checked)) {
        return;
    }
    // A category item that takes its state from its items (and so do its
    // workgroups) needs nothing more; another one is set as addNode does.
    if (!(categoryItem(category)->flags() & Qt::ItemIsAutoTristate)) {
        deriveCheckStates(category);
    }
}

// Refreshes a category now, or only notes it while a hold is active. As the notes form a set, a
// hundred layers added to one category during a hold cause a single refresh.
void SceneWidget::deriveCheckStates(int category)
{
    if (checkStateHolds > 0) {
        heldCheckStates.insert(category);
    } else {
        setCheckState(category, categoryItem(category));
    }
}

// Holds may be nested, and each one needs its own releaseCheckStates call.
void SceneWidget::holdCheckStates()
{
    ++checkStateHolds;
}

void SceneWidget::releaseCheckStates()
{
    // A release without a hold is ignored. With two holds the first release brings the count to 1
    // and returns; only the second reaches 0 and does the refresh.
    if (checkStateHolds == 0 || --checkStateHolds > 0) {
        return;
    }
    // The set is emptied before the loop, so the loop runs over its own copy and the next hold
    // starts with no categories noted.
    const QSet<int> held = std::exchange(heldCheckStates, QSet<int>());
    for (int category : held) {
        setCheckState(category, categoryItem(category));
    }
}

// Removes the layer with this index, or the currently selected one if the index is negative, and
// then refreshes the category.
void SceneWidget::delNode(int category, int index)
{
    if (category >= 0 && category <= 10) {
        bool inWorkgroup = false;
        delSubNode(category, index, categoryItem(category), workgroupItems[category], inWorkgroup);
        // The item is fetched again because delSubNode may have deleted the category item;
        // setCheckState returns on null.
        setCheckState(category, categoryItem(category));
    }
    deleteProperty();
}

void SceneWidget::delSubNode(int category, int index, QTreeWidgetItem* top, QMap<QString, QTreeWidgetItem*>& groups,
                             bool& inWorkgroup)
{
    if (!top) {
        return;
    }
    QTreeWidgetItem* item = resourceTree->currentItem();
    if (index >= 0) {
        item = getCurrentItem(index, top);
    }
    // Headings and workgroups have no index in their status tip, so they are not deleted this way.
    if (!item || item->statusTip(0).isEmpty()) {
        return;
    }
    // The index and the parent are read now because both are needed after the item is gone.
    const int removed = item->statusTip(0).toInt();
    QTreeWidgetItem* parent = item->parent();
    if (!parent) {
        return;
    }
    if (parent->whatsThis(0) != QLatin1String("workgroup")) {
        parent->removeChild(item);
    } else {
        inWorkgroup = true;
        parent->removeChild(item);
        // A workgroup does not outlive its last layer. The map entry has to go first, since its
        // key is read from the item that is then deleted.
        if (parent->childCount() == 0) {
            groups.remove(parent->toolTip(0));
            if (parent->parent()) {
                parent->parent()->removeChild(parent);
            }
            delete parent;
        }
    }
    if (lastItem == item) {
        lastItem = nullptr;
    }
    delete item;
    // The remaining indices close up after a removal. If nothing is left below the category, its
    // item is removed as well.
    if (top->childCount() > 0) {
        changeItemIndex(top, removed);
    } else {
        delLayerItem(category);
    }
}

void SceneWidget::delLayerItem(int category)
{
    if (category >= 0 && category <= 10) {
        // This is a reference to the member, so setting it to null below also clears the category
        // for other methods.
        QTreeWidgetItem*& item = categoryItem(category);
        if (item) {
            // lastItem may be the category itself, a leaf directly below it or a leaf in one of
            // its workgroups. The test follows parent pointers, so it must come before the delete.
            if (lastItem && (lastItem == item || lastItem->parent() == item ||
                             (lastItem->parent() && lastItem->parent()->parent() == item))) {
                lastItem = nullptr;
            }
            if (sceneRoot) {
                sceneRoot->removeChild(item);
            }
            delete item;
            item = nullptr;
        }
        // The workgroup items were deleted along with the category, so the pointers in the map are
        // no longer valid.
        workgroupItems[category].clear();
        itemPresent[category] = false;
    }
    deleteProperty();
}

void SceneWidget::deleteItemImage()
{
    deleteCategoryItem(0);
}

void SceneWidget::deleteItemElevation()
{
    deleteCategoryItem(1);
}

// Unlike delLayerItem this leaves the property panel alone, drops lastItem whatever it points at
// and does not test the range, so category must be a valid code from 0 to 10.
void SceneWidget::deleteCategoryItem(int category)
{
    QTreeWidgetItem*& item = categoryItem(category);
    if (item) {
        if (sceneRoot) {
            sceneRoot->removeChild(item);
        }
        lastItem = nullptr;
        delete item;
        item = nullptr;
    }
    workgroupItems[category].clear();
    itemPresent[category] = false;
}

// Keeps the indices free of gaps: after leaf 1 of 0, 1, 2, 3 is removed, 2 and 3 become 1 and 2.
// It goes through the workgroups too, because the numbering spans the category.
void SceneWidget::changeItemIndex(QTreeWidgetItem* parent, int removed)
{
    for (int i = 0; i < parent->childCount(); ++i) {
        QTreeWidgetItem* child = parent->child(i);
        if (child->childCount() > 0) {
            changeItemIndex(child, removed);
        } else if (!child->statusTip(0).isEmpty()) {
            const int index = child->statusTip(0).toInt();
            if (index > removed) {
                child->setStatusTip(0, QString::number(index - 1));
            }
        }
    }
}

// Finds the first leaf with this index in tree order. It decides by children whether to go deeper,
// while getCurrentItem decides by an empty status tip.
QTreeWidgetItem* SceneWidget::findCurItem(QTreeWidgetItem* parent, int index)
{
    if (!parent) {
        return nullptr;
    }
    for (int i = 0; i < parent->childCount(); ++i) {
        QTreeWidgetItem* child = parent->child(i);
        if (child->childCount() > 0) {
            if (QTreeWidgetItem* found = findCurItem(child, index)) {
                return found;
            }
        } else if (!child->statusTip(0).isEmpty() && child->statusTip(0).toInt() == index) {
            return child;
        }
    }
    return nullptr;
}

// Collects the leaves by index in one pass, so setCheckState does not have to search the tree once
// per layer.
void SceneWidget::indexLeaves(QTreeWidgetItem* item, QHash<int, QTreeWidgetItem*>& leaves)
{
    for (int i = 0; i < item->childCount(); ++i) {
        QTreeWidgetItem* child = item->child(i);
        if (child->childCount() > 0) {
            indexLeaves(child, leaves);
        } else if (!child->statusTip(0).isEmpty()) {
            // The first leaf of an index wins, as a search in tree order finds it.
            const int index = child->statusTip(0).toInt();
            if (!leaves.contains(index)) {
                leaves.insert(index, child);
            }
        }
    }
}

// An item with a status tip is compared and not searched further; one without is taken as a group
// and searched.
QTreeWidgetItem* SceneWidget::getCurrentItem(int index, QTreeWidgetItem* parent)
{
    if (!parent) {
        return nullptr;
    }
    for (int i = 0; i < parent->childCount(); ++i) {
        QTreeWidgetItem* child = parent->child(i);
        if (!child->statusTip(0).isEmpty()) {
            if (child->statusTip(0).toInt() == index) {
                return child;
            }
        } else if (QTreeWidgetItem* found = getCurrentItem(index, child)) {
            return found;
        }
    }
    return nullptr;
}

// Changes the shown name of a layer. The tool tip keeps the name given when the leaf was created.
void SceneWidget::updataLayerName(QString name, int category, int annotationIndex)
{
    QTreeWidgetItem* target = resourceTree->currentItem();
    // An annotation is found by its index, whatever is selected. If the index is unknown nothing
    // is renamed, so the name does not land on another item.
    if (annotationIndex >= 0 && category == 5) {
        target = getCurrentItem(annotationIndex, itemAnnotation);
        if (!target) {
            return;
        }
    }
    // With nothing selected, or only the root or a category heading, the name goes to the leaf
    // added last.
    if (!target || target == sceneRoot || (target->parent() == sceneRoot && target->statusTip(0).isEmpty())) {
        target = lastItem;
    }
    if (target) {
        target->setText(0, name);
    }
}

// Refreshes only the categories whose states come from map layers; 5 and 6, which setCheckState
// reads from document blocks, are not covered here.
void SceneWidget::updataNode(int category)
{
    if (category == 0 || category == 1 || category == 2 || category == 4 || category == 7) {
        setCheckState(category, categoryItem(category));
    }
}

// Reads the visibility of a category's layers in order and sets the ticks of the category item and
// its leaves. Position i in visible belongs to the leaf with index i, so each branch must list
// exactly the layers that have leaves, in the same order.
void SceneWidget::setCheckState(int category, QTreeWidgetItem* top)
{
    if (!top || category == 3 || category >= 8 || category < 0 || !app) {
        return;
    }
    osgEarth::Map* map = app->_map.get();
    osgEarth::Map* map2d = app->_map2d.get();
    std::vector<bool> visible;
    auto visibleOf = [](const osgEarth::Layer* layer) {
        auto* v = dynamic_cast<const osgEarth::VisibleLayer*>(layer);
        // A layer type without a visibility switch counts as visible.
        return v ? v->getVisible() : true;
    };
    if (map && category == 0) {
        osgEarth::ImageLayerVector layers, layers2d;
        map->getImageLayers(layers);
        if (map2d) {
            map2d->getImageLayers(layers2d);
        }
        for (size_t i = 0; i < layers.size(); ++i) {
            const std::string view = layers[i]->getLayerOptions().is2d3d().get();
            // The 2D copy carries the state of a layer the 2D map shows; an
            // index past the 2D map's image layers keeps the 3D layer's own.
            const bool follow2d = view == "map_2d_3d" || view == "map_2d";
            visible.push_back(follow2d && i < layers2d.size() ? layers2d[i]->getVisible() : layers[i]->getVisible());
        }
    } else if (map && category == 1) {
        osgEarth::ElevationLayerVector layers;
        map->getElevationLayers(layers);
        for (const auto& layer : layers) {
            visible.push_back(visibleOf(layer.get()));
        }
    } else if (map && category == 2) {
        osgEarth::LayerVector layers;
        map->getLayers(layers);
        for (const auto& layer : layers) {
            // Only feature models are counted, so i is the position among them and not among all
            // layers of the map.
            if (layer->getLayerOptions().getKey() == "feature_model") {
                visible.push_back(visibleOf(layer.get()));
            }
        }
    } else if (map && (category == 4 || category == 7)) {
        osgEarth::ModelLayerVector layers;
        map->getModelLayers(layers);
        for (const auto& layer : layers) {
            const bool simple = layer->options().driver().getDriver() == "simple";
            // Categories 4 and 7 share the map's model layers: 7 takes those with the "simple"
            // driver, 4 the rest, and each counts from 0.
            if (simple == (category == 7)) {
                visible.push_back(layer->getVisible());
            }
        }
    } else if ((category == 5 || category == 6) && app->_mapNode.valid()) {
        // Only the blocks that hold the items are copied.
        const osgEarth::ConfigSet blocks =
            app->_mapNode->getDocumentBlocks(category == 5 ? [](const std::string& key) { return key == "annotations"; }
                                                           : OtherLayersProperty::isGraticule);
        // The elements of the first annotations block, or every graticule.
        const osgEarth::ConfigSet none;
        const osgEarth::ConfigSet& entries =
            category == 6 ? blocks : (blocks.empty() ? none : blocks.front().children());
        for (const osgEarth::Config& entry : entries) {
            // Entries of other kinds are skipped without using up an index, which would otherwise
            // shift the ticks of all later annotations.
            if (category == 5 && !AnnotationProperty::kindNames().contains(QString::fromStdString(entry.key()))) {
                continue;
            }
            // An entry without a "visible" value counts as shown; only the text "false" hides it.
            visible.push_back(entry.value("visible") != "false");
        }
    }
    const size_t shown = std::count(visible.begin(), visible.end(), true);
    // Two visible layers out of three give a partial tick. Zero is tested first, so a category
    // with no layers is unticked rather than ticked.
    top->setCheckState(0, shown == 0 ? Qt::Unchecked : (shown == visible.size() ? Qt::Checked : Qt::PartiallyChecked));
    QHash<int, QTreeWidgetItem*> leaves;
    leaves.reserve(int(visible.size()));
    // The leaves are set after the category item, because a full or empty tick on an auto-tristate
    // item is passed down to its children and would overwrite theirs.
    indexLeaves(top, leaves);
    for (size_t i = 0; i < visible.size(); ++i) {
        QTreeWidgetItem* leaf = leaves.value(int(i), nullptr);
        // toInt() gives 0 for text that is not a number, so comparing the text keeps such an item
        // from being taken for layer 0.
        if (leaf && leaf->statusTip(0) == QString::number(i)) {
            leaf->setCheckState(0, visible[i] ? Qt::Checked : Qt::Unchecked);
        }
    }
}
