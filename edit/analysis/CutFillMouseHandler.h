#pragma once
// The region drawing tool of the CutFillAnalysis dialog on the 3D view.
#include "RegionMouseHandler.h"

class CutFillAnalysis;

struct CutFillMouseHandler : public RegionMouseHandler
{
    CutFillMouseHandler(CutFillAnalysis* owner, osg::ref_ptr<osgEarth::MapNode> mapNode);

    CutFillAnalysis* owner = nullptr;

protected:
    void regionFinished(const QList<osg::Vec3d>& region) override;
    void removeResult() override;
};
