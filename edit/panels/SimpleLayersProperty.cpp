/*
 * Keeps each simple model as two osgEarth model layers, one in the 3D map and one in the 2D map,
 * with a row of category 7 in the scene dock. A list of strings becomes one Config, and both
 * layers are built from it, differing in their enabled flag. An edit reaches the maps as a fresh
 * layer put at the old one's position, after which the old one is removed. The methods share
 * layIndex, the current model, where -1 stands for a workgroup or the whole category. A billboard
 * is reached through the node of the 3D layer, so it is cleared before that layer goes.
 */
#include "SimpleLayersProperty.h"

#include "BillboardCallback.h"
#include "EditLog.h"
#include "PublicPropertMaps.h"
#include "PublicProperty.h"
#include "SceneDock.h"
#include "StylesPropertMaps.h"
#include "UserDefineClass.h"
#include "ZRCommon.h"

#include <QDebug>
#include <QFileInfo>
#include <QTreeWidgetItem>
#include <osgEarth/ElevationLayer>
#include <osgGA/NodeTrackerManipulator>

using osgEarth::Config;

namespace {

// The highest index read from the full form is 25, the workgroup, so a list of this size covers
// each values.at() call made on it.
const int kFullFormSize = 26;

// Only the last letters are compared, in lower case and without the dot, so "Site.XML" counts as a
// project file.
bool endsWithProject(const QString& file)
{
    const QString lower = file.toLower();
    return lower.endsWith(QLatin1String("xml")) || lower.endsWith(QLatin1String("desc")) ||
           lower.endsWith(QLatin1String("json"));
}

// An index past the end gives empty text instead of the assertion that QStringList::at would
// raise.
std::string text(const QStringList& values, int i)
{
    return i < values.size() ? values.at(i).toStdString() : std::string();
}

} // namespace

SimpleLayersProperty::SimpleLayersProperty(QWidget* parent) : BaseLayersProperty(parent), moved(false)
{
    // The 7 is the same category number that the calls to sceneWidget pass, so the two must change
    // together.
    setLayerTree({7, QStringLiteral("modellist-"), QStringLiteral("model"), TreeDriver::Entry,
                  PublicPropertMaps::initModelLayerOptionsPropertyMaps});
    lastAddedIndex = 0;
}

bool SimpleLayersProperty::isShortForm(const QStringList& values)
{
    // Three values with any other file ending are not the short form, and being fewer than 26 they
    // are not the full form either, so such a list is refused.
    return values.size() == 3 && endsWithProject(values.at(1));
}

std::string SimpleLayersProperty::coordinateText(double value)
{
    // QString::number ignores the locale, so the decimal mark is a point. With three digits before
    // it, 16 significant digits leave 13 decimals of a degree; trailing zeros are dropped, so
    // 116.5 gives "116.5".
    return QString::number(value, 'g', 16).toStdString();
}

// The selector "map_3d" gives an enabled 3D copy and a disabled 2D one, "map_2d" the reverse, and
// any other text, such as "map_2d_3d" or none, enables both. The unwanted copy is still built,
// because code such as deleteNode uses one position for both maps and needs them in step.
osg::ref_ptr<osgEarth::ModelLayer> SimpleLayersProperty::makeCopy(const Config& conf, bool in3d)
{
    Config copy(conf);
    setEnabled(copy, conf.value("is2d3d") != (in3d ? "map_2d" : "map_3d"));
    return new osgEarth::ModelLayer(osgEarth::ModelLayerOptions(copy));
}

