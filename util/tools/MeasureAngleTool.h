#pragma once
// The angle at the middle of three points clicked on the terrain.
#include "GlobeMeasureTool.h"

#include <list>

class MeasureAngleTool : public GlobeMeasureTool
{
public:
    struct MeasureToolEventHandler : public osg::Referenced
    {
        virtual void distanceChanged(MeasureAngleTool* tool, double distance)
        {
            (void)tool;
            (void)distance;
        }
    };

    MeasureAngleTool(osg::Group* group, osgEarth::MapNode* mapNode);

    void clear() override;
    void addEventHandler(MeasureToolEventHandler* handler) { _eventHandlers.push_back(handler); }

    // Degrees in [-180, 180] from the leg V-U to the leg V-W, positive clockwise.
    static double measureAngle(const QList<osgEarth::GeoPoint>& points);
    // Radians clockwise from north, in the east-north plane at "from".
    static double bearing(const osgEarth::GeoPoint& from, const osgEarth::GeoPoint& to);

protected:
    void commit(const osgEarth::GeoPoint& point, osgGA::GUIActionAdapter& aa) override;
    void follow(const osgEarth::GeoPoint& point, osgGA::GUIActionAdapter& aa) override;
    void rebuild() override;
    void reportLength() override { fireDistanceChanged(); }
    void fireDistanceChanged();
    void showAngle(const osgEarth::GeoPoint& at);

    std::list<osg::ref_ptr<MeasureToolEventHandler>> _eventHandlers;
};
