// Picking a simple model on the globe and dragging it to a new place. A drag
// works with a moving copy (one layer in each map) rebuilt at every mouse
// position; when the drag ends the copy stays as a new model and the source
// is deleted, unless the user copies (Ctrl).
#include "SimpleLayersProperty.h"

#include "SceneDock.h"

#include <OpenThreads/ScopedLock>
#include <osg/Group>

using osgEarth::Config;

namespace {
using Lock = OpenThreads::ScopedLock<OpenThreads::ReentrantMutex>;

// Decides in moveSimpleLayer whether a dragged model takes the picked height or a fixed one.
bool isProjectFile(const std::string& url)
{
    const QString lower = QString::fromStdString(url).toLower();
    return lower.endsWith(QLatin1String("xml")) || lower.endsWith(QLatin1String("desc")) ||
           lower.endsWith(QLatin1String("json"));
}
} // namespace

// Only the first child of a layer's node is compared, so a node deeper in the model is not found.
// Layers without a node are counted as well, which keeps the result in step with the index used
// elsewhere.
int SimpleLayersProperty::getSimpleLayerIndex(osg::Node* node, osg::ref_ptr<osgEarth::Map> map)
{
    if (!node || !map.valid()) {
        return -2;
    }
    int counted = 0;
    for (const osg::ref_ptr<osgEarth::Layer>& layer : modelLayers(map.get(), true)) {
        auto* model = dynamic_cast<osgEarth::ModelLayer*>(layer.get());
        osg::Group* group = model && model->getNode() ? model->getNode()->asGroup() : nullptr;
        if (group && group->getNumChildren() > 0 && group->getChild(0) == node) {
            return counted;
        }
        ++counted;
    }
    return -2;
}

void SimpleLayersProperty::setCurrentIndex(osg::Node* node, bool in3d)
{
    if (!node) {
        layIndex = -2;
        return;
    }
    currentItem = nullptr;
    // -2 says that no model was hit. It must stay distinct from -1, which deleteNode takes as an
    // order to delete a whole workgroup or category.
    layIndex = getSimpleLayerIndex(node, in3d ? map3d : map2d);
}

void SimpleLayersProperty::setCurrentSimpleLayer(osg::Node* node, bool in3d)
{
    setCurrentIndex(node, in3d);
    if (layIndex != -2) {
        setSimpleLayer();
    }
}

void SimpleLayersProperty::startMoveSimpleLayer(osg::Node* node, bool keepSource, bool in3d)
{
    // The mutex is reentrant, which lets startMoveModelNode lock it again on the same thread.
    Lock lock(mutex);
    if (moved) {
        return;
    }
    moveLayer3d = nullptr;
    moveLayer2d = nullptr;
    setCurrentIndex(node, in3d);
    if (layIndex == -2) {
        return;
    }
    // The billboard is switched off before the Config is read, so the moving copies are built
    // without it.
    editLayer(QStringLiteral("model+model_billboard+enabled"), layIndex, false);
    const Config conf = getLayConfig(layIndex);
    // Models with a geometry or a mask are not dragged. No moving copy exists then, so the end of
    // the drag adds and deletes nothing.
    if (!conf.value("geometry").empty() || conf.value("mask_enabled") == "true") {
        return;
    }
    moveName = QString::fromStdString(conf.value("name"));
    moveWorkgroup = QString::fromStdString(conf.value("workgroup"));
    startMoveModelNode(conf);
    if (!keepSource) {
        // layIndex still names the source here, because the moving copies were appended behind it.
        setNodeVisible(false);
    }
}

void SimpleLayersProperty::startMoveModelNode(Config model)
{
    Lock lock(mutex);
    if (moveLayer3d.valid() && map3d.valid()) {
        map3d->removeModelLayer(moveLayer3d.get());
    }
    if (moveLayer2d.valid() && map2d.valid()) {
        map2d->removeModelLayer(moveLayer2d.get());
    }
    // The members only observe the layers, so these local references must hold them until the maps
    // do; without a map the copy dies at the end of this method and its observer turns null.
    osg::ref_ptr<osgEarth::ModelLayer> copy3d = makeCopy(model, true);
    osg::ref_ptr<osgEarth::ModelLayer> copy2d = makeCopy(model, false);
    moveLayer3d = copy3d.get();
    moveLayer2d = copy2d.get();
    if (map3d.valid()) {
        map3d->addModelLayer(copy3d.get());
    }
    if (map2d.valid()) {
        map2d->addModelLayer(copy2d.get());
    }
}

void SimpleLayersProperty::moveSimpleLayer(osg::Vec3d position, bool in3d)
{
    Lock lock(mutex);
    osg::ref_ptr<osgEarth::ModelLayer> copy;
    // Taking a real reference keeps the old copy alive while its Config is read and
    // startMoveModelNode removes it from the map.
    if (moveLayer3d.lock(copy)) {
        if (!in3d) {
            // A point of the flat map to the globe, on the ground there.
            position = map2dPoint2map3d(position, mapNode3d);
        }
        Config conf = copy->getConfig();
        conf.set("long", coordinateText(position.x()));
        conf.set("lat", coordinateText(position.y()));
        // A project file gets the altitude "20" wherever it is dropped; other models take the
        // height of the point.
        conf.set("alt", isProjectFile(conf.value("url")) ? coordinateText(20.0) : coordinateText(position.z()));
        startMoveModelNode(conf);
    }
    moved = true;
}

void SimpleLayersProperty::endMoveSimpleLayer(bool& movingFlag, bool keepSource)
{
    Lock lock(mutex);
    if (!moved) {
        // Started but never moved: the moving copies go and the source shows
        // again, so a click without a drag changes nothing.
        movingFlag = false;
        osg::ref_ptr<osgEarth::ModelLayer> copy;
        if (moveLayer3d.lock(copy)) {
            if (map3d.valid()) {
                map3d->removeModelLayer(copy.get());
            }
            if (moveLayer2d.lock(copy) && map2d.valid()) {
                map2d->removeModelLayer(copy.get());
            }
            setNodeVisible(true);
        }
        moveLayer3d = nullptr;
        moveLayer2d = nullptr;
        return;
    }
    movingFlag = false;
    moved = false;
    if (moveLayer3d.valid()) {
        if (sceneWidget) {
            // The moving copy stays as the new model and is the last one, so its index is count
            // less one. Its row must be added before the source is deleted, because the deletion
            // lowers the count and shifts the indices behind the source.
            sceneWidget->addNode(moveName, 7, moveWorkgroup, getLayerCount() - 1);
        }
        if (!keepSource) {
            deleteNode();
        }
    }
    moveLayer3d = nullptr;
    moveLayer2d = nullptr;
}

// Works on the node mask and leaves the layer's own visible and enabled settings alone, so hiding
// the source during a drag does not show up as an edit of the model.
void SimpleLayersProperty::setNodeVisible(bool visible)
{
    for (osgEarth::Map* map : {map3d.get(), map2d.get()}) {
        osgEarth::ModelLayer* layer = getCurrentModelLayer(map, layIndex);
        if (layer && layer->getNode()) {
            layer->getNode()->setNodeMask(visible ? 1 : 0);
        }
    }
}
