#pragma once
// The host's picks on the 3D view: Ctrl-click shows the picked point's
// longitude, latitude and altitude in the status bar (on the terrain the
// altitude of the elevation data there, not of the tile drawn), Alt-click the name of
// the picked node, Escape clears the message.
#include "PickHandler.h"

#include <QString>
#include <functional>
#include <osgEarth/MapNode>

class QStatusBar;

class HostPickHandler : public PickHandler
{
public:
    // mapNode gives the 3D map node at the time of the pick (may be null).
    HostPickHandler(QStatusBar* statusBar, std::function<osgEarth::MapNode*()> mapNode);

    void onCtrlPick(const osgUtil::LineSegmentIntersector::Intersection& hit) override;
    void onAltPick(const osgUtil::LineSegmentIntersector::Intersection& hit) override;
    void onEscape() override;

    // The texts shown for a pick.
    static QString pointText(const osg::Vec3d& lonLatAlt);
    static QString nodeText(const osgUtil::LineSegmentIntersector::Intersection& hit);

protected:
    ~HostPickHandler() override = default;

private:
    QStatusBar* statusBar;
    std::function<osgEarth::MapNode*()> mapNode;
};