Config SimpleLayersProperty::addConfig(QStringList values)
{
    Config conf("model");
    if (isShortForm(values)) {
        addValues(conf, {{"name", text(values, 0)}, {"driver", "simple"}, {"url", text(values, 1)}});
        // "116.3 39.9 20" splits into three parts. Any other count leaves the model without
        // coordinates; a doubled blank is enough, since split keeps the empty part and gives four.
        const QStringList place = values.at(2).split(QLatin1Char(' '));
        if (place.size() == 3) {
            conf.add("long", place.at(0).toStdString());
            conf.add("lat", place.at(1).toStdString());
            conf.add("alt", place.at(2).toStdString());
        }
        addValues(conf, {{"patch", "true"},
                         {"is2d3d", "map_3d"},
                         {"min_range", "0"},
                         {"max_range", "50000"},
                         {"lod_scale", "3"},
                         {"paged", "false"},
                         {"loading_priority_offset", "3"}});
        return conf;
    }
    // addSimpleLayer has tested the size before it gets here; this covers callers that come to
    // addConfig directly. They have to test the result with empty().
    if (values.size() < kFullFormSize) {
        return Config();
    }
    addValues(conf, {{"name", text(values, 0)},
                     {"driver", "simple"},
                     {"enabled", "true"},
                     {"lod_scale", "1"},
                     {"max_range", text(values, 6)},
                     {"min_range", text(values, 5)},
                     {"paged", text(values, 7)},
                     {"url", text(values, 1)},
                     {"long", text(values, 2)},
                     {"lat", text(values, 3)},
                     {"alt", text(values, 4)},
                     {"scaleX", text(values, 8)},
                     {"scaleY", text(values, 9)},
                     {"scaleZ", text(values, 10)},
                     {"heading", text(values, 11)},
                     {"pitch", text(values, 12)},
                     {"roll", text(values, 13)},
                     {"is2d3d", "map_2d_3d"}});
    // "Invalid" is the form's word for no icon. Value 16 is the icon itself, while 14 and 15 are
    // the ranges between which it shows, so they are written only together with it.
    if (values.at(16) != QLatin1String("Invalid")) {
        conf.add("icon_min_range", text(values, 14));
        conf.add("icon_max_range", text(values, 15));
        updataStyle(
            conf,
            QStringLiteral("icon:\"%1\";text-size:25;text-align:left_center;text-fill:#0f57ff;").arg(values.at(16)));
    }
    // The same word in value 22 means that no path was chosen, and values 17 to 23 are then
    // ignored.
    if (values.at(22) != QLatin1String("Invalid")) {
        Config animation("animation");
        addValues(animation, {{"path_name", text(values, 22)},
                              {"start_time", text(values, 18)},
                              {"start_speed", text(values, 21)},
                              {"speed", text(values, 19)},
                              {"end_speed", text(values, 20)},
                              {"turning_radius", text(values, 17)},
                              {"clamp_to_terrain", text(values, 23)}});
        conf.add(animation);
    }
    // The tag is the three coordinate texts joined by blanks, such as "116.3 39.9 20", and
    // deleteElevationLayers finds the mask's elevation layer by comparing it exactly. A masked
    // model is also limited to the 3D map; set replaces the selector added above, where add would
    // leave two.
    if (values.at(24) == QLatin1String("true")) {
        conf.add("tag", text(values, 2) + " " + text(values, 3) + " " + text(values, 4));
        conf.add("mask_enabled", "true");
        conf.add("buffer_ratio", "2");
        conf.set("is2d3d", "map_3d");
    }
    if (!values.at(25).isEmpty()) {
        conf.set("workgroup", text(values, 25));
    }
    Config billboard("model_billboard");
    addValues(billboard, {{"enabled", "false"},
                          {"properties", ZRCommon::g_Properties().toStdString()},
                          {"background_color", "#00ff007f"},
                          {"line_color", "#ffff00ff"},
                          {"offset_pixel", "50 150"},
                          // The tree's bool row reads "true" only; readers
                          // take anything but "false" as true.
                          {"follow", "true"},
                          {"url", ""},
                          {"width", "100"},
                          {"height", "25"}});
    conf.add(billboard);
    Config animation("animation");
    addValues(animation, {{"path_name", ""},
                          {"speed", "1000.0"},
                          {"clamp_to_terrain", "true"},
                          {"easing_curve", "Linear"},
                          {"loop_mode", "LOOP"}});
    conf.add(animation);
    return conf;
}

