#include "SceneFlight.h"

#include "PluginData.h"

#include <osgDB/ReadFile>
#include <osgEarth/GeoPoint>
#include <osgEarth/MapNode>
#include <osgEarth/Viewpoint>
#include <osgEarthAnnotation/PlaceNode>
#include <osgEarthUtil/EarthManipulator>
#include <osgViewer/View>

namespace {

std::function<void(const osg::Vec3d&)>& flightHook()
{
    static std::function<void(const osg::Vec3d&)> hook;
    return hook;
}

void flyView(osgViewer::View* view, const osg::Vec3d& lonLat)
{
    if (!view) {
        return;
    }
    if (auto* manip = dynamic_cast<osgEarth::Util::EarthManipulator*>(view->getCameraManipulator())) {
        manip->setViewpoint(osgEarth::Viewpoint(lonLat.x(), lonLat.y(), lonLat.z(), 0.0, -90.0, 10000.0), 1.0);
    }
}

} // namespace

void SceneFlight::flyTo(const osg::Vec3d& lonLat)
{
    if (flightHook()) {
        flightHook()(lonLat);
        return;
    }
    flyView(PluginData::get<osgViewer::View>(PluginData::View3d), lonLat);
    flyView(PluginData::get<osgViewer::View>(PluginData::View2d), lonLat);
}

osgEarth::Annotation::PlaceNode* SceneFlight::placeMark(const osg::Vec3d& lonLat, const QString& iconPath,
                                                        const QString& label, bool fly)
{
    osgEarth::MapNode* mapNode = PluginData::get<osgEarth::MapNode>(PluginData::MapNode3d);
    if (!mapNode || !mapNode->getMapSRS()) {
        return nullptr;
    }
    osg::ref_ptr<osg::Image> icon = osgDB::readImageFile(iconPath.toLocal8Bit().toStdString());
    const osgEarth::GeoPoint position(mapNode->getMapSRS()->getGeographicSRS(), lonLat.x(), lonLat.y(), 0.0,
                                      osgEarth::ALTMODE_RELATIVE);
    auto* node = new osgEarth::Annotation::PlaceNode(position, label.toStdString(), osgEarth::Symbology::Style(),
                                                     icon.get(), true);
    mapNode->addChild(node);
    if (fly) {
        flyTo(lonLat);
    }
    return node;
}

void SceneFlight::setFlightHook(std::function<void(const osg::Vec3d&)> hook)
{
    flightHook() = std::move(hook);
}
