#include <osgEarth/DrapingTechnique>

#include <osgEarth/DrapeableNode>
#include <osgEarth/MapNode>
#include <osgEarth/TerrainEngineNode>
#include <osgEarth/VirtualProgram>

#include <osg/BlendFunc>
#include <osg/CoordinateSystemNode>
#include <osg/Polytope>
#include <osg/Program>
#include <osg/Texture2D>
#include <osg/ValueObject>
#include <osgUtil/CullVisitor>

#include <algorithm>

namespace osgEarth {

namespace {

const char* const s_vertexSource = R"(
uniform mat4 oe_drape_texmat;
varying vec4 oe_drape_coord;
void oe_drape_vertex(inout vec4 vertex)
{
    oe_drape_coord = oe_drape_texmat * vertex;
}
)";

// The texture holds colours premultiplied by their alpha.
const char* const s_fragmentSource = R"(
uniform sampler2D oe_drape_tex;
uniform bool oe_drape_on;
varying vec4 oe_drape_coord;
void oe_drape_fragment(inout vec4 color)
{
    if (!oe_drape_on)
        return;
    vec2 uv = oe_drape_coord.xy / oe_drape_coord.w;
    float depth = oe_drape_coord.z / oe_drape_coord.w;
    if (uv.x < 0.0 || uv.x > 1.0 || uv.y < 0.0 || uv.y > 1.0 || depth < 0.0 || depth > 1.0)
        return;
    vec4 draped = texture2D(oe_drape_tex, uv);
    color.rgb = color.rgb * (1.0 - draped.a) + draped.rgb;
}
)";

const float s_functionOrder = 0.9f;

// One draped node as the projection camera draws it.
struct Entry
{
    osg::ref_ptr<DrapeableNode> node;
    osg::Matrixd world;
    std::vector<osg::ref_ptr<osg::StateSet>> states; // along the path, top first
    osg::BoundingSphered bound;                      // world
};

// The only child of a projection camera: draws the draped nodes' subgraphs
// where their paths place them, with the state of those paths.
class DrapedContent : public osg::Node
{
public:
    DrapedContent() { setCullingActive(false); }
    DrapedContent(const DrapedContent& rhs, const osg::CopyOp& op) : osg::Node(rhs, op) {}
    META_Node(osgEarth, DrapedContent)

        std::vector<Entry> entries;

    void traverse(osg::NodeVisitor& nv) override
    {
        auto* cv = dynamic_cast<osgUtil::CullVisitor*>(&nv);
        if (!cv)
            return;
        for (const Entry& e : entries) {
            for (const auto& ss : e.states)
                cv->pushStateSet(ss.get());
            cv->pushModelViewMatrix(new osg::RefMatrix(e.world * (*cv->getModelViewMatrix())),
                                    osg::Transform::RELATIVE_RF);
            for (unsigned i = 0; i < e.node->getNumChildren(); ++i)
                e.node->getChild(i)->accept(nv);
            cv->popModelViewMatrix();
            for (size_t i = 0; i < e.states.size(); ++i)
                cv->popStateSet();
        }
    }
};

// Brings the technique's projection into each cull traversal of the terrain.
class TerrainCull : public osg::NodeCallback
{
public:
    explicit TerrainCull(DrapingTechnique* technique) : _technique(technique) {}

    void operator()(osg::Node* node, osg::NodeVisitor* nv) override
    {
        osg::ref_ptr<DrapingTechnique> technique;
        auto* cv = dynamic_cast<osgUtil::CullVisitor*>(nv);
        osg::StateSet* state = nullptr;
        if (cv && _technique.lock(technique)) {
            // The draped subgraphs are drawn without the terrain's own state
            // (its shaders would combine with theirs).
            osg::StateSet* own = node->getStateSet();
            if (own)
                cv->popStateSet();
            state = technique->cull(cv);
            if (own)
                cv->pushStateSet(own);
        }
        if (state)
            cv->pushStateSet(state);
        traverse(node, nv);
        if (state)
            cv->popStateSet();
    }

private:
    osg::observer_ptr<DrapingTechnique> _technique;
};

