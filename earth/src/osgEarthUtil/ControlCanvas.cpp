/*
 * Hosts controls as an overlay camera in a view's scene, lays them out and routes mouse events to
 * them. `getOrCreate` finds the canvas or attaches a new one, whose handler then goes to the front
 * of the view's event handlers. Frame events lead to `update`, which runs the layout passes only
 * when something asked for them. Mouse events lead to `handle`, which hit-tests against the
 * rectangles of the last layout. Hovered and pressed controls are remembered through weak
 * references, so they may be deleted between events.
 */
#include <osgEarthUtil/Controls>

#include "EventPixels.h"

#include <osgEarthUtil/RTTPicker>

#include <osg/BlendFunc>
#include <osg/ImageStream>
#include <osg/Program>
#include <osgGA/GUIEventHandler>
#include <osgUtil/CullVisitor>
#include <osgViewer/View>

#include <algorithm>

namespace osgEarth {
namespace Util {
namespace Controls {

namespace {

const char* const s_canvasName = "osgEarth.ControlCanvas";

// Null for a control placed directly on the canvas, which ends the climb in
// `ControlCanvas::handle`.
Control* parentControl(Control* c)
{
    return c->getNumParents() > 0 ? dynamic_cast<Control*>(c->getParent(0)) : nullptr;
}

// Children are tried from last to first because later ones are drawn on top. They are tried before
// the container's own rectangle, so a child reaching outside its container can still be hit.
Control* deepestAt(Control* c, float x, float y)
{
    if (!c || !c->visible())
        return nullptr;
    if (Container* box = dynamic_cast<Container*>(c)) {
        ControlVector children;
        box->getControls(children);
        for (auto i = children.rbegin(); i != children.rend(); ++i) {
            if (Control* hit = deepestAt(i->get(), x, y))
                return hit;
        }
    }
    return c->intersects(x, y) ? c : nullptr;
}

// One walk over a control and its children: whether any of them is dirty,
// whether a visible one plays a video, and whether any image control shows a
// stream at all. Stops once all three are known.
struct Scan
{
    bool dirty = false;
    bool streams = false;
    bool mayStream = false;
    // Under a hidden control no stream can count as playing, so the walk there does not wait for
    // `streams`.
    bool done(bool shown) const { return dirty && mayStream && (streams || !shown); }
};

// `shown` carries the visibility of all ancestors down the walk. Hidden controls still count for
// `dirty` and `mayStream`.
void scan(const Control* c, bool shown, Scan& s)
{
    s.dirty = s.dirty || c->isDirty();
    shown = shown && c->visible();
    if (!s.streams || !s.mayStream) {
        if (const ImageControl* ic = dynamic_cast<const ImageControl*>(c)) {
            const osg::ImageStream* stream = dynamic_cast<const osg::ImageStream*>(ic->getImage());
            s.mayStream = s.mayStream || stream;
            s.streams = s.streams || (shown && stream && stream->getStatus() == osg::ImageStream::PLAYING);
        }
    }
    for (unsigned i = 0; i < c->getNumChildren() && !s.done(shown); ++i) {
        // Every control holds its drawing in a geode: no control, passed cheaply.
        const osg::Node* node = c->getChild(i);
        if (node->asGeode())
            continue;
        if (const Control* child = dynamic_cast<const Control*>(node))
            scan(child, shown, s);
    }
}

bool isMouseEvent(osgGA::GUIEventAdapter::EventType t)
{
    switch (t) {
    case osgGA::GUIEventAdapter::PUSH:
    case osgGA::GUIEventAdapter::RELEASE:
    case osgGA::GUIEventAdapter::DOUBLECLICK:
    case osgGA::GUIEventAdapter::DRAG:
    case osgGA::GUIEventAdapter::MOVE:
    case osgGA::GUIEventAdapter::SCROLL:
        return true;
    default:
        return false;
    }
}

} // namespace

// The canvas's handler among the view's event handlers: lays out on frame
// events and hands mouse events to the canvas.
class ControlCanvas::EventHandler : public osgGA::GUIEventHandler
{
public:
    explicit EventHandler(ControlCanvas* canvas) : _canvas(canvas) {}

