#include "MaskLayerMouseHandler.h"

#include "AddNodeDlg.h"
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

MaskLayerMouseHandler::MaskLayerMouseHandler(AddNodeDlg* dlg, osg::ref_ptr<MapNode> mapNode)
    : dlg(dlg), mapNode(mapNode)
{
    Style style;
    LineSymbol* line = style.getOrCreate<LineSymbol>();
    line->stroke()->color() = osgEarth::Color(1, 1, 0, 1);
    line->stroke()->width() = 3.0f;
    line->tessellation() = 20;
    style.getOrCreate<PolygonSymbol>()->fill()->color() = osgEarth::Color(0.5, 0.5, 1, 1);
    AltitudeSymbol* altitude = style.getOrCreate<AltitudeSymbol>();
    altitude->clamping() = AltitudeSymbol::CLAMP_TO_TERRAIN;
    altitude->technique() = AltitudeSymbol::TECHNIQUE_DRAPE;
    RenderSymbol* render = style.getOrCreate<RenderSymbol>();
    render->lighting() = false;
    render->depthOffset()->enabled() = true;
    render->depthOffset()->minBias() = 100000.0f;

    feature = new Features::Feature(new Symbology::Polygon, mapNode.valid() ? mapNode->getMapSRS() : nullptr, style);
    feature->geoInterp() = GEOINTERP_GREAT_CIRCLE;
    featureNode =
        new Annotation::FeatureNode(mapNode.get(), feature.get(), Style(), Features::GeometryCompilerOptions());
    featureNode->getOrCreateStateSet()->setMode(GL_LIGHTING, osg::StateAttribute::OFF);
    if (mapNode.valid()) {
        mapNode->addChild(featureNode.get());
    }
}

bool MaskLayerMouseHandler::pointUnderMouse(const osgGA::GUIEventAdapter& ea, osgGA::GUIActionAdapter& aa,
                                            GeoPoint& out)
{
    auto* view = dynamic_cast<osgViewer::View*>(aa.asView());
    osg::Vec3d world;
    if (!view || !mapNode.valid() || !mapNode->getTerrain() ||
        !mapNode->getTerrain()->getWorldCoordsUnderMouse(view, ea.getX(), ea.getY(), world)) {
        return false;
    }
    out.fromWorld(mapNode->getMapSRS(), world);
    out = FeatureNodeStruct::getHeightGeoPoint(out, mapNode.get());
    return true;
}

bool MaskLayerMouseHandler::handle(const osgGA::GUIEventAdapter& ea, osgGA::GUIActionAdapter& aa)
{
    Geometry* geometry = feature->getGeometry();
    const bool left = ea.getButton() == osgGA::GUIEventAdapter::LEFT_MOUSE_BUTTON;
    switch (ea.getEventType()) {
    case osgGA::GUIEventAdapter::PUSH:
        if (left) {
            pressed = true;
            downX = ea.getX();
            downY = ea.getY();
        }
        return false;
    case osgGA::GUIEventAdapter::RELEASE: {
        if (!left) {
            return false;
        }
        GeoPoint point;
        if (pressed && std::fabs(ea.getX() - downX) <= 1e-6 && std::fabs(ea.getY() - downY) <= 1e-6 &&
            pointUnderMouse(ea, aa, point)) {
            const osg::Vec3d flat(point.x(), point.y(), 0.0);
            if (!drawing) {
                finished = false;
                clear();
                drawing = true;
                geometry->push_back(flat);
            }
            points.append(point);
            if (drawing) {
                if (moving) {
                    geometry->back() = flat;
                    moving = false;
                } else {
                    geometry->push_back(flat);
                }
                featureNode->dirty();
                if (finished) {
                    drawing = false;
                }
                aa.requestRedraw();
            }
        }
        pressed = false;
        return false;
    }
    case osgGA::GUIEventAdapter::DOUBLECLICK:
        if (left && drawing) {
            if (points.size() > 2 && dlg) {
                dlg->mapClick(QList<GeoPoint>(points));
            }
            finished = true;
            aa.requestRedraw();
            return true;
        }
        return false;
    case osgGA::GUIEventAdapter::MOVE:
        if (drawing) {
            GeoPoint point;
            if (pointUnderMouse(ea, aa, point)) {
                const osg::Vec3d flat(point.x(), point.y(), 0.0);
                if (moving) {
                    geometry->back() = flat;
                } else {
                    geometry->push_back(flat);
                    moving = true;
                }
                featureNode->dirty();
                aa.requestRedraw();
            }
        }
        return false;
    default:
        return false;
    }
}

void MaskLayerMouseHandler::clear()
{
    if (feature.valid() && feature->getGeometry()) {
        feature->getGeometry()->clear();
    }
    points.clear();
    if (featureNode.valid()) {
        featureNode->dirty();
    }
    moving = false;
    drawing = false;
}

void MaskLayerMouseHandler::removeNode()
{
    if (!featureNode.valid()) {
        return;
    }
    clear();
    if (mapNode.valid()) {
        mapNode->removeChild(featureNode.get());
    }
    featureNode = nullptr;
}
