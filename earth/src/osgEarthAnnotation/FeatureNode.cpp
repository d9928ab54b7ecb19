/*
 * Draws one vector feature on the map and keeps its geometry in the config as text. The feature
 * comes from the caller or is parsed from WKT in the config constructor. rebuild() works on a copy
 * of it, sending it through the geometry compiler when there is a style and through drawPlain()
 * when there is none. The config holds geographic coordinates where the conversion succeeds, while
 * the feature itself may be in the map's projection.
 */
#include <osgEarthAnnotation/FeatureNode>

#include "AnnotationDrawing.h"

#include <osgEarth/MapNode>
#include <osgEarth/StringUtils>
#include <osgEarthFeatures/FilterContext>
#include <osgEarthFeatures/GeometryUtils>
#include <osgEarthFeatures/Session>

namespace osgEarth {
namespace Annotation {

using namespace Features;
using namespace Symbology;

FeatureNode::FeatureNode()
{
    _conf.setKey("feature");
}

FeatureNode::FeatureNode(Feature* feature, const Style& style, const GeometryCompilerOptions& options,
                         StyleSheet* styleSheet)
    : FeatureNode(nullptr, feature, style, options, styleSheet)
{
}

FeatureNode::FeatureNode(MapNode* mapNode, Feature* feature, const Style& style, const GeometryCompilerOptions& options,
                         StyleSheet* styleSheet)
    : _options(options), _styleSheet(styleSheet)
{
    _conf.setKey("feature");
    AnnotationNode::setMapNode(mapNode);
    _feature = feature;
    // The style is set last, because applying it rebuilds the drawing and the feature has to be
    // there by then.
    writeGeometry();
    AnnotationNode::setStyle(style);
}

FeatureNode::FeatureNode(MapNode* mapNode, const Config& conf, const osgDB::Options* options)
    : AnnotationNode(conf, options)
{
    _conf.setKey("feature");
    AnnotationNode::setMapNode(mapNode);
    // Text that does not parse leaves the node without a feature, and rebuild() then draws
    // nothing.
    osg::ref_ptr<Geometry> geom = GeometryUtils::geometryFromWKT(conf.value("geometry"));
    if (geom.valid()) {
        // A config without "srs" is read as wgs84. A name that cannot be resolved falls back to
        // the geographic system of the map.
        const SpatialReference* srs = SpatialReference::create(conf.value("srs", "wgs84"));
        if (!srs)
            srs = detail::mapSRS(mapNode)->getGeographicSRS();
        _feature = new Feature(geom.get(), srs);
        // The feature's own default stays when the key is absent. When it is present, any value
        // other than "rhumbline" selects the great circle.
        if (conf.hasValue("geointerp"))
            _feature->geoInterp() =
                ciEquals(conf.value("geointerp"), "rhumbline") ? GEOINTERP_RHUMB_LINE : GEOINTERP_GREAT_CIRCLE;
        // Coordinates come in the degrees of the globe: a projected map draws
        // them in its own projection.
        const SpatialReference* map = mapNode ? mapNode->getMapSRS() : nullptr;
        if (map && !srs->isEquivalentTo(map))
            _feature->transform(map);
    }
    rebuild();
}

void FeatureNode::setFeature(Feature* feature)
{
    _feature = feature;
    writeGeometry();
    rebuild();
}

void FeatureNode::setMapNode(MapNode* mapNode)
{
    AnnotationNode::setMapNode(mapNode);
}

void FeatureNode::writeGeometry()
{
    if (!_feature.valid() || !_feature->getGeometry())
        return;
    // The document keeps geographic degrees whatever the map draws in.
    osg::ref_ptr<Geometry> geom = _feature->getGeometry()->clone();
    const SpatialReference* srs = _feature->getSRS();
    if (srs && !srs->isGeographic()) {
        // The transform changes a feature in place, so it runs on a copy and the live feature
        // keeps its projection.
        osg::ref_ptr<Feature> copy = new Feature(*_feature);
        // Geometry and reference system change together. If the transform fails, both stay as they
        // were and the config still holds a matching pair.
        if (copy->transform(srs->getGeographicSRS())) {
            geom = copy->getGeometry()->clone();
            srs = srs->getGeographicSRS();
        }
    }
    _conf.set("geometry", GeometryUtils::geometryToWKT(geom.get()));
    if (srs)
        _conf.set("srs", srs->getHorizInitString());
}

void FeatureNode::rebuild()
{
    // Old content goes first, so a feature that is missing or cannot be drawn leaves an empty node
    // and not a stale picture.
    if (_content.valid()) {
        removeChild(_content.get());
        _content = nullptr;
    }
    if (!_feature.valid() || !_feature->getGeometry() || !_feature->getSRS())
        return;

    // The node's own style wins over the one embedded in the feature, which is used only when the
    // node's is empty.
    Style style = _style;
    if (style.empty() && _feature->style().isSet())
        style = _feature->style().get();

    MapNode* mapNode = getMapNode();
    // The session gives the compiler the map and the style sheet. A style sheet alone is enough to
    // make one; with neither, the compiler gets null.
    osg::ref_ptr<Session> session;
    if (mapNode)
        session = new Session(mapNode, _styleSheet.get());
    else if (_styleSheet.valid())
        session = new Session(static_cast<const Map*>(nullptr), _styleSheet.get());
    GeometryCompiler compiler(_options, session.get());
    // drawPlain() overwrites the vertices it is given, so the drawing is made from a copy and
    // _feature can be used again for the next rebuild.
    osg::ref_ptr<Feature> drawn = new Feature(*_feature);
    if (!style.empty()) {
        _content = compiler.compile(drawn.get(), style, FilterContext());
    } else {
        // Without a style the feature draws in the annotations' plain look.
        _content = drawPlain(drawn.get(), mapNode);
    }
    if (_content.valid())
        addChild(_content.get());
}

osg::Node* FeatureNode::drawPlain(Feature* drawn, MapNode* mapNode) const
{
    const SpatialReference* map = mapNode ? mapNode->getMapSRS() : nullptr;
    if (map && !drawn->getSRS()->isEquivalentTo(map) && !drawn->transform(map))
        return nullptr;
    const SpatialReference* srs = drawn->getSRS();

    // Flattens nested geometry with an explicit stack. Holes belong to their polygon and are not
    // components, so they are added separately: a multi-geometry of a line and a polygon with one
    // hole gives three parts.
    std::vector<Geometry*> parts;
    std::vector<Geometry*> stack{drawn->getGeometry()};
    while (!stack.empty()) {
        Geometry* g = stack.back();
        stack.pop_back();
        if (MultiGeometry* m = dynamic_cast<MultiGeometry*>(g)) {
            for (auto& p : m->getComponents())
                stack.push_back(p.get());
            continue;
        }
        parts.push_back(g);
        if (Polygon* poly = dynamic_cast<Polygon*>(g))
            for (auto& hole : poly->getHoles())
                parts.push_back(hole.get());
    }
    osg::BoundingBoxd box;
    for (Geometry* g : parts) {
        for (osg::Vec3d& v : *g) {
            osg::Vec3d world;
            if (srs->transformToWorld(v, world))
                v = world;
            box.expandBy(v);
        }
    }
    // No vertex was found, so there is nothing to centre or draw.
    if (!box.valid())
        return nullptr;
    // Vertices are stored relative to the centre of their box and the transform adds it back. Near
    // 6,400,000 a float moves in steps of 0.5, so full world coordinates would make the outline
    // jitter.
    const osg::Vec3d origin = box.center();
    for (Geometry* g : parts)
        for (osg::Vec3d& v : *g)
            v -= origin;

    osg::ref_ptr<osg::MatrixTransform> xform = new osg::MatrixTransform(osg::Matrixd::translate(origin));
    xform->addChild(detail::drawGeometry(drawn->getGeometry(), Style()));
    // Handed over without a reference of its own; the caller's _content takes ownership.
    return xform.release();
}

} // namespace Annotation
} // namespace osgEarth
