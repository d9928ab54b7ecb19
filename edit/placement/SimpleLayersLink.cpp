/*
 * Passes edits of simple-model layers to the panel and answers count and lookup queries from the
 * panel's 3D map. A null panel makes edits do nothing and leaves the queries with an empty list.
 */
#include "SimpleLayersLink.h"

#include "SimpleLayersProperty.h"

#include <osgEarth/ModelLayer>

namespace {

osgEarth::ModelLayerVector simpleLayers(SimpleLayersProperty* panel)
{
    osgEarth::ModelLayerVector out;
    osg::ref_ptr<osgEarth::Map> map = panel ? panel->getMap3d() : nullptr;
    if (!map.valid()) {
        return out;
    }
    osgEarth::ModelLayerVector all;
    map->getModelLayers(all);
    for (const auto& layer : all) {
        // Only layers with this driver are kept, in map order, so indexes skip the rest. For
        // drivers simple, other, simple, index 1 is the map's third model layer.
        if (layer->options().driver().getDriver() == "simple") {
            out.push_back(layer);
        }
    }
    return out;
}

} // namespace

SimpleLayersLink::SimpleLayersLink(SimpleLayersProperty* panel) : simplePanel(panel) {}

void SimpleLayersLink::addSimpleLayer(const QStringList& values)
{
    if (simplePanel) {
        simplePanel->addSimpleLayer(values);
    }
}

void SimpleLayersLink::editSimpleLayer(const QString& optionPath, int layerIndex, const QVariant& value)
{
    if (simplePanel) {
        simplePanel->editSimpleLayer(optionPath, layerIndex, value);
    }
}

void SimpleLayersLink::setPathName(QStringList& names)
{
    if (simplePanel) {
        simplePanel->setPathName(names);
    }
}

void SimpleLayersLink::deleteLayer(int layerIndex)
{
    if (simplePanel && layerIndex >= 0) {
        // The panel deletes its current layer, so the selection must come first.
        simplePanel->setLayIndex(layerIndex);
        simplePanel->deleteNode();
    }
}

int SimpleLayersLink::layerCount() const
{
    return int(simpleLayers(simplePanel).size());
}

ModelPanelLink::LayerId SimpleLayersLink::layerAt(int layerIndex) const
{
    const osgEarth::ModelLayerVector layers = simpleLayers(simplePanel);
    // The list is rebuilt per call, so an index may name another layer after a deletion.
    return layerIndex >= 0 && layerIndex < int(layers.size()) ? layers[layerIndex].get() : nullptr;
}
