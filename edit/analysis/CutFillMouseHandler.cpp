/*
 * Passes a finished region to the dialog and has it clear its result on request; without an owner
 * both calls do nothing.
 */
#include "CutFillMouseHandler.h"

#include "CutFillAnalysis.h"

CutFillMouseHandler::CutFillMouseHandler(CutFillAnalysis* o, osg::ref_ptr<osgEarth::MapNode> mapNode)
    : RegionMouseHandler(mapNode, 0.2f), owner(o)
{
}

void CutFillMouseHandler::regionFinished(const QList<osg::Vec3d>& region)
{
    if (owner) {
        owner->mapClick(region);
    }
}

void CutFillMouseHandler::removeResult()
{
    if (owner) {
        owner->removeCutFillGeode();
    }
}
