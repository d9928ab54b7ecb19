/*
 * Passes a finished region, the removal of its result and the question whether to ignore input on
 * to the owning dialog; without an owner nothing happens.
 */
#include "FloodMouseHandler.h"

#include "FloodAnalysis.h"

FloodMouseHandler::FloodMouseHandler(FloodAnalysis* o, osg::ref_ptr<osgEarth::MapNode> mapNode)
    : RegionMouseHandler(mapNode, 0.1f), owner(o)
{
}

void FloodMouseHandler::regionFinished(const QList<osg::Vec3d>& region)
{
    if (owner) {
        owner->mapClick(region);
    }
}

void FloodMouseHandler::removeResult()
{
    if (owner) {
        owner->removeWaterGeode();
    }
}

bool FloodMouseHandler::ignoring() const
{
    return owner && owner->isRun();
}
