/*
 * Turns left clicks and mouse moves into terrain points for the dialog. The first click sends its
 * point and starts tracking, moves then send provisional points, and the second click sends the
 * last one and ends tracking.
 */
#include "LosMouseHandler.h"

#include "FeatureNodeStruct.h"
#include "LosDialog.h"

LosMouseHandler::LosMouseHandler(LosDialog* d, osg::ref_ptr<osgEarth::MapNode> node) : mapNode(node), dialog(d) {}

void LosMouseHandler::reset()
{
    tracking = false;
    points.clear();
}

bool LosMouseHandler::pick(osgGA::GUIActionAdapter& aa, float x, float y, osgEarth::GeoPoint& out) const
{
    return FeatureNodeStruct::getHeightGeoPointUnderMouse(aa, x, y, mapNode.get(), out);
}

bool LosMouseHandler::handle(const osgGA::GUIEventAdapter& ea, osgGA::GUIActionAdapter& aa)
{
    if (!dialog) {
        return false;
    }
    switch (ea.getEventType()) {
    case osgGA::GUIEventAdapter::PUSH:
        if (ea.getButton() == osgGA::GUIEventAdapter::LEFT_MOUSE_BUTTON) {
            pressed = true;
            pressX = ea.getX();
            pressY = ea.getY();
        }
        break;
    case osgGA::GUIEventAdapter::RELEASE:
        if (ea.getButton() == osgGA::GUIEventAdapter::LEFT_MOUSE_BUTTON) {
            osgEarth::GeoPoint point;
            // Requires exactly the press position, so dragging the globe with the left button
            // places nothing. A click that misses the terrain is dropped too.
            if (pressed && ea.getX() == pressX && ea.getY() == pressY && pick(aa, ea.getX(), ea.getY(), point)) {
                points.append(point);
                tracking = true;
                if (points.size() >= 2) {
                    // Tracking ends before the dialog hears of the last point, so no later move
                    // can start a new analysis. The point is a local copy and outlives the cleared
                    // list.
                    reset();
                    dialog->mapClick(point, true);
                } else {
                    dialog->mapClick(point, false);
                }
            }
            pressed = false;
        }
        break;
    case osgGA::GUIEventAdapter::MOVE:
        if (tracking) {
            osgEarth::GeoPoint point;
            if (pick(aa, ea.getX(), ea.getY(), point)) {
                dialog->mapClick(point, false);
            }
        }
        break;
    default:
        break;
    }
    return false;
}
