/*
 * Keeps a property browser for the chosen layer and carries edits to the 3D map, the 2D map and
 * the resource tree. initProperty supplies the maps and the category code, and the code decides
 * which layers and which tree item are used. A layer is known by its position in the category's
 * list, and its tree item carries that number in the status tip, so moves and deletions must keep
 * both in step. A mouse press sets the position, a release arms deletion, and on_delNode asks
 * before deleting.
 */
#include "BaseLayersProperty.h"

#include "CategoryLayers.h"
#include "PublicProperty.h"
#include "SceneCategories.h"
#include "SceneDock.h"
#include "osgApp.h"
#include "qttreepropertybrowser.h"
#include "qtvariantproperty.h"

#include <QCursor>
#include <QMainWindow>
#include <QMenu>
#include <QMessageBox>
#include <QStatusBar>
#include <QTreeWidgetItem>
#include <osgEarth/ModelLayer>
#include <osgEarth/VisibleLayer>

BaseLayersProperty::BaseLayersProperty(QWidget* parent) : BaseLayersProperty(nullptr, parent) {}

// The pointers start as null because initBaseLayersProperty creates the manager and the browser
// only in the body.
BaseLayersProperty::BaseLayersProperty(SceneDock* dock, QWidget* parent)
    : BaseDialog(parent), app(nullptr), sceneWidget(dock), currentItem(nullptr), layIndex(-1), itemChosen(false),
      category(-1), firstRead(true), rootProperty(nullptr), propertyBrowser(nullptr), variantManager(nullptr),
      docKind(0), parametersDialog(nullptr), shapeWidth(0.0), points3d(false), lastAddedIndex(-1)
{
    initBaseLayersProperty();
}

BaseLayersProperty::~BaseLayersProperty()
{
    // The browser goes first: it shows items of the manager. The factory is a
    // child of the manager.
    delete propertyBrowser;
    delete variantManager;
}

namespace {
BaseLayersProperty::StyleEditor& styleEditor()
{
    // One editor is shared by all panels. Being local to the function, it is constructed on first
    // use, whatever the order in which other statics are set up.
    static BaseLayersProperty::StyleEditor editor;
    return editor;
}
BaseLayersProperty::DeleteQuestion& deleteQuestion()
{
    static BaseLayersProperty::DeleteQuestion question;
    return question;
}
} // namespace

// Replaces the editor for every panel at once; passing an empty one makes runStyleEditor return
// false again.
void BaseLayersProperty::setStyleEditor(StyleEditor editor)
{
    styleEditor() = std::move(editor);
}

// With a question set, on_delNode calls it instead of opening the message box, so deletion can run
// without a modal dialog.
void BaseLayersProperty::setDeleteQuestion(DeleteQuestion question)
{
    deleteQuestion() = std::move(question);
}

void BaseLayersProperty::initBaseLayersProperty()
{
    firstRead = true;
    layIndex = -1;
    // The manager and the browser are created without a parent; the destructor deletes them.
    variantManager = new QtVariantPropertyManager;
    connect(variantManager, &QtVariantPropertyManager::valueChanged, this, &BaseLayersProperty::valueChanged);
    connect(variantManager, &QtVariantPropertyManager::propertyDestroyed, this, &BaseLayersProperty::forgetProperty);
    auto* factory = new QtVariantEditorFactory(variantManager);
    propertyBrowser = new QtTreePropertyBrowser;
    // The browser can create editors for this manager's properties only after the factory is
    // registered for it.
    propertyBrowser->setFactoryForManager(variantManager, factory);
    itemChosen = false;
    currentItem = nullptr;
    docKind = 0;
}

// Points the panel at another record, dock and category without listing anything; readAllLayer
// does that. A null record empties all the scene and map members, so nothing of an earlier record
// is kept.
void BaseLayersProperty::initProperty(int code, osgApp* record, SceneDock* dock)
{
    app = record;
    root3d = record ? record->_root : nullptr;
    root2d = record ? record->_root2d : nullptr;
    mapNode3d = record ? record->_mapNode : nullptr;
    mapNode2d = record ? record->_mapNode2d : nullptr;
    map3d = record ? record->_map : nullptr;
    map2d = record ? record->_map2d : nullptr;
    sceneWidget = dock;
    category = code;
}