void SimpleLayersProperty::addSimpleLayer(QStringList values)
{
    const bool shortForm = isShortForm(values);
    // This test has to come before values.at(25) below, which needs the full list.
    if (!shortForm && values.size() < kFullFormSize) {
        qCWarning(lcEdit).noquote() << QStringLiteral("A simple model needs 3 or %1 values, got %2: nothing added")
                                           .arg(kFullFormSize)
                                           .arg(values.size());
        return;
    }
    const QString workgroup = shortForm ? QString() : values.at(25);
    // Only the short form looks for a model of the same file. Absolute paths are compared, so a
    // relative and a full path to one file match; the call then just points lastAddedIndex at the
    // existing model. The full form skips this, so one file can be placed many times.
    if (shortForm) {
        const QString wanted = QFileInfo(values.at(1)).absoluteFilePath();
        const int count = getLayerCount();
        for (int i = 0; i < count; ++i) {
            const QString url = QString::fromStdString(getLayConfig(i).value("url"));
            if (!url.isEmpty() && QFileInfo(url).absoluteFilePath() == wanted) {
                lastAddedIndex = i;
                return;
            }
        }
        // Layers are appended, so the new model will take the index that equals the count before
        // adding: with three models present it becomes 3.
        lastAddedIndex = count;
    }
    const Config conf = addConfig(values);
    // The category's item must be there before its first row. The test has to run before the
    // layers are added, as the count is no longer 0 afterwards.
    if (getLayerCount() == 0 && sceneWidget) {
        sceneWidget->initSimpleItem();
    }
    if (map2d.valid()) {
        map2d->addModelLayer(makeCopy(conf, false).get());
    }
    if (map3d.valid()) {
        map3d->addModelLayer(makeCopy(conf, true).get());
    }
    if (sceneWidget) {
        // Called after both maps hold the new layer, so the last index, count less one, is the new
        // model's.
        sceneWidget->addNode(values.at(0), 7, workgroup, getLayerCount() - 1);
    }
    restoreEarthManipulator();
}

void SimpleLayersProperty::readAllLayer()
{
    osgViewer::View* view = publishedView();
    // Any manipulator of another type, for instance one that tracks a node, leaves
    // earthManipulator null.
    earthManipulator = view ? dynamic_cast<ZRManip*>(view->getCameraManipulator()) : nullptr;
    listMapLayers();
}

void SimpleLayersProperty::setSimpleLayer()
{
    showLayerTree();
}

// The model and animation rows are for the "simple" driver only, while the style rows are joined
// for every driver. "unknown" heads the list of path names, so the names from the map document
// start at position 1.
void SimpleLayersProperty::addDriverQPropertMaps(PropertyMaps& table, QString driver, bool full)
{
    if (driver == QLatin1String("simple")) {
        PropertyMaps rows = PublicPropertMaps::initAnimateModelOptionsPropertyMaps(QStringLiteral("model"), full);
        QStringList names{QStringLiteral("unknown")};
        setPathName(names);
        UserDefineClass::connectQPropertMaps(
            rows, PublicPropertMaps::initAnimationPropertyMaps(QStringLiteral("model"), names, full));
        UserDefineClass::connectQPropertMaps(table, rows);
    }
    UserDefineClass::connectQPropertMaps(
        table, StylesPropertMaps::initStylePropertyMaps(QStringLiteral("model"), QString(), QString()));
}

// Names are appended to what the caller already put in the list, and repeated names are kept.
void SimpleLayersProperty::setPathName(QStringList& names)
{
    for (const Config& block : documentConfig().children("annotations")) {
        for (const Config& element : block.children()) {
            const QString name = getAnnotaPathName(element);
            if (!name.isEmpty()) {
                names << name;
            }
        }
    }
}

