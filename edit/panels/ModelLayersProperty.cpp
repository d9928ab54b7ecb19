/*
 * Builds osgEarth model layers from Configs and keeps one copy in the 3D map and one in the 2D
 * map, with the "is2d3d" selector deciding which copy is enabled. Value lists and online templates
 * both end in addLayerCopies, while edits, moves and deletions hand small callbacks to base class
 * helpers that work on the maps. One panel index addresses the layer in both maps, so an add, move
 * or removal has to be done in both or the copies no longer match.
 */
#include "ModelLayersProperty.h"

#include "PublicPropertMaps.h"
#include "PublicProperty.h"
#include "SceneDock.h"
#include "UserDefineClass.h"

#include <QTreeWidgetItem>
#include <iostream>
#include <osg/Notify>

using osgEarth::Config;

ModelLayersProperty::ModelLayersProperty(QWidget* parent) : BaseLayersProperty(parent)
{
    setLayerTree({4, QStringLiteral("vectorlayers-"), QStringLiteral("model"), TreeDriver::Entry,
                  PublicPropertMaps::initModelLayerOptionsPropertyMaps});
    blockKeys << "feature_geom";
}

Config ModelLayersProperty::addConfig(std::vector<std::string> values, int geometryType)
{
    Config conf("model");
    conf.add("name", valueAt(values, 0));
    conf.add("driver", "feature_geom");
    conf.add("enabled", "true");
    // The URL (value 2) is passed ahead of the source driver (value 1), the reverse of their order
    // in the value list.
    addFeaturesPropert("features", conf, valueAt(values, 2), geometryType, valueAt(values, 1));
    conf.add("is2d3d", valueAt(values, 3));
    setWorkgroup(conf, lastValue(values, 5));
    return conf;
}

osg::ref_ptr<osgEarth::ModelLayer> ModelLayersProperty::makeLayer(const Config& layer, bool enabled)
{
    // Works on a copy, so the caller can pass the same Config again for the other map with a
    // different enabled state.
    Config conf(layer);
    // An existing flag is overwritten rather than added again, which would leave two "enabled"
    // children in the Config.
    if (Config* flag = conf.mutable_child("enabled")) {
        flag->setValue(enabled ? "true" : "false");
    } else {
        conf.add("enabled", enabled ? "true" : "false");
    }
    return new osgEarth::ModelLayer(osgEarth::ModelLayerOptions(conf));
}

void ModelLayersProperty::addModelLayer(std::vector<std::string> values, int geometryType)
{
    showStatusMessage(PublicProperty::getTranslateString(QStringLiteral("processing data...")), 1000);
    addLayerCopies(addConfig(values, geometryType), QString::fromStdString(valueAt(values, 0)),
                   QString::fromStdString(lastValue(values, 5)));
}

bool ModelLayersProperty::addModelLayer(Config layer)
{
    const std::string name = layer.value("name");
    const int count = getLayerCount();
    // Names are compared exactly, case included. A Config without a name counts as the empty name,
    // so it is refused once an unnamed vector layer is there.
    for (int i = 0; i < count; ++i) {
        if (getLayConfig(i).value("name") == name) {
            return false;
        }
    }
    addLayerCopies(layer, QString::fromStdString(name), QString());
    return true;
}

void ModelLayersProperty::addLayerCopies(const Config& layer, const QString& name, const QString& workgroup)
{
    // Has to be asked before the add: only while the 3D map holds no vector layer yet is the
    // category item set up, ahead of the addNode call below.
    if (modelLayers(map3d.get(), false).empty() && sceneWidget) {
        sceneWidget->initModelItem();
    }
    const std::string selector = layer.value("is2d3d");
    osg::ref_ptr<osgEarth::ModelLayer> copy3d = makeLayer(layer, selectedIn(selector, true));
    if (map3d.valid()) {
        map3d->addModelLayer(copy3d.get());
        const osgEarth::Status& status = copy3d->getStatus();
        // A layer in error is only logged; it stays in the map and still gets its tree entry, so
        // the indexes of both maps keep matching.
        if (status.isError() && osg::isNotifyEnabled(osg::WARN)) {
            OSG_WARN << "[osgEarth]* Layer \"" << copy3d->getName() << "\" : " << status.message() << std::endl;
        }
    }
    if (map2d.valid()) {
        // The 2D map gets a layer object of its own even when the selector leaves it disabled,
        // because the panel index must find a copy in each map.
        map2d->addModelLayer(makeLayer(layer, selectedIn(selector, false)).get());
    }
    if (sceneWidget) {
        // The new layer is already counted here, so the last index is the count less one: with
        // three layers now present it is 2.
        sceneWidget->addNode(name, 4, workgroup, getLayerCount() - 1);
    }
}

void ModelLayersProperty::setModelLayer()
{
    showLayerTree();
}

