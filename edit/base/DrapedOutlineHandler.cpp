/*
 * Builds one draped polygon feature from the given look and edits its points in place.
 * terrainUnderMouse turns a window position into a map point; moveOutlinePoint and fixOutlinePoint
 * then store points, sharing the caller's rubberBand flag, where true means the last point is
 * provisional. Neither of them marks the node dirty; clearOutline does.
 */
#include "DrapedOutlineHandler.h"

#include "FeatureNodeStruct.h"

#include <osg/StateSet>
#include <osgEarth/Terrain>
#include <osgEarthFeatures/GeometryCompiler>
#include <osgEarthSymbology/AltitudeSymbol>
#include <osgEarthSymbology/Geometry>
#include <osgEarthSymbology/LineSymbol>
#include <osgEarthSymbology/PolygonSymbol>
#include <osgEarthSymbology/RenderSymbol>
#include <osgViewer/View>

using namespace osgEarth;
using namespace osgEarth::Symbology;

DrapedOutlineHandler::DrapedOutlineHandler(osg::ref_ptr<MapNode> node, const Look& look) : mapNode(node)
{
    Style style;
    LineSymbol* line = style.getOrCreate<LineSymbol>();
    line->stroke()->color() = look.stroke;
    line->stroke()->width() = look.width;
    line->tessellation() = look.tessellation;
    style.getOrCreate<PolygonSymbol>()->fill()->color() = look.fill;
    AltitudeSymbol* altitude = style.getOrCreate<AltitudeSymbol>();
    altitude->clamping() = AltitudeSymbol::CLAMP_TO_TERRAIN;
    altitude->technique() = AltitudeSymbol::TECHNIQUE_DRAPE;
    RenderSymbol* render = style.getOrCreate<RenderSymbol>();
    render->lighting() = false;
    if (look.depthBias > 0.0f) {
        render->depthOffset()->enabled() = true;
        render->depthOffset()->minBias() = look.depthBias;
    }

    // Without a map node the feature gets a null SRS. The style travels with the feature; the node
    // below is given an empty one.
    feature = new Features::Feature(new Symbology::Polygon, mapNode.valid() ? mapNode->getMapSRS() : nullptr, style);
    feature->geoInterp() = GEOINTERP_GREAT_CIRCLE;
    featureNode =
        new Annotation::FeatureNode(mapNode.get(), feature.get(), Style(), Features::GeometryCompilerOptions());
    featureNode->getOrCreateStateSet()->setMode(GL_LIGHTING, osg::StateAttribute::OFF);
    if (mapNode.valid()) {
        mapNode->addChild(featureNode.get());
    }
}

void DrapedOutlineHandler::clearOutline()
{
    if (feature.valid() && feature->getGeometry()) {
        feature->getGeometry()->clear();
    }
    if (featureNode.valid()) {
        featureNode->dirty();
    }
}

void DrapedOutlineHandler::detachOutline()
{
    if (mapNode.valid() && featureNode.valid()) {
        mapNode->removeChild(featureNode.get());
    }
    // The feature itself stays, so a later clearOutline still empties the geometry and just skips
    // the node.
    featureNode = nullptr;
}

bool DrapedOutlineHandler::terrainUnderMouse(osgGA::GUIActionAdapter& aa, float x, float y, GeoPoint& out) const
{
    auto* view = dynamic_cast<osgViewer::View*>(aa.asView());
    osg::Vec3d world;
    // Tested left to right, so the terrain is queried only when view, map node and terrain exist;
    // on failure out is left untouched.
    if (!view || !mapNode.valid() || !mapNode->getTerrain() ||
        !mapNode->getTerrain()->getWorldCoordsUnderMouse(view, x, y, world)) {
        return false;
    }
    out.fromWorld(mapNode->getMapSRS(), world);
    out = FeatureNodeStruct::getHeightGeoPoint(out, mapNode.get());
    return true;
}

void DrapedOutlineHandler::fixOutlinePoint(const osg::Vec3d& point, bool& rubberBand)
{
    Geometry* outline = feature->getGeometry();
    if (rubberBand) {
        // back() needs a non-empty outline, so a tool that empties the outline must also reset its
        // flag to false.
        outline->back() = point;
        rubberBand = false;
    } else {
        outline->push_back(point);
    }
}

void DrapedOutlineHandler::moveOutlinePoint(const osg::Vec3d& point, bool& rubberBand)
{
    Geometry* outline = feature->getGeometry();
    if (rubberBand) {
        outline->back() = point;
    } else {
        // After two fixed points the first move appends a third; later moves overwrite it, so the
        // count stays 3 until a click.
        outline->push_back(point);
        rubberBand = true;
    }
}
