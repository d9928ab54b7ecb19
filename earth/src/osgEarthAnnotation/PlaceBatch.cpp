/*
 * Draws the icons of many places that share one image as a single geometry. Places join and leave
 * through add() and remove(), which only change the member list and mark it dirty. The update
 * traversal then runs sync(), which compares each place with what was last drawn and rebuilds the
 * quads if anything differs. The cull traversal adds the viewport size that the vertex shader
 * needs to turn pixel offsets into screen positions. The member list is guarded by a mutex, and
 * members are held weakly, so a batch doesn't keep its places alive.
 */
#include <osgEarthAnnotation/PlaceBatch>
#include <osgEarthAnnotation/PlaceNode>

#include "AnnotationDrawing.h"

#include <osgEarth/VirtualProgram>

#include <osgUtil/CullVisitor>

#include <algorithm>
#include <map>
#include <utility>

namespace osgEarth {
namespace Annotation {

namespace {

// The object id of a quad's vertices rides in the third component of the
// second texture coordinate (exact as a float up to 2^24).
const char* const kIdFunction = "oe_place_batch_id";
// The conversion to uint cuts off the fraction, so 0.5 is added to round to the nearest id: an
// interpolated or inexact 6.9999 gives 7, not 6.
const char* const kIdSource = "#version 330 compatibility\n"
                              "uint oe_index_objectid;\n"
                              "void oe_place_batch_id(inout vec4 vertex)\n"
                              "{\n"
                              "    oe_index_objectid = uint(gl_MultiTexCoord1.z + 0.5);\n"
                              "}\n";

// Each vertex stands at its place's point and moves in the screen by its
// corner's pixel offset (the first two components of the second texture
// coordinate); with horizon set, a place whose point the eye sees from
// below its local horizontal plane (the globe's far side) collapses its
// quad to nothing.
const char* const kScreenFunction = "oe_place_batch_screen";
const char* const kViewportUniform = "oe_place_batch_viewport";
const char* const kHorizonUniform = "oe_place_batch_horizon";
// Clip space spans two units across the viewport, so a shift of 40 pixels in a width of 800 is 40
// * 2 / 800 = 0.1. Multiplying by clip.w cancels the later perspective divide and keeps the icon's
// size independent of distance. The function runs at the view stage and must hand back a
// view-space vertex, hence the inverse projection at the end.
const char* const kScreenSource =
    "#version 330 compatibility\n"
    "uniform vec2 oe_place_batch_viewport;\n"
    "uniform bool oe_place_batch_horizon;\n"
    "void oe_place_batch_screen(inout vec4 vertex)\n"
    "{\n"
    "    if (oe_place_batch_horizon && dot(vertex.xyz, vp_Normal) > 0.0) {\n"
    "        vertex = vec4(0.0);\n"
    "        return;\n"
    "    }\n"
    "    vec4 clip = gl_ProjectionMatrix * vertex;\n"
    "    clip.xy += gl_MultiTexCoord1.xy * 2.0 / max(oe_place_batch_viewport, vec2(1.0)) * clip.w;\n"
    "    vertex = gl_ProjectionMatrixInverse * clip;\n"
    "}\n";

// The program and render state every batch of one kind shares.
osg::StateSet* batchState(bool onTop)
{
    // The two state sets are built on first use, under the lock, and stay referenced here, so the
    // raw pointer returned remains valid after the lock is released.
    static std::mutex mutex;
    static osg::ref_ptr<osg::StateSet> states[2];
    std::lock_guard<std::mutex> lock(mutex);
    osg::ref_ptr<osg::StateSet>& state = states[onTop ? 1 : 0];
    if (!state.valid()) {
        state = new osg::StateSet();
        detail::applyMarkerDepth(state.get(), onTop);
        VirtualProgram* vp = VirtualProgram::getOrCreate(state.get());
        vp->setFunction(kIdFunction, kIdSource, VirtualProgram::LOCATION_VERTEX_MODEL);
        vp->setFunction(kScreenFunction, kScreenSource, VirtualProgram::LOCATION_VERTEX_VIEW);
        // Only batches that are not on top hide places beyond the horizon.
        state->addUniform(new osg::Uniform(kHorizonUniform, !onTop));
    }
    return state.get();
}

// The viewport's size for the screen function, one state set per size (a
// view and its pick camera cull the same batch at different sizes).
osg::StateSet* viewportState(const osg::Viewport* viewport)
{
    static std::mutex mutex;
    static std::map<std::pair<int, int>, osg::ref_ptr<osg::StateSet>> states;
    // Sizes are cut to whole pixels for the key, so equal sizes find the same state set. The map
    // keeps its entries, which lets the cull visitor use the returned pointer without owning it.
    const std::pair<int, int> size(int(viewport->width()), int(viewport->height()));
    std::lock_guard<std::mutex> lock(mutex);
    osg::ref_ptr<osg::StateSet>& state = states[size];
    if (!state.valid()) {
        state = new osg::StateSet();
        state->addUniform(new osg::Uniform(kViewportUniform, osg::Vec2(float(size.first), float(size.second))));
    }
    return state.get();
}

} // namespace

PlaceBatch::PlaceBatch(osg::Image* image, bool onTop) : _image(image), _onTop(onTop)
{
    detail::applyAnnotationState(this);
    osg::StateSet* state = getOrCreateStateSet();
    // The shared state is merged into the batch's own state set, so later changes to this batch's
    // set don't replace the entries of the shared one.
    state->merge(*batchState(onTop));
    _geode = new osg::Geode();
    // Quads reach out of their points' bounds by pixels: frustum and
    // small-feature culling of the points would lose them.
    _geode->setCullingActive(false);
    addChild(_geode.get());
    setCullingActive(false);
    // OSG's update visitor skips a subtree that reports no need for updates. The batch has no
    // update callback, so without this count traverse() would not be reached and sync() would not
    // run.
    setNumChildrenRequiringUpdateTraversal(getNumChildrenRequiringUpdateTraversal() + 1);
}

PlaceBatch::~PlaceBatch()
{
    // The places' references to the batch are cleared by now.
    for (Member& m : _members) {
        // The lock takes a strong reference, so the place can't be deleted while it rebuilds;
        // places already gone are passed over. With its batch gone, a place draws its own icon
        // again.
        osg::ref_ptr<PlaceNode> place;
        if (m.place.lock(place))
            place->rebuild();
    }
}

// Places that were deleted stay in the list until the next sync(), so only the live ones are
// counted.
unsigned PlaceBatch::getNumPlaces() const
{
    std::lock_guard<std::mutex> lock(_mutex);
    unsigned n = 0;
    for (const Member& m : _members)
        n += m.place.valid() ? 1u : 0u;
    return n;
}

// Duplicates are not looked for; a place added twice would be drawn twice. PlaceNode::setBatch()
// therefore calls this only when the batch really changes.
void PlaceBatch::add(PlaceNode* place)
{
    std::lock_guard<std::mutex> lock(_mutex);
    Member m;
    m.place = place;
    _members.push_back(m);
    _dirty = true;
}

void PlaceBatch::remove(PlaceNode* place)
{
    std::lock_guard<std::mutex> lock(_mutex);
    _members.erase(
        std::remove_if(_members.begin(), _members.end(), [place](const Member& m) { return m.place.get() == place; }),
        _members.end());
    _dirty = true;
}

void PlaceBatch::sync()
{
    std::lock_guard<std::mutex> lock(_mutex);
    // The flag covers joins and leaves; the loop below finds deletions, moves and changes of
    // visibility by comparison.
    bool changed = _dirty;
    _dirty = false;
    std::vector<std::pair<Member*, unsigned>> drawn;
    drawn.reserve(_members.size());
    for (auto i = _members.begin(); i != _members.end();) {
        osg::ref_ptr<PlaceNode> place;
        if (!i->place.lock(place)) {
            // Erasing moves only the members behind this one, so the pointers already collected in
            // drawn, which refer to earlier members, stay valid.
            i = _members.erase(i);
            changed = true;
            continue;
        }
        // A place taken out of the scene graph has no parent and is hidden like an invisible one,
        // though it remains a member.
        const bool show = place->getNumParents() > 0 && place->isVisible();
        osg::Vec3d position;
        osg::Vec3 up;
        if (show) {
            const osg::Matrixd& geo = place->getGeoTransform()->getMatrix();
            position = place->getLocalOffset() * geo;
            // OSG matrices act on row vectors, so the third row is the local z axis in world
            // space, which is the place's up direction.
            up = osg::Vec3(geo(2, 0), geo(2, 1), geo(2, 2));
            up.normalize();
        }
        // Position and up direction count only while the place is shown, so moving a hidden place
        // doesn't rebuild the geometry.
        if (show != i->drawn || (show && (position != i->position || up != i->up))) {
            i->drawn = show;
            i->position = position;
            i->up = up;
            changed = true;
        }
        if (show)
            drawn.emplace_back(&*i, place->getObjectID());
        ++i;
    }
    if (!changed)
        return;
    _drawn = unsigned(drawn.size());
    // The old quads go first, so a batch with nothing to show ends up empty instead of keeping
    // stale icons.
    _geode->removeDrawables(0, _geode->getNumDrawables());
    if (drawn.empty() || !iconState())
        return;

    // Vertices are floats, which near the earth's radius of about 6,378,000 m step by half a
    // metre. Storing them relative to the first drawn place keeps the numbers small, and the
    // double matrix moves them back.
    const osg::Vec3d origin = drawn.front().first->position;
    setMatrix(osg::Matrixd::translate(origin));
    // Corners are pixel offsets from the icon's centre: a 32 by 32 image reaches from -16 to 16
    // both ways. Three places give n = 12 vertices.
    const float w = float(_image->s()) / 2.0f, h = float(_image->t()) / 2.0f;
    const osg::Vec2 corners[4] = {{-w, -h}, {w, -h}, {w, h}, {-w, h}};
    const osg::Vec2 uvs[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    const size_t n = drawn.size() * 4;
    osg::ref_ptr<osg::Vec3Array> vertices = new osg::Vec3Array();
    osg::ref_ptr<osg::Vec3Array> normals = new osg::Vec3Array();
    osg::ref_ptr<osg::Vec2Array> texcoords = new osg::Vec2Array();
    osg::ref_ptr<osg::Vec3Array> screen = new osg::Vec3Array();
    vertices->reserve(n);
    normals->reserve(n);
    texcoords->reserve(n);
    screen->reserve(n);
    for (const auto& d : drawn) {
        const osg::Vec3 at(d.first->position - origin);
        for (int c = 0; c < 4; ++c) {
            // All four corners share the place's point; the shader spreads them apart using the
            // offsets in the second texture coordinate.
            vertices->push_back(at);
            normals->push_back(d.first->up);
            texcoords->push_back(uvs[c]);
            screen->push_back(osg::Vec3(corners[c], float(d.second)));
        }
    }
    osg::ref_ptr<osg::Geometry> geometry = new osg::Geometry();
    geometry->setUseDisplayList(false);
    geometry->setUseVertexBufferObjects(true);
    geometry->setVertexArray(vertices.get());
    geometry->setNormalArray(normals.get(), osg::Array::BIND_PER_VERTEX);
    geometry->setTexCoordArray(0, texcoords.get(), osg::Array::BIND_PER_VERTEX);
    geometry->setTexCoordArray(1, screen.get(), osg::Array::BIND_PER_VERTEX);
    osg::ref_ptr<osg::Vec4Array> colors = new osg::Vec4Array(1);
    (*colors)[0].set(1, 1, 1, 1);
    geometry->setColorArray(colors.get(), osg::Array::BIND_OVERALL);
    geometry->addPrimitiveSet(new osg::DrawArrays(GL_QUADS, 0, GLsizei(n)));
    geometry->setStateSet(_iconState.get());
    geometry->setCullingActive(false);
    _geode->addDrawable(geometry.get());
}

// Made once and then reused. If no icon can be made, nothing is stored, so the next rebuild of the
// quads tries again.
osg::StateSet* PlaceBatch::iconState()
{
    if (_iconState.valid())
        return _iconState.get();
    osg::ref_ptr<osg::Drawable> icon = detail::makeIcon(_image.get(), 1.0f);
    if (!icon.valid() || !icon->getStateSet())
        return nullptr;
    // The texture and texturing function of the image's icons.
    _iconState = new osg::StateSet(*icon->getStateSet(), osg::CopyOp::SHALLOW_COPY);
    return _iconState.get();
}

void PlaceBatch::traverse(osg::NodeVisitor& nv)
{
    // sync() comes before the children are visited, so the geode is already up to date when this
    // traversal reaches it.
    if (nv.getVisitorType() == osg::NodeVisitor::UPDATE_VISITOR) {
        sync();
    } else if (nv.getVisitorType() == osg::NodeVisitor::CULL_VISITOR) {
        osgUtil::CullVisitor* cv = nv.asCullVisitor();
        if (cv && cv->getViewport()) {
            // The push must be matched by the pop after the children, or the viewport state would
            // leak to whatever is culled next. The return keeps the children from being traversed
            // a second time below.
            cv->pushStateSet(viewportState(cv->getViewport()));
            osg::MatrixTransform::traverse(nv);
            cv->popStateSet();
            return;
        }
    }
    osg::MatrixTransform::traverse(nv);
}

} // namespace Annotation
} // namespace osgEarth
