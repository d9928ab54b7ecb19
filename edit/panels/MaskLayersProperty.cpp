/*
 * Makes "feature_mask" Configs out of a name and a polygon, builds osgEarth mask layers from them
 * and keeps these in the 3D map and the scene tree under category 9. An edit enters at
 * updataCurentLayer, passes through insertNewLayer to editMaskLayer, which swaps the mask in the
 * map, and ends in updataAllLayer. A mask is addressed by its position in the map's terrain mask
 * list, so the order of that list has to survive an edit.
 */
#include "MaskLayersProperty.h"

#include "PublicPropertMaps.h"
#include "PublicProperty.h"
#include "SceneDock.h"
#include "UserDefineClass.h"

using osgEarth::Config;

MaskLayersProperty::MaskLayersProperty(QWidget* parent) : BaseLayersProperty(parent)
{
    setLayerTree({9, QStringLiteral("masklayers-"), QStringLiteral("feature_mask"), TreeDriver::None,
                  PublicPropertMaps::initMaskLayerOptionsPropertyMaps});
}

Config MaskLayersProperty::addConfig(QStringList values, int)
{
    Config conf("feature_mask");
    conf.add("name", values.value(0).toStdString());
    Config features("features");
    features.add("driver", "ogr");
    features.add("geometry", values.value(1).toStdString());
    conf.add(features);
    conf.add("profile", "global-geodetic");
    conf.add("is2d3d", "map_3d");
    // With only a name and a polygon the last value is the polygon itself, so a workgroup is read
    // from three values on and is empty otherwise.
    setWorkgroup(conf, values.size() >= 3 ? values.last().toStdString() : std::string());
    return conf;
}

void MaskLayersProperty::addMaskLayer(QStringList values, int option)
{
    showStatusMessage(PublicProperty::getTranslateString(QStringLiteral("processing data...")), 1000);
    const QString workgroup = values.size() >= 3 ? values.last() : QString();
    const Config conf = addConfig(values, option);
    // Counted before the new mask joins the map, so the number is also the 0-based index handed to
    // addNode: with two masks present the new entry gets 2.
    const int count = map3d.valid() ? int(map3d->getNumTerrainMaskLayers()) : 0;
    if (count == 0 && sceneWidget) {
        sceneWidget->initMaskItem();
    }
    if (map3d.valid()) {
        osg::ref_ptr<osgEarth::Layer> layer = osgEarth::Layer::create(osgEarth::ConfigOptions(conf));
        if (layer.valid()) {
            map3d->addLayer(layer.get());
        }
    }
    if (sceneWidget) {
        sceneWidget->addNode(values.value(0), 9, workgroup, count);
    }
}

osgEarth::MaskLayer* MaskLayersProperty::getMaskLayer(osg::ref_ptr<osgEarth::Map> map, int index)
{
    // Callers use the null result as their range test, so a missing map or an index past either
    // end must not reach getTerrainMaskLayerAt.
    if (!map.valid() || index < 0 || index >= int(map->getNumTerrainMaskLayers())) {
        return nullptr;
    }
    return map->getTerrainMaskLayerAt(unsigned(index));
}

void MaskLayersProperty::editMaskLayer(osg::ref_ptr<osgEarth::Map> map, Config layer, int index)
{
    if (!map.valid()) {
        return;
    }
    osgEarth::MaskLayerVector masks;
    map->getTerrainMaskLayers(masks);
    // The vector's references keep the masks alive while they are out of the map.
    for (const auto& mask : masks) {
        map->removeTerrainMaskLayer(mask.get());
    }
    osg::ref_ptr<osgEarth::Layer> made = osgEarth::Layer::create(osgEarth::ConfigOptions(layer));
    // When no mask comes of the edited Config, the old mask is kept: its
    // options live nowhere else.
    if (auto* mask = dynamic_cast<osgEarth::MaskLayer*>(made.get())) {
        // Only the slot at index changes: masks A, B, C with index 1 go back as A, new, C. An
        // index outside the list puts the old masks back unchanged.
        if (index >= 0 && index < int(masks.size())) {
            masks[index] = mask;
        }
    }
    for (const auto& mask : masks) {
        map->addTerrainMaskLayer(mask.get());
    }
}

void MaskLayersProperty::setMaskLayer()
{
    showLayerTree();
}

void MaskLayersProperty::addDriverQPropertMaps(PropertyMaps& table, QString, bool full)
{
    UserDefineClass::connectQPropertMaps(
        table, PublicPropertMaps::initFeatureMaskOptionsPropertyMaps(QStringLiteral("feature_mask"), full));
}

void MaskLayersProperty::updataCurentLayer(Config parent, QString path, int index)
{
    layIndex = index;
    const Config layer = parent.child("feature_mask");
    if (path == QLatin1String("feature_mask+name") && sceneWidget) {
        sceneWidget->updataLayerName(QString::fromStdString(layer.value("name")), -1, -1);
    }
    insertNewLayer(layer, index, false);
    if (path.contains(QLatin1String("features+driver"))) {
        updataAllLayer();
    }
}

void MaskLayersProperty::insertNewLayer(Config layer, int index, bool)
{
    // A stale index rebuilds nothing.
    if (getMaskLayer(map3d, index)) {
        editMaskLayer(map3d, layer, index);
    }
    updataAllLayer();
}

void MaskLayersProperty::deleteNode()
{
    deleteEntriesBy(
        9,
        [this](int index) {
            if (osgEarth::MaskLayer* mask = getMaskLayer(map3d, index)) {
                map3d->removeTerrainMaskLayer(mask);
            }
        },
        [this]() {
            // Each removal moves the next mask to position 0, so the loop asks for 0 again until
            // getMaskLayer returns null.
            while (osgEarth::MaskLayer* mask = getMaskLayer(map3d, 0)) {
                map3d->removeTerrainMaskLayer(mask);
            }
        });
}
