/*
 * Remembers where the left button went down and, on a release at that same spot, picks the terrain
 * and passes the point to the dialog.
 */
#include "ParticleMouseHandler.h"

#include "FeatureNodeStruct.h"
#include "ParticleDialog.h"

ParticleMouseHandler::ParticleMouseHandler(ParticleDialog* d, osg::ref_ptr<osgEarth::MapNode> node)
    : mapNode(node), dialog(d)
{
}

bool ParticleMouseHandler::pick(osgGA::GUIActionAdapter& aa, float x, float y, osgEarth::GeoPoint& out) const
{
    return FeatureNodeStruct::getHeightGeoPointUnderMouse(aa, x, y, mapNode.get(), out);
}

bool ParticleMouseHandler::handle(const osgGA::GUIEventAdapter& ea, osgGA::GUIActionAdapter& aa)
{
    if (ea.getButton() != osgGA::GUIEventAdapter::LEFT_MOUSE_BUTTON) {
        return false;
    }
    if (ea.getEventType() == osgGA::GUIEventAdapter::PUSH) {
        pressed = true;
        pressX = ea.getX();
        pressY = ea.getY();
    } else if (ea.getEventType() == osgGA::GUIEventAdapter::RELEASE) {
        osgEarth::GeoPoint point;
        // The pick comes last, so only a true click costs a terrain query; a release even one
        // pixel away is no click.
        if (pressed && dialog && ea.getX() == pressX && ea.getY() == pressY && pick(aa, ea.getX(), ea.getY(), point)) {
            dialog->mapClick(point);
        }
        // Cleared after a failed pick too, so a later release needs its own press.
        pressed = false;
    }
    return false;
}
