/*
 * Hands each position change of one control point's dragger to the dialog's movePoint, together
 * with the point index and the geographic flag the callback was built with.
 */
#include "ShapeDraggerCallback.h"

#include "ShapeDialog.h"

ShapeDraggerCallback::ShapeDraggerCallback(int pointIndex, ShapeDialog* owner, bool isGeographic)
    : index(pointIndex), dialog(owner), geographic(isGeographic)
{
}

ShapeDraggerCallback::ShapeDraggerCallback(const ShapeDraggerCallback& other)
    : osgEarth::Annotation::Dragger::PositionChangedCallback(), index(other.index), dialog(other.dialog),
      geographic(other.geographic)
{
}

ShapeDraggerCallback& ShapeDraggerCallback::operator=(const ShapeDraggerCallback& other)
{
    index = other.index;
    dialog = other.dialog;
    geographic = other.geographic;
    return *this;
}

void ShapeDraggerCallback::onPositionChanged(const osgEarth::Annotation::Dragger*, const osgEarth::GeoPoint& position)
{
    // The QPointer turns null when the dialog is destroyed, so a dragger that outlives it moves
    // nothing.
    if (dialog) {
        dialog->movePoint(index, position, geographic);
    }
}
