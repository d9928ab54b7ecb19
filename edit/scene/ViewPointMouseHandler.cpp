/*
 * Remembers where the left button went down and, when it comes up at the same position, converts
 * the terrain point under the mouse to a geographic point for the dialog. The press state has to
 * survive between calls of handle, so it lives in the handler.
 */
#include "ViewPointMouseHandler.h"

#include "AddNodeDlg.h"
#include "FeatureNodeStruct.h"

#include <osgEarth/Terrain>
#include <osgViewer/View>

ViewPointMouseHandler::ViewPointMouseHandler(AddNodeDlg* dlg, osg::ref_ptr<osgEarth::MapNode> mapNode)
    : dlg(dlg), mapNode(mapNode)
{
}

bool ViewPointMouseHandler::handle(const osgGA::GUIEventAdapter& ea, osgGA::GUIActionAdapter& aa)
{
    if (ea.getButton() != osgGA::GUIEventAdapter::LEFT_MOUSE_BUTTON) {
        return false;
    }
    if (ea.getEventType() == osgGA::GUIEventAdapter::PUSH) {
        pressed = true;
        downX = ea.getX();
        downY = ea.getY();
    } else if (ea.getEventType() == osgGA::GUIEventAdapter::RELEASE) {
        // Only a release exactly where the press was is a click.
        if (pressed && ea.getX() == downX && ea.getY() == downY && mapNode.valid() && mapNode->getTerrain() && dlg) {
            auto* view = dynamic_cast<osgViewer::View*>(aa.asView());
            osg::Vec3d world;
            // Fails when the mouse is not over terrain, and the dialog then hears nothing.
            if (view && mapNode->getTerrain()->getWorldCoordsUnderMouse(view, ea.getX(), ea.getY(), world)) {
                osgEarth::GeoPoint point;
                point.fromWorld(mapNode->getMapSRS(), world);
                point = FeatureNodeStruct::getHeightGeoPoint(point, mapNode.get());
                dlg->mapClick(point, view, view->getSceneData() ? view->getSceneData()->asGroup() : nullptr);
            }
        }
        // Cleared on each left release, so a release without its own press cannot count as a
        // click.
        pressed = false;
    }
    return false;
}
