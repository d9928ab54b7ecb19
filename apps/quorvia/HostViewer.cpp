#include "HostViewer.h"

void HostViewer::frame(double simulationTime)
{
    // This frame answers every request made so far.
    _requestRedraw = false;
    osgViewer::CompositeViewer::frame(simulationTime);
}

void HostViewer::renderingTraversals()
{
    const bool askedDuringFrame = _requestRedraw;
    osgViewer::CompositeViewer::renderingTraversals();
    _requestRedraw = askedDuringFrame;
}