void ModelLayersProperty::addDriverQPropertMaps(PropertyMaps& maps, QString driver, bool full)
{
    if (driver == QLatin1String("feature_geom")) {
        UserDefineClass::connectQPropertMaps(
            maps, PublicPropertMaps::initFeatureGeomModelOptionsPropertyMaps(QStringLiteral("model"), full));
    }
    // The viewpoint rows are added for every driver, the geometry rows above only for
    // "feature_geom".
    UserDefineClass::connectQPropertMaps(maps, PublicPropertMaps::initViewPointPropertyMaps(QStringLiteral("model")));
}

void ModelLayersProperty::replaceLayer(osgEarth::Map* map, int index, const Config& conf, bool enabled)
{
    osgEarth::ModelLayer* old = getCurrentModelLayer(map, index);
    if (!old) {
        return;
    }
    // Keeps the old layer alive until the swap is over, even when the map held the last other
    // reference.
    osg::ref_ptr<osgEarth::ModelLayer> keep = old;
    // The new layer goes in at the old one's map position, which differs from the panel index.
    // With the old layer at 4, the new one takes 4 and pushes it to 5; removing it by pointer then
    // brings the later layers back to their places.
    map->insertLayer(makeLayer(conf, enabled).get(), map->getIndexOfLayer(old));
    map->removeLayer(old);
}

void ModelLayersProperty::updataCurentLayer(Config parent, QString path, int index)
{
    updateLayerByPath(
        parent, QStringLiteral("model"), path, index, 4,
        [this](osgEarth::Map* map, int at, const Config& conf, bool enabled) { replaceLayer(map, at, conf, enabled); });
}

void ModelLayersProperty::insertNewLayer(Config layer, int index, bool)
{
    std::cout << "002:" << layer.toJSON(true) << std::endl;
    replaceInBothMaps(layer, index, 4, [this](osgEarth::Map* map, int at, const Config& conf, bool enabled) {
        replaceLayer(map, at, conf, enabled);
    });
}

void ModelLayersProperty::editLayersRowPropert(int targetIndex, int movedIndex)
{
    // The callback looks the layer up anew in each map, since the same panel index can stand at
    // different positions in the two layer lists.
    moveInBothMaps(targetIndex, movedIndex,
                   [this](osgEarth::Map* map, int at) -> osgEarth::Layer* { return getCurrentModelLayer(map, at); });
}

void ModelLayersProperty::deleteLayer(int index)
{
    removeFromBothMaps(
        index, [this](osgEarth::Map* map, int at) -> osgEarth::Layer* { return getCurrentModelLayer(map, at); });
}

void ModelLayersProperty::deleteNode()
{
    deleteEntriesBy(
        4, [this](int index) { deleteLayer(index); },
        [this]() {
            // Every vector layer goes; the simple models stay in both maps.
            for (osgEarth::Map* map : {map3d.get(), map2d.get()}) {
                for (const osg::ref_ptr<osgEarth::Layer>& layer : modelLayers(map, false)) {
                    map->removeLayer(layer.get());
                }
            }
        });
}

void ModelLayersProperty::setVisibleLayer(QTreeWidgetItem* item, bool visible)
{
    if (!item) {
        return;
    }
    // The category item switches every vector layer by panel index and returns at once, so its
    // children need no visit of their own.
    if (item->toolTip(0) == QLatin1String("vectorlayers") && item->childCount() > 0) {
        for (int i = 0; i < getLayerCount(); ++i) {
            for (osgEarth::Map* map : {map3d.get(), map2d.get()}) {
                if (osgEarth::ModelLayer* layer = getCurrentModelLayer(map, i)) {
                    layer->setVisible(visible);
                }
            }
        }
        return;
    }
    // A leaf stands for one layer and carries its panel index as text in the status tip.
    if (item->whatsThis(0) == QLatin1String("vectorlayer") && item->childCount() == 0) {
        const int index = item->statusTip(0).toInt();
        for (osgEarth::Map* map : {map3d.get(), map2d.get()}) {
            if (osgEarth::ModelLayer* layer = getCurrentModelLayer(map, index)) {
                layer->setVisible(visible);
            }
        }
    }
    // A workgroup item sits directly under the category and has no layer itself; each child comes
    // back through this method and is handled as a leaf.
    if (item->parent() && item->parent()->toolTip(0) == QLatin1String("vectorlayers") && item->childCount() > 0) {
        for (int i = 0; i < item->childCount(); ++i) {
            setVisibleLayer(item->child(i), visible);
        }
    }
}

// --- online templates ---

void ModelLayersProperty::on_addOnLineModel(QString templatePath)
{
    addOnlineMap(templatePath);
}

void ModelLayersProperty::addOnlineMap(QString templatePath)
{
    // A name taken by a vector layer adds nothing; the view flies anyway.
    addOnlineTemplate(templatePath, "model", false, nullptr, [this](Config& layer) { addModelLayer(layer); });
}