void BaseLayersProperty::clearProperty()
{
    // The casts give the list one element type, as the four members point to different classes.
    // Missing groups are skipped.
    for (osg::Group* group : {static_cast<osg::Group*>(root3d.get()), static_cast<osg::Group*>(root2d.get()),
                              static_cast<osg::Group*>(mapNode3d.get()), static_cast<osg::Group*>(mapNode2d.get())}) {
        if (group) {
            group->removeChildren(0, group->getNumChildren());
        }
    }
}

// Clears itemChosen so that a press alone cannot lead to a deletion; mouseReleaseItem sets it
// again. A negative index stands for an item that is not a single layer, so no properties are
// shown for it.
void BaseLayersProperty::mousePressItem(int index, Qt::MouseButton button, QTreeWidgetItem* item)
{
    layIndex = index;
    itemChosen = false;
    currentItem = item;
    if (index >= 0) {
        setMapLayerPropert(button);
    }
}

void BaseLayersProperty::mouseReleaseItem(QTreeWidgetItem* item)
{
    itemChosen = true;
    currentItem = item;
}

void BaseLayersProperty::dropItem(QTreeWidgetItem* current, QTreeWidgetItem* previous)
{
    if (!current || !previous) {
        return;
    }
    // The item dropped on is the target, the previous item is the one that moves. A move shifts
    // the positions of the layers in between, so the category's whole item is then deleted and
    // listed anew with fresh numbers.
    editLayersRowPropert(current->statusTip(0).toInt(), previous->statusTip(0).toInt());
    if (sceneWidget) {
        sceneWidget->delLayerItem(category);
    }
    readAllLayer();
}

void BaseLayersProperty::readAllLayer()
{
    if (layerTree) {
        listMapLayers();
    }
}

void BaseLayersProperty::editLayersShowPropert(int, int, bool) {}

osgEarth::Config BaseLayersProperty::getShapeStyleConfig()
{
    return osgEarth::Config();
}

void BaseLayersProperty::addDriverQPropertMaps(PropertyMaps&, QString, bool) {}

// Takes the rows for the key from the layer tree, then lets addDriverQPropertMaps add those that
// depend on the driver. Without a layer tree or a row function the table stays empty.
PropertyMaps BaseLayersProperty::getPropertyMaps(QString key, QString driver)
{
    PropertyMaps table;
    if (layerTree && layerTree->rows) {
        table = layerTree->rows(key);
        addDriverQPropertMaps(table, driver, true);
    }
    return table;
}

void BaseLayersProperty::editAnnoMenu(QMenu*) {}

void BaseLayersProperty::updataAllLayer()
{
    if (layerTree) {
        showTreeAgain(layerTree->code);
    }
}

// Does nothing here. updateLayerByPath hands it the changed layer for every path except the
// enabled one.
void BaseLayersProperty::insertNewLayer(osgEarth::Config, int, bool) {}

void BaseLayersProperty::addProperty(QtVariantProperty* item, const QString& path)
{
    if (!item) {
        return;
    }
    // Both directions are recorded, item to path and path to item, so a changed item can be traced
    // to its config path and a path to its item.
    propertyPaths.insert(item, path);
    variantPropertys.insert(path, item);
    QtBrowserItem* shown = propertyBrowser->addProperty(item);
    // A path with a remembered state is opened or closed as before; an unknown path keeps the
    // browser's default.
    auto found = expandStates.constFind(path);
    if (shown && found != expandStates.constEnd()) {
        propertyBrowser->setExpanded(shown, found.value());
    }
}

// The message is dropped when there is no dock or the dock has no main window.
void BaseLayersProperty::showStatusMessage(const QString& text, int ms)
{
    if (sceneWidget && sceneWidget->getMainWindow()) {
        sceneWidget->getMainWindow()->statusBar()->showMessage(text, ms);
    }
}

