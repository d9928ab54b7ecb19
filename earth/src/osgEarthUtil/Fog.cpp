/*
 * Draws fog over a map node with two shader functions in its virtual program, fed by uniforms that
 * are kept per camera. Installation needs both a map node and a fog, so attaching and setting a
 * fog each try it, and losing either one undoes it. During a cull, the callback finds the eye,
 * stateFor turns its height over the terrain into a fog strength, and the camera's state set is
 * pushed around the traversal. The per-camera records are shared between culling and getEyeHeight,
 * so both reach them under _viewsMutex.
 */
#include <osgEarthUtil/Fog>

#include <osgEarth/MapNode>
#include <osgEarth/SpatialReference>
#include <osgEarth/Terrain>
#include <osgEarth/VirtualProgram>

#include <osgUtil/CullVisitor>

#include <algorithm>
#include <cmath>
#include <limits>

namespace osgEarth {
namespace Util {

namespace {

// Must match the function names in the GLSL below, since the virtual program calls the functions
// by these names; uninstall removes them by the same names.
const char* const s_vertexName = "oe_fog_vertex";
const char* const s_fragmentName = "oe_fog_fragment";

// The vertex in view coordinates. The fragment takes its own distance from
// the interpolated position: a distance interpolated between the far
// corners of a large tile would fog the ground at the eye's feet.
const char* const s_vertexSource = "varying vec3 oe_fog_position;\n"
                                   "void oe_fog_vertex(inout vec4 vertex)\n"
                                   "{\n"
                                   "    oe_fog_position = vertex.xyz / vertex.w;\n"
                                   "}\n";

// The share of the surface colour that the fog leaves, by the fog's mode
// (GL_LINEAR 9729, GL_EXP 2048, GL_EXP2 2049), weakened by the strength the
// eye's height gives.
const char* const s_fragmentSource = "uniform int oe_fog_mode;\n"
                                     "uniform float oe_fog_density;\n"
                                     "uniform float oe_fog_start;\n"
                                     "uniform float oe_fog_end;\n"
                                     "uniform vec4 oe_fog_color;\n"
                                     "uniform float oe_fog_strength;\n"
                                     "varying vec3 oe_fog_position;\n"
                                     "void oe_fog_fragment(inout vec4 color)\n"
                                     "{\n"
                                     "    if (oe_fog_strength <= 0.0)\n"
                                     "        return;\n"
                                     "    float d = length(oe_fog_position);\n"
                                     "    float keep = 1.0;\n"
                                     "    if (oe_fog_mode == 9729)\n"
                                     "        keep = (oe_fog_end - d) / max(oe_fog_end - oe_fog_start, 1e-6);\n"
                                     "    else if (oe_fog_mode == 2048)\n"
                                     "        keep = exp(-oe_fog_density * d);\n"
                                     "    else if (oe_fog_mode == 2049)\n"
                                     "        keep = exp(-(oe_fog_density * d) * (oe_fog_density * d));\n"
                                     "    keep = mix(1.0, clamp(keep, 0.0, 1.0), clamp(oe_fog_strength, 0.0, 1.0));\n"
                                     "    color.rgb = mix(oe_fog_color.rgb, color.rgb, keep);\n"
                                     "}\n";

// After lighting, before anything that writes ids instead of colours (the
// pick cameras' functions come last of all).
const float s_fragmentOrder = 1.0e30f;
// The high order runs this after the other view-stage functions, so the varying holds the position
// as they left it.
const float s_vertexOrder = 1.0e30f;

} // namespace

// Pushes the fog's state of the camera being culled around the map node.
class FogEffect::CullCallback : public osg::NodeCallback
{
public:
    explicit CullCallback(FogEffect* effect) : _effect(effect) {}

