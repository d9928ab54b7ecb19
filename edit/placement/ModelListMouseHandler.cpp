/*
 * Turns mouse events in the globe's window into map points and hands them to the dialog. A click
 * goes through pickPoint, which combines a terrain pick with a scene intersection, while a move
 * asks the terrain alone; both results pass through geographic before the dialog sees them. The
 * press position is kept between events so that a release can tell a click from a drag. The dialog
 * pointer is plain and is nulled by the dialog's destructor, so handle tests it before use.
 */
#include "ModelListMouseHandler.h"

#include "FeatureNodeStruct.h"
#include "PlaceModelDialog.h"

#include <osgEarth/Registry>
#include <osgEarth/Terrain>
#include <osgUtil/LineSegmentIntersector>
#include <osgViewer/View>

ModelListMouseHandler::ModelListMouseHandler(PlaceModelDialog* dialog, osg::ref_ptr<osgEarth::MapNode> mapNode)
    : dialog(dialog), mapNode(mapNode)
{
}

ModelListMouseHandler::~ModelListMouseHandler()
{
    mapNode = nullptr;
}

osgEarth::GeoPoint ModelListMouseHandler::geographic(const osgEarth::GeoPoint& point, osgEarth::MapNode* mapNode)
{
    const osgEarth::SpatialReference* srs = mapNode ? mapNode->getMapSRS() : nullptr;
    // A map that is not Mercator, or no map at all, gets its point back unchanged, height
    // included.
    if (!srs || !srs->isMercator()) {
        return point;
    }
    const osgEarth::Profile* geodetic = osgEarth::Registry::instance()->getGlobalGeodeticProfile();
    const osgEarth::GeoPoint flat(srs, point.x(), point.y(), 0.0);
    return geodetic ? flat.transform(geodetic->getSRS()) : point;
}

bool ModelListMouseHandler::pickPoint(osgViewer::View* view, const osgGA::GUIEventAdapter& ea,
                                      osgEarth::MapNode* mapNode, osgEarth::GeoPoint& point, osg::Vec3d& normal,
                                      osg::Vec3d& up)
{
    if (!view || !mapNode) {
        return false;
    }
    osgEarth::Terrain* terrain = mapNode->getTerrain();
    const osgEarth::SpatialReference* srs = mapNode->getMapSRS();
    osg::Vec3d world, terrainNormal;
    const bool terrainHit =
        terrain && terrain->getWorldCoordsUnderMouse(view, ea.getX(), ea.getY(), world, terrainNormal);
    bool heightFound = false;
    if (terrainHit) {
        osgEarth::GeoPoint onMap;
        onMap.fromWorld(srs, world);
        double height = 0.0;
        heightFound = terrain->getHeight(mapNode->getLayerNodeGroup(), srs, onMap.x(), onMap.y(), &height);
    }
    // The terrain hit is kept only when no height was found for it. Otherwise the scene
    // intersection replaces both world and normal, and if it finds nothing the pick fails even
    // though the terrain was hit.
    if (terrainHit && !heightFound) {
        normal = terrainNormal;
    } else {
        osgUtil::LineSegmentIntersector::Intersections hits;
        // Window coordinates as the terrain pick reads them (origin bottom left).
        if (!view->computeIntersections(view->getCamera(), osgUtil::Intersector::WINDOW, ea.getX(), ea.getY(), hits,
                                        0xffffffffu) ||
            hits.empty()) {
            return false;
        }
        // Intersections are sorted along the line of sight, so the first is the nearest to the
        // viewer.
        world = hits.begin()->getWorldIntersectPoint();
        normal = hits.begin()->getWorldIntersectNormal();
    }
    point.fromWorld(srs, world);
    point = FeatureNodeStruct::getHeightGeoPoint(point, mapNode);
    // The direction from the world origin to the hit serves as up; the length test avoids
    // normalizing a zero vector.
    up = world;
    if (up.length() > 0.0) {
        up.normalize();
    }
    point = geographic(point, mapNode);
    return true;
}

bool ModelListMouseHandler::handle(const osgGA::GUIEventAdapter& ea, osgGA::GUIActionAdapter& aa)
{
    auto* view = dynamic_cast<osgViewer::View*>(aa.asView());
    const bool left = ea.getButton() == osgGA::GUIEventAdapter::LEFT_MOUSE_BUTTON;
    switch (ea.getEventType()) {
    case osgGA::GUIEventAdapter::PUSH:
        if (left) {
            pressed = true;
            pressX = ea.getX();
            pressY = ea.getY();
        }
        break;
    case osgGA::GUIEventAdapter::RELEASE:
        if (left) {
            // The comparison is exact, so a drag that ends even one pixel away places nothing.
            if (pressed && ea.getX() == pressX && ea.getY() == pressY) {
                osgEarth::GeoPoint point;
                osg::Vec3d normal, up;
                if (dialog && pickPoint(view, ea, mapNode.get(), point, normal, up)) {
                    dialog->mapClick(point, normal, up);
                }
            }
            pressed = false;
        }
        break;
    case osgGA::GUIEventAdapter::MOVE: {
        const osg::FrameStamp* stamp = view ? view->getFrameStamp() : nullptr;
        // Only frames whose number is divisible by ten are served: a move in frame 20 is passed
        // on, one in frame 23 is dropped.
        if (!dialog || !mapNode.valid() || !mapNode->getTerrain() || (stamp && stamp->getFrameNumber() % 10 != 0)) {
            break;
        }
        osg::Vec3d world;
        if (mapNode->getTerrain()->getWorldCoordsUnderMouse(view, ea.getX(), ea.getY(), world)) {
            osgEarth::GeoPoint point;
            point.fromWorld(mapNode->getMapSRS(), world);
            point = FeatureNodeStruct::getHeightGeoPoint(point, mapNode.get());
            dialog->mapMove(geographic(point, mapNode.get()));
        }
        break;
    }
    default:
        break;
    }
    return false;
}
