/*
 * Turns key and mouse events into calls of the hooks onEscape, onCtrlPick and onAltPick. A left
 * release with Ctrl or Alt held casts a ray through the pointer and hands the nearest hit to the
 * matching hook; a miss calls nothing.
 */
#include "PickHandler.h"

#include <osgViewer/View>

PickHandler::PickHandler(const PickHandler& other)
    : osg::Object(other), osg::Callback(other), osgGA::GUIEventHandler(other), userData(other.userData)
{
}

PickHandler::PickHandler(PickHandler&& other) noexcept
    : osg::Object(other), osg::Callback(other), osgGA::GUIEventHandler(other), userData(other.userData)
{
}

bool PickHandler::pick(const osgGA::GUIEventAdapter& ea, osgGA::GUIActionAdapter& aa,
                       osgUtil::LineSegmentIntersector::Intersection& out)
{
    // The adapter passed to a handler is normally the view itself; with another kind there is no
    // camera to pick through.
    auto* view = dynamic_cast<osgViewer::View*>(&aa);
    if (!view || !view->getCamera()) {
        return false;
    }
    osg::ref_ptr<osgUtil::LineSegmentIntersector> picker =
        new osgUtil::LineSegmentIntersector(osgUtil::Intersector::WINDOW, ea.getX(), ea.getY());
    osgUtil::IntersectionVisitor iv(picker.get());
    view->getCamera()->accept(iv);
    if (!picker->containsIntersections()) {
        return false;
    }
    // Intersections are sorted along the ray, so the first is the nearest. out is written only on
    // success.
    out = picker->getFirstIntersection();
    return true;
}

bool PickHandler::handle(const osgGA::GUIEventAdapter& ea, osgGA::GUIActionAdapter& aa)
{
    if (ea.getKey() == osgGA::GUIEventAdapter::KEY_Escape) {
        onEscape();
    }
    const bool leftRelease = ea.getEventType() == osgGA::GUIEventAdapter::RELEASE &&
                             ea.getButton() == osgGA::GUIEventAdapter::LEFT_MOUSE_BUTTON;
    if (leftRelease) {
        const unsigned mask = ea.getModKeyMask();
        osgUtil::LineSegmentIntersector::Intersection hit;
        // The modifier is tested first because a pick traverses the scene. With Ctrl and Alt both
        // held, both hooks run, each after its own pick.
        if ((mask & osgGA::GUIEventAdapter::MODKEY_CTRL) && pick(ea, aa, hit)) {
            onCtrlPick(hit);
        }
        if ((mask & osgGA::GUIEventAdapter::MODKEY_ALT) && pick(ea, aa, hit)) {
            onAltPick(hit);
        }
    }
    // Events are never consumed, so other handlers still receive them.
    return false;
}