struct Installed
{
    osg::observer_ptr<TerrainEngineNode> engine;
    osg::observer_ptr<DrapingTechnique> technique;
};

std::mutex s_installedMutex;
std::vector<Installed> s_installed;

osg::BoundingSphered toWorld(const osg::BoundingSphere& local, const osg::Matrixd& m)
{
    const osg::Vec3d c = osg::Vec3d(local.center()) * m;
    const double sx = osg::Vec3d(m(0, 0), m(0, 1), m(0, 2)).length();
    const double sy = osg::Vec3d(m(1, 0), m(1, 1), m(1, 2)).length();
    const double sz = osg::Vec3d(m(2, 0), m(2, 1), m(2, 2)).length();
    return osg::BoundingSphered(c, local.radius() * std::max({sx, sy, sz}));
}

// Draped nodes with whether a cull traversal of the camera reached them.
using Candidates = std::vector<std::pair<osg::ref_ptr<DrapeableNode>, bool>>;

// Only nodes in the scene of the terrain count: their paths start where
// the terrain's do (a node taken out of the scene starts its own).
std::vector<osg::Node*> sceneRoots(TerrainEngineNode* engine)
{
    std::vector<osg::Node*> roots;
    for (const osg::NodePath& path : engine->getParentalNodePaths())
        if (!path.empty())
            roots.push_back(path.front());
    return roots;
}

// Whether a node's path shows it under the traversal mask and the
// "visible" user values below its last camera; e receives the state sets
// along that part of the path.
bool shownAlongPath(const osg::NodePath& path, unsigned mask, Entry& e)
{
    size_t start = 0;
    for (size_t i = 0; i < path.size(); ++i)
        if (path[i]->asCamera())
            start = i + 1;
    bool shown = true;
    for (size_t i = start; i < path.size() && shown; ++i) {
        osg::Node* p = path[i];
        bool visible = true;
        if ((p->getNodeMask() & mask) == 0 || (p->getUserValue("visible", visible) && !visible))
            shown = false;
        else if (p->getStateSet())
            e.states.push_back(p->getStateSet());
    }
    return shown;
}

// The entries of the shown candidates in the view (the first path in the
// terrain's scene that shows a node places it), with their joint bounds.
void collectEntries(const Candidates& nodes, const std::vector<osg::Node*>& roots, osg::Camera* camera, unsigned frame,
                    unsigned mask, osg::Polytope& frustum, std::vector<Entry>& entries, osg::BoundingSphered& extent)
{
    for (const auto& candidate : nodes) {
        DrapeableNode* node = candidate.first.get();
        if (!node->getDrapingEnabled() || node->getNumChildren() == 0 ||
            !(candidate.second || node->wasReached(camera, frame)))
            continue;
        for (const osg::NodePath& path : node->getParentalNodePaths()) {
            if (path.empty() || std::find(roots.begin(), roots.end(), path.front()) == roots.end())
                continue;
            Entry e;
            if (!shownAlongPath(path, mask, e))
                continue;
            e.world = osg::computeLocalToWorld(path);
            const osg::BoundingSphere local = node->getBound();
            if (!local.valid())
                break;
            e.bound = toWorld(local, e.world);
            if (!frustum.contains(osg::BoundingSphere(osg::Vec3f(e.bound.center()), float(e.bound.radius()))))
                break;
            e.node = candidate.first;
            extent.expandBy(e.bound);
            entries.push_back(std::move(e));
            break;
        }
    }
}

