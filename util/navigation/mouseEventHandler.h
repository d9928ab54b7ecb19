#pragma once
// Marks every event of the minimap view handled, so the minimap's own camera
// manipulator never moves it.
#include <osgGA/GUIEventHandler>

class mouseEventHandler : public osgGA::GUIEventHandler
{
public:
    mouseEventHandler() = default;

    bool handle(const osgGA::GUIEventAdapter& ea, osgGA::GUIActionAdapter& aa) override;
    using osgGA::GUIEventHandler::handle;
};
