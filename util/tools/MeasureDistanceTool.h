#pragma once
// Length of a path clicked on the terrain, with a live label at the pointer.
#include "GlobeMeasureToolFor.h"

class MeasureDistanceTool : public GlobeMeasureToolFor<MeasureDistanceTool>
{
public:
    MeasureDistanceTool(osg::Group* group, osgEarth::MapNode* mapNode);

    void clear() override;
    osg::Group* getLabelGroup() const { return _labelGroup.get(); }

protected:
    void commit(const osgEarth::GeoPoint& point, osgGA::GUIActionAdapter& aa) override;
    void follow(const osgEarth::GeoPoint& point, osgGA::GUIActionAdapter& aa) override;
    int doubleClickButton() const override { return _mouseButton; }
    bool followOnScene() const override { return false; }
    void rebuild() override;
    void reportLength() override;
    void fireDistanceChanged(const osgEarth::GeoPoint& point, bool temporary);
    // The outline's length, told to every handler; false, telling nothing,
    // without an outline or a map node.
    bool tellLength(double& length);

    osg::ref_ptr<osg::Group> _labelGroup;
};
