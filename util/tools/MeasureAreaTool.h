#pragma once
// Area of a polygon clicked on the terrain, with a live label.
#include "GlobeMeasureToolFor.h"

class MeasureAreaTool : public GlobeMeasureToolFor<MeasureAreaTool>
{
public:
    MeasureAreaTool(osg::Group* group, osgEarth::MapNode* mapNode);

    // "Area: " and the area in m^2 below 1e6, else km^2, 6 significant digits.
    static QString areaText(double squareMetres);

protected:
    void commit(const osgEarth::GeoPoint& point, osgGA::GUIActionAdapter& aa) override;
    void follow(const osgEarth::GeoPoint& point, osgGA::GUIActionAdapter& aa) override;
    int doubleClickButton() const override { return osgGA::GUIEventAdapter::LEFT_MOUSE_BUTTON; }
    void rebuild() override;
    double measurePolygon(const QList<osgEarth::GeoPoint>& points);
    void showArea(const osgEarth::GeoPoint& at);
};
