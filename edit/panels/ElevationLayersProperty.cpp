/*
 * Turns the values of the add-layer form, an edited Config or an online template into osgEarth
 * elevation layers and keeps them in the 3D map in step with the tree of the dock. A new layer
 * runs from a Config through makeLayer into the map and then gets its tree node; an edit builds a
 * fresh layer from the changed Config and swaps it in at the old one's place. Layers are addressed
 * by their index among the elevation layers, which differs from their index among all layers of
 * the map. The number 1 passed to the dock and to the base class is this panel's category.
 */
#include "ElevationLayersProperty.h"

#include "OptionPath.h"
#include "PublicPropertMaps.h"
#include "PublicProperty.h"
#include "SceneDock.h"

#include <QTreeWidgetItem>
#include <osgEarthUtil/FractalElevationLayer>

using osgEarth::Config;

namespace {

// The last entry of the value list is either a workgroup text or this mark. With the mark, the
// layer gets a cacheid and no workgroup.
const char* const kOnlineMapsFlag = "online_maps_flag";

// The index counts elevation layers only. A null map or an index outside the range gives null, so
// callers test the result instead of the index. The negative test has to come before the cast, as
// -1 would become a huge unsigned number.
osgEarth::ElevationLayer* elevationLayerAt(osgEarth::Map* map, int index)
{
    if (!map || index < 0 || index >= int(map->getNumElevationLayers())) {
        return nullptr;
    }
    return map->getElevationLayerAt(unsigned(index));
}

// A null map counts as one without elevation layers, so loops over the count simply do not run.
int elevationLayerCount(osgEarth::Map* map)
{
    return map ? int(map->getNumElevationLayers()) : 0;
}

} // namespace

ElevationLayersProperty::ElevationLayersProperty(SceneDock* dock, QWidget* parent) : BaseLayersProperty(dock, parent)
{
    setLayerTree({1, QStringLiteral("elevationlayers-"), QString(), TreeDriver::Entry, nullptr});
    blockKeys << "bgc"
              << "feature_elevation"
              << "gdal"
              << "tms"
              << "vpb"
              << "wms"
              << "xyz";
}

// Builds the Config in a fixed layout: the keys common to all drivers first, then the ones a
// driver needs, then the optional extras, and the workgroup last. The driver string alone chooses
// the branches; a driver that none of them names gets the common keys and the url.
Config ElevationLayersProperty::addConfig(std::vector<std::string> values)
{
    const std::string name = valueAt(values, 0);
    const std::string driver = valueAt(values, 1);
    const std::string url = valueAt(values, 2);
    const std::string last = lastValue(values, 5);

    Config conf("elevation");
    conf.add("name", name);
    conf.add("driver", driver);
    conf.add("enabled", "true");
    // An online layer is cached under its name, so cacheid repeats the value given as name.
    if (last == kOnlineMapsFlag) {
        conf.add("cacheid", name);
    }
    Config cachePolicy("cache_policy");
    cachePolicy.add("usage", "no_cache");
    conf.add(cachePolicy);

    // A feature_elevation layer has no url of its own: the URL goes into the nested features
    // block, and the height is read from the attribute ELEVATION. The other drivers take the URL
    // directly.
    if (driver != "feature_elevation") {
        conf.add("url", url);
    } else {
        conf.add("attr", "ELEVATION");
        conf.add("offset_z", "0.0");
        addFeaturesPropert("features", conf, url, -1, "ogr");
        conf.add("min_level", "7");
        conf.add("max_level", "23");
        conf.add("profile", "global-geodetic");
    }
    if (driver == "vpb") {
        conf.add("primary_split_level", "3");
        conf.add("secondary_split_level", "7");
        conf.add("directory_structure", "task");
    }
    conf.add("is2d3d", valueAt(values, 3));
    if (driver == "gdal") {
        conf.add("tile_size", "17");
    }
    if (driver == "google" || driver == "bgc") {
        conf.add("tile_size", "17");
        if (driver == "google") {
            conf.add("is_cache", "true");
        }
    }
    // This comes on top of the url key added above, so an mbtiles layer carries the same text
    // under both keys.
    if (driver == "mbtiles") {
        conf.add("filename", url);
    }
    // Positions 4 to 6 are read without valueAt, so the size has to be tested first. An empty text
    // means the extra was not given and adds no key.
    if (values.size() >= 7) {
        // Appended after any earlier child of the same key, which stays.
        if (!values[4].empty()) {
            conf.add("max_level", values[4]);
        }
        if (!values[5].empty()) {
            conf.add("profile", values[5]);
        }
        if (!values[6].empty()) {
            conf.add("elevation_encoding", values[6]);
        }
    }
    // The mark must not be stored as a workgroup, or the layer would be filed under a group called
    // online_maps_flag.
    if (last != kOnlineMapsFlag) {
        setWorkgroup(conf, last);
    }
    return conf;
}

