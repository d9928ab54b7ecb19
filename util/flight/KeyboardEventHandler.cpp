/*
 * Toggles the pause state of the registered animation path on one key press and leaves other
 * events alone.
 */
#include "KeyboardEventHandler.h"

KeyboardEventHandler::KeyboardEventHandler(const KeyboardEventHandler& other)
    : osg::Object(other), osg::Callback(other), osgGA::GUIEventHandler(other),
      animationPathCallback(other.animationPathCallback)
{
}

// Moving copies the pointer, so the source handler still controls the same path.
KeyboardEventHandler::KeyboardEventHandler(KeyboardEventHandler&& other) noexcept
    : osg::Object(other), osg::Callback(other), osgGA::GUIEventHandler(other),
      animationPathCallback(other.animationPathCallback)
{
}

bool KeyboardEventHandler::handle(const osgGA::GUIEventAdapter& ea, osgGA::GUIActionAdapter& /*aa*/)
{
    // 0x70 is "p"; a capital "P" arrives as 0x50 and is passed on.
    if (ea.getEventType() != osgGA::GUIEventAdapter::KEYDOWN || ea.getKey() != 0x70) {
        return false;
    }
    if (animationPathCallback) {
        animationPathCallback->setPause(!animationPathCallback->getPause());
    }
    return true;
}
