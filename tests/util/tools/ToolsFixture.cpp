/*
 * Builds the scene for the tool tests and plays mouse and key events into a handler without a
 * window or an event queue. makeToolScene puts the host's nodes and a models group around a map
 * and aims a camera at it. The event helpers project a world point through that same camera to
 * window coordinates, wrap them in an event and call the handler directly. A test therefore has to
 * aim the view before it sends anything.
 */
#include "ToolsFixture.h"

#include <osg/CoordinateSystemNode>

namespace tools_test {

ToolScene makeToolScene(bool geocentric, const osg::Vec3d& centre, double range)
{
    ToolScene s;
    s.map = nav_test::makeScene(geocentric);
    s.overlay = new osgSim::OverlayNode;
    // PluginInterfaceTest expects the tools to bind to this overlay and to the data root below it.
    s.overlay->setName("Data Overlay");
    s.dataRoot = new osg::Group;
    s.dataRoot->setName("Data Root");
    s.overlay->addChild(s.dataRoot.get());
    // An empty group, so that the overlay has a subgraph for the tools to take over.
    s.overlay->setOverlaySubgraph(new osg::Group);
    s.map.root->addChild(s.overlay.get());
    s.models = new osg::Group;
    s.models->setName("models");
    // Models hang in the map's layer node group, which the tools place under the data root when
    // they bind.
    s.map.mapNode->getLayerNodeGroup()->addChild(s.models.get());
    s.view = nav_test::makeView(s.map.root.get());
    lookDown(s.view.get(), centre, range, geocentric);
    return s;
}

// The view direction is the local vertical, so the camera's up vector cannot be vertical too;
// north serves instead and ends up at the top of the window.
void lookDown(osgViewer::View* view, const osg::Vec3d& centre, double range, bool geocentric)
{
    osg::Vec3d up(0, 0, 1), north(0, 1, 0);
    if (geocentric) {
        osg::EllipsoidModel em;
        up = em.computeLocalUpVector(centre.x(), centre.y(), centre.z());
        // Takes the part along up out of the polar axis, which leaves the horizontal direction to
        // the north. At latitude 45 the z part is 1 - 0.5 = 0.5 before normalising. At a pole
        // nothing would be left, so centre has to lie elsewhere.
        north = osg::Vec3d(0, 0, 1) - up * up.z();
        north.normalize();
    }
    view->getCamera()->setViewMatrixAsLookAt(centre + up * range, centre, north);
}

osg::Vec2d toWindow(osgViewer::View* view, const osg::Vec3d& world)
{
    const osg::Camera* c = view->getCamera();
    // OSG multiplies row vectors from the left, hence the order view, projection, window. The
    // product with the point below also divides by w.
    const osg::Matrixd m = c->getViewMatrix() * c->getProjectionMatrix() * c->getViewport()->computeWindowMatrix();
    const osg::Vec3d w = world * m;
    return osg::Vec2d(w.x(), w.y());
}

osg::ref_ptr<osg::Geode> quad(const osg::Vec3& a, const osg::Vec3& b, const osg::Vec3& c, const osg::Vec3& d)
{
    osg::ref_ptr<osg::Geometry> g = new osg::Geometry;
    osg::ref_ptr<osg::Vec3Array> v = new osg::Vec3Array;
    // Both triangles share the diagonal from a to c and keep the winding of the corners.
    for (const osg::Vec3& p : {a, b, c, a, c, d}) {
        v->push_back(p);
    }
    g->setVertexArray(v.get());
    g->addPrimitiveSet(new osg::DrawArrays(GL_TRIANGLES, 0, 6));
    osg::ref_ptr<osg::Geode> geode = new osg::Geode;
    geode->addDrawable(g.get());
    return geode;
}

osg::ref_ptr<osg::Geode> box(const osg::Vec3& lo, const osg::Vec3& hi)
{
    osg::ref_ptr<osg::Geode> geode = new osg::Geode;
    // 0 to 3 go round the bottom and 4 to 7 round the top, with each top corner 4 above its bottom
    // one. The faces below list their corners counter-clockwise as seen from outside.
    const osg::Vec3 p[8] = {{lo.x(), lo.y(), lo.z()}, {hi.x(), lo.y(), lo.z()}, {hi.x(), hi.y(), lo.z()},
                            {lo.x(), hi.y(), lo.z()}, {lo.x(), lo.y(), hi.z()}, {hi.x(), lo.y(), hi.z()},
                            {hi.x(), hi.y(), hi.z()}, {lo.x(), hi.y(), hi.z()}};
    const int faces[5][4] = {{4, 5, 6, 7}, {0, 1, 5, 4}, {1, 2, 6, 5}, {2, 3, 7, 6}, {3, 0, 4, 7}};
    for (const auto& f : faces) {
        // The temporary geode lives until the end of this statement, so the new geode has its own
        // reference to the drawable before the old one goes.
        geode->addDrawable(quad(p[f[0]], p[f[1]], p[f[2]], p[f[3]])->getDrawable(0));
    }
    return geode;
}

osg::ref_ptr<osgGA::GUIEventAdapter> toolEvent(osgViewer::View* view, osgGA::GUIEventAdapter::EventType type, float x,
                                               float y, int button, double time, int key)
{
    osg::ref_ptr<osgGA::GUIEventAdapter> ea = nav_test::event(type, x, y, button, time);
    ea->setButton(button);
    ea->setKey(key);
    // The ranges match the 800 by 600 window: (400, 300) normalises to (0, 0), the centre of the
    // camera's view.
    ea->addPointerData(new osgGA::PointerData(view->getCamera(), x, 0, 800, y, 0, 600));
    return ea;
}

// Returns the handler's own answer, true if it consumed the event. The call is direct, so its
// effects are there on return.
bool send(osgGA::GUIEventHandler* handler, osgViewer::View* view, osgGA::GUIEventAdapter::EventType type, float x,
          float y, int button, double time, int key)
{
    osg::ref_ptr<osgGA::GUIEventAdapter> ea = toolEvent(view, type, x, y, button, time, key);
    return handler->handle(*ea, *view);
}

// The move comes first, so the tool has already followed the pointer to the point when the press
// arrives. The window position is worked out once and holds for all three events.
void click(osgGA::GUIEventHandler* handler, osgViewer::View* view, const osg::Vec3d& world, double time)
{
    const osg::Vec2d w = toWindow(view, world);
    send(handler, view, osgGA::GUIEventAdapter::MOVE, w.x(), w.y(), 0, time);
    send(handler, view, osgGA::GUIEventAdapter::PUSH, w.x(), w.y(), osgGA::GUIEventAdapter::LEFT_MOUSE_BUTTON, time);
    send(handler, view, osgGA::GUIEventAdapter::RELEASE, w.x(), w.y(), osgGA::GUIEventAdapter::LEFT_MOUSE_BUTTON,
         time + 0.01);
}

void move(osgGA::GUIEventHandler* handler, osgViewer::View* view, const osg::Vec3d& world, double time)
{
    const osg::Vec2d w = toWindow(view, world);
    send(handler, view, osgGA::GUIEventAdapter::MOVE, w.x(), w.y(), 0, time);
}

// The second press arrives as DOUBLECLICK, not as PUSH, so a tool first sees one ordinary click.
// The last release follows 0.05 s after the DOUBLECLICK, inside the half second in which it counts
// as a double click.
void doubleClick(osgGA::GUIEventHandler* handler, osgViewer::View* view, const osg::Vec3d& world, double time)
{
    const osg::Vec2d w = toWindow(view, world);
    const int left = osgGA::GUIEventAdapter::LEFT_MOUSE_BUTTON;
    send(handler, view, osgGA::GUIEventAdapter::PUSH, w.x(), w.y(), left, time);
    send(handler, view, osgGA::GUIEventAdapter::RELEASE, w.x(), w.y(), left, time + 0.05);
    send(handler, view, osgGA::GUIEventAdapter::DOUBLECLICK, w.x(), w.y(), left, time + 0.1);
    send(handler, view, osgGA::GUIEventAdapter::RELEASE, w.x(), w.y(), left, time + 0.15);
}

} // namespace tools_test
