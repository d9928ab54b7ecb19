/*
 * Turns add-layer values, edited properties and online templates into image layers, with a
 * separate copy in the 3D map and in the 2D map. A Config is the common form: addConfig builds it
 * from the values, makeLayer turns it into a layer object, and replaceLayer swaps such an object
 * in after an edit. The is2d3d selector only decides which copy is enabled; both are inserted, so
 * an index finds the same layer in either map. That shared index, counted among image layers only,
 * is what moving, deleting, visibility and the scene tree rely on.
 */
#include "ImageLayersProperty.h"

#include "OptionPath.h"
#include "PropertyTypes.h"
#include "PublicPropertMaps.h"
#include "PublicProperty.h"
#include "SceneDock.h"
#include "UserDefineClass.h"
#include "qtvariantproperty.h"

#include <QTreeWidgetItem>
#include <osgEarth/LandCoverLayer>
#include <osgEarth/VideoLayer>
#include <osgEarthSplat/RoadSurfaceLayer>

using osgEarth::Config;

namespace {

// Stands in the workgroup position of the add-layer values to mark an online map. It must never
// reach the Config or the tree as a workgroup name, so addConfig and addImageLayer each filter it
// out.
const char* const kOnlineMapsFlag = "online_maps_flag";

// The size of a complete list, whose last value is the workgroup: five
// values, eight for "colorramp".
size_t completeSize(const std::vector<std::string>& values)
{
    // For "colorramp" the positions are name, driver, ramp, view selector, elevation name,
    // elevation driver, elevation URL and workgroup, 0 to 7. The other drivers stop after the
    // selector, with the workgroup at position 4.
    return BaseLayersProperty::valueAt(values, 1) == "colorramp" ? 8 : 5;
}

// The index counts image layers only, not the map's other layers, so it differs from the position
// getIndexOfLayer gives. A null map, a negative index or one past the end gives null. The pointer
// returned is not owning: hold a ref_ptr to it before removing the layer from its map.
osgEarth::ImageLayer* imageLayerAt(osgEarth::Map* map, int index)
{
    if (!map || index < 0) {
        return nullptr;
    }
    osgEarth::ImageLayerVector layers;
    map->getImageLayers(layers);
    return index < int(layers.size()) ? layers[index].get() : nullptr;
}

// A null map counts as empty, so loops bounded by this count do nothing without a map.
int imageLayerCount(osgEarth::Map* map)
{
    if (!map) {
        return 0;
    }
    osgEarth::ImageLayerVector layers;
    map->getImageLayers(layers);
    return int(layers.size());
}

} // namespace

ImageLayersProperty::ImageLayersProperty(QWidget* parent) : BaseLayersProperty(parent)
{
    setLayerTree({0, QStringLiteral("imagelayers-"), QString(), TreeDriver::Entry, nullptr});
    // The drivers offered in the driver row that addDriverQPropertMaps turns into a drop-down. An
    // enum property stores a position in its option list, so the order here is what gives each
    // number its meaning.
    blockKeys << "agglite"
              << "agglitezr"
              << "arcgis"
              << "bgc"
              << "colorramp"
              << "debug"
              << "gdal"
              << "google"
              << "heatmap"
              << "landuse"
              << "osg"
              << "skyview"
              << "tdt"
              << "tilecache"
              << "tms"
              << "vpb"
              << "wms"
              << "xyz";
}

ImageLayersProperty::~ImageLayersProperty() = default;