void BaseLayersProperty::on_delNode()
{
    // Set by a mouse release and cleared after a deletion, so a second delete command needs a
    // newly chosen item.
    if (!itemChosen) {
        return;
    }
    bool yes = false;
    if (deleteQuestion()) {
        yes = deleteQuestion()(this);
    } else {
        yes = QMessageBox::question(this, PublicProperty::getTranslateString(QStringLiteral("delete")),
                                    PublicProperty::getTranslateString(QStringLiteral("Sure to delete?")),
                                    QMessageBox::Yes | QMessageBox::No, QMessageBox::NoButton) == QMessageBox::Yes;
    }
    if (!yes) {
        return;
    }
    deleteNode();
    itemChosen = false;
    currentItem = nullptr;
}

bool BaseLayersProperty::runStyleEditor(osgEarth::Config& style)
{
    // Without an editor the style is left as it is and the result is false.
    return styleEditor() ? styleEditor()(style) : false;
}

void BaseLayersProperty::deleteNode()
{
    deleteProperty();
    currentItem = nullptr;
}

// Deletes one layer, a workgroup's layers or the whole category, depending on layIndex and
// currentItem. An index of -2 or a missing dock means nothing is done.
void BaseLayersProperty::deleteCategoryEntries()
{
    if (layIndex == -2 || !sceneWidget) {
        return;
    }
    // These copies are taken before anything is removed, so a position keeps meaning the same
    // layer throughout the loops, and the references they hold keep the layers alive.
    const osgEarth::LayerVector layers3d = categoryLayers(map3d.get());
    const osgEarth::LayerVector layers2d = categoryLayers(map2d.get());
    // The 3D list decides whether a position is valid; the 2D layer at the same position goes too,
    // if there is one. False tells the caller to leave the tree item in place.
    auto removeAt = [&](int index) {
        if (index < 0 || index >= int(layers3d.size())) {
            return false;
        }
        map3d->removeLayer(layers3d[index].get());
        if (map2d.valid() && index < int(layers2d.size())) {
            map2d->removeLayer(layers2d[index].get());
        }
        return true;
    };
    if (layIndex >= 0) {
        if (removeAt(layIndex)) {
            sceneWidget->delNode(category, layIndex);
        }
    } else if (currentItem && currentItem->whatsThis(0) == QLatin1String("workgroup")) {
        // Runs backwards because delNode takes children away from this item; the children still to
        // be visited keep their places.
        for (int i = currentItem->childCount() - 1; i >= 0; --i) {
            const int index = currentItem->child(i)->statusTip(0).toInt();
            if (removeAt(index)) {
                sceneWidget->delNode(category, index);
            }
        }
    } else {
        for (int i = int(layers3d.size()) - 1; i >= 0; --i) {
            removeAt(i);
        }
        // The category item goes as a whole, so the loop above needs no delNode for each layer.
        sceneWidget->delLayerItem(category);
    }
    currentItem = nullptr;
    itemChosen = false;
}

void BaseLayersProperty::setVisibleLayer(QTreeWidgetItem* item, bool visible)
{
    const osgEarth::LayerVector layers3d = categoryLayers(map3d.get());
    const osgEarth::LayerVector layers2d = categoryLayers(map2d.get());
    // The item may be a layer, a workgroup or the category; leafIndices turns each into layer
    // positions, so one check state reaches everything below it.
    for (int index : leafIndices(item)) {
        if (index < 0 || index >= int(layers3d.size())) {
            continue;
        }
        // Only layers derived from VisibleLayer can be switched; others are passed over.
        if (auto* layer = dynamic_cast<osgEarth::VisibleLayer*>(layers3d[index].get())) {
            layer->setVisible(visible);
        }
        if (index < int(layers2d.size())) {
            if (auto* layer = dynamic_cast<osgEarth::VisibleLayer*>(layers2d[index].get())) {
                layer->setVisible(visible);
            }
        }
    }
}

