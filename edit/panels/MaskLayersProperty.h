#pragma once
// The panel of the mask layers (category 9).
#include "BaseLayersProperty.h"

class MaskLayersProperty : public BaseLayersProperty
{
    Q_OBJECT
public:
    explicit MaskLayersProperty(QWidget* parent = nullptr);

    // The root property the panel built last (none before it builds one).
    QtProperty* setMaskLayersPropert() const { return rootProperty; }

    void readAllLayer() override;
    // Removes the current entry, workgroup or category from both maps and the tree.
    void deleteNode() override;

protected:
    osgEarth::LayerVector categoryLayers(const osgEarth::Map* map) const override;
};
