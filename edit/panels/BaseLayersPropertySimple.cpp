// The scene-tree actions that only simple models reach: merging the models
// that share a file and workgroup, following an animated model with the
// camera, and starting and clearing model flattening.
#include "BaseLayersProperty.h"
#include "ModelFlatten.h"
#include "PluginData.h"
#include "SceneDock.h"
#include "ZRStringUtil.h"

#include <QMessageBox>
#include <map>
#include <osg/Group>
#include <osgEarth/ModelLayer>
#include <osgGA/NodeTrackerManipulator>

using osgEarth::Config;

namespace {

// "long lat alt" of a model that gives all three, else empty.
std::string placeOf(const Config& model)
{
    const std::string lon = model.value("long");
    const std::string lat = model.value("lat");
    const std::string alt = model.value("alt");
    // A partial position counts as none: "long" and "lat" without "alt" give an empty string,
    // which appendPart then skips.
    if (lon.empty() || lat.empty() || alt.empty()) {
        return std::string();
    }
    return lon + " " + lat + " " + alt;
}

// Joins parts with commas and ignores empty ones, so no stray comma appears. "1 2 3" followed by
// an empty part and "4 5 6" becomes "1 2 3,4 5 6".
void appendPart(std::string& list, const std::string& part)
{
    if (part.empty()) {
        return;
    }
    if (!list.empty()) {
        list += ",";
    }
    list += part;
}

// One box shared by all panels, created on first use; it starts empty, and showAbout then falls
// back to the message box.
BaseLayersProperty::InfoBox& infoBox()
{
    static BaseLayersProperty::InfoBox box;
    return box;
}

} // namespace

// Replaces the handler for every panel. Passing an empty one brings the message box back.
void BaseLayersProperty::setInfoBox(InfoBox box)
{
    infoBox() = std::move(box);
}

void BaseLayersProperty::showAbout(const QString& title, const QString& text)
{
    if (infoBox()) {
        infoBox()(title, text);
    } else {
        QMessageBox::about(nullptr, title, text);
    }
}

// Models with equal keys are merged, so the key is the file and the workgroup run together. An
// animated model also gets its ordinal: two animated models of one file at positions 2 and 5 end
// in "2" and "5" and stay apart.
std::string BaseLayersProperty::mergeKey(const Config& model, int ordinal)
{
    std::string key = model.value("url") + model.value("workgroup");
    // Every placed model carries the default animation block; only one that
    // names a path is animated and stays on its own.
    const Config* animation = model.child_ptr("animation");
    if (animation && !animation->value("path_name").empty()) {
        key += std::to_string(ordinal);
    }
    return key;
}

// Groups the models by key and returns one configuration per group. Groups come out in the order
// in which their first member appears; a model alone in its group is returned unchanged.
std::vector<Config> BaseLayersProperty::mergeModels(const std::vector<Config>& models)
{
    // The map sorts by key, so the order of first appearance is kept separately here.
    std::vector<std::string> order;
    std::map<std::string, std::vector<int>> ordinals;
    for (int i = 0; i < int(models.size()); ++i) {
        const std::string key = mergeKey(models[i], i);
        if (ordinals.find(key) == ordinals.end()) {
            order.push_back(key);
        }
        ordinals[key].push_back(i);
    }
    std::vector<Config> out;
    for (size_t n = 0; n < order.size(); ++n) {
        const std::vector<int>& members = ordinals[order[n]];
        // The first member supplies the merged model's settings; the later ones contribute nothing
        // but their positions.
        Config conf = models[members.front()];
        if (members.size() > 1) {
            std::string positions = conf.value("geometry");
            // The old value is removed because add appends a child and does not replace one. The
            // joined list is added under the same key below.
            conf.remove("geometry");
            const std::string location = conf.value("location");
            if (!location.empty()) {
                appendPart(positions, location);
                conf.remove("location");
            }
            appendPart(positions, placeOf(conf));
            for (size_t m = 1; m < members.size(); ++m) {
                const Config& other = models[members[m]];
                appendPart(positions, other.value("geometry"));
                appendPart(positions, other.value("location"));
                appendPart(positions, placeOf(other));
            }
            // If the first model has location "1 2 3" and the second has long 4, lat 5 and alt 6,
            // the list reads "1 2 3,4 5 6".
            conf.add("geometry", positions);
            conf.add("random", "true");
            conf.remove("name");
            // The number is the position of the group in the result, counting unmerged models too:
            // one single model followed by a merged pair names the pair "mergeModel1".
            conf.add("name", "mergeModel" + std::to_string(n));
        }
        out.push_back(conf);
    }
    return out;
}

void BaseLayersProperty::on_mergeNode()
{
    if (!map3d.valid()) {
        return;
    }
    std::vector<Config> models;
    for (const osg::ref_ptr<osgEarth::Layer>& layer : modelLayers(map3d.get(), true)) {
        if (auto* model = dynamic_cast<osgEarth::ModelLayer*>(layer.get())) {
            // The configurations are copied out here, since the layers themselves are deleted
            // before the merged ones are created.
            models.push_back(model->options().getConfig());
        }
    }
    if (models.empty()) {
        return;
    }
    const std::vector<Config> merged = mergeModels(models);
    // Every simple model goes, as the category delete takes them.
    layIndex = -1;
    currentItem = nullptr;
    deleteNode();
    for (const Config& conf : merged) {
        // Each map gets its own copy, with the enabled flag depending on the selector. "map_2d"
        // disables the 3D copy and "map_3d" the 2D copy; an empty or different value leaves both
        // enabled.
        const std::string selector = conf.value("is2d3d");
        Config conf3d(conf);
        setEnabled(conf3d, selector != "map_2d");
        Config conf2d(conf);
        setEnabled(conf2d, selector != "map_3d");
        // The 2D map is optional, while a missing 3D map already ended the method above.
        if (map2d.valid()) {
            map2d->addModelLayer(new osgEarth::ModelLayer(osgEarth::ModelLayerOptions(conf2d)));
        }
        map3d->addModelLayer(new osgEarth::ModelLayer(osgEarth::ModelLayerOptions(conf3d)));
    }
    layIndex = -2;
    readAllLayer();
}

