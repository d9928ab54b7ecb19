// Finding the entries of a panel's category in the live 3D map (the layer
// lookups are CategoryLayers') and the map document, counting and wrapping
// them, and writing document blocks back.
#include "BaseLayersProperty.h"

#include "CategoryLayers.h"
#include "SceneDock.h"
#include "StyleBlocks.h"

#include <osgEarth/ImageLayer>
#include <osgEarth/MaskLayer>

using osgEarth::Config;
using osgEarth::ConfigSet;

namespace {

// The children of a block whose key is one of keys, in order.
ConfigSet childrenIn(const Config& block, const QStringList& keys)
{
    ConfigSet out;
    for (const Config& child : block.children()) {
        if (keys.contains(QString::fromStdString(child.key()))) {
            out.push_back(child);
        }
    }
    return out;
}

// "profile" given as a plain value reads as a block holding "srs".
Config normalised(Config conf)
{
    const Config* profile = conf.child_ptr("profile");
    // A profile that already has an "srs" child is in the wanted form. Otherwise a plain value
    // such as global-geodetic moves into a new "srs" child.
    if (profile && !profile->empty() && !profile->hasChild("srs")) {
        Config block(*profile);
        block.add("srs", profile->value());
        // The value now lives in "srs"; clearing it here keeps it from being held twice.
        block.setValue(std::string());
        // The child is replaced in place, so the order of the entry's children stays the same.
        for (Config& child : conf.children()) {
            if (child.key() == "profile") {
                child = block;
                break;
            }
        }
    }
    return conf;
}

// Gives an empty Config for a bad index or a null layer, which callers recognise with empty().
template <typename T>
Config layerConfigAt(const std::vector<osg::ref_ptr<T>>& layers, int index)
{
    if (index < 0 || index >= int(layers.size()) || !layers[index].valid()) {
        return Config();
    }
    return layers[index]->getConfig();
}

} // namespace

// The map node's copy of the document goes before the map's; without either the result is empty.
Config BaseLayersProperty::documentConfig() const
{
    if (mapNode3d.valid()) {
        return mapNode3d->getDocumentConfig();
    }
    return map3d.valid() ? map3d->getDocumentConfig() : Config();
}

// Reads from the same source as documentConfig, but returns only the top-level blocks whose key
// the predicate accepts.
ConfigSet BaseLayersProperty::documentBlocks(const std::function<bool(const std::string& key)>& wanted) const
{
    if (mapNode3d.valid()) {
        return mapNode3d->getDocumentBlocks(wanted);
    }
    ConfigSet out;
    const Config doc = documentConfig();
    for (const Config& block : doc.children()) {
        if (wanted(block.key())) {
            out.push_back(block);
        }
    }
    return out;
}

// Writes both copies. documentConfig reads from the map node when there is one, so updating only
// the map would make the next read return the old document.
void BaseLayersProperty::setDocumentConfig(const Config& doc)
{
    if (mapNode3d.valid()) {
        mapNode3d->setDocumentConfig(doc);
    }
    if (map3d.valid()) {
        map3d->setDocumentConfig(doc);
    }
}

