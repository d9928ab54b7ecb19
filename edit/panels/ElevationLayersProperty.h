#pragma once
// The panel of the elevation layers (category 1).
#include "BaseLayersProperty.h"

class ElevationLayersProperty : public BaseLayersProperty
{
    Q_OBJECT
public:
    ElevationLayersProperty(SceneWidget* dock, QWidget* parent = nullptr);

    // The root property the panel built last (none before it builds one).
    QtProperty* setElevationLayersPropert() const { return rootProperty; }

    void readAllLayer() override;
    // Removes the current entry, workgroup or category from both maps and the tree.
    void deleteNode() override;

protected:
    osgEarth::LayerVector categoryLayers(const osgEarth::Map* map) const override;
};
