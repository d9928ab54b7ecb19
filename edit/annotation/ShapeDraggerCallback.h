/*
 * Ties a dragger to a point index, a guarded dialog pointer and a geographic flag, so callbacks of
 * several points can share one dialog.
 */
#pragma once
// Tells the drawing dialog that the dragger of one control point moved.
#include <QPointer>
#include <osgEarthAnnotation/Draggers>

class ShapeDialog;

class ShapeDraggerCallback : public osgEarth::Annotation::Dragger::PositionChangedCallback
{
public:
    ShapeDraggerCallback(int index, ShapeDialog* dialog, bool geographic);
    ShapeDraggerCallback(const ShapeDraggerCallback& other);
    ShapeDraggerCallback& operator=(const ShapeDraggerCallback& other);

    void onPositionChanged(const osgEarth::Annotation::Dragger* sender, const osgEarth::GeoPoint& position) override;

    int getIndex() const { return index; }
    bool isGeographic() const { return geographic; }

private:
    // Changes only by assignment; the callback does not follow a later renumbering of the points.
    int index;
    QPointer<ShapeDialog> dialog;
    bool geographic;
};
