#pragma once
// The angle at the middle of three points clicked on the terrain.
#include "GlobeMeasureToolFor.h"

class MeasureAngleTool : public GlobeMeasureToolFor<MeasureAngleTool>
{
public:
    MeasureAngleTool(osg::Group* group, osgEarth::MapNode* mapNode);

    // Degrees in [-180, 180] from the leg V-U to the leg V-W, positive clockwise.
    static double measureAngle(const QList<osgEarth::GeoPoint>& points);
    // Radians clockwise from north, in the east-north plane at "from".
    static double bearing(const osgEarth::GeoPoint& from, const osgEarth::GeoPoint& to);

protected:
    void commit(const osgEarth::GeoPoint& point, osgGA::GUIActionAdapter& aa) override;
    void follow(const osgEarth::GeoPoint& point, osgGA::GUIActionAdapter& aa) override;
    void rebuild() override;
    void showAngle(const osgEarth::GeoPoint& at);
};
