#include "ModelLayersProperty.h"

ModelLayersProperty::ModelLayersProperty(QWidget* parent) : BaseLayersProperty(parent) {}

void ModelLayersProperty::readAllLayer()
{
    readLayers();
}

osgEarth::LayerVector ModelLayersProperty::categoryLayers(const osgEarth::Map* map) const
{
    osgEarth::LayerVector out;
    if (!map) {
        return out;
    }
    osgEarth::ModelLayerVector layers;
    map->getModelLayers(layers);
    for (const auto& layer : layers) {
        if (layer->options().driver().getDriver() != "simple") {
            out.push_back(layer);
        }
    }
    return out;
}
