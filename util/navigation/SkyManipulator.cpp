/*
 * Turns mouse and key events into a heading, a pitch and a distance, and builds the camera matrix
 * from those three values alone. The event handler changes them, getRotation makes an orientation
 * from the angles, and getMatrix adds the distance. Dragging also relies on the last pointer
 * position, which a push sets and a release clears.
 */
#include "SkyManipulator.h"

#include <algorithm>

#include <osg/Math>

// The virtual bases are named because the most derived class constructs them; left out, they would
// be default-constructed instead of copied.
SkyManipulator::SkyManipulator(const SkyManipulator& other)
    : osg::Object(other), osg::Callback(other), osgGA::CameraManipulator(other), heading(other.heading),
      pitch(other.pitch), distance(other.distance), lastX(other.lastX), lastY(other.lastY)
{
}

SkyManipulator::SkyManipulator(SkyManipulator&& other) : SkyManipulator(static_cast<const SkyManipulator&>(other)) {}

osg::Quat SkyManipulator::getRotation() const
{
    osg::Quat q1, q2;
    q1.makeRotate(heading, osg::Vec3d(0.0, 0.0, 1.0));
    // With the inversion below, the quarter turn makes zero heading and pitch look along +y with
    // +z up, as an unrotated camera looks along -z.
    q2.makeRotate(-pitch - osg::PI_2, osg::Vec3d(1.0, 0.0, 0.0));
    const osg::Quat q = q1 * q2;
    return osg::Matrixd::inverse(osg::Matrixd(q)).getRotate();
}

osg::Matrixd SkyManipulator::getMatrix() const
{
    // The left factor applies first, so the eye shifts along its own view axis and, once rotated,
    // lies in the direction it looks.
    return osg::Matrixd::translate(0.0, 0.0, -distance) * osg::Matrixd::rotate(getRotation());
}

osg::Matrixd SkyManipulator::getInverseMatrix() const
{
    return osg::Matrixd::inverse(getMatrix());
}

void SkyManipulator::home(double)
{
    heading = 0.0;
    pitch = 0.0;
    distance = 0.0;
}

void SkyManipulator::home(const osgGA::GUIEventAdapter&, osgGA::GUIActionAdapter& aa)
{
    home(0.0);
    aa.requestRedraw();
}

bool SkyManipulator::handle(const osgGA::GUIEventAdapter& ea, osgGA::GUIActionAdapter&)
{
    switch (ea.getEventType()) {
    case osgGA::GUIEventAdapter::SCROLL: {
        // The step depends on the current distance, so opposite notches do not cancel: from 0, up
        // gives 637813.7, then down gives about 63781.4.
        const double step = (Radius - distance) * 0.1;
        if (ea.getScrollingMotion() == osgGA::GUIEventAdapter::SCROLL_UP) {
            distance += step;
        } else {
            distance -= step;
        }
        distance = std::clamp(distance, 0.0, Radius);
        return true;
    }
    case osgGA::GUIEventAdapter::DRAG:
        // Without a stored position, the first drag only records one, so the view does not jump.
        if (lastX != NoPosition && lastY != NoPosition) {
            // 99*pi/15000 rad per unit at the centre falling to pi/15000 at the surface.
            const double f = (1.0 - distance / Radius) * 0.020734511513692634 + 0.00020943951023931953;
            const float dx = ea.getX() - lastX;
            const float dy = ea.getY() - lastY;
            heading -= dx * f;
            pitch -= dy * f;
        }
        lastX = ea.getX();
        lastY = ea.getY();
        return true;
    case osgGA::GUIEventAdapter::PUSH:
        lastX = ea.getX();
        lastY = ea.getY();
        return false;
    case osgGA::GUIEventAdapter::RELEASE:
        lastX = NoPosition;
        lastY = NoPosition;
        return false;
    case osgGA::GUIEventAdapter::KEYDOWN:
        if (ea.getKey() == osgGA::GUIEventAdapter::KEY_Space) {
            home(0.0);
        }
        return false;
    default:
        return false;
    }
}
