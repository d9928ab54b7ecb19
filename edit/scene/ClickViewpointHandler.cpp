/*
 * Handles a click on an annotation's name by moving the 3D camera and then the 2D view over the
 * same two seconds.
 */
#include "ClickViewpointHandler.h"

#include "PluginData.h"
#include "ZRCommon.h"
#include "ZRManip.h"

#include <osgViewer/View>

ClickViewpointHandler::ClickViewpointHandler(const osgEarth::Viewpoint& viewpoint, ZRManip* manip)
    : viewpoint(viewpoint), manip(manip)
{
}

void ClickViewpointHandler::onClick(osgEarth::Util::Controls::Control*)
{
    if (!manip) {
        return;
    }
    manip->setViewpoint(viewpoint, 2.0);
    // The 2D view follows to the same place.
    if (viewpoint.focalPoint().isSet()) {
        // A viewpoint without a range passes 0 to the 2D flight; one without a focal point moves
        // only the 3D view.
        const double range = viewpoint.range().isSet() ? viewpoint.range()->as(osgEarth::Units::METERS) : 0.0;
        ZRCommon::flyMapView(PluginData::get<osgViewer::View>(PluginData::View2d), viewpoint.focalPoint().get(), range,
                             2.0);
    }
}
