#include "SimpleLayersProperty.h"

#include "SceneFlight.h"

SimpleLayersProperty::SimpleLayersProperty(QWidget* parent) : BaseLayersProperty(parent) {}

void SimpleLayersProperty::readAllLayer()
{
    readLayers();
}

osgEarth::LayerVector SimpleLayersProperty::categoryLayers(const osgEarth::Map* map) const
{
    return modelLayers(map, true);
}

bool SimpleLayersProperty::flyToEntry(int index)
{
    const osgEarth::LayerVector layers = categoryLayers(map3d.get());
    if (index < 0 || index >= int(layers.size())) {
        return false;
    }
    const osgEarth::Config conf = layers[index]->getConfig();
    if (!conf.hasChild("long") || !conf.hasChild("lat")) {
        return false;
    }
    SceneFlight::flyTo(
        osg::Vec3d(conf.value<double>("long", 0.0), conf.value<double>("lat", 0.0), conf.value<double>("alt", 0.0)));
    return true;
}

void SimpleLayersProperty::deleteNode()
{
    deleteCategoryEntries();
    BaseLayersProperty::deleteNode();
}
