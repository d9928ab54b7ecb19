#include "HostPickHandler.h"

#include "ZRStringUtil.h"

#include <QObject>
#include <QStatusBar>
#include <algorithm>
#include <osgEarth/ElevationQuery>
#include <osgEarth/GeoData>
#include <osgEarth/SpatialReference>
#include <osgEarth/TerrainEngineNode>

HostPickHandler::HostPickHandler(QStatusBar* statusBar, std::function<osgEarth::MapNode*()> mapNode)
    : statusBar(statusBar), mapNode(std::move(mapNode))
{
}

QString HostPickHandler::pointText(const osg::Vec3d& p)
{
    return ZRStringUtil::getMainTranslate("Longtitude:") + QString::number(p.x(), 'f', 6) + "  " +
           ZRStringUtil::getMainTranslate("Latitude:") + QString::number(p.y(), 'f', 6) + "  " +
           ZRStringUtil::getMainTranslate("Altitude:") + QString::number(p.z(), 'f', 2);
}

QString HostPickHandler::nodeText(const osgUtil::LineSegmentIntersector::Intersection& hit)
{
    std::string name = hit.drawable.valid() ? hit.drawable->getName() : std::string();
    for (auto it = hit.nodePath.rbegin(); name.empty() && it != hit.nodePath.rend(); ++it) {
        name = (*it)->getName();
    }
    return name.empty() ? QObject::tr("(unnamed node)") : QString::fromStdString(name);
}

void HostPickHandler::onCtrlPick(const osgUtil::LineSegmentIntersector::Intersection& hit)
{
    osgEarth::MapNode* map = mapNode ? mapNode() : nullptr;
    const osgEarth::SpatialReference* srs = map ? map->getMapSRS() : nullptr;
    osg::Vec3d lonLatAlt;
    if (!srs || !srs->transformFromWorld(hit.getWorldIntersectPoint(), lonLatAlt)) {
        return;
    }
    // A hit on the terrain lies on the tile drawn there, which from far away
    // is a coarse one whose triangles cut below the hills and the globe's
    // curve (kilometres under the ground): the altitude of a terrain point is
    // read from the elevation data at its place.
    const osg::NodePath& path = hit.nodePath;
    const osg::Node* terrain = map->getTerrainEngine();
    if (terrain && std::find(path.begin(), path.end(), terrain) != path.end() && map->getMap()) {
        osgEarth::ElevationQuery query(map->getMap());
        const float height = query.getElevation(osgEarth::GeoPoint(srs, lonLatAlt, osgEarth::ALTMODE_ABSOLUTE));
        if (height != osgEarth::NO_DATA_VALUE) {
            lonLatAlt.z() = height;
        }
    }
    if (statusBar) {
        statusBar->showMessage(pointText(lonLatAlt));
    }
}

void HostPickHandler::onAltPick(const osgUtil::LineSegmentIntersector::Intersection& hit)
{
    if (statusBar) {
        statusBar->showMessage(nodeText(hit));
    }
}

void HostPickHandler::onEscape()
{
    if (statusBar) {
        statusBar->clearMessage();
    }
}
