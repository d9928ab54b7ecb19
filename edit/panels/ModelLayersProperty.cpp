#include "ModelLayersProperty.h"

ModelLayersProperty::ModelLayersProperty(QWidget* parent) : BaseLayersProperty(parent) {}

void ModelLayersProperty::readAllLayer()
{
    readLayers();
}

osgEarth::LayerVector ModelLayersProperty::categoryLayers(const osgEarth::Map* map) const
{
    return modelLayers(map, false);
}

void ModelLayersProperty::deleteNode()
{
    deleteCategoryEntries();
    BaseLayersProperty::deleteNode();
}
