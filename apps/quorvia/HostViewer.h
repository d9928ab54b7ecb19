#pragma once
// The host's composite viewer. OSG forgets a redraw request when it renders,
// also one made while that very frame ran (a manipulator flying on asks in
// its frame event). This viewer forgets only what was asked before the
// frame began, so getRequestRedraw() after a frame says whether the views
// asked for another one.
#include <osgViewer/CompositeViewer>

class HostViewer : public osgViewer::CompositeViewer
{
public:
    void frame(double simulationTime = USE_REFERENCE_TIME) override;
    void renderingTraversals() override;

protected:
    ~HostViewer() override = default;
};
