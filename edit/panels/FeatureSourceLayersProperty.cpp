/*
 * Keeps the feature source layers of the 3D and 2D maps and their scene tree entries in step.
 * Adding and editing both build one new layer object from a Config and hand that same object to
 * the two maps, so one index has to mean the same layer in each. Edits arrive in
 * updataCurentLayer, which rebuilds the layer and refreshes the tree, while deletion takes the
 * layer out of both maps. Adding and editing also work without a scene widget, and then only the
 * maps change.
 */
#include "FeatureSourceLayersProperty.h"

#include "PublicPropertMaps.h"
#include "PublicProperty.h"
#include "SceneDock.h"
#include "UserDefineClass.h"

#include <osgEarthFeatures/FeatureSourceLayer>

using osgEarth::Config;
using osgEarth::Features::FeatureSourceLayer;

FeatureSourceLayersProperty::FeatureSourceLayersProperty(QWidget* parent) : BaseLayersProperty(parent)
{
    setLayerTree({3, QStringLiteral("featuresourcelayers-"), QStringLiteral("feature_source"), TreeDriver::Entry,
                  PublicPropertMaps::initLayerPropertyMaps});
}

Config FeatureSourceLayersProperty::addConfig(std::vector<std::string> values, int)
{
    Config conf("feature_source");
    conf.add("name", valueAt(values, 0));
    conf.add("driver", valueAt(values, 1));
    conf.add("url", valueAt(values, 2));
    // A complete list has four values, so the workgroup is the one at position 3, after name,
    // driver and URL.
    setWorkgroup(conf, lastValue(values, 4));
    return conf;
}

void FeatureSourceLayersProperty::addFeatureSourceLayer(std::vector<std::string> values, int geometryType)
{
    showStatusMessage(PublicProperty::getTranslateString(QStringLiteral("processing data...")), 1000);
    // Counted before the new layer goes in. Zero makes the tree set up its feature source item
    // first, and the same number then goes to addNode as the zero-based place of the new layer:
    // with two layers present it is 2.
    const int count = int(getFeatureSourceLayerVector(map3d).size());
    if (count == 0 && sceneWidget) {
        sceneWidget->initFeatureSourceItem();
    }
    osg::ref_ptr<FeatureSourceLayer> layer =
        new FeatureSourceLayer(osgEarth::Features::FeatureSourceLayerOptions(addConfig(values, geometryType)));
    if (map3d.valid()) {
        map3d->addLayer(layer.get());
    }
    if (map2d.valid()) {
        map2d->addLayer(layer.get());
    }
    if (sceneWidget) {
        sceneWidget->addNode(QString::fromStdString(valueAt(values, 0)), 3,
                             QString::fromStdString(lastValue(values, 4)), count);
    }
}

void FeatureSourceLayersProperty::setFeatureSourceLayer()
{
    showLayerTree();
}

void FeatureSourceLayersProperty::addDriverQPropertMaps(PropertyMaps& table, QString driver, bool)
{
    const QString block = QStringLiteral("feature_source");
    PropertyMaps rows;
    if (driver == QLatin1String("mapnikvectortiles")) {
        rows = PublicPropertMaps::initMVTFeatureOptionsPropertyMaps(block, false);
    } else if (driver == QLatin1String("ogr")) {
        rows = PublicPropertMaps::initOGRFeatureOptionsPropertyMaps(block, false);
    } else if (driver == QLatin1String("raster")) {
        rows = PublicPropertMaps::initRasterFeatureOptionsPropertyMaps(block, false);
    } else if (driver == QLatin1String("tfs")) {
        rows = PublicPropertMaps::initTFSFeatureOptionsPropertyMaps(block, false);
    } else if (driver == QLatin1String("wfs")) {
        rows = PublicPropertMaps::initWFSFeatureOptionsPropertyMaps(block, false);
    } else if (driver == QLatin1String("xyz")) {
        rows = PublicPropertMaps::initXYZFeatureOptionsPropertyMaps(block, false);
    }
    UserDefineClass::connectQPropertMaps(table, rows);
    // The filter rows are appended for every driver, even one not listed above, which adds no rows
    // of its own.
    UserDefineClass::connectQPropertMaps(table, PublicPropertMaps::initFiltersPropertyMaps(block));
}

void FeatureSourceLayersProperty::replaceLayer(int index, const Config& conf)
{
    // One object for both maps, as the add made it.
    osg::ref_ptr<FeatureSourceLayer> copy = new FeatureSourceLayer(osgEarth::Features::FeatureSourceLayerOptions(conf));
    replaceInPlace(map3d.get(), getCurrentFeatureSourceLayer(map3d, index), copy.get());
    replaceInPlace(map2d.get(), getCurrentFeatureSourceLayer(map2d, index), copy.get());
}

void FeatureSourceLayersProperty::updataCurentLayer(Config parent, QString path, int index)
{
    layIndex = index;
    const Config layer = parent.child("feature_source");
    // A rename changes the tree label here and still runs on into the rebuild below, since the map
    // layer takes its name from the Config.
    if (path == QLatin1String("feature_source+name") && sceneWidget) {
        sceneWidget->updataLayerName(QString::fromStdString(layer.value("name")), -1, -1);
    }
    // Toggling enabled swaps the layer object and refreshes the tree, but skips the updataAllLayer
    // call that insertNewLayer makes for the other edits.
    if (path == QLatin1String("feature_source+enabled")) {
        replaceLayer(index, layer);
        if (sceneWidget) {
            sceneWidget->updataNode(3);
        }
    } else {
        insertNewLayer(layer, index, false);
    }
    if (path.contains(QLatin1String("feature_source+driver"))) {
        updataAllLayer();
    }
}

void FeatureSourceLayersProperty::insertNewLayer(Config layer, int index, bool)
{
    replaceLayer(index, layer);
    if (sceneWidget) {
        sceneWidget->updataNode(3);
    }
    updataAllLayer();
}

void FeatureSourceLayersProperty::deleteLayer(int index)
{
    for (osgEarth::Map* map : {map3d.get(), map2d.get()}) {
        if (FeatureSourceLayer* layer = getCurrentFeatureSourceLayer(map, index)) {
            map->removeLayer(layer);
        }
    }
}

void FeatureSourceLayersProperty::deleteNode()
{
    deleteEntriesBy(
        3, [this](int index) { deleteLayer(index); },
        [this]() {
            // Removing entry 0 moves the rest down by one, so 0 is the next to go each time.
            // Testing both maps keeps the loop running until the longer list is empty too.
            while (!getFeatureSourceLayerVector(map3d).empty() || !getFeatureSourceLayerVector(map2d).empty()) {
                deleteLayer(0);
            }
        });
}