// Depending on the category, the entry comes from a live layer or from the document. A negative
// index, an index past the end or an unhandled category gives an empty Config, so callers test
// empty() before they use it.
Config BaseLayersProperty::getLayConfig(int index)
{
    Config out;
    if (index < 0) {
        return out;
    }
    switch (category) {
    case 0:
        if (map3d.valid()) {
            osgEarth::ImageLayerVector layers;
            map3d->getImageLayers(layers);
            out = layerConfigAt(layers, index);
        }
        break;
    case 1:
        if (map3d.valid()) {
            osgEarth::ElevationLayerVector layers;
            map3d->getElevationLayers(layers);
            out = layerConfigAt(layers, index);
        }
        break;
    case 2:
    case 3:
        if (osgEarth::Layer* layer = getCurrentLayer(map3d, index)) {
            out = layer->getConfig();
        }
        break;
    case 4:
    case 7:
        if (osgEarth::ModelLayer* layer = getCurrentModelLayer(map3d, index)) {
            out = layer->getConfig();
        }
        break;
    case 9:
        if (map3d.valid()) {
            osgEarth::MaskLayerVector layers;
            map3d->getTerrainMaskLayers(layers);
            out = layerConfigAt(layers, index);
            // The key is changed only for a layer that was found. Setting it on an empty Config
            // would make that one count as filled, and callers could not tell that there is no
            // such mask.
            if (!out.empty()) {
                out.setKey("feature_mask");
            }
        }
        break;
    case 5: {
        // The index counts only annotations whose key is in blockKeys, the same way getLayerCount
        // and setLayConfig count them.
        const ConfigSet entries = childrenIn(documentConfig().child("annotations"), blockKeys);
        if (index < int(entries.size())) {
            out = *std::next(entries.begin(), index);
        }
        break;
    }
    case 10: {
        // Just the first "viewpoints" block is looked at; the index counts its "viewpoint"
        // children.
        const ConfigSet blocks = documentBlocks([](const std::string& key) { return key == "viewpoints"; });
        const ConfigSet entries = blocks.empty() ? ConfigSet() : blocks.front().children("viewpoint");
        if (index < int(entries.size())) {
            out = *std::next(entries.begin(), index);
        }
        break;
    }
    case 11:
        // The shape-style panel's one entry, whatever shape index its paths carry.
        out = getShapeStyleConfig();
        break;
    case 100:
        // Both values name the one options entry. The document's own "options" block is preferred,
        // and the live map's options fill in when the document has none.
        if (index == 0 || index == 65536) {
            out = map3d.valid() ? map3d->getDocumentConfig().child("options") : Config();
            if (out.empty() && map3d.valid()) {
                out = map3d->getMapOptions().getConfig();
            }
        }
        break;
    default:
        break;
    }
    return normalised(out);
}

// Wraps the entry in a block with the plural key of its category, for example an image inside
// "images". Categories without such a key get the whole document instead.
Config BaseLayersProperty::getParentLayConfig(int index)
{
    const char* key = nullptr;
    switch (category) {
    case 0:
        key = "images";
        break;
    case 1:
        key = "elevations";
        break;
    case 2:
        key = "feature_models";
        break;
    case 3:
        key = "feature_sources";
        break;
    case 4:
    case 7:
        key = "models";
        break;
    case 9:
        key = "masks";
        break;
    case 11:
        key = "shapes";
        break;
    case 100:
        key = "map";
        break;
    default:
        return documentConfig();
    }
    Config parent(key);
    parent.add(getLayConfig(index));
    return parent;
}

// Counts only the categories listed here; others, images and elevations among them, give 0. The
// result must agree with the index range of getLayConfig.
int BaseLayersProperty::getLayerCount()
{
    switch (category) {
    case 2:
        return int(getFeatureModelLayerVector(map3d).size());
    case 3:
        return int(getFeatureSourceLayerVector(map3d).size());
    // Categories 4 and 7 share the map's model layers; the flag splits them, so each panel counts
    // only its own.
    case 4:
        return int(modelLayers(map3d.get(), false).size());
    case 7:
        return int(modelLayers(map3d.get(), true).size());
    case 5:
        return int(childrenIn(documentConfig().child("annotations"), blockKeys).size());
    case 10:
        return int(documentConfig().child("viewpoints").children("viewpoint").size());
    case 6:
    case 8:
        return int(childrenIn(documentConfig(), blockKeys).size());
    default:
        return 0;
    }
}

// Stores an entry in the document, then makes it the current one and updates the scene tree and
// the layers. Category 5 replaces or appends by index, while 6 and 8 append whatever the index is.
void BaseLayersProperty::setLayConfig(int index, Config conf)
{
    if (category == 5) {
        Config doc = documentConfig();
        Config block("annotations");
        int counted = 0;
        for (const Config& child : doc.child("annotations").children()) {
            if (!blockKeys.contains(QString::fromStdString(child.key()))) {
                continue;
            }
            // With three annotations, index 1 replaces the second one here, and index 3 matches
            // none and is appended after the loop.
            block.add(counted == index ? conf : child);
            ++counted;
        }
        if (index == counted) {
            block.add(conf);
        }
        // The index -1 makes updateConfig replace the "annotations" block by its key.
        updateConfig(doc, block, "annotations", -1);
        setDocumentConfig(doc);
    } else if (category == 6 || category == 8) {
        Config doc = documentConfig();
        // In category 8 a key outside multiBlockKeys may occur once. A second block is refused
        // before layIndex, the tree or the document change.
        if (category == 8 && !multiBlockKeys.contains(QString::fromStdString(conf.key())) && doc.hasChild(conf.key())) {
            return;
        }
        doc.add(conf);
        setDocumentConfig(doc);
    }
    layIndex = index;
    if (sceneWidget) {
        // The new node takes the last index. The count is read only now, after the document was
        // written, so that it includes the new entry.
        sceneWidget->addNode(QString::fromStdString(conf.key()), category, QString(), getLayerCount() - 1);
    }
    updataAllLayer();
}

