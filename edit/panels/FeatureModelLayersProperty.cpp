/*
 * Manages feature model layers that exist twice, once in the 3D map and once in the 2D map, built
 * from the same Config. Both copies are added, replaced, moved and removed together, so that one
 * index finds the pair in either map. The is2d3d selector does not decide whether a copy exists,
 * only whether it is enabled and reacts to the tree's check box. Most edits go to shared methods
 * of the base class, which get callbacks for finding or replacing the layer in a given map.
 */
#include "FeatureModelLayersProperty.h"

#include "PublicPropertMaps.h"
#include "PublicProperty.h"
#include "SceneDock.h"
#include "UserDefineClass.h"
#include "qtvariantproperty.h"

#include <QTreeWidgetItem>
#include <osgEarthFeatures/FeatureModelLayer>
#include <osgEarthFeatures/FeatureSourceLayer>

using osgEarth::Config;
using osgEarth::Features::FeatureModelLayer;
using osgEarth::Features::FeatureModelLayerOptions;

namespace {

// Builds a new layer from a copy of the Config at each call, so the two maps never share a layer
// object and can have different enabled states.
osg::ref_ptr<FeatureModelLayer> makeLayer(const Config& layer, bool enabled)
{
    Config conf(layer);
    BaseLayersProperty::setEnabled(conf, enabled);
    return new FeatureModelLayer(FeatureModelLayerOptions(conf));
}

} // namespace

FeatureModelLayersProperty::FeatureModelLayersProperty(QWidget* parent) : BaseLayersProperty(parent)
{
    setLayerTree(
        {2, QStringLiteral("featuremodellayers-"), QStringLiteral("feature_model"), TreeDriver::Kept, nullptr});
}

// Reads the name, the feature source, the map selector and, from the end of the list, the
// workgroup. The source goes into a nested features block with the driver ogr, together with the
// geometry type.
Config FeatureModelLayersProperty::addConfig(std::vector<std::string> values, int geometryType)
{
    Config conf("feature_model");
    conf.add("name", valueAt(values, 0));
    conf.add("enabled", "true");
    addFeaturesPropert("features", conf, valueAt(values, 1), geometryType, "ogr");
    conf.add("is2d3d", valueAt(values, 2));
    setWorkgroup(conf, lastValue(values, 4));
    return conf;
}

void FeatureModelLayersProperty::addFeatureModelLayer(std::vector<std::string> values, int geometryType)
{
    showStatusMessage(PublicProperty::getTranslateString(QStringLiteral("processing data...")), 1000);
    const QString workgroup = QString::fromStdString(lastValue(values, 4));
    // Counted in the 3D map before the layer is added, which makes it the index of the new pair: 0
    // for the first layer, for which the category must also be set up in the tree.
    const int count = int(getFeatureModelLayerVector(map3d).size());
    if (count == 0 && sceneWidget) {
        sceneWidget->initFeatureModelItem();
    }
    const Config layer = addConfig(values, geometryType);
    const std::string selector = layer.value("is2d3d");
    if (map3d.valid()) {
        // Both maps get a copy whatever the selector says; with map_2d the 3D copy is merely
        // disabled. Leaving it out would shift the later indices of one map against the other.
        map3d->addLayer(makeLayer(layer, selectedIn(selector, true)).get());
    }
    if (map2d.valid()) {
        map2d->addLayer(makeLayer(layer, selectedIn(selector, false)).get());
    }
    if (sceneWidget) {
        sceneWidget->addNode(QString::fromStdString(valueAt(values, 0)), 2, workgroup, count);
    }
}

// The list starts with "unknown", so it is not empty even without source layers; getPropertyMaps
// relies on that when it calls first(). Two source layers a and b give unknown, a, b.
QStringList FeatureModelLayersProperty::getFeatureSources()
{
    QStringList out{QStringLiteral("unknown")};
    for (const auto& layer : getFeatureSourceLayerVector(map3d)) {
        out << QString::fromStdString(layer->getName());
    }
    return out;
}

void FeatureModelLayersProperty::setFeatureModelLayer()
{
    showLayerTree();
}

// Puts the feature source and the map selector first and appends the general layer rows and the
// model rows after them. The sources are read from the 3D map at each call, so the choice follows
// the layers present at that time.
PropertyMaps FeatureModelLayersProperty::getPropertyMaps(QString key, QString driver)
{
    PropertyMaps table;
    const QStringList sources = getFeatureSources();
    table[key].append(keyPropert(QStringLiteral("feature_source"), QtVariantPropertyManager::enumTypeId(), 0, sources,
                                 sources.first(), true, false, false));
    const QStringList selectors = {QStringLiteral("map_2d_3d"), QStringLiteral("map_2d"), QStringLiteral("map_3d")};
    table[key].append(keyPropert(QStringLiteral("is2d3d"), QtVariantPropertyManager::enumTypeId(), 0, selectors,
                                 selectors.first(), true, false, true));
    UserDefineClass::connectQPropertMaps(table, PublicPropertMaps::initLayerPropertyMaps(key));
    addDriverQPropertMaps(table, driver, true);
    return table;
}

