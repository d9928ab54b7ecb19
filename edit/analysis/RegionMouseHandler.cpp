#include "RegionMouseHandler.h"

#include "FeatureNodeStruct.h"

#include <cmath>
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

RegionMouseHandler::RegionMouseHandler(osg::ref_ptr<MapNode> node, float fillAlpha) : mapNode(node)
{
    Style style;
    LineSymbol* line = style.getOrCreate<LineSymbol>();
    line->stroke()->color() = osgEarth::Color::Green;
    line->stroke()->width() = 2.0f;
    line->tessellation() = 12;
    style.getOrCreate<PolygonSymbol>()->fill()->color() = osgEarth::Color(1, 0, 0, fillAlpha);
    AltitudeSymbol* altitude = style.getOrCreate<AltitudeSymbol>();
    altitude->clamping() = AltitudeSymbol::CLAMP_TO_TERRAIN;
    altitude->technique() = AltitudeSymbol::TECHNIQUE_DRAPE;
    style.getOrCreate<RenderSymbol>()->lighting() = false;

    feature = new Features::Feature(new Symbology::Polygon, mapNode.valid() ? mapNode->getMapSRS() : nullptr, style);
    feature->geoInterp() = GEOINTERP_GREAT_CIRCLE;
    featureNode =
        new Annotation::FeatureNode(mapNode.get(), feature.get(), Style(), Features::GeometryCompilerOptions());
    featureNode->getOrCreateStateSet()->setMode(GL_LIGHTING, osg::StateAttribute::OFF);
    if (mapNode.valid()) {
        mapNode->addChild(featureNode.get());
    }
}

bool RegionMouseHandler::pick(osgGA::GUIActionAdapter& aa, float x, float y, osg::Vec3d& out) const
{
    if (picker) {
        return picker(aa, x, y, out);
    }
    auto* view = dynamic_cast<osgViewer::View*>(aa.asView());
    osg::Vec3d world;
    if (!view || !mapNode.valid() || !mapNode->getTerrain() ||
        !mapNode->getTerrain()->getWorldCoordsUnderMouse(view, x, y, world)) {
        return false;
    }
    GeoPoint point;
    point.fromWorld(mapNode->getMapSRS(), world);
    point = FeatureNodeStruct::getHeightGeoPoint(point, mapNode.get());
    out.set(point.x(), point.y(), point.z());
    return true;
}

void RegionMouseHandler::newRegion()
{
    if (feature.valid() && feature->getGeometry()) {
        feature->getGeometry()->clear();
    }
    points.clear();
    if (featureNode.valid()) {
        featureNode->dirty();
    }
    rubberBand = false;
    drawing = false;
    removeResult();
}

void RegionMouseHandler::close()
{
    if (!featureNode.valid()) {
        return;
    }
    newRegion();
    if (mapNode.valid()) {
        mapNode->removeChild(featureNode.get());
    }
    featureNode = nullptr;
}

bool RegionMouseHandler::handle(const osgGA::GUIEventAdapter& ea, osgGA::GUIActionAdapter& aa)
{
    if (ignoring() || !featureNode.valid()) {
        return false;
    }
    Geometry* outline = feature->getGeometry();
    const bool left = ea.getButton() == osgGA::GUIEventAdapter::LEFT_MOUSE_BUTTON;
    switch (ea.getEventType()) {
    case osgGA::GUIEventAdapter::PUSH:
        if (left) {
            pressX = ea.getX();
            pressY = ea.getY();
        }
        return false;
    case osgGA::GUIEventAdapter::RELEASE: {
        if (!left || std::fabs(ea.getX() - pressX) > 1e-6 || std::fabs(ea.getY() - pressY) > 1e-6) {
            return false; // a drag turns the view
        }
        osg::Vec3d point;
        if (!pick(aa, ea.getX(), ea.getY(), point)) {
            return false;
        }
        const bool first = !drawing;
        if (first) {
            finished = false;
            newRegion();
            drawing = true;
            outline->push_back(point);
        }
        points.append(point);
        if (!first) {
            if (rubberBand) {
                outline->back() = point;
                rubberBand = false;
            } else {
                outline->push_back(point);
            }
        }
        featureNode->dirty();
        if (finished) {
            drawing = false;
        }
        aa.requestRedraw();
        return false;
    }
    case osgGA::GUIEventAdapter::DOUBLECLICK:
        if (!left || !drawing) {
            return false;
        }
        if (points.size() > 2) {
            regionFinished(QList<osg::Vec3d>(points));
        }
        finished = true;
        aa.requestRedraw();
        return true;
    case osgGA::GUIEventAdapter::MOVE: {
        if (!drawing) {
            return false;
        }
        osg::Vec3d point;
        if (!pick(aa, ea.getX(), ea.getY(), point)) {
            return false;
        }
        point.z() = 0.0; // draped
        if (rubberBand) {
            outline->back() = point;
        } else {
            outline->push_back(point);
            rubberBand = true;
        }
        featureNode->dirty();
        aa.requestRedraw();
        return false;
    }
    default:
        return false;
    }
}
