#pragma once
// The panel of the image layers (category 0).
#include "BaseLayersProperty.h"

class ImageLayersProperty : public BaseLayersProperty
{
    Q_OBJECT
public:
    explicit ImageLayersProperty(QWidget* parent = nullptr);

    // The root property the panel built last (none before it builds one).
    QtProperty* setImageLayersPropert() const { return rootProperty; }

    void readAllLayer() override;

protected:
    osgEarth::LayerVector categoryLayers(const osgEarth::Map* map) const override;
};