void BaseLayersProperty::editLayersRowPropert(int targetIndex, int movedIndex)
{
    for (osgEarth::Map* map : {map3d.get(), map2d.get()}) {
        if (!map) {
            continue;
        }
        const osgEarth::LayerVector layers = categoryLayers(map);
        // Checked for each map separately, since the 2D map may hold fewer layers of the category;
        // an invalid pair there does not stop the move in the 3D map.
        if (targetIndex < 0 || movedIndex < 0 || targetIndex >= int(layers.size()) ||
            movedIndex >= int(layers.size()) || targetIndex == movedIndex) {
            continue;
        }
        // The positions count within the category, while moveLayer needs a position in the whole
        // map. With category layers at map positions 1, 4 and 6, moving entry 2 onto entry 0 sends
        // the layer at 6 to 1.
        map->moveLayer(layers[movedIndex].get(), map->getIndexOfLayer(layers[targetIndex].get()));
    }
}

void BaseLayersProperty::setMapLayerPropert(Qt::MouseButton button)
{
    if (button == Qt::LeftButton) {
        showLayerTree();
    }
}

osgEarth::LayerVector BaseLayersProperty::categoryLayers(const osgEarth::Map* map) const
{
    return CategoryLayers(category).layers(map);
}

bool BaseLayersProperty::flyToEntry(int)
{
    return false;
}

osgEarth::LayerVector BaseLayersProperty::modelLayers(const osgEarth::Map* map, bool simple)
{
    return CategoryLayers::modelLayers(map, simple);
}

// Gives an empty string for a code outside the table, such as the initial -1.
QString BaseLayersProperty::leafKind() const
{
    const SceneCategoryInfo* names = SceneCategories::byCode(category);
    return names ? QString::fromLatin1(names->leafKind) : QString();
}

QString BaseLayersProperty::categoryKey() const
{
    const SceneCategoryInfo* names = SceneCategories::byCode(category);
    return names ? QString::fromLatin1(names->key) : QString();
}

void BaseLayersProperty::initCategoryItem()
{
    if (!sceneWidget) {
        return;
    }
    // The codes are those of the SceneCategories rows, so a new row needs a case here as well; an
    // unknown code creates no item.
    switch (category) {
    case 0:
        sceneWidget->initImageItem();
        break;
    case 1:
        sceneWidget->initElevationItem();
        break;
    case 2:
        sceneWidget->initFeatureModelItem();
        break;
    case 3:
        sceneWidget->initFeatureSourceItem();
        break;
    case 4:
        sceneWidget->initModelItem();
        break;
    case 5:
        sceneWidget->initAnnotationItem();
        break;
    case 6:
        sceneWidget->initOtherItem();
        break;
    case 7:
        sceneWidget->initSimpleItem();
        break;
    case 8:
        sceneWidget->initExtensionsItem();
        break;
    case 9:
        sceneWidget->initMaskItem();
        break;
    case 10:
        sceneWidget->initViewPointItem();
        break;
    default:
        break;
    }
}

void BaseLayersProperty::listMapLayers()
{
    QStringList names;
    // The 3D map alone supplies the names. Their order gives each tree item its number, which must
    // match the positions in categoryLayers.
    for (const osg::ref_ptr<osgEarth::Layer>& layer : categoryLayers(map3d.get())) {
        names << QString::fromStdString(layer->getName());
    }
    listEntries(names, true);
}

void BaseLayersProperty::listEntries(const QStringList& names, bool workgroups)
{
    // An empty list creates no category item, so a category without layers does not appear through
    // this call.
    if (!names.isEmpty()) {
        initCategoryItem();
    }
    for (int i = 0; i < names.size(); ++i) {
        if (sceneWidget) {
            const QString workgroup =
                workgroups ? QString::fromStdString(getLayConfig(i).value("workgroup")) : QString();
            sceneWidget->addNode(names.at(i), category, workgroup, i);
        }
        // Only the first listing moves layIndex: from -1, three names leave it at 2, the last
        // entry. Later listings keep the current choice.
        if (firstRead) {
            ++layIndex;
        }
    }
    firstRead = false;
}

