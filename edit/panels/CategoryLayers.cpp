/*
 * Selects the layers of one category from an osgEarth map and translates between a layer and its
 * index. Nothing is cached: each call reads the map again, so an index holds only until the map's
 * layers change. Feature layers are counted by their Config key, which kind supplies, and model
 * layers by their driver through modelLayers. The methods accept a null map.
 */
#include "CategoryLayers.h"

#include <osgEarth/ElevationLayer>
#include <osgEarth/ImageLayer>
#include <osgEarth/MaskLayer>

namespace {

// The map fills the vector by layer type; the copy then widens the pointers to the common Layer
// type.
template <typename T>
osgEarth::LayerVector typedLayers(const osgEarth::Map* map)
{
    std::vector<osg::ref_ptr<T>> typed;
    if (map) {
        map->getLayers(typed);
    }
    return osgEarth::LayerVector(typed.begin(), typed.end());
}

} // namespace

CategoryLayers::CategoryLayers(int category) : category(category) {}

osgEarth::LayerVector CategoryLayers::layers(const osgEarth::Map* map) const
{
    switch (category) {
    case 0:
        return typedLayers<osgEarth::ImageLayer>(map);
    case 1:
        return typedLayers<osgEarth::ElevationLayer>(map);
    case 2:
        return typedLayers<osgEarth::Features::FeatureModelLayer>(map);
    case 3:
        return typedLayers<osgEarth::Features::FeatureSourceLayer>(map);
    case 4:
        return modelLayers(map, false);
    case 7:
        return modelLayers(map, true);
    case 9:
        return typedLayers<osgEarth::MaskLayer>(map);
    default:
        return osgEarth::LayerVector();
    }
}

// An empty key makes layerAt return null and lets indexOf count nothing.
std::string CategoryLayers::kind() const
{
    return category == 2 ? "feature_model" : category == 3 ? "feature_source" : std::string();
}

osgEarth::Layer* CategoryLayers::layerAt(const osgEarth::Map* map, int index) const
{
    const std::string key = kind();
    if (!map || index < 0 || key.empty()) {
        return nullptr;
    }
    osgEarth::LayerVector layers;
    map->getLayers(layers);
    int counted = 0;
    for (const auto& layer : layers) {
        if (layer->getConfig().key() == key) {
            if (counted == index) {
                // The local vector gives up its references on return, so the plain pointer is
                // valid only while the map or another owner holds the layer.
                return layer.get();
            }
            ++counted;
        }
    }
    return nullptr;
}

int CategoryLayers::indexOf(const osgEarth::Map* map, const osgEarth::Layer* layer) const
{
    if (!map) {
        return 0;
    }
    const std::string key = kind();
    osgEarth::LayerVector layers;
    map->getLayers(layers);
    int counted = 0;
    for (const auto& each : layers) {
        // The test stands before the count, so the layer itself is not included. With an image,
        // feature model A and feature model B in the map, category 2 gives 1 for B, and
        // layerAt(map, 1) returns B.
        if (each.get() == layer) {
            return counted;
        }
        if (!key.empty() && each->getConfig().key() == key) {
            ++counted;
        }
    }
    return counted;
}

osgEarth::ModelLayer* CategoryLayers::modelLayerAt(const osgEarth::Map* map, int index) const
{
    if (category != 4 && category != 7) {
        return nullptr;
    }
    const osgEarth::LayerVector layers = modelLayers(map, category == 7);
    if (index < 0 || index >= int(layers.size())) {
        return nullptr;
    }
    return dynamic_cast<osgEarth::ModelLayer*>(layers[index].get());
}

// Counts model layers of both kinds, unlike modelLayerAt. With a "simple" layer first and a vector
// layer second, the vector layer is 1 here but 0 for modelLayerAt in category 4.
int CategoryLayers::modelLayerIndex(const osgEarth::Map* map, const osgEarth::ModelLayer* layer)
{
    if (!map) {
        return 0;
    }
    osgEarth::ModelLayerVector layers;
    map->getModelLayers(layers);
    for (size_t i = 0; i < layers.size(); ++i) {
        if (layers[i].get() == layer) {
            return int(i);
        }
    }
    return int(layers.size());
}

osgEarth::LayerVector CategoryLayers::modelLayers(const osgEarth::Map* map, bool simple)
{
    osgEarth::LayerVector out;
    if (!map) {
        return out;
    }
    osgEarth::ModelLayerVector layers;
    map->getModelLayers(layers);
    for (const auto& layer : layers) {
        // Comparing the two truth values keeps "simple" layers for true and all others for false,
        // so each model layer falls into exactly one of the two categories.
        if ((layer->options().driver().getDriver() == "simple") == simple) {
            out.push_back(layer);
        }
    }
    return out;
}

osgEarth::Features::FeatureModelLayerVector CategoryLayers::featureModelLayers(const osgEarth::Map* map)
{
    osgEarth::Features::FeatureModelLayerVector layers;
    if (map) {
        map->getFeatureModelLayers(layers);
    }
    return layers;
}

osgEarth::Features::FeatureSourceLayerVector CategoryLayers::featureSourceLayers(const osgEarth::Map* map)
{
    osgEarth::Features::FeatureSourceLayerVector layers;
    if (map) {
        map->getFeatureSourceLayers(layers);
    }
    return layers;
}
