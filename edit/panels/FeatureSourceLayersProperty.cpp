#include "FeatureSourceLayersProperty.h"

FeatureSourceLayersProperty::FeatureSourceLayersProperty(QWidget* parent) : BaseLayersProperty(parent) {}

void FeatureSourceLayersProperty::readAllLayer()
{
    readLayers();
}

osgEarth::LayerVector FeatureSourceLayersProperty::categoryLayers(const osgEarth::Map* map) const
{
    osgEarth::LayerVector out;
    if (!map) {
        return out;
    }
    osgEarth::Features::FeatureSourceLayerVector layers;
    map->getFeatureSourceLayers(layers);
    out.assign(layers.begin(), layers.end());
    return out;
}

void FeatureSourceLayersProperty::deleteNode()
{
    deleteCategoryEntries();
    BaseLayersProperty::deleteNode();
}
