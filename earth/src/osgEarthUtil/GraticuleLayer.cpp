/*
 * Draws a graticule in two parts: lines computed by shader functions on the terrain surface, and
 * text labels in a scene graph group of its own. Subclasses supply the coverage function, extra
 * uniforms, look and labels. setMapNode installs the line effect on the terrain engine. The label
 * callback notes the eye's position while culling and rebuilds the labels in an update traversal
 * once the eye has moved enough; the noted and built views are shared under _viewMutex.
 */
#include <osgEarthUtil/GraticuleLayer>

#include <osgEarth/MapNode>
#include <osgEarth/Registry>
#include <osgEarth/SpatialReference>
#include <osgEarth/TerrainEngineNode>
#include <osgEarth/VirtualProgram>

#include <osg/ClusterCullingCallback>
#include <osg/Depth>
#include <osg/MatrixTransform>
#include <osgText/Text>
#include <osgUtil/CullVisitor>

#include <cmath>
#include <regex>

namespace osgEarth {
namespace Util {

namespace {

// The dollar sign is escaped because it means end of input in a regular expression. A dollar sign
// in the prefix itself would be read as a replacement pattern.
std::string withPrefix(std::string text, const std::string& prefix)
{
    return std::regex_replace(text, std::regex("\\$P"), prefix);
}

// Helpers every coverage function may call, named after its graticule so
// that several graticules can be linked into one program.
const char* const s_helpers = "uniform float $P_target;\n"
                              "float $P_lines(float coord, float spacing, float offset, float hw)\n"
                              "{\n"
                              "    float f = (coord - offset) / spacing;\n"
                              "    float d = abs(f - floor(f + 0.5));\n"
                              "    float w = max(fwidth(f), 1e-7);\n"
                              "    return 1.0 - smoothstep(hw - 0.5, hw + 0.5, d / w);\n"
                              "}\n"
                              "float $P_line(float coord, float value, float hw)\n"
                              "{\n"
                              "    float w = max(fwidth(coord), 1e-9);\n"
                              "    return 1.0 - smoothstep(hw - 0.5, hw + 0.5, abs(coord - value) / w);\n"
                              "}\n"
                              "float $P_fade(float spacingPx)\n"
                              "{\n"
                              "    return smoothstep($P_target * 0.25, $P_target * 0.5, spacingPx);\n"
                              "}\n";

// Relies on the terrain supplying longitude and latitude in texture coordinate set 2; the coverage
// functions take them as degrees.
const char* const s_vertex = "varying vec2 $P_lonlat;\n"
                             "void $P_vertex(inout vec4 vertex)\n"
                             "{\n"
                             "    $P_lonlat = gl_MultiTexCoord2.xy;\n"
                             "}\n";

// Half the line width goes to the coverage function, with at least half a pixel. For a width of 2,
// hw is 1: a fragment 0.3 pixels from the line is fully covered and one at 1 pixel is half
// covered, which smooths the edge.
const char* const s_fragment = "varying vec2 $P_lonlat;\n"
                               "uniform vec4 $P_color;\n"
                               "uniform float $P_width;\n"
                               "void $P_fragment(inout vec4 color)\n"
                               "{\n"
                               "    float c = $P_coverage($P_lonlat, max($P_width, 1.0) * 0.5);\n"
                               "    color.rgb = mix(color.rgb, $P_color.rgb, clamp(c * $P_color.a, 0.0, 1.0));\n"
                               "}\n";

} // namespace

// The lines: shader functions and uniforms on the terrain's surface.
class GraticuleLayer::Effect : public TerrainEffect
{
public:
    // Used to build the function names both when installing and when removing, so it must not
    // change while the effect is installed.
    std::string prefix;
    std::string coverage;
    std::vector<osg::ref_ptr<osg::Uniform>> uniforms;

    void onInstall(TerrainEngineNode* engine) override
    {
        osg::StateSet* ss = engine->getSurfaceStateSet();
        for (const auto& u : uniforms)
            ss->addUniform(u.get());
        VirtualProgram* vp = VirtualProgram::getOrCreate(ss);
        vp->setFunction(prefix + "_vertex", withPrefix(s_vertex, prefix), VirtualProgram::LOCATION_VERTEX_MODEL);
        // The helpers and the coverage go in the colouring function's shader;
        // over the image layers and contours, under draped overlays.
        vp->setFunction(prefix + "_fragment", withPrefix(s_helpers, prefix) + coverage + withPrefix(s_fragment, prefix),
                        VirtualProgram::LOCATION_FRAGMENT_COLORING, 0.5f);
    }

