#pragma once
// Length of a path clicked on the terrain, with a live label at the pointer.
#include "GlobeMeasureTool.h"

#include <list>

class MeasureDistanceTool : public GlobeMeasureTool
{
public:
    struct MeasureToolEventHandler : public osg::Referenced
    {
        virtual void distanceChanged(MeasureDistanceTool* tool, double distance)
        {
            (void)tool;
            (void)distance;
        }
    };

    MeasureDistanceTool(osg::Group* group, osgEarth::MapNode* mapNode);

    void clear() override;
    void addEventHandler(MeasureToolEventHandler* handler) { _eventHandlers.push_back(handler); }
    osg::Group* getLabelGroup() const { return _labelGroup.get(); }

protected:
    void commit(const osgEarth::GeoPoint& point, osgGA::GUIActionAdapter& aa) override;
    void follow(const osgEarth::GeoPoint& point, osgGA::GUIActionAdapter& aa) override;
    int doubleClickButton() const override { return _mouseButton; }
    bool followOnScene() const override { return false; }
    void rebuild() override;
    void reportLength() override;
    void fireDistanceChanged(const osgEarth::GeoPoint& point, bool temporary);

    osg::ref_ptr<osg::Group> _labelGroup;
    std::list<osg::ref_ptr<MeasureToolEventHandler>> _eventHandlers;
};
