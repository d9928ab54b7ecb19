#include "FeatureModelLayersProperty.h"

FeatureModelLayersProperty::FeatureModelLayersProperty(QWidget* parent) : BaseLayersProperty(parent) {}

void FeatureModelLayersProperty::readAllLayer()
{
    readLayers();
}

osgEarth::LayerVector FeatureModelLayersProperty::categoryLayers(const osgEarth::Map* map) const
{
    osgEarth::LayerVector out;
    if (!map) {
        return out;
    }
    osgEarth::Features::FeatureModelLayerVector layers;
    map->getFeatureModelLayers(layers);
    out.assign(layers.begin(), layers.end());
    return out;
}

void FeatureModelLayersProperty::deleteNode()
{
    deleteCategoryEntries();
    BaseLayersProperty::deleteNode();
}
