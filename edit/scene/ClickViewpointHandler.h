#pragma once
// A name of the annotation list: a click flies the 3D view to the
// annotation's viewpoint in 2 seconds (when the view has a ZRManip), and the
// published 2D view to the same place.
#include <osgEarth/Viewpoint>
#include <osgEarthUtil/Controls>

class ZRManip;

class ClickViewpointHandler : public osgEarth::Util::Controls::ControlEventHandler
{
public:
    ClickViewpointHandler(const osgEarth::Viewpoint& viewpoint, ZRManip* manip);
    void onClick(osgEarth::Util::Controls::Control* control) override;

private:
    osgEarth::Viewpoint viewpoint;
    ZRManip* manip;
};
