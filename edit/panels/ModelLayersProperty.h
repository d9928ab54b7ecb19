#pragma once
// The panel of the vector layers (category 4): model layers whose model source is not "simple".
#include "BaseLayersProperty.h"

class ModelLayersProperty : public BaseLayersProperty
{
    Q_OBJECT
public:
    explicit ModelLayersProperty(QWidget* parent = nullptr);

    // The root property the panel built last (none before it builds one).
    QtProperty* setModelLayersPropert() const { return rootProperty; }

    void readAllLayer() override;
    // Removes the current entry, workgroup or category from both maps and the tree.
    void deleteNode() override;

protected:
    osgEarth::LayerVector categoryLayers(const osgEarth::Map* map) const override;
};