    void operator()(osg::Node* node, osg::NodeVisitor* nv) override
    {
        // The strong reference keeps the effect, and with it the pushed state set, alive until the
        // traversal is over.
        osg::ref_ptr<FogEffect> effect;
        auto* cv = dynamic_cast<osgUtil::CullVisitor*>(nv);
        // Without a cull visitor, an effect, a fog or a matrix the children are still traversed;
        // returning at once would make the whole map disappear.
        if (!cv || !_effect.lock(effect) || !effect->_fog.valid() || !cv->getModelViewMatrix()) {
            traverse(node, nv);
            return;
        }
        // The model-view matrix takes the node's coordinates to the eye's, so the translation of
        // its inverse is the eye in the node's coordinates, which are later read as world
        // coordinates. Doubles matter here, as values can be as large as the earth's radius.
        const osg::Vec3d eye = osg::Matrixd::inverse(*cv->getModelViewMatrix()).getTrans();
        osg::StateSet* state = effect->stateFor(cv->getCurrentCamera(), eye);
        // Everything culled between push and pop inherits the fog uniforms; the two calls must
        // stay paired or the state would leak to sibling nodes.
        cv->pushStateSet(state);
        traverse(node, nv);
        cv->popStateSet();
    }

private:
    // A weak reference, because the effect owns this callback and a strong one would keep both
    // alive for good.
    osg::observer_ptr<FogEffect> _effect;
};

FogEffect::FogEffect() = default;

FogEffect::~FogEffect()
{
    uninstall();
}

void FogEffect::setFog(osg::Fog* fog)
{
    _fog = fog;
    if (_fog.valid())
        install();
    else
        uninstall();
}

void FogEffect::setFadeHeights(double fullBelow, double clearAbove)
{
    _full = fullBelow;
    // Keeps _clear at or above _full. With (5000, 1000) both become 5000, and strengthAt then
    // steps from 1 to 0 without reaching its division by zero.
    _clear = std::max(clearAbove, fullBelow);
}

float FogEffect::strengthAt(double height) const
{
    // Written as a negation so that a NaN height also gives full fog.
    if (!(height > _full))
        return 1.0f;
    if (height >= _clear)
        return 0.0f;
    // Smooth at both ends, so the fade has no edge a user would see.
    const double t = (height - _full) / (_clear - _full);
    // With full fog below 1000 and none above 5000, a height of 2000 gives t = 0.25 and a strength
    // of 1 - 0.0625 * 2.5 = 0.84.
    return static_cast<float>(1.0 - t * t * (3.0 - 2.0 * t));
}

void FogEffect::attach(MapNode* mapNode)
{
    if (_mapNode.get() == mapNode)
        return;
    // Has to run before _mapNode changes, because uninstall cleans up the node that _mapNode still
    // points to.
    uninstall();
    _mapNode = mapNode;
    if (_fog.valid())
        install();
}

void FogEffect::detach()
{
    uninstall();
    _mapNode = nullptr;
}

MapNode* FogEffect::getMapNode() const
{
    return const_cast<MapNode*>(_mapNode.get());
}

double FogEffect::getEyeHeight(const osg::Camera* camera) const
{
    std::lock_guard<std::mutex> lock(_viewsMutex);
    auto found = _views.find(camera);
    // NaN says that no height has been measured for this camera, which keeps it apart from a true
    // height of 0. Test for it with std::isnan, as NaN equals nothing.
    if (found == _views.end() || !found->second.culled)
        return std::numeric_limits<double>::quiet_NaN();
    return found->second.eyeHeight;
}

void FogEffect::install()
{
    osg::ref_ptr<MapNode> mapNode;
    // Both attach and setFog may call this in either order; the flag keeps the callback from being
    // added twice.
    if (_installed || !_mapNode.lock(mapNode))
        return;
    osg::StateSet* ss = mapNode->getOrCreateStateSet();
    // Has to be asked before getOrCreate, after which a program exists in either case. uninstall
    // uses the answer to decide whether the program may be removed.
    _madeProgram = VirtualProgram::get(ss) == nullptr;
    VirtualProgram* vp = VirtualProgram::getOrCreate(ss);
    vp->setFunction(s_vertexName, s_vertexSource, VirtualProgram::LOCATION_VERTEX_VIEW, s_vertexOrder);
    vp->setFunction(s_fragmentName, s_fragmentSource, VirtualProgram::LOCATION_FRAGMENT_LIGHTING, s_fragmentOrder);
    if (!_callback.valid())
        _callback = new CullCallback(this);
    mapNode->addCullCallback(_callback.get());
    _installed = true;
}

void FogEffect::uninstall()
{
    if (!_installed)
        return;
    // Cleared before the node is locked, so that a deleted map node, which leaves nothing to undo,
    // does not block the next install.
    _installed = false;
    osg::ref_ptr<MapNode> mapNode;
    if (!_mapNode.lock(mapNode))
        return;
    mapNode->removeCullCallback(_callback.get());
    osg::StateSet* ss = mapNode->getStateSet();
    if (VirtualProgram* vp = VirtualProgram::get(ss)) {
        vp->removeFunction(s_vertexName);
        vp->removeFunction(s_fragmentName);
        // A program made for the fog alone goes with it: the map node draws
        // with the pipeline it had before.
        if (_madeProgram && vp->getFunctionNames().empty())
            ss->removeAttribute(vp);
    }
    _madeProgram = false;
    // Drops the terrain heights measured on this map node, which would be wrong for the next one.
    std::lock_guard<std::mutex> lock(_viewsMutex);
    _views.clear();
}

// Updates the terrain cache in view, so the caller must hold _viewsMutex. When the map or the
// transform fails it returns 0, which strengthAt treats as full fog for any _full of 0 or more.
double FogEffect::heightAboveTerrain(View& view, const osg::Vec3d& eye) const
{
    osg::ref_ptr<MapNode> mapNode;
    if (!_mapNode.lock(mapNode) || !mapNode->getMapSRS())
        return 0.0;
    const SpatialReference* srs = mapNode->getMapSRS();
    osg::Vec3d local;
    if (!srs->transformFromWorld(eye, local))
        return 0.0;
    // The terrain under the eye is looked up again once the eye has moved by
    // a hundredth of its height (or ten metres), or while no tile answered.
    const double above = local.z() - (view.terrainKnown ? view.terrainHeight : 0.0);
    // At 50000 above the terrain the eye may move 500 before a new lookup; at 300 the floor of 10
    // applies instead of 3.
    const double tolerance = std::max(10.0, std::abs(above) * 0.01);
    if (!view.terrainKnown || (eye - view.lastEye).length() > tolerance) {
        double h = 0.0;
        Terrain* terrain = mapNode->getTerrain();
        // A failed lookup leaves terrainKnown false, so the height counts from the map's zero
        // level for now and the next cull asks again.
        view.terrainKnown = terrain && terrain->getHeight(srs, local.x(), local.y(), &h, nullptr);
        view.terrainHeight = view.terrainKnown ? h : 0.0;
        view.lastEye = eye;
    }
    return local.z() - view.terrainHeight;
}

// Finds or creates the camera's record, measures the eye's height and refreshes the uniforms. The
// lock covers all of it, so cameras culled in parallel take turns here.
osg::StateSet* FogEffect::stateFor(const osg::Camera* camera, const osg::Vec3d& eye)
{
    std::lock_guard<std::mutex> lock(_viewsMutex);
    auto found = _views.find(camera);
    if (found != _views.end() && found->second.camera.get() != camera) {
        // A camera gone since, at the same address.
        _views.erase(found);
        found = _views.end();
    }
    if (found == _views.end()) {
        // Records of deleted cameras are swept when a new camera appears, which keeps the map from
        // growing as cameras come and go.
        for (auto i = _views.begin(); i != _views.end();)
            i = i->second.camera.valid() ? std::next(i) : _views.erase(i);
        View& view = _views[camera];
        view.camera = camera;
        view.state = new osg::StateSet();
        // The uniforms are rewritten at every cull; DYNAMIC makes OSG hold back the next frame
        // until drawing has finished with them.
        view.state->setDataVariance(osg::Object::DYNAMIC);
        found = _views.find(camera);
    }
    View& view = found->second;
    view.eyeHeight = heightAboveTerrain(view, eye);
    view.culled = true;

    osg::StateSet* ss = view.state.get();
    // Not checked for null here: the cull callback calls this just when a fog is set.
    const osg::Fog* fog = _fog.get();
    auto uniform = [ss](const char* name, osg::Uniform::Type type) {
        osg::Uniform* u = ss->getUniform(name);
        if (!u) {
            u = new osg::Uniform(type, name);
            u->setDataVariance(osg::Object::DYNAMIC);
            ss->addUniform(u);
        }
        return u;
    };
    // The mode is passed as its GL number, which the fragment function compares. In linear mode
    // with start 100 and end 500, a fragment at 200 keeps (500 - 200) / 400 = 0.75 of its colour
    // at full strength.
    uniform(modeUniformName(), osg::Uniform::INT)->set(static_cast<int>(fog->getMode()));
    uniform(densityUniformName(), osg::Uniform::FLOAT)->set(fog->getDensity());
    uniform(startUniformName(), osg::Uniform::FLOAT)->set(fog->getStart());
    uniform(endUniformName(), osg::Uniform::FLOAT)->set(fog->getEnd());
    uniform(colorUniformName(), osg::Uniform::FLOAT_VEC4)->set(fog->getColor());
    uniform(strengthUniformName(), osg::Uniform::FLOAT)->set(strengthAt(view.eyeHeight));
    return ss;
}

} // namespace Util
} // namespace osgEarth
