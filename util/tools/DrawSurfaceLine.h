#pragma once
// Polylines draped over what lies below them: each segment is the cut of a
// vertical slice through the data root (and the terrain on the globe)
// between its two points, smoothed, and lifted a little above the surface.
#include "PluginInterface.h"

#include <osgSim/ElevationSlice>

class DrawSurfaceLine : public PluginInterface
{
    Q_OBJECT
public:
    DrawSurfaceLine(osg::Group* root, osgEarth::MapNode* mapNode);

    osg::ref_ptr<osg::Geometry> newLine();
    void updateIntersectedLine();
    // Drops the inner points that dip under their neighbours; heights are taken
    // along the vertical at the anchor.
    osg::ref_ptr<osg::Vec3Array> lineSmoothing(osg::Vec3Array* points);

    void onLeftButton() override;
    void onMouseMove() override;
    void onDoubleClick() override;
    void onRightButton() override;
    void clear() override;

    osg::Geometry* segment() const { return _segment.get(); }
    osgSim::ElevationSlice& slice() { return _slice; }
    osg::PositionAttitudeTransform* lift() const { return _lift.get(); }

protected:
    // Height of a local point along the vertical at the anchor.
    double heightOf(const osg::Vec3f& local) const;
    // World points of the slice through the data root and, on the globe, the terrain.
    std::vector<osg::Vec3d> cut();
    void startDrawing();

    osg::Vec3f _startPos;
    osg::Vec3f _lastClickPos;
    osg::Vec3f _currentPos;
    osgSim::ElevationSlice _slice;
    osg::ref_ptr<osg::PositionAttitudeTransform> _lift;
    osg::ref_ptr<osg::Geometry> _segment;
    double _liftHeight = 0.5;
};