// Writes the keys common to all drivers first, then those of the chosen driver, and last the view
// selector and workgroup. The driver tests are separate ifs, so one driver can match several:
// "osg" gets its URL from one and its profile from another. A driver that matches none keeps just
// the common keys.
Config ImageLayersProperty::addConfig(std::vector<std::string> values, int geometryType)
{
    const std::string name = valueAt(values, 0);
    const std::string driver = valueAt(values, 1);
    const std::string url = valueAt(values, 2);
    const std::string last = lastValue(values, completeSize(values));

    Config conf("image");
    conf.add("name", name);
    conf.add("driver", driver);
    conf.add("enabled", "true");
    if (last == kOnlineMapsFlag) {
        conf.add("cacheid", name);
    }
    // The new Config has no cache policy yet, so child() gives an empty block without a key. The
    // key has to be set before the block is added, or it could not be found by name later.
    Config cachePolicy = conf.child("cache_policy");
    cachePolicy.setKey("cache_policy");
    cachePolicy.remove("usage");
    cachePolicy.add("usage", "no_cache");
    conf.add(cachePolicy);

    if (driver == "agglite" || driver == "agglitezr") {
        addFeaturesPropert("features", conf, url, geometryType, "ogr");
    }
    if (driver == "arcgis") {
        conf.add("url", url);
        // The add-layer dialog sends five values with the workgroup last and
        // no no-data image: position 4 is the no-data image only when more
        // values follow it.
        const std::string nodata = values.size() > 5 ? valueAt(values, 4) : std::string();
        conf.add("nodata_image", nodata);
    }
    if (driver == "gdal") {
        conf.add("url", url);
        conf.add("opacity", "1.0");
    }
    // The URL does not go on the layer itself but on a GDAL image nested under "images"; the outer
    // block holds the coverage and sampler settings.
    if (driver == "landuse") {
        addValues(conf, {{"shared", "true"},
                         {"visible", "false"},
                         {"coverage", "true"},
                         {"max_data_level", "15"},
                         {"base_lod", "12"},
                         {"tile_size", "256"},
                         {"shared_sampler", "landUseTex"},
                         {"shared_matrix", "landUseTexMatrix"}});
        Config image("image");
        addValues(image, {{"name", "esa"}, {"driver", "gdal"}, {"url", url}, {"warp", "0.01"}});
        Config images("images");
        images.add(image);
        conf.add(images);
    }
    // As with "landuse", the URL belongs to a nested image, here one read by the "osg" driver.
    if (driver == "skyview") {
        Config image("image");
        addValues(image, {{"name", "default"}, {"driver", "osg"}, {"url", url}, {"profile", "global-geodetic"}});
        conf.add(image);
    }
    if (driver == "tms" || driver == "osg" || driver == "tilecache" || driver == "bgc") {
        conf.add("url", url);
    }
    if (driver == "tilecache") {
        conf.add("format", "osgb");
    }
    if (driver == "wms") {
        addValues(conf, {{"url", url},
                         {"format", "png"},
                         {"layers", "nexrad-n0r"},
                         {"tile_size", "256"},
                         {"srs", "EPSG:4326"},
                         {"transparent", "true"}});
    }
    if (driver == "vpb") {
        addValues(conf, {{"url", url},
                         {"primary_split_level", "3"},
                         {"secondary_split_level", "7"},
                         {"directory_structure", "task"}});
    }
    if (driver == "xyz") {
        conf.add("url", url);
        conf.add("profile", "global-mercator");
    }
    if (driver == "heatmap") {
        conf.add("url", url);
    }
    if (driver == "osg") {
        conf.add("profile", "global-geodetic");
    }
    if (driver == "mbtiles") {
        conf.add("filename", url);
    }
    // Here the URL value is the colour ramp, and the heights come from a nested elevation block
    // built from positions 4 to 6. The cache policy added above for every driver is taken out
    // again.
    if (driver == "colorramp") {
        conf.add("ramp", url);
        conf.remove("cache_policy");
        const std::string elevationDriver = valueAt(values, 5);
        const std::string elevationUrl = valueAt(values, 6);
        Config elevation("elevation");
        elevation.add("name", valueAt(values, 4));
        elevation.add("driver", elevationDriver);
        // A "google" elevation source gets a tile size and no URL. Any other gets its URL, and one
        // containing "mapbox" also gets the mercator profile and the matching height encoding.
        if (elevationDriver != "google") {
            elevation.add("url", elevationUrl);
            if (elevationUrl.find("mapbox") != std::string::npos) {
                elevation.add("profile", "global-mercator");
                elevation.add("elevation_encoding", "mapbox");
            }
        } else {
            elevation.add("tile_size", "17");
        }
        conf.add(elevation);
    }
    if (driver == "google" || driver == "tdt") {
        conf.add("is_cache", "true");
    }
    conf.add("is2d3d", valueAt(values, 3));
    // For an online map the last value is the flag, not a workgroup, so no workgroup is written.
    if (last != kOnlineMapsFlag) {
        setWorkgroup(conf, last);
    }
    return conf;
}