osgEarth::Layer* BaseLayersProperty::getCurrentLayer(osg::ref_ptr<osgEarth::Map> map, int index)
{
    return CategoryLayers(category).layerAt(map.get(), index);
}

int BaseLayersProperty::getCurrentLayerIndex(osg::ref_ptr<osgEarth::Map> map, osgEarth::Layer* layer)
{
    return CategoryLayers(category).indexOf(map.get(), layer);
}

osgEarth::ModelLayer* BaseLayersProperty::getCurrentModelLayer(osg::ref_ptr<osgEarth::Map> map, int index)
{
    return CategoryLayers(category).modelLayerAt(map.get(), index);
}

// Unlike the lookups above, this one does not depend on the panel's category.
int BaseLayersProperty::getCurrentModelLayerIndex(osg::ref_ptr<osgEarth::Map> map, osgEarth::ModelLayer* layer)
{
    return CategoryLayers::modelLayerIndex(map.get(), layer);
}

// Returns null for an index out of range. The list's references end with this call, so the raw
// pointer is good only while something else, such as the map, holds the layer.
osgEarth::Features::FeatureModelLayer* BaseLayersProperty::getCurrentFeatureModelLayer(osg::ref_ptr<osgEarth::Map> map,
                                                                                       int index)
{
    const auto layers = getFeatureModelLayerVector(map);
    return index >= 0 && index < int(layers.size()) ? layers[index].get() : nullptr;
}

osgEarth::Features::FeatureSourceLayer*
BaseLayersProperty::getCurrentFeatureSourceLayer(osg::ref_ptr<osgEarth::Map> map, int index)
{
    const auto layers = getFeatureSourceLayerVector(map);
    return index >= 0 && index < int(layers.size()) ? layers[index].get() : nullptr;
}

std::vector<osg::ref_ptr<osgEarth::Features::FeatureModelLayer>>
BaseLayersProperty::getFeatureModelLayerVector(osg::ref_ptr<osgEarth::Map> map)
{
    return CategoryLayers::featureModelLayers(map.get());
}

std::vector<osg::ref_ptr<osgEarth::Features::FeatureSourceLayer>>
BaseLayersProperty::getFeatureSourceLayerVector(osg::ref_ptr<osgEarth::Map> map)
{
    return CategoryLayers::featureSourceLayers(map.get());
}

// Replaces by key, except in categories 6 and 8 with an index, where several blocks may share a
// key and only the position tells them apart.
void BaseLayersProperty::updateConfig(Config& doc, Config block, std::string key, int index)
{
    const ConfigSet old = doc.children();
    if ((category != 6 && category != 8) || index < 0) {
        StyleBlocks::replace(doc, block, key);
        return;
    }
    Config rebuilt(doc.key(), doc.value());
    // The rebuilt document starts empty, so the referrer has to be carried over; relative paths in
    // it are resolved against that.
    rebuilt.setReferrer(doc.referrer());
    std::vector<Config> blocks;
    for (const Config& child : old) {
        if (blockKeys.contains(QString::fromStdString(child.key()))) {
            blocks.push_back(child);
        } else {
            rebuilt.add(child);
        }
    }
    // The blocks follow the other children in their old order: for A, B, C and index 1 the result
    // is A, the new block, C. An index past the last block puts nothing in.
    for (int i = 0; i < int(blocks.size()); ++i) {
        rebuilt.add(i == index ? block : blocks[i]);
    }
    doc = rebuilt;
}

// Here the index counts all children, whatever their key, unlike in the overload above.
void BaseLayersProperty::updateConfig(Config& conf, Config block, int index)
{
    Config rebuilt(conf.key());
    int i = 0;
    for (const Config& child : conf.children()) {
        if (i++ == index) {
            // A block without children means deletion: for a, b, c and index 1, such a block
            // leaves a and c.
            if (!block.children().empty()) {
                rebuilt.add(block);
            }
        } else {
            rebuilt.add(child);
        }
    }
    conf = rebuilt;
}

