/*
 * Turns the mouse events of a view into calls on the drawing dialog. A press only stores its
 * button and position; the release after it decides between a click, closing the dialog and
 * nothing. Clicks and moves pass through pointUnderMouse, which converts window coordinates to a
 * map point, and moves are forwarded only while a last click is stored.
 */
#include "ShapeMouseHandler.h"

#include "FeatureNodeStruct.h"
#include "ShapeDialog.h"

#include <QTimer>
#include <osg/View>
#include <osgEarth/Registry>
#include <osgEarth/Terrain>
#include <osgUtil/LineSegmentIntersector>
#include <osgViewer/View>

using osgGA::GUIEventAdapter;

ShapeMouseHandler::ShapeMouseHandler(ShapeDialog* owner, osgEarth::MapNode* node) : dialog(owner), mapNode(node)
{
    // Without a node or a map SRS the flag keeps its default, true.
    if (node && node->getMapSRS()) {
        geographic = node->getMapSRS()->isGeographic();
    }
}

bool ShapeMouseHandler::pointUnderMouse(osgGA::GUIActionAdapter& aa, float x, float y, osgEarth::GeoPoint& out,
                                        osg::Vec3d* worldOut) const
{
    osg::ref_ptr<osgEarth::MapNode> node;
    // The handler holds the map node weakly. A successful lock keeps the node alive for the rest
    // of this call; it fails once the node is gone.
    if (!mapNode.lock(node) || !node->getTerrain()) {
        return false;
    }
    osg::View* view = aa.asView();
    osg::Vec3d world;
    if (!view || !node->getTerrain()->getWorldCoordsUnderMouse(view, x, y, world)) {
        return false;
    }
    out.fromWorld(node->getMapSRS(), world);
    if (geographic) {
        out = FeatureNodeStruct::getHeightGeoPoint(out, node.get());
    }
    // The caller gets the raw terrain hit here, not the point whose height was looked up above.
    if (worldOut) {
        *worldOut = world;
    }
    return true;
}

bool ShapeMouseHandler::handle(const GUIEventAdapter& ea, osgGA::GUIActionAdapter& aa)
{
    if (!dialog) {
        return false;
    }
    switch (ea.getEventType()) {
    case GUIEventAdapter::PUSH:
        // Only the first press counts until a release: pressing right while left is held changes
        // neither the button nor the stored position.
        if (pressedButton == -1) {
            pressedButton = ea.getButton();
            pressX = ea.getX();
            pressY = ea.getY();
        }
        return false;
    case GUIEventAdapter::MOVE: {
        if (lastClick[0] == -500.0) {
            return false;
        }
        osgEarth::GeoPoint point;
        if (pointUnderMouse(aa, ea.getX(), ea.getY(), point)) {
            dialog->mapMouseMove(point, geographic);
        }
        return false;
    }
    case GUIEventAdapter::RELEASE: {
        // Every release ends the press it belongs to, the right one too: a
        // press left pending would stand for the next press of any button.
        const int button = pressedButton;
        pressedButton = -1;
        if (button == GUIEventAdapter::RIGHT_MOUSE_BUTTON) {
            // The delay lets this event finish before the slot runs, and with the dialog as
            // context object the call is dropped if the dialog is destroyed first.
            QTimer::singleShot(100, dialog.data(), &ShapeDialog::on_pushButton_OK_clicked);
            return true;
        }
        const bool click = button == GUIEventAdapter::LEFT_MOUSE_BUTTON && ea.getX() == pressX && ea.getY() == pressY;
        if (!click) {
            return false;
        }
        osgEarth::GeoPoint point;
        osg::Vec3d world;
        if (!pointUnderMouse(aa, ea.getX(), ea.getY(), point, &world)) {
            return false;
        }
        if (dialog->getGeometryType() == ShapeDialog::ModelKind) {
            // The surface normal under the mouse orients a new model.
            osg::Vec3f surfaceNormal = osg::Vec3f(world);
            if (auto* view = dynamic_cast<osgViewer::View*>(aa.asView())) {
                osgUtil::LineSegmentIntersector::Intersections hits;
                if (view->computeIntersections(ea.getX(), ea.getY(), hits) && !hits.empty()) {
                    surfaceNormal = osg::Vec3f(hits.begin()->getWorldIntersectNormal());
                }
            }
            osg::Vec3f up = osg::Vec3f(world);
            up.normalize();
            dialog->setNormal(surfaceNormal);
            dialog->setUpVec(up);
            if (point.getSRS() && point.getSRS()->isMercator()) {
                point = osgEarth::GeoPoint(point.getSRS(), point.x(), point.y(), 0.0)
                            .transform(osgEarth::Registry::instance()->getGlobalGeodeticProfile()->getSRS());
            }
        }
        // Stored before the dialog is told, so a clearDisplay made during that call is not
        // overwritten.
        lastClick[0] = point.x();
        lastClick[1] = point.y();
        lastClick[2] = point.z();
        dialog->mapMouseClick(point, geographic, false);
        return false;
    }
    case GUIEventAdapter::DOUBLECLICK: {
        dialog->mapMouseDoubleClick(ea.getButton() != GUIEventAdapter::LEFT_MOUSE_BUTTON ? 1 : 0);
        // With no press pending, the release that ends the double click adds no further point.
        pressedButton = -1;
        // The pointer is tested again because the dialog may be gone after the call above.
        return dialog && dialog->getSave();
    }
    default:
        return false;
    }
}