// Builds a new layer whose class follows from the key of the Config, with enabled forced to the
// given value. It works on its own copy, so the caller can pass the same Config for both maps with
// different enabled values. An unknown key gives null, which callers have to check before
// inserting.
osg::ref_ptr<osgEarth::ImageLayer> ImageLayersProperty::makeLayer(const Config& layer, bool enabled)
{
    Config conf(layer);
    // The value changes in place, so the keys keep their order.
    Config* flag = conf.mutable_child("enabled");
    if (flag) {
        flag->setValue(enabled ? "true" : "false");
    } else {
        conf.add("enabled", enabled ? "true" : "false");
    }
    const std::string& key = conf.key();
    if (key == "image") {
        return new osgEarth::ImageLayer(osgEarth::ImageLayerOptions(conf));
    }
    if (key == "land_cover") {
        return new osgEarth::LandCoverLayer(osgEarth::LandCoverLayerOptions(conf));
    }
    if (key == "road_surface") {
        return new osgEarth::Splat::RoadSurfaceLayer(osgEarth::Splat::RoadSurfaceLayerOptions(conf));
    }
    if (key == "video") {
        return new osgEarth::VideoLayer(osgEarth::VideoLayerOptions(conf));
    }
    return nullptr;
}

void ImageLayersProperty::addImageLayer(std::vector<std::string> values, int geometryType)
{
    showStatusMessage(PublicProperty::getTranslateString(QStringLiteral("processing data...")), 1000);
    // The same position addConfig reads. The flag is cleared so that an online map enters the tree
    // with an empty workgroup.
    std::string workgroup = lastValue(values, completeSize(values));
    if (workgroup == kOnlineMapsFlag) {
        workgroup.clear();
    }
    addLayerCopies(addConfig(values, geometryType), QString::fromStdString(valueAt(values, 0)),
                   QString::fromStdString(workgroup));
}

// Takes a ready Config, as the online templates supply it, and passes no workgroup to the tree.
void ImageLayersProperty::addImageLayer(Config layer)
{
    addLayerCopies(layer, QString::fromStdString(layer.value("name")), QString());
}

// Puts one copy into each map that exists. A selector of "map_2d" still inserts the 3D copy, only
// disabled; leaving it out would shift the later indices of one map against the other.
void ImageLayersProperty::addLayerCopies(const Config& layer, const QString& name, const QString& workgroup)
{
    // Taken before the insertion, so it is both the test for a first layer and the index of the
    // new one: with three image layers present, the tree entry gets 3.
    const int count = imageLayerCount(map3d.get());
    if (count == 0 && sceneWidget) {
        sceneWidget->initImageItem();
    }
    const std::string selector = layer.value("is2d3d");
    if (map3d.valid()) {
        if (osg::ref_ptr<osgEarth::ImageLayer> copy = makeLayer(layer, selectedIn(selector, true))) {
            map3d->addImageLayer(copy.get());
        }
    }
    if (map2d.valid()) {
        if (osg::ref_ptr<osgEarth::ImageLayer> copy = makeLayer(layer, selectedIn(selector, false))) {
            map2d->addImageLayer(copy.get());
        }
    }
    if (sceneWidget) {
        sceneWidget->addNode(name, 0, workgroup, count);
    }
}

void ImageLayersProperty::setImageLayer()
{
    // The colour ramp rows depend on the elevation driver, which addDriverQPropertMaps reads from
    // this member. It therefore has to be set before the tree is shown.
    const Config layer = getLayConfig(layIndex);
    if (layer.value("driver") == "colorramp") {
        colorRampElevationDriver = QString::fromStdString(layer.child("elevation").value("driver"));
    }
    showLayerTree();
}

void ImageLayersProperty::setMapLayerPropert(Qt::MouseButton button)
{
    if (button == Qt::LeftButton) {
        setImageLayer();
    }
}

