/*
 * Turns mouse events on the globe into a list of picked points and a matching draped outline. A
 * left click without movement fixes a point, moving the mouse shifts the rubber-band point, and a
 * double-click passes the points to regionFinished. The flags drawing and finished carry the state
 * from one event to the next.
 */
#include "RegionMouseHandler.h"

#include <cmath>
#include <osgEarthSymbology/Geometry>

using namespace osgEarth;
using namespace osgEarth::Symbology;

RegionMouseHandler::RegionMouseHandler(osg::ref_ptr<MapNode> node, float fillAlpha)
    : DrapedOutlineHandler(node, Look{osgEarth::Color::Green, 2.0f, 12, osgEarth::Color(1, 0, 0, fillAlpha), 0.0f})
{
}

bool RegionMouseHandler::pick(osgGA::GUIActionAdapter& aa, float x, float y, osg::Vec3d& out) const
{
    if (picker) {
        return picker(aa, x, y, out);
    }
    GeoPoint point;
    if (!terrainUnderMouse(aa, x, y, point)) {
        return false;
    }
    out.set(point.x(), point.y(), point.z());
    return true;
}

void RegionMouseHandler::newRegion()
{
    clearOutline();
    points.clear();
    rubberBand = false;
    drawing = false;
    removeResult();
}

void RegionMouseHandler::close()
{
    if (!featureNode.valid()) {
        return;
    }
    newRegion();
    detachOutline();
}

bool RegionMouseHandler::handle(const osgGA::GUIEventAdapter& ea, osgGA::GUIActionAdapter& aa)
{
    if (ignoring() || !featureNode.valid()) {
        return false;
    }
    Geometry* outline = feature->getGeometry();
    const bool left = ea.getButton() == osgGA::GUIEventAdapter::LEFT_MOUSE_BUTTON;
    switch (ea.getEventType()) {
    case osgGA::GUIEventAdapter::PUSH:
        if (left) {
            pressX = ea.getX();
            pressY = ea.getY();
        }
        // Returning false leaves the press to the other handlers, so the view can still be dragged
        // while a region is drawn.
        return false;
    case osgGA::GUIEventAdapter::RELEASE: {
        if (!left || std::fabs(ea.getX() - pressX) > 1e-6 || std::fabs(ea.getY() - pressY) > 1e-6) {
            return false; // a drag turns the view
        }
        osg::Vec3d point;
        if (!pick(aa, ea.getX(), ea.getY(), point)) {
            return false;
        }
        const bool first = !drawing;
        if (first) {
            finished = false;
            // newRegion sets drawing to false, so drawing may be set to true only after it.
            newRegion();
            drawing = true;
            outline->push_back(point);
        }
        points.append(point);
        if (!first) {
            fixOutlinePoint(point, rubberBand);
        }
        featureNode->dirty();
        // The release that follows the double-click still comes through here with drawing set, so
        // it does not count as the first click of a new region. The point it appends comes after
        // regionFinished got its list.
        if (finished) {
            drawing = false;
        }
        aa.requestRedraw();
        return false;
    }
    case osgGA::GUIEventAdapter::DOUBLECLICK:
        if (!left || !drawing) {
            return false;
        }
        // Clicks at A and B and a double-click at C give three points, because the double-click's
        // first release has already added C. With two or fewer nothing is handed over, but the
        // drawing still ends.
        if (points.size() > 2) {
            regionFinished(QList<osg::Vec3d>(points));
        }
        finished = true;
        aa.requestRedraw();
        return true;
    case osgGA::GUIEventAdapter::MOVE: {
        if (!drawing) {
            return false;
        }
        osg::Vec3d point;
        if (!pick(aa, ea.getX(), ea.getY(), point)) {
            return false;
        }
        point.z() = 0.0; // draped
        moveOutlinePoint(point, rubberBand);
        featureNode->dirty();
        aa.requestRedraw();
        return false;
    }
    default:
        return false;
    }
}