// The view of a projection camera looking down the vertical at a target
// from distance above it.
osg::Matrixd lookDownAt(const osg::Vec3d& target, double distance, bool geocentric)
{
    osg::Vec3d up(0, 0, 1), north(0, 1, 0);
    if (geocentric) {
        osg::EllipsoidModel wgs84;
        up = target.length2() > 1.0 ? wgs84.computeLocalUpVector(target.x(), target.y(), target.z())
                                    : osg::Vec3d(0, 0, 1);
        north = osg::Vec3d(0, 0, 1) - up * up.z();
        if (north.length2() < 1.0e-8)
            north = osg::Vec3d(0, 1, 0) - up * up.y();
        north.normalize();
    }
    return osg::Matrixd::lookAt(target + up * distance, target, north);
}

// An extent in a projection camera's view coordinates.
struct ProjectionExtent
{
    double xmin = DBL_MAX, xmax = -DBL_MAX, ymin = DBL_MAX, ymax = -DBL_MAX;
};

// The entries' extent in the view rv, cut down to the culling camera's
// frustum (clipToWorld: its clip space to world) up to reach from its near
// plane, where the two overlap.
ProjectionExtent fitToView(const std::vector<Entry>& entries, const osg::Matrixd& rv, const osg::Matrixd& clipToWorld,
                           double reach)
{
    ProjectionExtent out;
    double& xmin = out.xmin;
    double& xmax = out.xmax;
    double& ymin = out.ymin;
    double& ymax = out.ymax;
    for (const Entry& e : entries) {
        const osg::Vec3d c = e.bound.center() * rv;
        xmin = std::min(xmin, c.x() - e.bound.radius());
        xmax = std::max(xmax, c.x() + e.bound.radius());
        ymin = std::min(ymin, c.y() - e.bound.radius());
        ymax = std::max(ymax, c.y() + e.bound.radius());
    }
    double fx0 = DBL_MAX, fx1 = -DBL_MAX, fy0 = DBL_MAX, fy1 = -DBL_MAX;
    bool finite = true;
    for (double x : {-1.0, 1.0}) {
        for (double y : {-1.0, 1.0}) {
            const osg::Vec3d nearPoint = osg::Vec3d(x, y, -1.0) * clipToWorld;
            osg::Vec3d dir = osg::Vec3d(x, y, 1.0) * clipToWorld - nearPoint;
            const double length = dir.normalize();
            for (const osg::Vec3d& p : {nearPoint, nearPoint + dir * std::min(length, reach)}) {
                const osg::Vec3d q = p * rv;
                finite = finite && q.valid();
                fx0 = std::min(fx0, q.x()), fx1 = std::max(fx1, q.x());
                fy0 = std::min(fy0, q.y()), fy1 = std::max(fy1, q.y());
            }
        }
    }
    if (finite && std::max(xmin, fx0) < std::min(xmax, fx1) && std::max(ymin, fy0) < std::min(ymax, fy1)) {
        xmin = std::max(xmin, fx0), xmax = std::min(xmax, fx1);
        ymin = std::max(ymin, fy0), ymax = std::min(ymax, fy1);
    }
    return out;
}

} // namespace

struct DrapingTechnique::PerCamera : public osg::Referenced
{
    osg::ref_ptr<osg::Camera> rtt;
    osg::ref_ptr<osg::Texture2D> texture;
    osg::ref_ptr<DrapedContent> content;
    osg::ref_ptr<osg::StateSet> terrainState;
    osg::ref_ptr<osg::Uniform> texMatrix;
};

DrapingTechnique::DrapingTechnique() : _cullCallback(new TerrainCull(this)) {}

DrapingTechnique::~DrapingTechnique() = default;

DrapingTechnique* DrapingTechnique::get(const MapNode* mapNode)
{
    TerrainEngineNode* engine = mapNode ? mapNode->getTerrainEngine() : nullptr;
    if (!engine)
        return nullptr;
    std::lock_guard<std::mutex> lock(s_installedMutex);
    for (const Installed& i : s_installed) {
        osg::ref_ptr<TerrainEngineNode> e;
        osg::ref_ptr<DrapingTechnique> t;
        if (i.engine.lock(e) && e.get() == engine && i.technique.lock(t))
            return t.get();
    }
    return nullptr;
}

