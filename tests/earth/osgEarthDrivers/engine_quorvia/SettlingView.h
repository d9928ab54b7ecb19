#pragma once
// An off-screen view of a map node that renders until the terrain has
// settled: the database pager has nothing left to load or merge and the
// engine no texture reloads pending.

#include "../../OffscreenViewer.h"

#include <osgEarth/MapNode>
#include <osgEarth/TerrainEngineNode>

#include <OpenThreads/Thread>
#include <osgDB/DatabasePager>

namespace gl_test {

class SettlingView : public OffscreenViewer
{
public:
    SettlingView(osgEarth::MapNode* mapNode, int width, int height)
        : OffscreenViewer(mapNode, width, height, 1.0, 1.0e8, true), _mapNode(mapNode)
    {
    }

    // Renders until settled (at most maxFrames), then two more frames.
    void settleAll(int maxFrames = 1500)
    {
        for (int i = 0; i < maxFrames; ++i) {
            viewer().frame();
            osgDB::DatabasePager* pager = viewer().getDatabasePager();
            if (i > 5 && pager && pager->getFileRequestListSize() == 0 && pager->getDataToMergeListSize() == 0 &&
                !pager->getRequestsInProgress() && _mapNode->getTerrainEngine()->getNumPendingReloads() == 0)
                break;
            OpenThreads::Thread::microSleep(2000);
        }
        viewer().frame();
        viewer().frame();
    }

protected:
    osg::ref_ptr<osgEarth::MapNode> _mapNode;
};

} // namespace gl_test