// Picks the rows by block key. Only "image" has driver-specific rows, and an unknown key gives an
// empty set.
PropertyMaps ImageLayersProperty::getPropertyMaps(QString blockKey, QString driver)
{
    PropertyMaps maps;
    if (blockKey == QLatin1String("image")) {
        maps = PublicPropertMaps::initImageLayerOptionsPropertyMaps(QStringLiteral("image"));
        addDriverQPropertMaps(maps, driver, true);
    } else if (blockKey == QLatin1String("land_cover")) {
        maps = PublicPropertMaps::initLandCoverOptionsPropertyMaps(QStringLiteral("land_cover"));
    } else if (blockKey == QLatin1String("road_surface")) {
        maps = PublicPropertMaps::initRoadSurfaceLayerOptionsPropertyMaps(QStringLiteral("road_surface"));
    } else if (blockKey == QLatin1String("video")) {
        maps = PublicPropertMaps::initVideoLayerOptionsPropertyMaps(QStringLiteral("video"));
    }
    return maps;
}

// Appends the rows of one driver to those already in maps. With full set, the viewpoint rows
// follow and the work is done. Without it, the image group is cut down instead: the cache, filter,
// selector and nested image rows go, and the driver becomes a choice from blockKeys.
void ImageLayersProperty::addDriverQPropertMaps(PropertyMaps& maps, QString driver, bool full)
{
    const QString group = QStringLiteral("image");
    PropertyMaps rows;
    if (driver == QLatin1String("agglite") || driver == QLatin1String("agglitezr")) {
        rows = PublicPropertMaps::initAGGLiteOptionsPropertyMaps(group, full);
    } else if (driver == QLatin1String("arcgis")) {
        rows = PublicPropertMaps::initArcGISOptionsPropertyMaps(group, full);
    } else if (driver == QLatin1String("bgc")) {
        rows = PublicPropertMaps::initBgcOptionsPropertyMaps(group, full);
    } else if (driver == QLatin1String("colorramp")) {
        rows = PublicPropertMaps::initColorRampOptionsPropertyMaps(group, colorRampElevationDriver, full);
    } else if (driver == QLatin1String("debug")) {
        rows = PublicPropertMaps::initDebugOptionsPropertyMaps(group, full);
    } else if (driver == QLatin1String("gdal")) {
        rows = PublicPropertMaps::initGDALOptionsPropertyMaps(group, full);
    } else if (driver == QLatin1String("google")) {
        rows = PublicPropertMaps::initGoogleOptionsPropertyMaps(group, full);
    } else if (driver == QLatin1String("heatmap")) {
        rows = PublicPropertMaps::initHeatmapOptionsPropertyMaps(group, full);
    } else if (driver == QLatin1String("landuse")) {
        rows = PublicPropertMaps::initLandUseOptionsPropertyMaps(group, full);
    } else if (driver == QLatin1String("mbtiles")) {
        rows = PublicPropertMaps::initMBTilesTileSourceOptionsPropertyMaps(group, full);
    } else if (driver == QLatin1String("osg")) {
        rows = PublicPropertMaps::initOSGOptionsPropertyMaps(group, full);
    } else if (driver == QLatin1String("skyview")) {
        rows = PublicPropertMaps::initSkyViewOptionsPropertyMaps(group, full);
    } else if (driver == QLatin1String("tdt")) {
        rows = PublicPropertMaps::initTdtOptionsPropertyMaps(group, full);
    } else if (driver == QLatin1String("tilecache")) {
        rows = PublicPropertMaps::initTileCacheOptionsPropertyMaps(group, full);
    } else if (driver == QLatin1String("tms")) {
        rows = PublicPropertMaps::initTMSOptionsPropertyMaps(group, full);
    } else if (driver == QLatin1String("vpb")) {
        rows = PublicPropertMaps::initVPBOptionsPropertyMaps(group, full);
    } else if (driver == QLatin1String("wms")) {
        rows = PublicPropertMaps::initWMSOptionsPropertyMaps(group, full);
    } else if (driver == QLatin1String("xyz")) {
        rows = PublicPropertMaps::initXYZOptionsPropertyMaps(group, full);
    }
    UserDefineClass::connectQPropertMaps(maps, rows);
    if (full) {
        UserDefineClass::connectQPropertMaps(maps, PublicPropertMaps::initViewPointPropertyMaps(group));
        return;
    }
    for (const char* key : {"cache_policy", "color_filters", "is2d3d"}) {
        maps = UserDefineClass::removeKeyPropert(QLatin1String(key), group, maps, true);
    }
    maps = UserDefineClass::removeKeyPropert(QStringLiteral("images"), group, maps, false);
    // The row is fetched before it is removed, since it is then changed and put back. Without the
    // removal the group would hold two driver rows; with it, the one left stands at the end of the
    // group.
    keyPropert driverRow = UserDefineClass::getKeyPropert(QStringLiteral("driver"), maps);
    driverRow.type = QtVariantPropertyManager::enumTypeId();
    driverRow.options = blockKeys;
    maps = UserDefineClass::removeKeyPropert(QStringLiteral("driver"), group, maps, false);
    maps[group].append(driverRow);
}

