#include "PendingPanelCalls.h"

// None of these operations exists on its panel yet; see the header.

void PendingPanelCalls::onAddOnLineImage(ImageLayersProperty*, QString) {}
void PendingPanelCalls::onAddOnLineDem(ElevationLayersProperty*, QString) {}
void PendingPanelCalls::onAddOnLineModel(ModelLayersProperty*, QString) {}