DrapingTechnique* DrapingTechnique::getOrInstall(MapNode* mapNode)
{
    TerrainEngineNode* engine = mapNode ? mapNode->getTerrainEngine() : nullptr;
    if (!engine)
        return nullptr;
    if (DrapingTechnique* existing = get(mapNode))
        return existing;
    osg::ref_ptr<DrapingTechnique> technique = new DrapingTechnique();
    engine->addEffect(technique.get()); // the engine keeps it
    std::lock_guard<std::mutex> lock(s_installedMutex);
    s_installed.erase(std::remove_if(s_installed.begin(), s_installed.end(),
                                     [](const Installed& i) { return !i.engine.valid() || !i.technique.valid(); }),
                      s_installed.end());
    s_installed.push_back(Installed{engine, technique.get()});
    return technique.get();
}

void DrapingTechnique::onInstall(TerrainEngineNode* engine)
{
    _engine = engine;
    _geocentric = engine->isGeocentric();
    osg::StateSet* ss = engine->getSurfaceStateSet();
    VirtualProgram* vp = VirtualProgram::getOrCreate(ss);
    vp->setFunction("oe_drape_vertex", s_vertexSource, VirtualProgram::LOCATION_VERTEX_VIEW, s_functionOrder);
    vp->setFunction("oe_drape_fragment", s_fragmentSource, VirtualProgram::LOCATION_FRAGMENT_COLORING, s_functionOrder);
    ss->addUniform(new osg::Uniform("oe_drape_tex", static_cast<int>(TEXTURE_UNIT)));
    ss->addUniform(new osg::Uniform("oe_drape_on", false));
    ss->addUniform(new osg::Uniform("oe_drape_texmat", osg::Matrixf()));
    engine->addCullCallback(_cullCallback.get());
}

void DrapingTechnique::onUninstall(TerrainEngineNode* engine)
{
    engine->removeCullCallback(_cullCallback.get());
    osg::StateSet* ss = engine->getSurfaceStateSet();
    if (VirtualProgram* vp = VirtualProgram::get(ss)) {
        vp->removeFunction("oe_drape_vertex");
        vp->removeFunction("oe_drape_fragment");
    }
    for (const char* name : {"oe_drape_tex", "oe_drape_on", "oe_drape_texmat"})
        ss->removeUniform(name);
    std::lock_guard<std::mutex> lock(_mutex);
    _cameras.clear();
}

void DrapingTechnique::addNode(DrapeableNode* node)
{
    if (!node)
        return;
    std::lock_guard<std::mutex> lock(_mutex);
    // Entries of nodes gone go first: a new node may be made at the address
    // of one just deleted (a feature compiled again), and an observer keeps
    // comparing equal to its old address after the object has gone.
    _nodes.erase(std::remove_if(_nodes.begin(), _nodes.end(), [](const Node& n) { return !n.node.valid(); }),
                 _nodes.end());
    for (const auto& n : _nodes)
        if (n.node.get() == node)
            return;
    _nodes.push_back(Node{node});
}

void DrapingTechnique::removeNode(DrapeableNode* node)
{
    std::lock_guard<std::mutex> lock(_mutex);
    _nodes.erase(std::remove_if(_nodes.begin(), _nodes.end(),
                                [node](const Node& n) { return !n.node.valid() || n.node == node; }),
                 _nodes.end());
}

unsigned DrapingTechnique::getNumNodes() const
{
    std::lock_guard<std::mutex> lock(_mutex);
    return static_cast<unsigned>(
        std::count_if(_nodes.begin(), _nodes.end(), [](const Node& n) { return n.node.valid(); }));
}

void DrapingTechnique::setTextureSize(unsigned size)
{
    std::lock_guard<std::mutex> lock(_mutex);
    const unsigned clamped = std::clamp(size, 64u, 8192u);
    if (clamped == _textureSize)
        return;
    _textureSize = clamped;
    _cameras.clear(); // made again at the new size
}

