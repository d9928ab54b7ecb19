#pragma once
// The layers of one scene category in a live map, found by the index that
// the category's tree items carry: feature model (2) and feature source (3)
// layers by their Config key, vector (4) and simple model (7) layers among
// the model layers by their "simple" driver.
#include <osg/ref_ptr>
#include <osgEarth/Layer>
#include <osgEarth/Map>
#include <osgEarth/ModelLayer>
#include <osgEarthFeatures/FeatureModelLayer>
#include <osgEarthFeatures/FeatureSourceLayer>

class CategoryLayers
{
public:
    explicit CategoryLayers(int category);

    // The category's layers of a map in the map's order: image (0),
    // elevation (1), feature model (2), feature source (3), vector (4),
    // simple model (7) and mask (9) layers; none for another category or
    // without a map.
    osgEarth::LayerVector layers(const osgEarth::Map* map) const;
    // Layer index of the category (feature model or feature source); null
    // for another category, a missing map or an index out of range.
    osgEarth::Layer* layerAt(const osgEarth::Map* map, int index) const;
    // The number of the category's layers before layer (all of them when
    // layer is not in the map); 0 without a map.
    int indexOf(const osgEarth::Map* map, const osgEarth::Layer* layer) const;
    // Model layer index of a vector or simple model category; null otherwise.
    osgEarth::ModelLayer* modelLayerAt(const osgEarth::Map* map, int index) const;

    // The place of layer among all model layers (their count when it is not
    // one of them); 0 without a map.
    static int modelLayerIndex(const osgEarth::Map* map, const osgEarth::ModelLayer* layer);
    // The model layers of a map whose model source is "simple" (simple true)
    // or is not (simple false).
    static osgEarth::LayerVector modelLayers(const osgEarth::Map* map, bool simple);
    static osgEarth::Features::FeatureModelLayerVector featureModelLayers(const osgEarth::Map* map);
    static osgEarth::Features::FeatureSourceLayerVector featureSourceLayers(const osgEarth::Map* map);

private:
    // The Config key of the category's layers; empty for a category that
    // is not found by key.
    std::string kind() const;

    int category;
};
