#pragma once
// The panel of the map's extensions (category 8).
#include "BaseLayersProperty.h"

class ExtensionsProperty : public BaseLayersProperty
{
    Q_OBJECT
public:
    explicit ExtensionsProperty(QWidget* parent = nullptr);

    // The root property the panel built last (none before it builds one).
    QtProperty* setExtensionsPropert() const { return rootProperty; }

    void readAllLayer() override;
};
