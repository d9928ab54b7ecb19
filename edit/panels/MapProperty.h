#pragma once
// The panel of the map itself: the root item of the scene tree.
#include "BaseLayersProperty.h"

class MapProperty : public BaseLayersProperty
{
    Q_OBJECT
public:
    MapProperty(SceneWidget* dock, QWidget* parent = nullptr);

    // The root property the panel built last (none before it builds one).
    QtProperty* setMapPropert() const { return rootProperty; }
};
