#pragma once
// The region drawing tool of the FloodAnalysis dialog on the 3D view.
#include "RegionMouseHandler.h"

class FloodAnalysis;

struct FloodMouseHandler : public RegionMouseHandler
{
    FloodMouseHandler(FloodAnalysis* owner, osg::ref_ptr<osgEarth::MapNode> mapNode);

    FloodAnalysis* owner = nullptr;

protected:
    void regionFinished(const QList<osg::Vec3d>& region) override;
    void removeResult() override;
    // The globe is ignored while the water rises.
    bool ignoring() const override;
};
