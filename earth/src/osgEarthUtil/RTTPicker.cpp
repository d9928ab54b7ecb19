/*
 * Finds the object under a screen point by drawing the scene a second time with object ids as
 * colours. pick() prepares a small offscreen camera for the view, switches it on and queues a
 * request. handle() reads the image back on a later FRAME event, reports a hit or a miss to the
 * callback, and switches the camera off once nothing waits. The answer therefore depends on
 * handle() still receiving frame events for that view. Cameras and images are kept per view in
 * _contexts.
 */
#include <osgEarthUtil/RTTPicker>

#include <osgEarth/Registry>
#include <osgEarth/VirtualProgram>

#include "EventPixels.h"

#include <osgViewer/View>

#include <algorithm>
#include <cmath>
#include <limits>

namespace osgEarth {
namespace Util {

namespace {

// The object id of each vertex, written as four bytes of colour.
const char* const s_encodeVertex = "#version 330 compatibility\n"
                                   "uint oe_index_objectid;\n"
                                   "flat out vec4 oe_pick_encoded_objectid;\n"
                                   "void oe_pick_encodeObjectID(inout vec4 vertex)\n"
                                   "{\n"
                                   "    uint id = oe_index_objectid;\n"
                                   "    oe_pick_encoded_objectid = vec4(float(id & 255u), float((id >> 8u) & 255u),\n"
                                   "        float((id >> 16u) & 255u), float((id >> 24u) & 255u)) / 255.0;\n"
                                   "}\n";
const char* const s_encodeFragment = "#version 330 compatibility\n"
                                     "flat in vec4 oe_pick_encoded_objectid;\n"
                                     "void oe_pick_renderEncodedObjectID(inout vec4 color)\n"
                                     "{\n"
                                     "    color = oe_pick_encoded_objectid;\n"
                                     "}\n";

// Undoes the shader's packing, lowest byte in red: id 258 is drawn as bytes 2, 1, 0, 0 and read
// back as 2 + 1 * 256.
ObjectID idAt(const osg::Image& image, int x, int y)
{
    const unsigned char* p = image.data(x, y);
    return ObjectID(p[0]) | (ObjectID(p[1]) << 8) | (ObjectID(p[2]) << 16) | (ObjectID(p[3]) << 24);
}

unsigned frameOf(const osg::View* view)
{
    return view && view->getFrameStamp() ? view->getFrameStamp()->getFrameNumber() : 0u;
}

} // namespace

const char* RTTPicker::pickCameraName()
{
    return "osgEarth.RTTPicker";
}

// At least 16 pixels, so the division in pick() never meets a zero size.
RTTPicker::RTTPicker(int cameraSize) : _size(std::max(16, cameraSize)) {}

RTTPicker::~RTTPicker()
{
    // Views already gone are skipped; a living one would otherwise keep the pick camera among its
    // master camera's children.
    for (auto& entry : _contexts) {
        Context& c = entry.second;
        if (c.view.valid() && c.view->getCamera())
            c.view->getCamera()->removeChild(c.camera.get());
    }
}

bool RTTPicker::addChild(osg::Node* node)
{
    if (!node)
        return false;
    if (!_group.valid())
        _group = new osg::Group();
    return _group->addChild(node);
}

bool RTTPicker::removeChild(osg::Node* node)
{
    return _group.valid() && _group->removeChild(node);
}

// Finds or builds the offscreen camera of a view. A new one starts switched off with a 1 by 1
// image; pick() gives it the real size, scene and matrices.
RTTPicker::Context& RTTPicker::contextOf(osg::View* view)
{
    Context& c = _contexts[view];
    // A context left by a view gone since (another view may have its address).
    if (c.camera.valid() && c.view.get() == view)
        return c;
    c.view = view;
    c.image = new osg::Image();
    c.image->allocateImage(1, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE);

    osg::ref_ptr<osg::Camera> cam = new osg::Camera();
    cam->setName(pickCameraName());
    cam->setRenderOrder(osg::Camera::PRE_RENDER);
    cam->setRenderTargetImplementation(osg::Camera::FRAME_BUFFER_OBJECT);
    // The camera hangs below the master but must not inherit its matrices, which pick() copies in
    // instead.
    cam->setReferenceFrame(osg::Transform::ABSOLUTE_RF);
    cam->setViewport(0, 0, 1, 1);
    // Cleared pixels read as id 0, which stands for no object.
    cam->setClearColor(osg::Vec4(0, 0, 0, 0));
    cam->setClearMask(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    cam->attach(osg::Camera::COLOR_BUFFER, c.image.get());
    cam->setNodeMask(0);

    osg::StateSet* ss = cam->getOrCreateStateSet();
    VirtualProgram* vp = VirtualProgram::getOrCreate(ss);
    const float last = std::numeric_limits<float>::max();
    // The highest order value places both functions after those with lower values at the same
    // location, so that earlier colouring is replaced by the id.
    vp->setFunction("oe_pick_encodeObjectID", s_encodeVertex, VirtualProgram::LOCATION_VERTEX_VIEW, last);
    vp->setFunction("oe_pick_renderEncodedObjectID", s_encodeFragment, VirtualProgram::LOCATION_FRAGMENT_LIGHTING,
                    last);
    // Blending or lighting would change the colour bytes and with them the id. OVERRIDE beats the
    // scene's own settings, and PROTECTED holds against an override from above.
    const osg::StateAttribute::GLModeValue off =
        osg::StateAttribute::OFF | osg::StateAttribute::OVERRIDE | osg::StateAttribute::PROTECTED;
    ss->setMode(GL_BLEND, off);
    ss->setMode(GL_LIGHTING, off);
    // Ids with a zero high byte would fail an alpha test.
    ss->setMode(GL_ALPHA_TEST, off);
    // Untagged drawables give 0 (the program keeps the last id otherwise).
    ss->addUniform(new osg::Uniform(Registry::instance()->getObjectIndex()->getObjectIDUniformName().c_str(), 0u));
    c.camera = cam;
    return c;
}

// Returns false when there is no viewport or scene to draw; true means only that the request is
// queued. A group made through addChild() takes the place of the view's whole scene.
bool RTTPicker::pick(osg::View* view, float x, float y, Callback* callback)
{
    if (!view || !view->getCamera() || !view->getCamera()->getViewport())
        return false;
    osg::Node* scene = _group.valid() ? static_cast<osg::Node*>(_group.get()) : nullptr;
    if (!scene) {
        osgViewer::View* v = dynamic_cast<osgViewer::View*>(view);
        scene = v ? v->getSceneData() : nullptr;
    }
    if (!scene)
        return false;

    Context& c = contextOf(view);
    osg::Camera* master = view->getCamera();
    if (!master->containsNode(c.camera.get()))
        master->addChild(c.camera.get());
    if (c.camera->getNumChildren() != 1 || c.camera->getChild(0) != scene) {
        c.camera->removeChildren(0, c.camera->getNumChildren());
        c.camera->addChild(scene);
    }

    // The whole view at 1/f of its size, f the smallest whole factor that
    // brings it within _size pixels: the same projection keeps every
    // screen-sized thing (icons, labels, line widths) in proportion.
    const osg::Viewport* vp = master->getViewport();
    // A 1920 by 1080 view with _size 256 gives 7.5, rounded up to f = 8, and so an image of 240 by
    // 135.
    const int f = std::max(1, int(std::ceil(std::max(vp->width(), vp->height()) / double(_size))));
    const int w = std::max(1, int(std::ceil(vp->width() / f))), h = std::max(1, int(std::ceil(vp->height() / f)));
    if (c.image->s() != w || c.image->t() != h) {
        c.camera->detach(osg::Camera::COLOR_BUFFER);
        c.image = new osg::Image();
        c.image->allocateImage(w, h, 1, GL_RGBA, GL_UNSIGNED_BYTE);
        c.camera->setViewport(0, 0, w, h);
        c.camera->attach(osg::Camera::COLOR_BUFFER, c.image.get());
    }
    // Copied at each pick, since the master may have moved. Sharing its cull mask keeps things it
    // masks out from being picked.
    c.camera->setViewMatrix(master->getViewMatrix());
    c.camera->setProjectionMatrix(master->getProjectionMatrix());
    c.camera->setComputeNearFarMode(master->getComputeNearFarMode());
    c.camera->setCullMask(master->getCullMask());
    c.camera->setNodeMask(~0u);

    Pick p;
    p.view = view;
    p.callback = callback;
    p.frame = frameOf(view);
    // Same scale as the image: with f = 8, x = 100 lands in column 12.
    p.x = int(std::floor(x / f));
    p.y = int(std::floor(y / f));
    _picks.push_back(p);
    if (osgViewer::View* v = dynamic_cast<osgViewer::View*>(view))
        v->requestRedraw();
    return true;
}

// Takes the exact pixel if it holds an id, else the nearest one within _buffer pixels each way, so
// a near miss on a thin line still counts. Gives 0 when none is found.
ObjectID RTTPicker::readId(const osg::Image& image, int px, int py) const
{
    if (px >= 0 && py >= 0 && px < image.s() && py < image.t()) {
        if (const ObjectID id = idAt(image, px, py))
            return id;
    }
    ObjectID best = 0;
    int bestDistance = std::numeric_limits<int>::max();
    for (int dy = -_buffer; dy <= _buffer; ++dy) {
        for (int dx = -_buffer; dx <= _buffer; ++dx) {
            const int x = px + dx, y = py + dy;
            if (x < 0 || y < 0 || x >= image.s() || y >= image.t())
                continue;
            const int d = dx * dx + dy * dy;
            const ObjectID id = idAt(image, x, y);
            // Squared distances rank the same as true ones. An id at offset (1, 1) scores 2 and
            // beats one at (2, 0) with 4; on a tie the first found stays.
            if (id != 0 && d < bestDistance) {
                best = id;
                bestDistance = d;
            }
        }
    }
    return best;
}

bool RTTPicker::handle(const osgGA::GUIEventAdapter& ea, osgGA::GUIActionAdapter& aa)
{
    osg::View* view = aa.asView();
    if (ea.getEventType() == osgGA::GUIEventAdapter::FRAME && view) {
        // The pick drawn in its frame is read back by the end of that frame's
        // draw; two frames on it is safe with any threading model.
        const unsigned now = frameOf(view);
        bool pending = false;
        for (auto i = _picks.begin(); i != _picks.end();) {
            if (i->view != view) {
                ++i;
                continue;
            }
            if (now < i->frame + 2) {
                pending = true;
                ++i;
                continue;
            }
            Pick p = *i;
            i = _picks.erase(i);
            auto c = _contexts.find(view);
            const ObjectID id = c != _contexts.end() ? readId(*c->second.image, p.x, p.y) : 0;
            if (p.callback.valid()) {
                if (id != 0)
                    p.callback->onHit(id);
                else
                    p.callback->onMiss();
            }
        }
        // The camera costs an extra scene pass per frame, so it stays on only while a pick of this
        // view waits.
        auto c = _contexts.find(view);
        if (c != _contexts.end() && !pending)
            c->second.camera->setNodeMask(0);
        // A viewer that draws on demand might otherwise not reach the frame the pick waits for.
        if (pending)
            aa.requestRedraw();
    }

    if (_defaultCallback.valid() && _defaultCallback->accept(ea, aa) && view && view->getCamera() &&
        view->getCamera()->getViewport()) {
        const osg::Viewport* vp = view->getCamera()->getViewport();
        const osg::Vec2f at = eventPixels(ea, float(vp->width()), float(vp->height()), false);
        pick(view, at.x(), at.y(), _defaultCallback.get());
    }
    return false;
}

} // namespace Util
} // namespace osgEarth
