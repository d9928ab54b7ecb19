/*
 * Turns left clicks on the terrain into two parallel records: a flat outline drawn through the
 * base class, and a list of points that keep their terrain height. A press stores its position,
 * the matching release adds the point, mouse moves shift the loose end, and a double click hands
 * the list to the dialog. The drawing flag ties these events together and is set by the first
 * click.
 */
#include "MaskLayerMouseHandler.h"

#include "AddNodeDlg.h"

#include <cmath>
#include <osgEarthSymbology/Geometry>

using namespace osgEarth;
using namespace osgEarth::Symbology;

MaskLayerMouseHandler::MaskLayerMouseHandler(AddNodeDlg* dlg, osg::ref_ptr<MapNode> mapNode)
    : DrapedOutlineHandler(mapNode,
                           Look{osgEarth::Color(1, 1, 0, 1), 3.0f, 20, osgEarth::Color(0.5, 0.5, 1, 1), 100000.0f}),
      dlg(dlg)
{
}

bool MaskLayerMouseHandler::pointUnderMouse(const osgGA::GUIEventAdapter& ea, osgGA::GUIActionAdapter& aa,
                                            GeoPoint& out)
{
    return terrainUnderMouse(aa, ea.getX(), ea.getY(), out);
}

bool MaskLayerMouseHandler::handle(const osgGA::GUIEventAdapter& ea, osgGA::GUIActionAdapter& aa)
{
    // Must come before the feature is used below.
    if (!featureNode.valid()) {
        return false; // the outline was taken away: an event still queued does nothing
    }
    Geometry* geometry = feature->getGeometry();
    const bool left = ea.getButton() == osgGA::GUIEventAdapter::LEFT_MOUSE_BUTTON;
    switch (ea.getEventType()) {
    case osgGA::GUIEventAdapter::PUSH:
        if (left) {
            pressed = true;
            downX = ea.getX();
            downY = ea.getY();
        }
        return false;
    case osgGA::GUIEventAdapter::RELEASE: {
        if (!left) {
            return false;
        }
        GeoPoint point;
        // Only a release where the press happened is a click, so dragging the view adds no point:
        // 100 down and 103 up differ by 3. The terrain is queried last, for real clicks only.
        if (pressed && std::fabs(ea.getX() - downX) <= 1e-6 && std::fabs(ea.getY() - downY) <= 1e-6 &&
            pointUnderMouse(ea, aa, point)) {
            const osg::Vec3d flat(point.x(), point.y(), 0.0);
            if (!drawing) {
                // clear() does not reset this flag, and a true left over would end the new outline
                // at its first click.
                finished = false;
                clear();
                // Set after clear(), which turns drawing off.
                drawing = true;
                geometry->push_back(flat);
            }
            points.append(point);
            if (drawing) {
                fixOutlinePoint(flat, moving);
                featureNode->dirty();
                if (finished) {
                    drawing = false;
                }
                aa.requestRedraw();
            }
        }
        pressed = false;
        return false;
    }
    case osgGA::GUIEventAdapter::DOUBLECLICK:
        if (left && drawing) {
            // An area needs at least three points; two are not handed over.
            if (points.size() > 2 && dlg) {
                dlg->mapClick(QList<GeoPoint>(points));
            }
            finished = true;
            aa.requestRedraw();
            return true;
        }
        return false;
    case osgGA::GUIEventAdapter::MOVE:
        if (drawing) {
            GeoPoint point;
            // Off the terrain the loose end stays where it was.
            if (pointUnderMouse(ea, aa, point)) {
                moveOutlinePoint(osg::Vec3d(point.x(), point.y(), 0.0), moving);
                featureNode->dirty();
                aa.requestRedraw();
            }
        }
        return false;
    default:
        return false;
    }
}

void MaskLayerMouseHandler::clear()
{
    clearOutline();
    points.clear();
    moving = false;
    drawing = false;
}

void MaskLayerMouseHandler::removeNode()
{
    // Without an outline node even the points are left as they are.
    if (!featureNode.valid()) {
        return;
    }
    clear();
    detachOutline();
}