// Follows the first child at each level and returns the topmost node of that name. A match under a
// second child is not found, and a null start gives null.
osg::Node* BaseLayersProperty::findFollowingNode(osg::Node* node)
{
    while (node) {
        if (node->getName() == "FollowingNode") {
            return node;
        }
        osg::Group* group = node->asGroup();
        if (!group || group->getNumChildren() == 0) {
            return nullptr;
        }
        node = group->getChild(0);
    }
    return nullptr;
}

// Walks down through groups with a single child and returns the first one that has several. A
// chain that ends in an empty group or a node that is not a group gives null.
osg::Group* BaseLayersProperty::findFlattenGroup(osg::Node* node)
{
    osg::Group* group = node ? node->asGroup() : nullptr;
    while (group) {
        if (group->getNumChildren() == 0) {
            return nullptr;
        }
        if (group->getNumChildren() > 1) {
            return group;
        }
        group = group->getChild(0)->asGroup();
    }
    return nullptr;
}

osgViewer::View* BaseLayersProperty::publishedView()
{
    return PluginData::get<osgViewer::View>(PluginData::View3d);
}

void BaseLayersProperty::restoreEarthManipulator()
{
    osgViewer::View* view = publishedView();
    // Nothing happens when the globe manipulator is already active, as setting it again would also
    // reset the camera to its home position.
    if (view && earthManipulator.valid() && view->getCameraManipulator() != earthManipulator.get()) {
        view->setCameraManipulator(earthManipulator.get(), true);
    }
}

void BaseLayersProperty::on_followingNode()
{
    osgEarth::ModelLayer* layer = getCurrentModelLayer(map3d, layIndex);
    // A missing layer is passed on as a null node, for which the search returns null, so one test
    // covers both cases.
    osg::Node* target = findFollowingNode(layer ? layer->getNode() : nullptr);
    if (!target) {
        return;
    }
    const double r = target->getBound().radius();
    osg::ref_ptr<osgGA::NodeTrackerManipulator> tracker = new osgGA::NodeTrackerManipulator(
        osgGA::StandardManipulator::UPDATE_MODEL_SIZE | osgGA::StandardManipulator::PROCESS_MOUSE_WHEEL);
    // The eye distance scales with the model: a radius of 10 puts the eye at (30, 30, 30), about
    // 52 units from the centre.
    tracker->setHomePosition(osg::Vec3d(3 * r, 3 * r, 3 * r), osg::Vec3d(0, 0, 0), osg::Vec3d(0, 0, 1), false);
    // Keeps the manipulator from replacing this home position with one computed from the scene
    // bounds.
    tracker->setAutoComputeHomePosition(false);
    tracker->setTrackerMode(osgGA::NodeTrackerManipulator::NODE_CENTER_AND_ROTATION);
    tracker->setRotationMode(osgGA::NodeTrackerManipulator::TRACKBALL);
    tracker->setTrackNode(target);
    if (osgViewer::View* view = publishedView()) {
        // The view takes its own reference to the tracker, which outlives this method that way;
        // the second argument moves the camera to the home position at once.
        view->setCameraManipulator(tracker.get(), true);
    }
}

void BaseLayersProperty::on_modelFlatten()
{
    osgEarth::ModelLayer* layer = getCurrentModelLayer(map3d, layIndex);
    osg::Group* tiles = findFlattenGroup(layer ? layer->getNode() : nullptr);
    if (!tiles) {
        return;
    }
    // The tool hangs itself on the 3D view, which keeps it while it runs.
    osg::ref_ptr<ModelFlatten> tool = new ModelFlatten(tiles, root3d.get(), mapNode3d.get(), layer);
    if (mapNode3d.valid() && mapNode3d->getMap()) {
        mapNode3d->getMap()->mapChange();
    }
}

// Clears the list in two places: the user value on the running layer and the key in the stored
// configuration. Clearing just one would leave the two in disagreement.
void BaseLayersProperty::on_modelFlattenClear()
{
    osgEarth::ModelLayer* layer = getCurrentModelLayer(map3d, layIndex);
    if (!layer) {
        return;
    }
    layer->setUserValue("flatten_list", std::string());
    Config conf = getParentLayConfig(layIndex);
    delKeyNode(conf, QStringLiteral("model+flatten_list"), QStringLiteral("model+flatten_list"), layIndex);
    updataCurentLayer(conf, QStringLiteral("model+flatten_list"), layIndex);
    updataAllLayer();
    showAbout(ZRStringUtil::getBarTranslate(QStringLiteral("Prompt")),
              ZRStringUtil::getBarTranslate(QStringLiteral("Cancel model flattening successfully!")));
}