QString SimpleLayersProperty::getAnnotaPathName(const Config& element)
{
    // The search is for capital letters anywhere in the geometry text, so a MULTILINESTRING
    // feature counts as a path too.
    if (element.key() == "feature" && element.value("geometry").find("LINESTRING") != std::string::npos) {
        return QString::fromStdString(element.value("name"));
    }
    return QString();
}

// The list is a user value on the 3D layer object, so it would be lost with that layer when a new
// one takes its place. It therefore has to be copied into the Config before the replacement.
// Without an old layer or a value, conf stays as it is.
void SimpleLayersProperty::carryFlattenList(int index, Config& conf)
{
    osgEarth::ModelLayer* old = getCurrentModelLayer(map3d, index);
    std::string flatten;
    if (old && old->getUserValue("flatten_list", flatten) && !flatten.empty()) {
        conf.remove("flatten_list");
        conf.add("flatten_list", flatten);
    }
}

void SimpleLayersProperty::replaceAt(osgEarth::Map* map, int index, const Config& conf, bool in3d)
{
    osgEarth::ModelLayer* old = getCurrentModelLayer(map, index);
    if (!old) {
        return;
    }
    osg::ref_ptr<osgEarth::ModelLayer> keep = old;
    // The new layer goes in first, while the old one still marks the place: with the old layer at
    // 5, the new one takes 5, the old one slides to 6 and is then removed by pointer. Removing
    // first would lose the position.
    map->insertLayer(makeCopy(conf, in3d).get(), map->getIndexOfLayer(old));
    map->removeLayer(old);
}

void SimpleLayersProperty::insertNewLayer(Config layer, int index, bool)
{
    carryFlattenList(index, layer);
    replaceAt(map3d.get(), index, layer, true);
    replaceAt(map2d.get(), index, layer, false);
    if (sceneWidget) {
        sceneWidget->updataNode(7);
    }
    updataAllLayer();
}

void SimpleLayersProperty::updataCurentLayer(Config parent, QString path, int index)
{
    layIndex = index;
    Config layer = parent.child("model");
    // The mask's elevation layer is found by the tag in the block, so this runs while that tag is
    // at hand and before the model layer is replaced.
    deleteElevationLayers(layer, false);
    if (path == QLatin1String("model+name") && sceneWidget) {
        sceneWidget->updataLayerName(QString::fromStdString(layer.value("name")), -1, -1);
    }
    // makeCopy would set "enabled" from the selector and undo this very edit, so the layers are
    // built straight from the block here. A map that the selector switches off is skipped and
    // keeps its disabled copy: with "map_3d" only the 3D layer is rebuilt.
    if (path == QLatin1String("model+enabled")) {
        carryFlattenList(index, layer);
        const std::string selector = layer.value("is2d3d");
        // The copies keep the edited "enabled" of the block.
        for (osgEarth::Map* map : {map3d.get(), map2d.get()}) {
            const bool is3d = map == map3d.get();
            if (!map || selector == (is3d ? "map_2d" : "map_3d")) {
                continue;
            }
            osgEarth::ModelLayer* old = getCurrentModelLayer(map, index);
            if (!old) {
                continue;
            }
            osg::ref_ptr<osgEarth::ModelLayer> keep = old;
            map->insertLayer(new osgEarth::ModelLayer(osgEarth::ModelLayerOptions(layer)), map->getIndexOfLayer(old));
            map->removeLayer(old);
        }
        if (sceneWidget) {
            sceneWidget->updataNode(7);
        }
    } else {
        insertNewLayer(layer, index, path == QLatin1String("model+is2d3d"));
    }
    if (path.contains(QLatin1String("features+driver"))) {
        updataAllLayer();
    }
}