void ImageLayersProperty::updataCurentLayer(Config parent, QString path, int index)
{
    // The block key (image, land_cover...) leads the path.
    updateLayerByPath(
        parent, OptionPath::firstKey(path), path, index, 0,
        [this](osgEarth::Map* map, int at, const Config& conf, bool enabled) { replaceLayer(map, at, conf, enabled); });
}

// Swaps the layer at an image index for a new one built from conf. If there is no such layer, or
// the key of conf names no known kind, the map stays as it was.
void ImageLayersProperty::replaceLayer(osgEarth::Map* map, int index, const Config& conf, bool enabled)
{
    osgEarth::ImageLayer* old = imageLayerAt(map, index);
    if (!old) {
        return;
    }
    osg::ref_ptr<osgEarth::ImageLayer> copy = makeLayer(conf, enabled);
    if (!copy.valid()) {
        return;
    }
    // Holds the old layer until the method ends, as the map may drop the last other reference to
    // it. The new layer goes in at the old one's place before the old one leaves: from position 4
    // the old layer slides to 5 and is removed there, so the layers around it keep their order.
    osg::ref_ptr<osgEarth::ImageLayer> keep = old;
    map->insertLayer(copy.get(), map->getIndexOfLayer(old));
    map->removeLayer(old);
}

void ImageLayersProperty::insertNewLayer(Config layer, int index, bool)
{
    // A key that names no image layer kind rebuilds nothing.
    replaceInBothMaps(layer, index, 0, [this](osgEarth::Map* map, int at, const Config& conf, bool enabled) {
        replaceLayer(map, at, conf, enabled);
    });
}

void ImageLayersProperty::editLayersRowPropert(int targetIndex, int movedIndex)
{
    // The indices count image layers, so the lambda finds the layer in each map separately; its
    // position among all the layers may differ between the two.
    moveInBothMaps(targetIndex, movedIndex,
                   [](osgEarth::Map* map, int at) -> osgEarth::Layer* { return imageLayerAt(map, at); });
}

void ImageLayersProperty::deleteLayer(int index)
{
    removeFromBothMaps(index, [](osgEarth::Map* map, int at) -> osgEarth::Layer* { return imageLayerAt(map, at); });
}

void ImageLayersProperty::deleteNode()
{
    deleteEntriesBy(
        0, [this](int index) { deleteLayer(index); },
        [this]() {
            // Each removal moves the remaining layers down by one, so the next one to delete is
            // again at index 0.
            while (imageLayerCount(map3d.get()) > 0) {
                deleteLayer(0);
            }
        });
}

// Sets both copies of every layer and ignores the is2d3d selector. The 3D map sets the count, so
// its layers need no null test, while the 2D map may be missing or hold fewer.
void ImageLayersProperty::setVisibleAllLayer(bool visible)
{
    const int count = imageLayerCount(map3d.get());
    for (int i = 0; i < count; ++i) {
        imageLayerAt(map3d.get(), i)->setVisible(visible);
        if (osgEarth::ImageLayer* layer = imageLayerAt(map2d.get(), i)) {
            layer->setVisible(visible);
        }
    }
}

