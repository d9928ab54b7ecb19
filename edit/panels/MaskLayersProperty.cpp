#include "MaskLayersProperty.h"

MaskLayersProperty::MaskLayersProperty(QWidget* parent) : BaseLayersProperty(parent) {}

void MaskLayersProperty::readAllLayer()
{
    readLayers();
}

osgEarth::LayerVector MaskLayersProperty::categoryLayers(const osgEarth::Map* map) const
{
    osgEarth::LayerVector out;
    if (!map) {
        return out;
    }
    osgEarth::MaskLayerVector layers;
    map->getTerrainMaskLayers(layers);
    out.assign(layers.begin(), layers.end());
    return out;
}

void MaskLayersProperty::deleteNode()
{
    deleteCategoryEntries();
    BaseLayersProperty::deleteNode();
}