// Works on a copy, so the caller's Config keeps its own enabled value. The key of the Config, not
// its driver, decides which class is built; callers have to expect null for other keys.
osg::ref_ptr<osgEarth::ElevationLayer> ElevationLayersProperty::makeLayer(const Config& layer, bool enabled)
{
    Config conf(layer);
    // An existing child is changed in place, because adding another would leave two enabled
    // children in the Config.
    if (Config* flag = conf.mutable_child("enabled")) {
        flag->setValue(enabled ? "true" : "false");
    } else {
        conf.add("enabled", enabled ? "true" : "false");
    }
    if (conf.key() == "elevation") {
        return new osgEarth::ElevationLayer(osgEarth::ElevationLayerOptions(conf));
    }
    if (conf.key() == "fractal_elevation") {
        return new osgEarth::Util::FractalElevationLayer(osgEarth::Util::FractalElevationLayerOptions(conf));
    }
    return nullptr;
}

void ElevationLayersProperty::addElevationLayer(std::vector<std::string> values, int)
{
    showStatusMessage(PublicProperty::getTranslateString(QStringLiteral("processing data...")), 1000);
    // addConfig looks at the same last entry by itself; here it is read again for the tree node,
    // where the mark has to become an empty workgroup.
    std::string workgroup = lastValue(values, 5);
    if (workgroup == kOnlineMapsFlag) {
        workgroup.clear();
    }
    addLayerCopy(addConfig(values), QString::fromStdString(valueAt(values, 0)), QString::fromStdString(workgroup));
}

void ElevationLayersProperty::addElevationLayer(Config layer)
{
    addLayerCopy(layer, QString::fromStdString(layer.value("name")), QString());
}

void ElevationLayersProperty::addLayerCopy(const Config& layer, const QString& name, const QString& workgroup)
{
    // Taken before the layer is added, so it is also the index the new layer gets: with three
    // layers at 0 to 2, the new one is number 3. A count of 0 means the category has to be set up
    // in the tree first.
    const int count = elevationLayerCount(map3d.get());
    if (count == 0 && sceneWidget) {
        sceneWidget->initElevationItem();
    }
    if (map3d.valid()) {
        // A layer meant for the 2D map still goes into the 3D map, but disabled. It thereby keeps
        // an index of its own that edits, moves and deletes can use. A Config without is2d3d
        // counts as enabled.
        if (osg::ref_ptr<osgEarth::ElevationLayer> copy = makeLayer(layer, layer.value("is2d3d") != "map_2d")) {
            map3d->addElevationLayer(copy.get());
        }
    }
    if (sceneWidget) {
        sceneWidget->addNode(name, 1, workgroup, count);
    }
}

void ElevationLayersProperty::setElevationLayer()
{
    showLayerTree();
}

// The block's key selects the table, in step with the two kinds makeLayer can build. Other keys
// get an empty table.
PropertyMaps ElevationLayersProperty::getPropertyMaps(QString blockKey, QString driver)
{
    if (blockKey == QLatin1String("elevation")) {
        return PublicPropertMaps::getElevationPropertyMaps(QStringLiteral("elevation"), driver, false);
    }
    if (blockKey == QLatin1String("fractal_elevation")) {
        return PublicPropertMaps::initFractalElevationOptionsPropertyMaps(QStringLiteral("fractal_elevation"));
    }
    return PropertyMaps();
}

void ElevationLayersProperty::addDriverQPropertMaps(PropertyMaps& maps, QString driver, bool full)
{
    PublicPropertMaps::addElevationDriverQPropertMaps(maps, driver, full);
}

// Nothing changes when there is no layer at index or the Config's key is no elevation kind: the
// new layer is built before the map is touched.
void ElevationLayersProperty::replaceLayer(int index, const Config& conf, bool enabled)
{
    osgEarth::ElevationLayer* old = elevationLayerAt(map3d.get(), index);
    if (!old) {
        return;
    }
    osg::ref_ptr<osgEarth::ElevationLayer> copy = makeLayer(conf, enabled);
    if (!copy.valid()) {
        return;
    }
    // Holds the old layer until the method ends, since the map may give up its reference in
    // removeLayer while the raw pointer is still in use.
    osg::ref_ptr<osgEarth::ElevationLayer> keep = old;
    // Inserting first keeps the place. With the old layer at map index 4, the new one goes in at 4
    // and pushes the old one to 5; removing that leaves the new one at 4. The order of layers
    // matters to the terrain heights.
    map3d->insertLayer(copy.get(), map3d->getIndexOfLayer(old));
    map3d->removeLayer(old);
}