// Collects the layer positions at or below an item, in tree order. A category with leaf 0, a
// workgroup holding 2 and 3, and leaf 1 gives 0, 2, 3, 1. An item of another category gives an
// empty list.
std::vector<int> BaseLayersProperty::leafIndices(QTreeWidgetItem* item) const
{
    std::vector<int> out;
    if (!item) {
        return out;
    }
    const QString kind = leafKind();
    if (item->whatsThis(0) == kind && !item->statusTip(0).isEmpty()) {
        out.push_back(item->statusTip(0).toInt());
        return out;
    }
    // A category item is told by its tool tip and its empty status tip; a workgroup counts only
    // when its parent is this category's item.
    const bool isCategory = item->toolTip(0) == categoryKey() && item->statusTip(0).isEmpty();
    const bool isGroup = item->whatsThis(0) == QLatin1String("workgroup") && item->parent() &&
                         item->parent()->toolTip(0) == categoryKey();
    if (!isCategory && !isGroup) {
        return out;
    }
    for (int i = 0; i < item->childCount(); ++i) {
        QTreeWidgetItem* child = item->child(i);
        if (child->whatsThis(0) == kind && !child->statusTip(0).isEmpty()) {
            out.push_back(child->statusTip(0).toInt());
        } else if (child->whatsThis(0) == QLatin1String("workgroup")) {
            for (int j = 0; j < child->childCount(); ++j) {
                if (!child->child(j)->statusTip(0).isEmpty()) {
                    out.push_back(child->child(j)->statusTip(0).toInt());
                }
            }
        }
    }
    return out;
}

void BaseLayersProperty::replaceInPlace(osgEarth::Map* map, osgEarth::Layer* old, osgEarth::Layer* copy)
{
    if (!map || !old || !copy) {
        return;
    }
    // The map may hold the last reference to the old layer; this one keeps it alive until the
    // function returns.
    osg::ref_ptr<osgEarth::Layer> keep = old;
    // Inserting before removing keeps the place: with the old layer at 3, the copy takes 3, the
    // old one slides to 4 and is then removed, so the layers after it end where they were.
    map->insertLayer(copy, map->getIndexOfLayer(old));
    map->removeLayer(old);
}

std::string BaseLayersProperty::valueAt(const std::vector<std::string>& values, size_t i)
{
    return i < values.size() ? values[i] : std::string();
}

// Returns the last value only when the list has reached its full length: with complete 3, two
// values give an empty string and three give the third. complete must be at least 1, since back()
// needs an element.
std::string BaseLayersProperty::lastValue(const std::vector<std::string>& values, size_t complete)
{
    return values.size() >= complete ? values.back() : std::string();
}

// Only the name of the opposite map excludes a layer, so an empty or unknown selector means both
// maps. "map_3d" gives true for 3D and false for 2D.
bool BaseLayersProperty::selectedIn(const std::string& selector, bool in3d)
{
    return selector != (in3d ? "map_2d" : "map_3d");
}

void BaseLayersProperty::setWorkgroup(osgEarth::Config& conf, const std::string& workgroup)
{
    if (!workgroup.empty()) {
        // add appends a child, so the old entry is removed first to avoid two of the same key. An
        // empty workgroup leaves an existing entry alone.
        conf.remove("workgroup");
        conf.add("workgroup", workgroup);
    }
}

// Appends each pair in the given order, without looking for keys already present.
void BaseLayersProperty::addValues(osgEarth::Config& conf,
                                   std::initializer_list<std::pair<const char*, std::string>> values)
{
    for (const auto& value : values) {
        conf.add(value.first, value.second);
    }
}

void BaseLayersProperty::setEnabled(osgEarth::Config& conf, bool enabled)
{
    // An existing flag is changed in place, so the config never gains a second one from this call.
    if (osgEarth::Config* flag = conf.mutable_child("enabled")) {
        flag->setValue(enabled ? "true" : "false");
    } else {
        conf.add("enabled", enabled ? "true" : "false");
    }
}

