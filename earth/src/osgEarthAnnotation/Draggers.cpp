/*
 * Lets the user grab a marker with the mouse and move it over the terrain. An event callback feeds
 * GUI events to handle(): a push on the marker starts a drag, each drag event moves it to the
 * terrain point under the mouse, and a release ends it. Every move goes through setPosition(),
 * which keeps the position in the map's reference system, moves the transform and can notify the
 * callbacks. SphereDragger replaces the hit test with a distance in pixels and shows the hover
 * state as a colour.
 */
#include <osgEarthAnnotation/Draggers>

#include <osgEarth/SpatialReference>
#include <osgEarth/Terrain>

#include <osg/AutoTransform>
#include <osg/Geode>
#include <osg/View>
#include <osgGA/GUIEventHandler>
#include <osgUtil/IntersectionVisitor>
#include <osgUtil/LineSegmentIntersector>

#include <algorithm>

namespace osgEarth {
namespace Annotation {

// Passes the events of the event traversal to the dragger it is installed on.
class Dragger::EventHandler : public osgGA::GUIEventHandler
{
public:
    bool handle(const osgGA::GUIEventAdapter& ea, osgGA::GUIActionAdapter& aa, osg::Object* object,
                osg::NodeVisitor*) override
    {
        // The object is the node that carries the callback. Anything that is not a Dragger leaves
        // the event unhandled.
        Dragger* dragger = dynamic_cast<Dragger*>(object);
        return dragger && dragger->handle(ea, aa);
    }
};

Dragger::Dragger(MapNode* mapNode) : _mapNode(mapNode), _transform(new GeoTransform())
{
    // Without a map node the dragger can still be built and placed, but mouse drags do not move
    // it, since updatePositionFromWorld() needs the map's reference system.
    if (mapNode)
        _transform->setTerrain(mapNode->getTerrain());
    addChild(_transform.get());
    setEventCallback(new EventHandler());
}

Dragger::~Dragger() = default;

// Stores the position in the map's reference system when a map is there. A point that is invalid,
// as given or after the transform, changes nothing: the old position stays and no callback runs.
void Dragger::setPosition(const GeoPoint& position, bool fireEvents)
{
    GeoPoint p = position;
    osg::ref_ptr<MapNode> mapNode;
    if (_mapNode.lock(mapNode) && mapNode->getMapSRS() && p.isValid() && p.getSRS() != mapNode->getMapSRS())
        p = position.transform(mapNode->getMapSRS());
    if (!p.isValid())
        return;
    _position = p;
    _transform->setPosition(_position);
    if (fireEvents)
        firePositionChanged();
}

void Dragger::addPositionChangedCallback(PositionChangedCallback* callback)
{
    if (callback)
        _callbacks.push_back(callback);
}

void Dragger::removePositionChangedCallback(PositionChangedCallback* callback)
{
    // Removes every entry for this callback. Adding does not check for duplicates, so one added
    // twice is called twice until it is removed.
    _callbacks.erase(std::remove(_callbacks.begin(), _callbacks.end(), callback), _callbacks.end());
}

void Dragger::firePositionChanged()
{
    // A callback may remove itself: run over a copy.
    const std::vector<osg::ref_ptr<PositionChangedCallback>> callbacks = _callbacks;
    for (const auto& callback : callbacks)
        callback->onPositionChanged(this, _position);
}

// Only records the state. Subclasses override this to show it, and must call it so that
// getHovered() is right.
void Dragger::setHover(bool hovered)
{
    _hovered = hovered;
}

// Moves the dragger to a world point. Returns false, with the position unchanged, when the map is
// gone or the point cannot be expressed in its reference system.
bool Dragger::updatePositionFromWorld(const osg::Vec3d& world)
{
    osg::ref_ptr<MapNode> mapNode;
    if (!_mapNode.lock(mapNode) || !mapNode->getMapSRS())
        return false;
    GeoPoint p;
    if (!p.fromWorld(mapNode->getMapSRS(), world))
        return false;
    // A dragger standing relative to the terrain stays so: the point under
    // the mouse becomes its height above the ground there.
    if (_position.isValid() && _position.altitudeMode() == ALTMODE_RELATIVE)
        p.makeRelative(mapNode->getTerrain());
    setPosition(p);
    return true;
}

bool Dragger::isUnderMouse(osg::View* view, float x, float y)
{
    osg::ref_ptr<osgUtil::LineSegmentIntersector> picker =
        new osgUtil::LineSegmentIntersector(osgUtil::Intersector::WINDOW, x, y);
    osgUtil::IntersectionVisitor iv(picker.get());
    osg::Camera* camera = view->getCamera();
    if (!camera || !camera->getViewport())
        return false;
    // Intersect with this dragger only, in the camera's window space.
    osg::Matrixd toWorld;
    // With several parents the first path decides where the dragger stands in the world.
    const osg::NodePathList paths = getParentalNodePaths();
    if (!paths.empty())
        toWorld = osg::computeLocalToWorld(paths.front());
    // The traversal starts at the dragger and not at the camera, so the matrices a camera would
    // have supplied are pushed by hand. Without them the picker could not relate its window
    // coordinates to the model. They need no pop, as the visitor ends with this call.
    iv.pushWindowMatrix(camera->getViewport());
    iv.pushProjectionMatrix(new osg::RefMatrix(camera->getProjectionMatrix()));
    iv.pushViewMatrix(new osg::RefMatrix(camera->getViewMatrix()));
    iv.pushModelMatrix(new osg::RefMatrix(toWorld));
    accept(iv);
    return picker->containsIntersections();
}

osg::Vec3d Dragger::getWorldPosition() const
{
    const osg::NodePathList paths = _transform->getParentalNodePaths();
    if (paths.empty())
        return _transform->getMatrix().getTrans();
    // The centre is the local origin carried through all matrices down to the transform.
    return osg::Vec3d() * osg::computeLocalToWorld(paths.front());
}

// Returns true for events that belong to a drag, which marks them as consumed. The _dragging flag,
// set by a push that hits, links push, drag and release, so a drag begun elsewhere is ignored.
bool Dragger::handle(const osgGA::GUIEventAdapter& ea, osgGA::GUIActionAdapter& aa)
{
    if (ea.getHandled())
        return false;
    osg::View* view = aa.asView();
    if (!view)
        return false;

    switch (ea.getEventType()) {
    case osgGA::GUIEventAdapter::PUSH:
        if (ea.getButton() == osgGA::GUIEventAdapter::LEFT_MOUSE_BUTTON && isUnderMouse(view, ea.getX(), ea.getY())) {
            _dragging = true;
            aa.requestRedraw();
            return true;
        }
        return false;
    case osgGA::GUIEventAdapter::DRAG:
        if (_dragging) {
            osg::ref_ptr<MapNode> mapNode;
            osg::Vec3d world;
            // When the mouse leaves the terrain the dragger stays at its last point, yet the event
            // is still consumed because the drag goes on.
            if (_mapNode.lock(mapNode) && mapNode->getTerrain() &&
                mapNode->getTerrain()->getWorldCoordsUnderMouse(view, ea.getX(), ea.getY(), world))
                updatePositionFromWorld(world);
            aa.requestRedraw();
            return true;
        }
        return false;
    case osgGA::GUIEventAdapter::RELEASE:
        if (_dragging) {
            _dragging = false;
            aa.requestRedraw();
            return true;
        }
        return false;
    case osgGA::GUIEventAdapter::MOVE: {
        const bool over = isUnderMouse(view, ea.getX(), ea.getY());
        // Acts only when the mouse enters or leaves, so that plain movement does not ask for a
        // redraw each time. The move itself is never consumed and stays available to other
        // handlers.
        if (over != _hovered) {
            setHover(over);
            aa.requestRedraw();
        }
        return false;
    }
    default:
        return false;
    }
}

SphereDragger::SphereDragger(MapNode* mapNode) : Dragger(mapNode)
{
    // Made here, not in the initialiser list: _size is declared after
    // _sphere and would be read before it is set.
    _sphere = new osg::Sphere(osg::Vec3(), _size);
    _shape = new osg::ShapeDrawable(_sphere.get());
    _shape->setColor(_color);
    osg::ref_ptr<osg::Geode> geode = new osg::Geode();
    geode->addDrawable(_shape.get());
    geode->getOrCreateStateSet()->setMode(GL_LIGHTING, osg::StateAttribute::OFF);
    geode->getOrCreateStateSet()->setMode(GL_BLEND, osg::StateAttribute::ON);
    // The colour may carry alpha, so the sphere is drawn with the transparent objects, after the
    // opaque ones it must blend over.
    geode->getOrCreateStateSet()->setRenderingHint(osg::StateSet::TRANSPARENT_BIN);
    // The sphere keeps its size in pixels whatever the distance.
    osg::ref_ptr<osg::AutoTransform> scaler = new osg::AutoTransform();
    scaler->setAutoScaleToScreen(true);
    scaler->addChild(geode.get());
    getContent()->addChild(scaler.get());
}

SphereDragger::~SphereDragger() = default;

// Tests in window space, where the sphere is a disc of _size pixels around its projected centre.
// No scene traversal is needed.
bool SphereDragger::isUnderMouse(osg::View* view, float x, float y)
{
    const osg::Camera* camera = view ? view->getCamera() : nullptr;
    if (!camera || !camera->getViewport())
        return false;
    // The projection of the sphere's centre; nothing behind the eye.
    const osg::Vec4d clip =
        osg::Vec4d(getWorldPosition(), 1.0) * camera->getViewMatrix() * camera->getProjectionMatrix();
    if (clip.w() <= 0.0)
        return false;
    // Dividing by w gives coordinates from -1 to 1 across the view, which the window matrix turns
    // into pixels.
    const osg::Vec3d ndc(clip.x() / clip.w(), clip.y() / clip.w(), clip.z() / clip.w());
    const osg::Vec3d window = ndc * camera->getViewport()->computeWindowMatrix();
    // With a size of 5 the limit is 5.5 pixels, 30.25 squared: an offset of 4 and 3.5 gives 28.25
    // and hits, while 4 and 4 gives 32 and misses.
    const double dx = window.x() - x, dy = window.y() - y;
    // Half a pixel more, for the rasterised edge.
    return dx * dx + dy * dy <= (_size + 0.5) * (_size + 0.5);
}

void SphereDragger::setSize(float size)
{
    _size = size;
    // The drawable holds triangles made from the old radius. It has to be rebuilt and its bound
    // renewed, or the picture would keep the old size while isUnderMouse() already uses the new
    // one.
    _sphere->setRadius(size);
    _shape->dirtyDisplayList();
    _shape->dirtyBound();
    _shape->build();
}

void SphereDragger::setColor(const osg::Vec4f& color)
{
    _color = color;
    updateColor();
}

void SphereDragger::setPickColor(const osg::Vec4f& color)
{
    _pickColor = color;
    updateColor();
}

const osg::Vec4f& SphereDragger::getShownColor() const
{
    return getHovered() ? _pickColor : _color;
}

void SphereDragger::setHover(bool hovered)
{
    // The base must store the state first, because updateColor() picks the colour from
    // getHovered().
    Dragger::setHover(hovered);
    updateColor();
}

void SphereDragger::updateColor()
{
    _shape->setColor(getShownColor());
}

} // namespace Annotation
} // namespace osgEarth