void SimpleLayersProperty::deleteElevationLayers(Config model, bool all)
{
    if (!map3d.valid()) {
        return;
    }
    osgEarth::ElevationLayerVector layers;
    // The vector is filled once and holds its own references, so removing layers from the map does
    // not disturb the loop over it.
    map3d->getElevationLayers(layers);
    const std::string tag = model.value("tag");
    for (const auto& layer : layers) {
        const std::string own = layer->getConfig().value("tag");
        // Elevation layers without a tag are not masks and must stay. A model without a tag would
        // otherwise match the first of them, since both texts are empty.
        if (own.empty()) {
            continue;
        }
        if (all) {
            map3d->removeLayer(layer.get());
        } else if (own == tag) {
            map3d->removeLayer(layer.get());
            return;
        }
    }
}

// The billboard and the mask layer are found through the 3D layer and its Config, so both go
// before the layer itself. Without a 3D layer at index nothing is done, not even in the 2D map.
void SimpleLayersProperty::deleteOne(int index)
{
    if (!getCurrentModelLayer(map3d, index)) {
        return;
    }
    deleteBillboard(index);
    deleteElevationLayers(getLayConfig(index), false);
    osgEarth::ModelLayer* layer2d = getCurrentModelLayer(map2d, index);
    map3d->removeLayer(getCurrentModelLayer(map3d, index));
    if (layer2d) {
        map2d->removeLayer(layer2d);
    }
    if (sceneWidget) {
        sceneWidget->delNode(7, index);
    }
}

// layIndex chooses the case: 0 or more is one model, -1 with a current item is that item's
// children, and -1 without one is every simple model. With -2 nothing is removed here, and only
// the two closing calls run.
void SimpleLayersProperty::deleteNode()
{
    if (layIndex >= 0) {
        deleteOne(layIndex);
    } else if (layIndex == -1 && currentItem) {
        // Counting down keeps the children still to be visited at their places when a row
        // disappears. The status tip of each row holds the model's index.
        for (int i = currentItem->childCount() - 1; i >= 0; --i) {
            deleteOne(currentItem->child(i)->statusTip(0).toInt());
        }
    } else if (layIndex == -1 && map3d.valid()) {
        deleteElevationLayers(Config(), true);
        const unsigned count = map3d->getNumModelLayers();
        unsigned p = 0;
        // The number of steps is fixed beforehand, while p moves on only past layers that stay,
        // because after a removal the next layer slides into p. For simple, other, simple: step 0
        // removes at 0, step 1 finds the other one and sets p to 1, step 2 removes at 1.
        for (unsigned step = 0; step < count; ++step) {
            osgEarth::ModelLayer* layer = map3d->getModelLayerAt(p);
            if (!layer) {
                break;
            }
            if (layer->options().driver().getDriver() != "simple") {
                ++p;
                continue;
            }
            deleteBillboard(layer);
            if (map2d.valid()) {
                if (osgEarth::ModelLayer* flat = map2d->getModelLayerAt(p)) {
                    map2d->removeLayer(flat);
                }
            }
            map3d->removeLayer(layer);
        }
        if (sceneWidget) {
            sceneWidget->delLayerItem(7);
        }
    }
    restoreEarthManipulator();
    BaseLayersProperty::deleteNode();
}

void SimpleLayersProperty::editLayer(QString path, int index, const QVariant& value)
{
    deleteBillboard(index);
    BaseLayersProperty::editLayer(path, index, value);
    osgViewer::View* view = publishedView();
    // The edit may have replaced the node that a tracking camera was following, so following is
    // started again once the new layer is in.
    if (view && dynamic_cast<osgGA::NodeTrackerManipulator*>(view->getCameraManipulator())) {
        on_followingNode();
    }
}

void SimpleLayersProperty::editSimpleLayer(QString path, int index, const QVariant& value)
{
    restoreEarthManipulator();
    // A tool edits a layer the panel may not show: the edited layer becomes
    // the current one first, so that its own rows convert the value (the
    // path's position becomes the path's name) and the rebuilt tree is its.
    const Config conf = getLayConfig(index);
    // An index without a model gives an empty Config, and the current layer then stays the one it
    // was.
    if (!conf.empty()) {
        layIndex = index;
        driverName = QString::fromStdString(conf.value("driver"));
    }
    editLayer(path, index, value);
}