// The first key of path names the child of parent that holds the layer, for example "elevation" in
// "elevation+name". A new name is shown in the tree and then goes on to the rebuild below, as do
// other edits except that of enabled.
void ElevationLayersProperty::updataCurentLayer(Config parent, QString path, int index)
{
    layIndex = index;
    const QString key = OptionPath::firstKey(path);
    const Config layer = parent.child(key.toStdString());
    if (path == key + QLatin1String("+name") && sceneWidget) {
        sceneWidget->updataLayerName(QString::fromStdString(layer.value("name")), -1, -1);
    }
    if (path == key + QLatin1String("+enabled")) {
        // A layer meant for the 2D map only has nothing to rebuild here.
        if (layer.value("is2d3d") != "map_2d") {
            // Anything but the text "false" enables the layer, so a missing value counts as
            // enabled.
            replaceLayer(index, layer, layer.value("enabled") != "false");
        }
        if (sceneWidget) {
            sceneWidget->updataNode(1);
        }
    } else {
        insertNewLayer(layer, index, path == QLatin1String("elevation+is2d3d"));
    }
    if (path.contains(QLatin1String("features+driver"))) {
        updataAllLayer();
    }
}

void ElevationLayersProperty::insertNewLayer(Config layer, int index, bool)
{
    replaceLayer(index, layer, layer.value("is2d3d") != "map_2d");
    if (sceneWidget) {
        sceneWidget->updataNode(1);
    }
    updataAllLayer();
}

// Both indices count elevation layers, while moveLayer wants a position among all layers. The
// target's position is therefore looked up in the map: elevation layer 0 may well stand at map
// index 3 behind image layers.
void ElevationLayersProperty::editLayersRowPropert(int targetIndex, int movedIndex)
{
    osgEarth::ElevationLayer* target = elevationLayerAt(map3d.get(), targetIndex);
    osgEarth::ElevationLayer* moved = elevationLayerAt(map3d.get(), movedIndex);
    if (target && moved) {
        map3d->moveLayer(moved, map3d->getIndexOfLayer(target));
    }
}

void ElevationLayersProperty::deleteLayer(int index)
{
    if (osgEarth::ElevationLayer* layer = elevationLayerAt(map3d.get(), index)) {
        map3d->removeLayer(layer);
    }
}

void ElevationLayersProperty::deleteNode()
{
    deleteEntriesBy(
        1, [this](int index) { deleteLayer(index); },
        [this]() {
            // Layers behind a removed one move down, so index 0 is deleted until none is left.
            // Counting upwards would skip every second layer.
            while (elevationLayerCount(map3d.get()) > 0) {
                deleteLayer(0);
            }
        });
}

// Tells three kinds of item apart by their texts and child count: the category switches all
// elevation layers of the map, a leaf switches the layer whose index stands in its status tip, and
// a workgroup directly under the category passes the call on to its children.
void ElevationLayersProperty::setVisibleLayer(QTreeWidgetItem* item, bool visible)
{
    if (!item) {
        return;
    }
    if (item->toolTip(0) == QLatin1String("elevationlayers") && item->childCount() > 0) {
        for (int i = 0; i < elevationLayerCount(map3d.get()); ++i) {
            elevationLayerAt(map3d.get(), i)->setVisible(visible);
        }
        return;
    }
    if (item->whatsThis(0) == QLatin1String("elevationlayer") && item->childCount() == 0) {
        if (osgEarth::ElevationLayer* layer = elevationLayerAt(map3d.get(), item->statusTip(0).toInt())) {
            layer->setVisible(visible);
        }
    }
    if (item->parent() && item->parent()->toolTip(0) == QLatin1String("elevationlayers") && item->childCount() > 0) {
        for (int i = 0; i < item->childCount(); ++i) {
            setVisibleLayer(item->child(i), visible);
        }
    }
}

// --- online templates ---

void ElevationLayersProperty::on_addOnLineDem(QString templatePath)
{
    addOnlineMap(templatePath);
}

// Hands the base class two callbacks: one asks whether the 3D map already has the source, the
// other adds a finished layer Config. The second resolves to the overload taking a Config, which
// gives the node no workgroup.
void ElevationLayersProperty::addOnlineMap(QString templatePath)
{
    addOnlineTemplate(
        templatePath, "elevation", false,
        [this](const QString& source, osg::ref_ptr<osgEarth::Map> map, const std::string& tag,
               const std::string& selector) { return judgeOnlineMap(source, map, tag, selector); },
        [this](Config& layer) { addElevationLayer(layer); });
}

// The tag and the selector are not used: a source counts as present wherever it stands among the
// elevation layers. A null map gives false.
bool ElevationLayersProperty::judgeOnlineMap(QString source, osg::ref_ptr<osgEarth::Map> map, std::string, std::string)
{
    return map.valid() && findOnlineSource(source, categoryLayers(map.get())) >= 0;
}
