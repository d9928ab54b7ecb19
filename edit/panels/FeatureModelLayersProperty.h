#pragma once
// The panel of the feature model layers (category 2).
#include "BaseLayersProperty.h"

class FeatureModelLayersProperty : public BaseLayersProperty
{
    Q_OBJECT
public:
    explicit FeatureModelLayersProperty(QWidget* parent = nullptr);

    // The root property the panel built last (none before it builds one).
    QtProperty* setFeatureModelLayersPropert() const { return rootProperty; }

    void readAllLayer() override;
    // Removes the current entry, workgroup or category from both maps and the tree.
    void deleteNode() override;

protected:
    osgEarth::LayerVector categoryLayers(const osgEarth::Map* map) const override;
};
