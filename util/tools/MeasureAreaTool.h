#pragma once
// Area of a polygon clicked on the terrain, with a live label.
#include "GlobeMeasureListeners.h"
#include "GlobeMeasureTool.h"

class MeasureAreaTool : public GlobeMeasureTool
{
public:
    using MeasureToolEventHandler = GlobeMeasureListener<MeasureAreaTool>;

    MeasureAreaTool(osg::Group* group, osgEarth::MapNode* mapNode);

    void clear() override;
    void addEventHandler(MeasureToolEventHandler* handler) { _eventHandlers.add(handler); }
    // "Area: " and the area in m^2 below 1e6, else km^2, 6 significant digits.
    static QString areaText(double squareMetres);

protected:
    void commit(const osgEarth::GeoPoint& point, osgGA::GUIActionAdapter& aa) override;
    void follow(const osgEarth::GeoPoint& point, osgGA::GUIActionAdapter& aa) override;
    int doubleClickButton() const override { return osgGA::GUIEventAdapter::LEFT_MOUSE_BUTTON; }
    void rebuild() override;
    void reportLength() override { fireDistanceChanged(); }
    void fireDistanceChanged();
    double measurePolygon(const QList<osgEarth::GeoPoint>& points);
    void showArea(const osgEarth::GeoPoint& at);

    GlobeMeasureListeners<MeasureAreaTool> _eventHandlers;
};
