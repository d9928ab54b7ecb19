/*
 * Returns true unconditionally; neither the event nor the adapter is consulted.
 */
#include "mouseEventHandler.h"

bool mouseEventHandler::handle(const osgGA::GUIEventAdapter&, osgGA::GUIActionAdapter&)
{
    return true;
}