// Deletes through the caller's functions: the chosen entry, else the children of the current item,
// else everything. Each removal is followed by the matching tree deletion.
void BaseLayersProperty::deleteEntriesBy(int code, const std::function<void(int)>& removeOne,
                                         const std::function<void()>& removeAll)
{
    if (layIndex >= 0) {
        removeOne(layIndex);
        if (sceneWidget) {
            sceneWidget->delNode(code, layIndex);
        }
    } else if (currentItem) {
        // The numbers are gathered before anything is deleted, because delNode changes the
        // children being read.
        QList<int> indices;
        for (int i = 0; i < currentItem->childCount(); ++i) {
            indices << currentItem->child(i)->statusTip(0).toInt();
        }
        // Highest first: removing an entry shifts only those after it, so for 1, 4, 2 the order 4,
        // 2, 1 keeps every remaining number valid.
        std::sort(indices.begin(), indices.end(), std::greater<int>());
        for (int index : indices) {
            removeOne(index);
            if (sceneWidget) {
                sceneWidget->delNode(code, index);
            }
        }
    } else {
        removeAll();
        if (sceneWidget) {
            sceneWidget->delLayerItem(code);
        }
    }
    // The qualified name runs this class's version, so a subclass whose own deleteNode calls this
    // function is not entered again.
    BaseLayersProperty::deleteNode();
}

// Applies one edited property to the maps. The path is the key followed by the property, as in
// "imagelayer+enabled". A new name updates the tree label and then still goes on to
// insertNewLayer, because the layer itself has to take it too.
void BaseLayersProperty::updateLayerByPath(const osgEarth::Config& parent, const QString& key, const QString& path,
                                           int index, int code, const ReplaceInMap& replace)
{
    layIndex = index;
    const osgEarth::Config layer = parent.child(key.toStdString());
    if (path == key + QLatin1String("+name") && sceneWidget) {
        sceneWidget->updataLayerName(QString::fromStdString(layer.value("name")), -1, -1);
    }
    if (path == key + QLatin1String("+enabled")) {
        // Only the maps the selector names take the new value; the other
        // copy stays as it is.
        const std::string selector = layer.value("is2d3d");
        // A layer without the entry counts as enabled, as only the exact text "false" turns it
        // off.
        const bool enabled = layer.value("enabled") != "false";
        if (selector != "map_2d") {
            replace(map3d.get(), index, layer, enabled);
        }
        if (selector != "map_3d") {
            replace(map2d.get(), index, layer, enabled);
        }
        if (sceneWidget) {
            sceneWidget->updataNode(code);
        }
    } else {
        // The last argument is true only when the map selector changed, which can alter the maps
        // the layer belongs to.
        insertNewLayer(layer, index, path == key + QLatin1String("+is2d3d"));
    }
    // The rows shown depend on the feature driver, so the property tree is built again for the new
    // one.
    if (path.contains(QLatin1String("features+driver"))) {
        updataAllLayer();
    }
}

// Unlike the enabled branch of updateLayerByPath, this calls replace for both maps whatever the
// selector says, and passes the selector's answer as the last argument: "map_2d" gives false for
// the 3D map and true for the 2D map.
void BaseLayersProperty::replaceInBothMaps(const osgEarth::Config& layer, int index, int code,
                                           const ReplaceInMap& replace)
{
    const std::string selector = layer.value("is2d3d");
    replace(map3d.get(), index, layer, selector != "map_2d");
    replace(map2d.get(), index, layer, selector != "map_3d");
    if (sceneWidget) {
        sceneWidget->updataNode(code);
    }
    updataAllLayer();
}

// Moves an entry where a map has both layers, and leaves a map lacking either one as it is.
// layerAt is also called with a null map and must return null then, as the map is used whenever
// both layers are found.
void BaseLayersProperty::moveInBothMaps(int targetIndex, int movedIndex, const LayerInMap& layerAt)
{
    for (osgEarth::Map* map : {map3d.get(), map2d.get()}) {
        osgEarth::Layer* target = layerAt(map, targetIndex);
        osgEarth::Layer* moved = layerAt(map, movedIndex);
        if (target && moved) {
            // The target's position is looked up in the same map just before the move, since the
            // two maps can order their layers differently.
            map->moveLayer(moved, map->getIndexOfLayer(target));
        }
    }
}

void BaseLayersProperty::removeFromBothMaps(int index, const LayerInMap& layerAt)
{
    for (osgEarth::Map* map : {map3d.get(), map2d.get()}) {
        // Each map is asked separately, so an entry found in only one map is still removed there.
        // As above, layerAt has to return null for a null map.
        if (osgEarth::Layer* layer = layerAt(map, index)) {
            map->removeLayer(layer);
        }
    }
}
