// AnnotationProperty: dragging elements (or whole "_c" workgroups) and
// dragging off copies, one AnnotationMove per element.
#include "AnnotationProperty.h"

#include "AnnotationMove.h"

void AnnotationProperty::startMoveAnnotationNode(osg::Node* picked, bool copy, bool is3d)
{
    finishReading();
    if (moving) {
        return;
    }
    // A drag begun before the last one ended leaves no movers behind.
    dropMovers();
    setCurrentIndex(picked, is3d);
    if (layIndex < 0 || moveIndices.isEmpty()) {
        return;
    }
    for (int index : moveIndices) {
        auto* mover = new AnnotationMove(this, nullptr);
        getBillboardByIndex(index);
        mover->startMoveAnnotationNode(index, copy, is3d);
        movers.append(mover);
    }
    pendingBillboard = osgEarth::Config();
    layIndex = -2;
}

void AnnotationProperty::moveAnnotationNode(osg::Vec3d delta, bool is3d)
{
    if (movers.isEmpty()) {
        return;
    }
    for (AnnotationMove* mover : movers) {
        mover->moveAnnotationNode(delta, is3d);
    }
    moving = true;
}

void AnnotationProperty::endMoveAnnotationNode(bool& dragging, bool is3d, bool copy)
{
    if (moving) {
        // From the last to the first: old elements go from the highest index
        // down, so none still to be removed shifts.
        for (int i = movers.size() - 1; i >= 0; --i) {
            movers.at(i)->endMoveAnnotationNode(is3d, copy);
        }
        moving = false;
    }
    // The drag is over either way: the caller may pick again.
    dragging = false;
    dropMovers();
    layIndex = -2;
}

void AnnotationProperty::dropMovers()
{
    for (AnnotationMove* mover : movers) {
        mover->cancelMove();
    }
    qDeleteAll(movers);
    movers.clear();
}
