#include "MapProperty.h"

MapProperty::MapProperty(SceneWidget* dock, QWidget* parent) : BaseLayersProperty(dock, parent) {}
