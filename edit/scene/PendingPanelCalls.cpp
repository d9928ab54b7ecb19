#include "PendingPanelCalls.h"

// None of these operations exists on its panel yet; see the header.

void PendingPanelCalls::onAddOnLineImage(ImageLayersProperty*, QString) {}
void PendingPanelCalls::onAddOnLineDem(ElevationLayersProperty*, QString) {}
void PendingPanelCalls::onAddOnLineModel(ModelLayersProperty*, QString) {}
void PendingPanelCalls::setCurrentAnnotation(AnnotationProperty*, osg::Node*, bool, bool) {}
void PendingPanelCalls::setCurrentIndex(AnnotationProperty*, osg::Node*, bool) {}
void PendingPanelCalls::editAnnotationNode(AnnotationProperty*, osg::Node*, bool, bool) {}
void PendingPanelCalls::startMoveAnnotationNode(AnnotationProperty*, osg::Node*, bool, bool) {}
void PendingPanelCalls::moveAnnotationNode(AnnotationProperty*, double, double, double, bool) {}
void PendingPanelCalls::endMoveAnnotationNode(AnnotationProperty*, bool& moving, bool, bool)
{
    // The panel ends the move and clears the caller's flag.
    moving = false;
}