// In category 100 conf is a wrapper holding "options"; in the others it replaces the whole
// document.
void BaseLayersProperty::updataCurentLayer(Config conf, QString, int index)
{
    layIndex = index;
    if (category == 100) {
        if (!map3d.valid()) {
            return;
        }
        Config doc = map3d->getDocumentConfig();
        // The old block goes first, and a new one is added only if it differs from the live map's
        // options. The document thus never keeps two blocks, nor one that merely repeats what the
        // map already has.
        doc.remove("options");
        const Config& options = conf.child("options");
        // Both sides are compared as JSON text, so a difference in the order of children also
        // counts as a change.
        if (options.toJSON(false) != map3d->getMapOptions().getConfig().toJSON(false)) {
            doc.add(options);
        }
        map3d->setDocumentConfig(doc);
        return;
    }
    setDocumentConfig(conf);
}

// Adds a feature source block to conf under key and, unless geometryType is -1, a "styles" block
// to draw it with. conf must already hold its own driver, since for image layers that chooses the
// style.
void BaseLayersProperty::addFeaturesPropert(std::string key, Config& conf, std::string url, int geometryType,
                                            std::string driver)
{
    Config block(key);
    block.add("build_spatial_index", "true");
    block.add("driver", driver);
    block.add("url", url);
    if (driver == "wfs") {
        block.add("typename", "states");
        block.add("outputformat", "json");
    } else if (driver == "tfs") {
        block.add("format", "json");
    }
    // The same name goes into the source block and in front of the style's braces, as in
    // states{...}. For wfs it also equals the typename.
    const std::string name = driver == "wfs" ? "states" : "newName";
    block.add("name", name);
    conf.add(block);
    if (geometryType == -1) {
        return;
    }
    int kind = geometryType;
    // For these two drivers kind 4 is drawn with the line style.
    if ((driver == "wfs" || driver == "tfs") && kind == 4) {
        kind = 1;
    }
    std::string css;
    // These categories get styles with altitude clamping: an icon with text for kind 0, a line for
    // 1 and a filled area for 2. Other kinds leave css empty, and the style then holds just the
    // name.
    if (category == 2 || category == 4 || category == 7) {
        if (kind == 0) {
            css = "{altitude-clamping:terrain;altitude-offset:1;icon:\"/images/marker.png\";;icon-align:center-center;"
                  "icon-declutter:true;icon-heading:0;icon-scale:1;text-content:[NAME];text-fill:#ffffff;text-size:25;"
                  "render-lighting:false;}";
        } else if (kind == 1) {
            css = "{altitude-clamping:terrain-gpu;render-depth-offset:true;render-depth-offset-min-bias:200;"
                  "render-lighting:false;stroke:#ffff00;stroke-opacity:1;stroke-width:3.0px;}";
        } else if (kind == 2) {
            css = "{altitude-clamping:terrain-drape;render-depth-offset:true;render-depth-offset-min-bias:200;"
                  "render-lighting:false;stroke:#ffff00;stroke-opacity:1;stroke-width:3.0px;fill:#50ff6a96;}";
        }
    } else if (category == 0) {
        // This is the driver of the image layer in conf, not the driver argument, which belongs to
        // the feature source. agglitezr gets styles with icon images, agglite plain strokes and
        // fills.
        const std::string layerDriver = conf.value("driver");
        if (layerDriver == "agglitezr") {
            if (kind == 1) {
                css = "{icon:\"/images/line_01.png\";stroke:#ffff00;stroke-opacity:1;stroke-width:3px;}";
            } else if (kind == 2) {
                css = "{icon:\"/images/grass_01.png\";fill:#50ff6a96;fill-opacity:1;}";
            }
        } else if (layerDriver == "agglite") {
            if (kind == 1) {
                css = "{stroke:#ffff00;stroke-opacity:1;stroke-width:3px;}";
            } else if (kind == 2) {
                css = "{fill:#50ff6a96;fill-opacity:1;}";
            }
        }
    }
    Config style("style", name + css);
    style.add("type", "text/css");
    Config styles("styles");
    styles.add(style);
    conf.add(styles);
}
