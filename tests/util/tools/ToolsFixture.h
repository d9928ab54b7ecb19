#pragma once
// Scenes for the drawing and measuring tool tests: a flat projected map (or
// the globe) under a root that holds the host's "Data Overlay" and "Data
// Root", models in the map's layer node group, an unrealised view that picks
// on the CPU, and events carrying the pointer data the viewer adds.
#include "NavigationFixture.h"

#include <osg/Geode>
#include <osg/Geometry>
#include <osg/MatrixTransform>
#include <osgSim/OverlayNode>

namespace tools_test {

struct ToolScene
{
    nav_test::Scene map;
    osg::ref_ptr<osgSim::OverlayNode> overlay;
    osg::ref_ptr<osg::Group> dataRoot;
    osg::ref_ptr<osg::Group> models;
    osg::ref_ptr<osgViewer::View> view;
};

// The scene and a view looking straight down on the world point centre from
// range metres.
ToolScene makeToolScene(bool geocentric, const osg::Vec3d& centre = osg::Vec3d(), double range = 400.0);

// Aims the view straight down on centre (local up on the globe).
void lookDown(osgViewer::View* view, const osg::Vec3d& centre, double range, bool geocentric);

// Window position of a world point.
osg::Vec2d toWindow(osgViewer::View* view, const osg::Vec3d& world);

// A quad (two triangles) of the given corners, counter-clockwise.
osg::ref_ptr<osg::Geode> quad(const osg::Vec3& a, const osg::Vec3& b, const osg::Vec3& c, const osg::Vec3& d);
// An axis-aligned box from lo to hi with its five visible faces (no bottom).
osg::ref_ptr<osg::Geode> box(const osg::Vec3& lo, const osg::Vec3& hi);

// A mouse or key event at window (x, y) of the view with its pointer data.
osg::ref_ptr<osgGA::GUIEventAdapter> toolEvent(osgViewer::View* view, osgGA::GUIEventAdapter::EventType type, float x,
                                               float y, int button = 0, double time = 0.0, int key = 0);

// Sends the event to the handler with the view as action adapter.
bool send(osgGA::GUIEventHandler* handler, osgViewer::View* view, osgGA::GUIEventAdapter::EventType type, float x,
          float y, int button = 0, double time = 0.0, int key = 0);

// Push and release of the left button at the window point of a world point.
void click(osgGA::GUIEventHandler* handler, osgViewer::View* view, const osg::Vec3d& world, double time = 0.0);
void move(osgGA::GUIEventHandler* handler, osgViewer::View* view, const osg::Vec3d& world, double time = 0.0);
// What the viewer sends for a double click at the point: push, release,
// double-click, release.
void doubleClick(osgGA::GUIEventHandler* handler, osgViewer::View* view, const osg::Vec3d& world, double time);

} // namespace tools_test
