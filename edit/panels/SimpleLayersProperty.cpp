#include "SimpleLayersProperty.h"

SimpleLayersProperty::SimpleLayersProperty(QWidget* parent) : BaseLayersProperty(parent) {}

void SimpleLayersProperty::readAllLayer()
{
    readLayers();
}

osgEarth::LayerVector SimpleLayersProperty::categoryLayers(const osgEarth::Map* map) const
{
    return modelLayers(map, true);
}
