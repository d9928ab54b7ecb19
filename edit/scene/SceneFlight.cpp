/*
 * Sends camera flights either to the toolbox or, when a hook is set, to the hook instead. Both
 * flyTo versions check the hook on each call, and placeMark flies through flyTo, so a hook sees
 * its flights too.
 */
#include "SceneFlight.h"

#include "ZRCommon.h"

#include <osgEarth/Config>
#include <osgEarthAnnotation/PlaceNode>

namespace {

std::function<void(const osg::Vec3d&)>& flightHook()
{
    static std::function<void(const osg::Vec3d&)> hook;
    return hook;
}

} // namespace

void SceneFlight::flyTo(const osg::Vec3d& lonLat)
{
    if (flightHook()) {
        flightHook()(lonLat);
        return;
    }
    ZRCommon::setViewpoint(lonLat);
}

void SceneFlight::flyTo(const osgEarth::Config& viewpoint)
{
    if (flightHook()) {
        // The hook gets the position only, without heading, pitch or range; a missing key counts
        // as 0.
        flightHook()(osg::Vec3d(viewpoint.value<double>("long", 0.0), viewpoint.value<double>("lat", 0.0),
                                viewpoint.value<double>("height", 0.0)));
        return;
    }
    ZRCommon::setViewpoint(viewpoint);
}

osgEarth::Annotation::PlaceNode* SceneFlight::placeMark(const osg::Vec3d& lonLat, const QString& iconPath,
                                                        const QString& label, bool fly)
{
    // The false leaves the flight to flyTo below, which honours the hook.
    osgEarth::Annotation::PlaceNode* node = ZRCommon::setViewpoint(lonLat, iconPath, label, false);
    if (node && fly) {
        flyTo(lonLat);
    }
    return node;
}

void SceneFlight::setFlightHook(std::function<void(const osg::Vec3d&)> hook)
{
    flightHook() = std::move(hook);
}