// Changes one map only and returns the indices it set. Layers reserved for the other map are
// passed over: with selectors "map_2d", "map_3d" and one naming neither, at indices 0 to 2, the 3D
// call returns 1 and 2 and the 2D call 0 and 2. The selector is read from the 3D copy in both
// cases.
QList<int> ImageLayersProperty::setVisibleLayer(bool visible, bool in3d)
{
    QList<int> touched;
    const int count = imageLayerCount(map3d.get());
    for (int i = 0; i < count; ++i) {
        osgEarth::ImageLayer* layer3d = imageLayerAt(map3d.get(), i);
        const std::string selector = layer3d->options().is2d3d().get();
        if (in3d) {
            if (selector != "map_2d") {
                layer3d->setVisible(visible);
                touched << i;
            }
        } else if (selector != "map_3d") {
            if (osgEarth::ImageLayer* layer2d = imageLayerAt(map2d.get(), i)) {
                layer2d->setVisible(visible);
                touched << i;
            }
        }
    }
    return touched;
}

// Handles three kinds of tree item, told apart by their tool tip, "what's this" text and children:
// the root with entries switches all layers, a single entry switches its own two copies, and a
// group directly under the root passes the call on to its children.
void ImageLayersProperty::setVisibleLayer(QTreeWidgetItem* item, bool visible)
{
    if (!item) {
        return;
    }
    if (item->toolTip(0) == QLatin1String("imagelayers") && item->childCount() > 0) {
        setVisibleAllLayer(visible);
        return;
    }
    if (item->whatsThis(0) == QLatin1String("imagelayer") && item->childCount() == 0) {
        // The status tip of an entry holds its image layer index, so it has to be kept in step
        // with the order in the maps.
        const int index = item->statusTip(0).toInt();
        for (osgEarth::Map* map : {map2d.get(), map3d.get()}) {
            if (osgEarth::ImageLayer* layer = imageLayerAt(map, index)) {
                layer->setVisible(visible);
            }
        }
    }
    // The children come back through this same method, where each one without children is handled
    // by the test above.
    if (item->parent() && item->parent()->toolTip(0) == QLatin1String("imagelayers") && item->childCount() > 0) {
        for (int i = 0; i < item->childCount(); ++i) {
            setVisibleLayer(item->child(i), visible);
        }
    }
}

void ImageLayersProperty::on_nightImage() {}

// --- online templates ---

void ImageLayersProperty::on_addOnLineImage(QString templatePath)
{
    addOnlineMap(templatePath);
}

void ImageLayersProperty::addOnlineMap(QString templatePath)
{
    // The first callback looks for a template's source among the layers of a map, and the second
    // adds the layer through the same path as any other ready Config.
    addOnlineTemplate(
        templatePath, "image", true,
        [this](const QString& source, osg::ref_ptr<osgEarth::Map> map, const std::string& tag,
               const std::string& selector) { return judgeOnlineMap(source, map, tag, selector); },
        [this](Config& layer) {
            const QString source = onlineSource(layer, true);
            if (source.contains(QLatin1String("=zh"), Qt::CaseInsensitive) ||
                source.contains(QLatin1String("=chi"), Qt::CaseInsensitive) ||
                source.contains(QLatin1String("strava.j80kjk5o"), Qt::CaseInsensitive)) {
                // Localised tiles are cached apart from the others of that source.
                const std::string name = layer.value("name");
                // Config::add appends without replacing, so the old id has to go first or the
                // block would hold two.
                layer.remove("cacheid");
                layer.add("cacheid", name);
            }
            addImageLayer(layer);
        });
}

// Returns true when the map already holds the source, after moving that layer to the place of the
// category's last one. A missing map or an unknown source gives false and changes nothing. The
// selector argument is not used.
bool ImageLayersProperty::judgeOnlineMap(QString source, osg::ref_ptr<osgEarth::Map> map, std::string mapTag,
                                         std::string)
{
    if (!map.valid()) {
        return false;
    }
    const osgEarth::LayerVector layers = categoryLayers(map.get());
    const int found = findOnlineSource(source, layers);
    if (found < 0) {
        return false;
    }
    // A found index means the list is not empty, so back() is valid here. With category layers at
    // map positions 3, 5 and 8, a match on the first is moved to 8.
    map->moveLayer(layers[found].get(), map->getIndexOfLayer(layers.back().get()));
    // The move changes the indices stored in the tree, so the image entries are dropped and read
    // again from the maps. Only the "map_3d" call does this, so handling the 2D map does not
    // rebuild the tree as well.
    if (mapTag == "map_3d" && sceneWidget) {
        sceneWidget->deleteItemImage();
        readAllLayer();
    }
    return true;
}