osg::Camera* DrapingTechnique::getProjectionCamera(const osg::Camera* camera) const
{
    std::lock_guard<std::mutex> lock(_mutex);
    auto i = _cameras.find(camera);
    if (i == _cameras.end() || !i->second.first.valid())
        return nullptr;
    return static_cast<PerCamera*>(i->second.second.get())->rtt.get();
}

DrapingTechnique::PerCamera* DrapingTechnique::perCamera(osg::Camera* camera)
{
    std::lock_guard<std::mutex> lock(_mutex);
    for (auto i = _cameras.begin(); i != _cameras.end();) {
        if (!i->second.first.valid())
            i = _cameras.erase(i);
        else
            ++i;
    }
    auto found = _cameras.find(camera);
    if (found != _cameras.end())
        return static_cast<PerCamera*>(found->second.second.get());

    osg::ref_ptr<PerCamera> pc = new PerCamera();
    const int size = static_cast<int>(_textureSize);
    pc->texture = new osg::Texture2D();
    pc->texture->setTextureSize(size, size);
    pc->texture->setInternalFormat(GL_RGBA8);
    pc->texture->setSourceFormat(GL_RGBA);
    pc->texture->setSourceType(GL_UNSIGNED_BYTE);
    pc->texture->setResizeNonPowerOfTwoHint(false);
    pc->texture->setFilter(osg::Texture::MIN_FILTER, osg::Texture::LINEAR);
    pc->texture->setFilter(osg::Texture::MAG_FILTER, osg::Texture::LINEAR);
    pc->texture->setWrap(osg::Texture::WRAP_S, osg::Texture::CLAMP_TO_BORDER);
    pc->texture->setWrap(osg::Texture::WRAP_T, osg::Texture::CLAMP_TO_BORDER);
    pc->texture->setBorderColor(osg::Vec4d(0, 0, 0, 0));

    pc->rtt = new osg::Camera();
    pc->rtt->setName("draping");
    pc->rtt->setReferenceFrame(osg::Transform::ABSOLUTE_RF);
    pc->rtt->setRenderOrder(osg::Camera::PRE_RENDER);
    pc->rtt->setRenderTargetImplementation(osg::Camera::FRAME_BUFFER_OBJECT);
    pc->rtt->setImplicitBufferAttachmentMask(0, 0);
    pc->rtt->setViewport(0, 0, size, size);
    pc->rtt->attach(osg::Camera::COLOR_BUFFER, pc->texture.get());
    pc->rtt->setClearColor(osg::Vec4(0, 0, 0, 0));
    pc->rtt->setClearMask(GL_COLOR_BUFFER_BIT);
    pc->rtt->setComputeNearFarMode(osg::CullSettings::DO_NOT_COMPUTE_NEAR_FAR);
    pc->rtt->setCullingMode(pc->rtt->getCullingMode() & ~osg::CullSettings::SMALL_FEATURE_CULLING);
    {
        // Flat colours from above: no shaders of the terrain, no lighting,
        // no depth, colours premultiplied by alpha over a clear background.
        osg::StateSet* ss = pc->rtt->getOrCreateStateSet();
        const auto forced = osg::StateAttribute::OVERRIDE | osg::StateAttribute::PROTECTED;
        ss->setAttribute(new osg::Program(), osg::StateAttribute::ON);
        ss->setMode(GL_LIGHTING, osg::StateAttribute::OFF | forced);
        ss->setMode(GL_DEPTH_TEST, osg::StateAttribute::OFF | forced);
        ss->setMode(GL_CULL_FACE, osg::StateAttribute::OFF | forced);
        ss->setMode(GL_BLEND, osg::StateAttribute::ON | forced);
        ss->setAttribute(new osg::BlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA),
                         osg::StateAttribute::ON | forced);
    }
    pc->content = new DrapedContent();
    pc->rtt->addChild(pc->content.get());

    pc->terrainState = new osg::StateSet();
    pc->terrainState->setDataVariance(osg::Object::DYNAMIC);
    pc->terrainState->setTextureAttribute(TEXTURE_UNIT, pc->texture.get(), osg::StateAttribute::ON);
    pc->terrainState->addUniform(new osg::Uniform("oe_drape_on", true));
    pc->texMatrix = new osg::Uniform("oe_drape_texmat", osg::Matrixf());
    pc->texMatrix->setDataVariance(osg::Object::DYNAMIC);
    pc->terrainState->addUniform(pc->texMatrix.get());

    _cameras[camera] = std::make_pair(osg::observer_ptr<osg::Camera>(camera), osg::ref_ptr<osg::Referenced>(pc));
    return pc.get();
}

