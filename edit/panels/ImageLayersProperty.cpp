#include "ImageLayersProperty.h"

ImageLayersProperty::ImageLayersProperty(QWidget* parent) : BaseLayersProperty(parent) {}

void ImageLayersProperty::readAllLayer()
{
    readLayers();
}

osgEarth::LayerVector ImageLayersProperty::categoryLayers(const osgEarth::Map* map) const
{
    osgEarth::LayerVector out;
    if (!map) {
        return out;
    }
    osgEarth::ImageLayerVector layers;
    map->getImageLayers(layers);
    out.assign(layers.begin(), layers.end());
    return out;
}
