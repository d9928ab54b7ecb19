#pragma once
// Picks the scene under the mouse when the left button is released with Ctrl
// or Alt held and hands the nearest hit to a derived class; reports Escape.
// Ctrl and Alt picks are independent: with both held each hook gets its own
// pick. The event always passes on to the other handlers.
#include <osgGA/GUIEventHandler>
#include <osgUtil/LineSegmentIntersector>

class PickHandler : public osgGA::GUIEventHandler
{
public:
    PickHandler() = default;
    PickHandler(const PickHandler& other);
    PickHandler(PickHandler&& other) noexcept;

    bool handle(const osgGA::GUIEventAdapter& ea, osgGA::GUIActionAdapter& aa) override;

    virtual void onCtrlPick(const osgUtil::LineSegmentIntersector::Intersection& hit) = 0;
    virtual void onAltPick(const osgUtil::LineSegmentIntersector::Intersection& hit) = 0;
    // On the press and on the release of Escape.
    virtual void onEscape() = 0;

protected:
    ~PickHandler() override = default;

    // The nearest hit at the event's window point of an osgViewer::View.
    static bool pick(const osgGA::GUIEventAdapter& ea, osgGA::GUIActionAdapter& aa,
                     osgUtil::LineSegmentIntersector::Intersection& out);

    void* userData = nullptr; // kept for derived classes, never read here
};