void DrapingTechnique::keepTexelsNoFinerThanPixels(const osgUtil::CullVisitor& cv, const osg::Vec3d& eye,
                                                   const osg::Matrixd& rttView, double distance, double& xmin,
                                                   double& xmax, double& ymin, double& ymax) const
{
    // Line widths and point sizes are drawn in texels: where a texel is
    // smaller than a screen pixel a "3px" line would shrink below a pixel,
    // fade and break up. The projection widens about its middle until a
    // texel is at least the size of a pixel on the ground there.
    const osg::RefMatrix* projection = cv.getProjectionMatrix();
    const osg::Viewport* viewport = cv.getViewport();
    if (!projection || !viewport || viewport->height() <= 0.0 || (*projection)(1, 1) == 0.0)
        return;
    const double cx = 0.5 * (xmin + xmax), cy = 0.5 * (ymin + ymax);
    const osg::Vec3d middle = osg::Vec3d(cx, cy, -distance) * osg::Matrixd::inverse(rttView);
    const bool perspective = (*projection)(2, 3) != 0.0;
    const double depth = perspective ? (middle - eye).length() : 1.0;
    const double pixel = 2.0 * depth / (std::fabs((*projection)(1, 1)) * viewport->height());
    const double texel = std::max(xmax - xmin, ymax - ymin) / _textureSize;
    if (!(texel > 0.0) || !(pixel > texel) || !std::isfinite(pixel))
        return;
    const double grow = pixel / texel;
    xmin = cx - (cx - xmin) * grow, xmax = cx + (xmax - cx) * grow;
    ymin = cy - (cy - ymin) * grow, ymax = cy + (ymax - cy) * grow;
}

