#include "SimpleLayersProperty.h"

SimpleLayersProperty::SimpleLayersProperty(QWidget* parent) : BaseLayersProperty(parent) {}

void SimpleLayersProperty::readAllLayer()
{
    readLayers();
}

osgEarth::LayerVector SimpleLayersProperty::categoryLayers(const osgEarth::Map* map) const
{
    osgEarth::LayerVector out;
    if (!map) {
        return out;
    }
    osgEarth::ModelLayerVector layers;
    map->getModelLayers(layers);
    for (const auto& layer : layers) {
        if (layer->options().driver().getDriver() == "simple") {
            out.push_back(layer);
        }
    }
    return out;
}
