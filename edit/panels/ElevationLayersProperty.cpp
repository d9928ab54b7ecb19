#include "ElevationLayersProperty.h"

ElevationLayersProperty::ElevationLayersProperty(SceneWidget* dock, QWidget* parent) : BaseLayersProperty(dock, parent)
{
}

void ElevationLayersProperty::readAllLayer()
{
    readLayers();
}

osgEarth::LayerVector ElevationLayersProperty::categoryLayers(const osgEarth::Map* map) const
{
    osgEarth::LayerVector out;
    if (!map) {
        return out;
    }
    osgEarth::ElevationLayerVector layers;
    map->getElevationLayers(layers);
    out.assign(layers.begin(), layers.end());
    return out;
}

void ElevationLayersProperty::deleteNode()
{
    deleteCategoryEntries();
    BaseLayersProperty::deleteNode();
}