osg::StateSet* DrapingTechnique::cull(osgUtil::CullVisitor* cv)
{
    osg::Camera* camera = cv ? cv->getCurrentCamera() : nullptr;
    if (!camera)
        return nullptr;
    const unsigned frame = cv->getFrameStamp() ? cv->getFrameStamp()->getFrameNumber() : 0u;
    // The nodes, with whether a cull traversal of the camera reached them;
    // nodes new to the technique count as reached in their first frames.
    Candidates nodes;
    {
        std::lock_guard<std::mutex> lock(_mutex);
        for (auto& n : _nodes) {
            osg::ref_ptr<DrapeableNode> node;
            if (!n.node.lock(node))
                continue;
            if (n.firstFrame == ~0u)
                n.firstFrame = frame;
            nodes.emplace_back(node, n.firstFrame + 1 >= frame);
        }
    }
    if (nodes.empty())
        return nullptr;

    // Eye coordinates of this traversal from world coordinates.
    const osg::Matrixd engineToWorld = osg::computeLocalToWorld(cv->getNodePath());
    const osg::Matrixd view = osg::Matrixd::inverse(engineToWorld) * (*cv->getModelViewMatrix());
    osg::Polytope frustum;
    frustum.setToUnitFrustum(false, false);
    frustum.transformProvidingInverse(view * (*cv->getProjectionMatrix()));

    std::vector<osg::Node*> roots;
    {
        osg::ref_ptr<TerrainEngineNode> engine;
        if (_engine.lock(engine))
            roots = sceneRoots(engine.get());
    }
    std::vector<Entry> entries;
    osg::BoundingSphered extent;
    collectEntries(nodes, roots, camera, frame, cv->getTraversalMask(), frustum, entries, extent);
    if (entries.empty() || !extent.valid()) {
        // Nothing to draw: the last content lets its nodes go.
        std::lock_guard<std::mutex> lock(_mutex);
        auto found = _cameras.find(camera);
        if (found != _cameras.end())
            static_cast<PerCamera*>(found->second.second.get())->content->entries.clear();
        return nullptr;
    }

    PerCamera* pc = perCamera(camera);

    // Looking down a vertical over the draped nodes' joint bounds, cut down
    // to what the camera can see of them: its frustum up to the farthest
    // draped point. The depth range takes the relief in (the texture lies on
    // the terrain within it only, not on the far side of the globe).
    const osg::Vec3d centre = extent.center();
    const double radius = std::max(extent.radius(), 1.0);
    const double relief = 10000.0;
    const double spread = 2.5 * radius + relief; // from any eye target below to the farthest draped point
    const double distance = 2.0 * spread;
    const osg::Matrixd clipToWorld = osg::Matrixd::inverse(view * (*cv->getProjectionMatrix()));
    const osg::Vec3d eye = osg::Vec3d(0, 0, 0) * osg::Matrixd::inverse(view);
    // Draped nodes spread round much of the globe (a line round the equator)
    // have no vertical of their own: their joint bounds centre deep inside
    // the globe, and a projection down any one vertical meets them on both
    // sides of it. They are seen from above the point of the globe under the
    // eye, and only what lies on the hemisphere facing the eye is drawn.
    const double globeRadius = osg::WGS_84_RADIUS_EQUATOR;
    const bool wide = _geocentric && centre.length() < 0.5 * globeRadius && eye.length() > 1.0;
    const double reach = (eye - centre).length() + radius;
    osg::Matrixd rttView = lookDownAt(wide ? eye * (globeRadius / eye.length()) : centre, distance, _geocentric);
    ProjectionExtent fitted = fitToView(entries, rttView, clipToWorld, reach);
    if (_geocentric) {
        // Again down the vertical of the middle of what is seen, so that
        // draped points off the terrain's height move least where it matters.
        const osg::Vec3d middle =
            osg::Vec3d(0.5 * (fitted.xmin + fitted.xmax), 0.5 * (fitted.ymin + fitted.ymax), -distance) *
            osg::Matrixd::inverse(rttView);
        rttView = lookDownAt(middle, distance, _geocentric);
        fitted = fitToView(entries, rttView, clipToWorld, reach);
    }
    double xmin = fitted.xmin, xmax = fitted.xmax, ymin = fitted.ymin, ymax = fitted.ymax;
    keepTexelsNoFinerThanPixels(*cv, eye, rttView, distance, xmin, xmax, ymin, ymax);
    // Wide: from the highest relief down to the rim of the facing hemisphere.
    const osg::Matrixd rttProjection =
        wide ? osg::Matrixd::ortho(xmin, xmax, ymin, ymax, distance - relief, distance + globeRadius)
             : osg::Matrixd::ortho(xmin, xmax, ymin, ymax, distance - spread, distance + spread);
    pc->rtt->setViewMatrix(rttView);
    pc->rtt->setProjectionMatrix(rttProjection);
    pc->content->entries = std::move(entries);
    pc->rtt->accept(*cv);

    const osg::Matrixd bias = osg::Matrixd::translate(1, 1, 1) * osg::Matrixd::scale(0.5, 0.5, 0.5);
    pc->texMatrix->set(osg::Matrixf(osg::Matrixd::inverse(view) * rttView * rttProjection * bias));
    return pc->terrainState.get();
}

} // namespace osgEarth
