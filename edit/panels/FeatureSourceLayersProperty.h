#pragma once
// The panel of the feature source layers (category 3).
#include "BaseLayersProperty.h"

class FeatureSourceLayersProperty : public BaseLayersProperty
{
    Q_OBJECT
public:
    explicit FeatureSourceLayersProperty(QWidget* parent = nullptr);

    // The root property the panel built last (none before it builds one).
    QtProperty* setFeatureSourceLayersPropert() const { return rootProperty; }

    void readAllLayer() override;
    // Removes the current entry, workgroup or category from both maps and the tree.
    void deleteNode() override;

protected:
    osgEarth::LayerVector categoryLayers(const osgEarth::Map* map) const override;
};