    void onUninstall(TerrainEngineNode* engine) override
    {
        osg::StateSet* ss = engine->getSurfaceStateSet();
        for (const auto& u : uniforms)
            ss->removeUniform(u.get());
        // Uses get instead of getOrCreate, so removal does not leave a new, empty program behind.
        if (VirtualProgram* vp = VirtualProgram::get(ss)) {
            for (const char* part : {"_vertex", "_fragment"})
                vp->removeFunction(prefix + part);
        }
    }

protected:
    ~Effect() override = default;
};

// Notes the point under the eye in the cull traversal and makes the labels
// for it in the next update traversal.
class GraticuleLayer::ViewCallback : public osg::NodeCallback
{
public:
    explicit ViewCallback(GraticuleLayer* layer) : _layer(layer) {}

    void operator()(osg::Node* node, osg::NodeVisitor* nv) override
    {
        osg::ref_ptr<GraticuleLayer> layer;
        // With the layer gone there is nothing to note, but the children must still be traversed.
        if (!_layer.lock(layer)) {
            traverse(node, nv);
            return;
        }
        if (nv->getVisitorType() == osg::NodeVisitor::CULL_VISITOR) {
            osg::ref_ptr<MapNode> mapNode;
            layer->_mapNode.lock(mapNode);
            const SpatialReference* srs = mapNode.valid() ? mapNode->getMapSRS() : nullptr;
            if (srs) {
                const osg::Vec3d eye = nv->getEyePoint();
                GeoPoint p;
                if (p.fromWorld(srs, eye)) {
                    const GeoPoint geo = p.transform(srs->getGeographicSRS());
                    if (geo.isValid()) {
                        // Culling may run on another thread than updating, so the view is written
                        // as a whole under the lock. If several cameras cull the node, the last
                        // one decides where the labels go.
                        std::lock_guard<std::mutex> lock(layer->_viewMutex);
                        layer->_hasView = true;
                        layer->_viewLon = geo.x();
                        layer->_viewLat = geo.y();
                        // The altitude serves as the range; at least 1 keeps it positive when the
                        // eye is at or below the zero level, as a negative range means "not
                        // built".
                        layer->_viewRange = std::max(1.0, p.z());
                    }
                }
            }
        } else if (nv->getVisitorType() == osg::NodeVisitor::UPDATE_VISITOR) {
            double lon, lat, range;
            bool rebuild = false;
            {
                // The lock covers just the copy and the test. updateLabels takes the same mutex,
                // which is not recursive, so calling it from inside this block would deadlock.
                std::lock_guard<std::mutex> lock(layer->_viewMutex);
                lon = layer->_viewLon;
                lat = layer->_viewLat;
                range = layer->_viewRange;
                // Moved by a tenth of the range, or nearer or farther by a quarter.
                const double moved = std::hypot(lon - layer->_builtLon, lat - layer->_builtLat) * 111000.0;
                // A negative built range forces a rebuild. With labels built at 10000, they stay
                // while the range is within 7500 to 12500 and the eye has moved no more than a
                // tenth of its present range.
                rebuild = layer->_hasView && (layer->_builtRange < 0 || moved > 0.1 * range ||
                                              std::fabs(range - layer->_builtRange) > 0.25 * layer->_builtRange);
            }
            if (rebuild)
                layer->updateLabels(lon, lat, range);
        }
        traverse(node, nv);
    }

private:
    // Weak, because the layer owns the node that holds this callback, and a strong reference would
    // close a cycle.
    osg::observer_ptr<GraticuleLayer> _layer;
};

GraticuleLayer::GraticuleLayer(VisibleLayerOptions* optionsPtr)
    : VisibleLayer(optionsPtr), _node(new osg::Group()), _labels(new osg::Group())
{
    _node->addChild(_labels.get());
    osg::ref_ptr<ViewCallback> cb = new ViewCallback(this);
    // The same callback object serves both traversals and tells them apart by the visitor's type.
    _node->setCullCallback(cb.get());
    _node->setUpdateCallback(cb.get());
    osg::StateSet* ss = _node->getOrCreateStateSet();
    // PROTECTED stops an override higher in the scene from lighting the labels.
    ss->setMode(GL_LIGHTING, osg::StateAttribute::OFF | osg::StateAttribute::PROTECTED);
    // Terrain therefore cannot hide labels, which is why geocentric maps need the horizon test in
    // updateLabels. The high bin number draws them after the usual bins.
    ss->setMode(GL_DEPTH_TEST, osg::StateAttribute::OFF);
    ss->setRenderBinDetails(110, "RenderBin");
}

GraticuleLayer::~GraticuleLayer()
{
    // The engine holds the effect too and may outlive the layer, so without this the lines would
    // stay on the terrain.
    osg::ref_ptr<TerrainEngineNode> engine;
    if (_effect.valid() && _engine.lock(engine))
        engine->removeEffect(_effect.get());
}

MapNode* GraticuleLayer::getMapNode() const
{
    osg::ref_ptr<MapNode> node;
    _mapNode.lock(node);
    return node.get();
}

osg::ref_ptr<GraticuleLayer::Effect> GraticuleLayer::makeEffect() const
{
    osg::ref_ptr<Effect> effect = new Effect();
    // The prefix comes first, since the coverage source and the uniform names are built from it.
    effect->prefix = shaderPrefix();
    effect->coverage = coverageSource(effect->prefix);
    effect->uniforms.push_back(new osg::Uniform((effect->prefix + "_color").c_str(), lineColor()));
    effect->uniforms.push_back(new osg::Uniform((effect->prefix + "_width").c_str(), lineWidth()));
    effect->uniforms.push_back(new osg::Uniform((effect->prefix + "_target").c_str(), targetSpacing()));
    // Lets a subclass add what its coverage source declares, such as the resolution list of
    // GeodeticGraticule.
    addUniforms(effect->prefix, effect->uniforms);
    return effect;
}

void GraticuleLayer::setMapNode(MapNode* mapNode)
{
    osg::ref_ptr<TerrainEngineNode> engine;
    _engine.lock(engine);
    TerrainEngineNode* next = mapNode ? mapNode->getTerrainEngine() : nullptr;
    _mapNode = mapNode;
    // The engine is unchanged and the effect already sits on it, or there was and is no engine:
    // the new map node pointer is all that needed updating.
    if (engine.get() == next && (_effect.valid() || !next))
        return;
    // Taken off the old engine before _engine is overwritten, as its state set would otherwise
    // keep the functions and uniforms.
    if (engine.valid() && _effect.valid())
        engine->removeEffect(_effect.get());
    _engine = next;
    if (!next) {
        _effect = nullptr;
        return;
    }
    // Made here and not in the constructor, where virtual calls would not reach the subclass that
    // supplies the shader parts. An existing effect moves on to the new engine.
    if (!_effect.valid())
        _effect = makeEffect();
    next->addEffect(_effect.get());
    // Labels for the new map are made at its next view.
    std::lock_guard<std::mutex> lock(_viewMutex);
    // A negative range makes ViewCallback rebuild at the next update, however little the eye has
    // moved.
    _builtRange = -1;
}

void GraticuleLayer::updateLabels(double lon, double lat, double range)
{
    {
        // Recorded before the work starts and even if no label results, so a map without a usable
        // reference system is not retried every frame.
        std::lock_guard<std::mutex> lock(_viewMutex);
        _builtLon = lon;
        _builtLat = lat;
        _builtRange = range;
    }
    osg::ref_ptr<MapNode> mapNode;
    _mapNode.lock(mapNode);
    osg::ref_ptr<osg::Group> labels = new osg::Group();
    const SpatialReference* srs = mapNode.valid() ? mapNode->getMapSRS() : nullptr;
    if (srs) {
        const SpatialReference* wgs84 = SpatialReference::create("wgs84");
        const bool geocentric = mapNode->isGeocentric();
        for (const Label& label : createLabels(lon, lat, range)) {
            GeoPoint point(wgs84, label.lon, label.lat, 0.0, ALTMODE_ABSOLUTE);
            GeoPoint mapPoint;
            osg::Matrixd l2w;
            // Points that the map's reference system cannot express are skipped, and the other
            // labels still appear.
            if (!point.transform(srs, mapPoint) || !mapPoint.createLocalToWorld(l2w))
                continue;
            osg::ref_ptr<osgText::Text> text = new osgText::Text();
            text->setFont(Registry::instance()->getDefaultFont());
            text->setText(label.text, osgText::String::ENCODING_UTF8);
            // The character size counts in screen pixels, so labels keep their size at any range.
            text->setCharacterSizeMode(osgText::Text::SCREEN_COORDS);
            text->setCharacterSize(labelSize());
            text->setAxisAlignment(osgText::Text::SCREEN);
            text->setAlignment(osgText::Text::CENTER_CENTER);
            text->setColor(labelColor());
            text->setBackdropType(osgText::Text::OUTLINE);
            text->setBackdropColor(osg::Vec4(0, 0, 0, 0.8f));
            // Places the text's origin at the point with z pointing up. The culling callback below
            // relies on that: its normal (0, 0, 1) is the local vertical, and a deviation of 0
            // hides the label once the eye drops below the plane through the point.
            osg::ref_ptr<osg::MatrixTransform> xform = new osg::MatrixTransform(l2w);
            xform->addChild(text.get());
            // Hidden while the point is below the eye's horizon.
            if (geocentric)
                xform->setCullCallback(new osg::ClusterCullingCallback(osg::Vec3(0, 0, 0), osg::Vec3(0, 0, 1), 0.0f));
            labels->addChild(xform.get());
        }
    }
    // The new group is filled completely and then swapped in with one call. replaceChild looks for
    // the old group, so _labels must change after it.
    _node->replaceChild(_labels.get(), labels.get());
    _labels = labels;
}

} // namespace Util
} // namespace osgEarth