// The driver and the flag are ignored: the same three tables are appended under feature_model for
// any driver.
void FeatureModelLayersProperty::addDriverQPropertMaps(PropertyMaps& table, QString, bool)
{
    const QString block = QStringLiteral("feature_model");
    UserDefineClass::connectQPropertMaps(table, PublicPropertMaps::initGeometryCompilerOptionsPropertyMaps(block));
    UserDefineClass::connectQPropertMaps(table, PublicPropertMaps::initFeatureModelOptionsPropertyMaps(block));
    UserDefineClass::connectQPropertMaps(table, PublicPropertMaps::initViewPointPropertyMaps(block));
}

void FeatureModelLayersProperty::replaceLayer(osgEarth::Map* map, int index, const Config& conf, bool enabled)
{
    if (FeatureModelLayer* old = getCurrentFeatureModelLayer(map, index)) {
        // The temporary reference from makeLayer lasts until the end of this statement and keeps
        // the new layer alive during the call. Storing the bare pointer first would leave it
        // dangling.
        replaceInPlace(map, old, makeLayer(conf, enabled).get());
    }
}

// The callback is told which map to work on, so one replaceLayer serves both maps and the base
// class can give each its own enabled state.
void FeatureModelLayersProperty::updataCurentLayer(Config parent, QString path, int index)
{
    updateLayerByPath(
        parent, QStringLiteral("feature_model"), path, index, 2,
        [this](osgEarth::Map* map, int at, const Config& conf, bool enabled) { replaceLayer(map, at, conf, enabled); });
}

void FeatureModelLayersProperty::insertNewLayer(Config layer, int index, bool)
{
    replaceInBothMaps(layer, index, 2, [this](osgEarth::Map* map, int at, const Config& conf, bool enabled) {
        replaceLayer(map, at, conf, enabled);
    });
}

// The move is made in both maps. Done in one alone, the same index would afterwards mean different
// layers in the two maps.
void FeatureModelLayersProperty::editLayersRowPropert(int targetIndex, int movedIndex)
{
    moveInBothMaps(targetIndex, movedIndex, [this](osgEarth::Map* map, int at) -> osgEarth::Layer* {
        return getCurrentFeatureModelLayer(map, at);
    });
}

void FeatureModelLayersProperty::deleteLayer(int index)
{
    removeFromBothMaps(
        index, [this](osgEarth::Map* map, int at) -> osgEarth::Layer* { return getCurrentFeatureModelLayer(map, at); });
}

void FeatureModelLayersProperty::deleteNode()
{
    deleteEntriesBy(
        2, [this](int index) { deleteLayer(index); },
        [this]() {
            // Both maps are tested, so the loop goes on if one holds more layers than the other.
            // Index 0 is used because the remaining layers move down after each removal.
            while (!getFeatureModelLayerVector(map3d).empty() || !getFeatureModelLayerVector(map2d).empty()) {
                deleteLayer(0);
            }
        });
}

void FeatureModelLayersProperty::setVisibleLayer(QTreeWidgetItem* item, bool visible)
{
    if (!item) {
        return;
    }
    // Each copy the selector shows follows the box.
    auto setOne = [this, visible](int index) {
        // The 3D copy is looked up first, since its Config supplies the selector for the pair.
        // Without it, the 2D copy is left as it is.
        FeatureModelLayer* layer3d = getCurrentFeatureModelLayer(map3d, index);
        if (!layer3d) {
            return;
        }
        const std::string selector = layer3d->getConfig().value("is2d3d");
        // With map_2d_3d both tests pass and both copies change; map_2d reaches the 2D copy alone
        // and map_3d the 3D copy alone. An excluded copy therefore stays hidden when the box is
        // ticked.
        if (selector != "map_2d") {
            layer3d->setVisible(visible);
        }
        if (selector != "map_3d") {
            if (FeatureModelLayer* layer2d = getCurrentFeatureModelLayer(map2d, index)) {
                layer2d->setVisible(visible);
            }
        }
    };
    // The category item acts on the layers of the map and returns, without walking its child
    // items.
    if (item->toolTip(0) == QLatin1String("featuremodellayers") && item->childCount() > 0) {
        const int count = int(getFeatureModelLayerVector(map3d).size());
        for (int i = 0; i < count; ++i) {
            setOne(i);
        }
        return;
    }
    // An item without children is a layer, and its status tip holds the index. A workgroup,
    // recognised below by its parent, has children and passes the call on to them.
    if (item->whatsThis(0) == QLatin1String("featuremodellayer") && item->childCount() == 0) {
        setOne(item->statusTip(0).toInt());
    }
    if (item->parent() && item->parent()->toolTip(0) == QLatin1String("featuremodellayers") && item->childCount() > 0) {
        for (int i = 0; i < item->childCount(); ++i) {
            setVisibleLayer(item->child(i), visible);
        }
    }
}
