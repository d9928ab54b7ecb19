#include "PendingPanelCalls.h"

// None of these operations exists on its panel yet; see the header.

void PendingPanelCalls::addViewPoint(ViewPointProperty*, QStringList) {}
void PendingPanelCalls::addSimpleLayer(SimpleLayersProperty*, QStringList) {}
void PendingPanelCalls::onAddOnLineImage(ImageLayersProperty*, QString) {}
void PendingPanelCalls::onAddOnLineDem(ElevationLayersProperty*, QString) {}
void PendingPanelCalls::onAddOnLineModel(ModelLayersProperty*, QString) {}
void PendingPanelCalls::setCurrentSimpleLayer(SimpleLayersProperty*, osg::Node*, bool) {}
void PendingPanelCalls::setCurrentIndex(SimpleLayersProperty*, osg::Node*, bool) {}
void PendingPanelCalls::startMoveSimpleLayer(SimpleLayersProperty*, osg::Node*, bool, bool) {}
void PendingPanelCalls::moveSimpleLayer(SimpleLayersProperty*, double, double, double, bool) {}
void PendingPanelCalls::endMoveSimpleLayer(SimpleLayersProperty*, bool& moving, bool)
{
    moving = false;
}