    bool handle(const osgGA::GUIEventAdapter& ea, osgGA::GUIActionAdapter& aa) override
    {
        // The lock also keeps the canvas alive for the whole call, even if a click handler takes
        // it out of the scene.
        osg::ref_ptr<ControlCanvas> canvas;
        if (!_canvas.lock(canvas))
            return false;
        if (ea.getEventType() == osgGA::GUIEventAdapter::FRAME) {
            canvas->update();
            return false;
        }
        return canvas->handle(ea, aa);
    }

private:
    // Weak because the canvas holds this handler: counted references both ways would keep the two
    // alive for good.
    osg::observer_ptr<ControlCanvas> _canvas;
};

ControlCanvas::ControlCanvas()
{
    setName(s_canvasName);
    // An absolute frame keeps the scene camera's view and projection from moving the controls.
    setReferenceFrame(osg::Transform::ABSOLUTE_RF);
    setRenderOrder(osg::Camera::NESTED_RENDER);
    setComputeNearFarMode(osg::CullSettings::DO_NOT_COMPUTE_NEAR_FAR);
    // Nothing is cleared, so the scene already drawn stays visible behind the controls.
    setClearMask(0);
    setViewMatrix(osg::Matrix::identity());
    // Holds only until the first layout in `update` sets a projection in window pixels.
    setProjectionMatrix(osg::Matrix::ortho2D(0, 1, 0, 1));
    setDataVariance(osg::Object::DYNAMIC);

    osg::StateSet* ss = getOrCreateStateSet();
    // PROTECTED keeps an overriding state higher in the graph from switching depth test or
    // lighting back on.
    ss->setMode(GL_DEPTH_TEST, osg::StateAttribute::OFF | osg::StateAttribute::PROTECTED);
    ss->setMode(GL_LIGHTING, osg::StateAttribute::OFF | osg::StateAttribute::PROTECTED);
    ss->setMode(GL_CULL_FACE, osg::StateAttribute::OFF);
    ss->setMode(GL_BLEND, osg::StateAttribute::ON);
    ss->setAttributeAndModes(new osg::BlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA), osg::StateAttribute::ON);
    // Drawn with the fixed pipeline whatever shader program the scene sets above.
    ss->setAttributeAndModes(new osg::Program(), osg::StateAttribute::ON | osg::StateAttribute::PROTECTED);
    // After everything else in the scene, in the order of the graph.
    ss->setRenderBinDetails(10000, "TraversalOrderBin", osg::StateSet::OVERRIDE_RENDERBIN_DETAILS);
    _eventHandler = new EventHandler(this);
}

ControlCanvas::~ControlCanvas() = default;

// Searches the scene root and its direct children only; a canvas nested deeper is not found.
ControlCanvas* ControlCanvas::get(osg::View* view)
{
    osgViewer::View* v = dynamic_cast<osgViewer::View*>(view);
    if (!v || !v->getSceneData())
        return nullptr;
    osg::Node* data = v->getSceneData();
    if (ControlCanvas* canvas = dynamic_cast<ControlCanvas*>(data))
        return canvas;
    if (osg::Group* group = data->asGroup()) {
        for (unsigned i = 0; i < group->getNumChildren(); ++i) {
            if (ControlCanvas* canvas = dynamic_cast<ControlCanvas*>(group->getChild(i)))
                return canvas;
        }
    }
    return nullptr;
}

ControlCanvas* ControlCanvas::getOrCreate(osg::View* view)
{
    osgViewer::View* v = dynamic_cast<osgViewer::View*>(view);
    if (!v)
        return nullptr;
    if (ControlCanvas* canvas = get(view))
        return canvas;
    // The reference is needed until `attachTo` has put the canvas into the scene, which then keeps
    // the returned pointer valid.
    osg::ref_ptr<ControlCanvas> canvas = new ControlCanvas();
    canvas->attachTo(view);
    return canvas.get();
}

void ControlCanvas::attachTo(osg::View* view)
{
    osgViewer::View* v = dynamic_cast<osgViewer::View*>(view);
    _view = view;
    osg::Group* group = v->getSceneData() ? v->getSceneData()->asGroup() : nullptr;
    if (group) {
        group->addChild(this);
    } else {
        // A scene that is no group goes under a new root with the canvas.
        osg::ref_ptr<osg::Group> root = new osg::Group();
        if (v->getSceneData())
            root->addChild(v->getSceneData());
        // The old scene is already a child of the new root here, so it survives when the view lets
        // go of it below.
        root->addChild(this);
        v->setSceneData(root.get());
    }
    // At the front, the controls get mouse events before the view's other handlers and can keep
    // them.
    v->getEventHandlers().push_front(_eventHandler.get());
    _contextDirty = true;
}

void ControlCanvas::addControlImpl(Control* control)
{
    if (!control)
        return;
    // The child must be added first: `dirty` finds the canvas by walking up the parents.
    addChild(control);
    control->dirty();
}

void ControlCanvas::addControls(const ControlVector& controls)
{
    for (const auto& c : controls)
        addControlImpl(c.get());
}

void ControlCanvas::removeControl(Control* control)
{
    // No layout is requested here; `update` notices the changed number of children.
    if (control && removeChild(control))
        requestRedraw();
}

// The last child is topmost and is asked first. Children that are no controls become null in the
// cast, which `deepestAt` accepts.
Control* ControlCanvas::getControlAtMouse(float x, float y) const
{
    for (unsigned i = getNumChildren(); i-- > 0;) {
        if (Control* hit = deepestAt(dynamic_cast<Control*>(const_cast<osg::Node*>(getChild(i))), x, y))
            return hit;
    }
    return nullptr;
}

void ControlCanvas::requestRedraw()
{
    // The view may live on the stack (not reference counted): no lock.
    if (osgViewer::View* v = dynamic_cast<osgViewer::View*>(_view.get()))
        v->requestRedraw();
}

// Several requests before the next frame end in one layout, since they only set a flag. The redraw
// makes a viewer that renders on demand run that frame.
void ControlCanvas::requestLayout()
{
    _contextDirty = true;
    requestRedraw();
}

void ControlCanvas::update()
{
    osg::View* view = _view.get();
    if (!view || !view->getCamera())
        return;
    const osg::Viewport* vp = view->getCamera()->getViewport();
    if (!vp)
        return;
    // Only the size is compared, as the layout does not depend on where the viewport lies.
    if (!_context._vp.valid() || _context._vp->width() != vp->width() || _context._vp->height() != vp->height()) {
        _context._vp = new osg::Viewport(0, 0, vp->width(), vp->height());
        _contextDirty = true;
    }
    _context._view = view;

    // A change of a control asks for the layout (`requestLayout`), so the
    // controls (a grid of thousands of rows) are walked only then, or every
    // frame while an image control shows a stream that may be playing.
    // Controls added as plain children still count.
    if (getNumChildren() != _laidOutChildren)
        _contextDirty = true;
    if (!_contextDirty && !_mayStream)
        return;
    Scan found;
    // Starting from the known flag lets the scan stop as soon as the stream questions are settled.
    found.dirty = _contextDirty;
    std::vector<Control*> controls;
    for (unsigned i = 0; i < getNumChildren(); ++i) {
        if (Control* c = dynamic_cast<Control*>(getChild(i))) {
            controls.push_back(c);
            scan(c, true, found);
        }
    }
    // A playing video asks for the frames it needs.
    if (found.streams)
        requestRedraw();
    // When only a stream caused the scan, the redraw requested above is all it needs.
    if (!found.dirty)
        return;
    _mayStream = found.mayStream;
    _laidOutChildren = getNumChildren();
    // Cleared before the passes, so a control that calls `dirty` during them gets another layout
    // on the next frame.
    _contextDirty = false;
    const float w = _context.width(), h = _context.height();
    // One unit is one pixel with the origin at the bottom left, as `Control::draw` expects.
    setProjectionMatrix(osg::Matrix::ortho2D(0, w, 0, h));
    for (Control* c : controls) {
        osg::Vec2f size;
        c->calcSize(_context, size);
        // A top-level control has the whole window as its slot, so it aligns to the window's
        // edges.
        c->calcPos(_context, osg::Vec2f(0, 0), osg::Vec2f(w, h));
        c->draw(_context);
    }
}

osg::Vec2f ControlCanvas::toCanvas(const osgGA::GUIEventAdapter& ea) const
{
    return eventPixels(ea, _context.width(), _context.height(), true);
}

bool ControlCanvas::handle(const osgGA::GUIEventAdapter& ea, osgGA::GUIActionAdapter& aa)
{
    const osgGA::GUIEventAdapter::EventType type = ea.getEventType();
    // Before the first `update` there is no viewport and no layout to test against.
    if (!isMouseEvent(type) || !_context._vp.valid())
        return false;
    const osg::Vec2f p = toCanvas(ea);
    // Counted references here and for `target`, because handlers may remove the control while the
    // event is processed.
    osg::ref_ptr<Control> hit = getControlAtMouse(p.x(), p.y());

    // The deepest control that takes clicks, and whether any control under
    // the mouse keeps the event for itself.
    osg::ref_ptr<Control> target;
    bool absorb = false;
    // Climbs from the hit to its outermost control. For a plain image in a box with a handler, the
    // hit is the image, the target the box, and the event is absorbed.
    for (Control* c = hit.get(); c; c = parentControl(c)) {
        const bool interactive = !c->getEventHandlers().empty() || dynamic_cast<CheckBoxControl*>(c);
        if (!target.valid() && interactive)
            target = c;
        absorb = absorb || interactive || c->absorbEvents();
    }
    // Runs for each mouse event, not just moves, and leaves no control active when nothing
    // interactive is under the mouse.
    if (target.get() != _hover.get()) {
        osg::ref_ptr<Control> old;
        if (_hover.lock(old))
            old->setActive(false);
        _hover = target.get();
        if (target.valid())
            target->setActive(true);
    }
    if (target.valid())
        target->handle(ea, aa, _context);

    switch (type) {
    case osgGA::GUIEventAdapter::PUSH:
        _pressed = target.get();
        _pressAbsorbed = absorb;
        return absorb;
    case osgGA::GUIEventAdapter::RELEASE: {
        // Read and reset before the click is fired, so nothing of this press is left over,
        // whatever the handlers do.
        const bool pressAbsorbed = _pressAbsorbed;
        osg::ref_ptr<Control> pressed;
        _pressed.lock(pressed);
        _pressed = nullptr;
        _pressAbsorbed = false;
        // A click needs press and release on the same control; moving off before letting go
        // cancels it.
        if (target.valid() && target == pressed) {
            // Handlers get the position from the control's own top left: mouse (120, 45) on a
            // control at (100, 40) gives (20, 5).
            const osg::Vec2f local(p.x() - target->renderPos().x(), p.y() - target->renderPos().y());
            target->fireClick(local, ea.getButton());
            aa.requestRedraw();
        }
        // The release of an absorbed press is kept even away from the controls, so later handlers
        // don't see a release without its push.
        return pressAbsorbed || absorb;
    }
    case osgGA::GUIEventAdapter::DRAG:
        // A drag belongs to where it began: one started on the scene goes on moving the camera
        // while it crosses a control.
        return _pressAbsorbed;
    default:
        return absorb;
    }
}

void ControlCanvas::traverse(osg::NodeVisitor& nv)
{
    if (nv.getVisitorType() == osg::NodeVisitor::CULL_VISITOR) {
        osgUtil::CullVisitor* cv = dynamic_cast<osgUtil::CullVisitor*>(&nv);
        // The picker's camera skips the controls, so they don't cover the scene objects being
        // picked.
        if (cv && cv->getCurrentCamera() && cv->getCurrentCamera()->getName() == RTTPicker::pickCameraName())
            return;
    }
    osg::Camera::traverse(nv);
}

} // namespace Controls
} // namespace Util
} // namespace osgEarth