void SimpleLayersProperty::editSubMenuAction(int index)
{
    // After the base call the old 3D layer may be gone from the map, and with it the way to its
    // billboard; the same order holds in the next two methods.
    deleteBillboard(index);
    BaseLayersProperty::editSubMenuAction(index);
}

void SimpleLayersProperty::delNodeFromLayer(int index)
{
    deleteBillboard(index);
    BaseLayersProperty::delNodeFromLayer(index);
}

void SimpleLayersProperty::addNodeToLayer(int index)
{
    deleteBillboard(index);
    BaseLayersProperty::addNodeToLayer(index);
}

// The item can be the category, a single model or a workgroup. The category walks all the model
// layers, a model is switched by itself, and a workgroup calls this method again for each child.
void SimpleLayersProperty::setVisibleLayer(QTreeWidgetItem* item, bool visible)
{
    if (!item || !map3d.valid()) {
        return;
    }
    // p is a position among all model layers of the map, not a simple model's index, so other
    // drivers are passed over here.
    auto switchAt = [&](unsigned p) {
        osgEarth::ModelLayer* layer = map3d->getModelLayerAt(p);
        if (!layer || layer->options().driver().getDriver() != "simple") {
            return;
        }
        layer->setVisible(visible);
        visibleBillboard(layer, visible);
        if (map2d.valid()) {
            if (osgEarth::ModelLayer* flat = map2d->getModelLayerAt(p)) {
                flat->setVisible(visible);
            }
        }
    };
    if (item->toolTip(0) == QLatin1String("modellist") && item->childCount() > 0) {
        for (unsigned p = 0; p < map3d->getNumModelLayers(); ++p) {
            switchAt(p);
        }
        return;
    }
    if (item->whatsThis(0) == QLatin1String("simplemodel") && item->childCount() == 0) {
        if (osgEarth::ModelLayer* layer = getCurrentModelLayer(map3d, item->statusTip(0).toInt())) {
            // The row stores the index among simple models, which has to be turned into the
            // layer's position before switchAt can use it.
            switchAt(unsigned(getCurrentModelLayerIndex(map3d, layer)));
        }
    }
    if (item->parent() && item->parent()->toolTip(0) == QLatin1String("modellist") && item->childCount() > 0) {
        for (int i = 0; i < item->childCount(); ++i) {
            setVisibleLayer(item->child(i), visible);
        }
    }
}

// The callback sits on the first child of the layer's node. A null result covers a missing or
// disabled layer, a node not there yet or without children, and a callback of another class, so
// callers need only one test.
quorvia::BillboardCallback* SimpleLayersProperty::getBillboardCallback(osgEarth::ModelLayer* layer)
{
    if (!layer || !layer->getEnabled()) {
        return nullptr;
    }
    osg::Group* group = layer->getNode() ? layer->getNode()->asGroup() : nullptr;
    if (!group || group->getNumChildren() == 0) {
        return nullptr;
    }
    return dynamic_cast<quorvia::BillboardCallback*>(group->getChild(0)->getUpdateCallback());
}

void SimpleLayersProperty::deleteBillboard(int index)
{
    deleteBillboard(getCurrentModelLayer(map3d, index));
}

void SimpleLayersProperty::deleteBillboard(osgEarth::ModelLayer* layer)
{
    if (quorvia::BillboardCallback* callback = getBillboardCallback(layer)) {
        callback->clearBillboard();
    }
}

void SimpleLayersProperty::visibleBillboard(int index, bool visible)
{
    visibleBillboard(getCurrentModelLayer(map3d, index), visible);
}

void SimpleLayersProperty::visibleBillboard(osgEarth::ModelLayer* layer, bool visible)
{
    if (quorvia::BillboardCallback* callback = getBillboardCallback(layer)) {
        callback->setVisible(visible);
    }
}
