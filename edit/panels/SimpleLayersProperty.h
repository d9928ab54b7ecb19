#pragma once
// The panel of the simple models (category 7): model layers whose model source is "simple".
#include "BaseLayersProperty.h"

class SimpleLayersProperty : public BaseLayersProperty
{
    Q_OBJECT
public:
    explicit SimpleLayersProperty(QWidget* parent = nullptr);

    // The root property the panel built last (none before it builds one).
    QtProperty* setSimpleLayersPropert() const { return rootProperty; }

    void readAllLayer() override;
    // Removes the current entry, workgroup or category from both maps and the tree.
    void deleteNode() override;

protected:
    osgEarth::LayerVector categoryLayers(const osgEarth::Map* map) const override;
    // Flies to the model's "long", "lat" and "alt".
    bool flyToEntry(int index) override;
};
