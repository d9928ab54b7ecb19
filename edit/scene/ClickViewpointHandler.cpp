#include "ClickViewpointHandler.h"

#include "ZRManip.h"

ClickViewpointHandler::ClickViewpointHandler(const osgEarth::Viewpoint& viewpoint, ZRManip* manip)
    : viewpoint(viewpoint), manip(manip)
{
}

void ClickViewpointHandler::onClick(osgEarth::Util::Controls::Control*)
{
    if (manip) {
        manip->setViewpoint(viewpoint, 2.0);
    }
}
