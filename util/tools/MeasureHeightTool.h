#pragma once
// Height difference between two points clicked on the terrain, shown with an
// L-shaped guide line, a horizontal circle at the higher altitude and a label.
#include "GlobeMeasureToolFor.h"

#include <osgEarthAnnotation/CircleNode>

class MeasureHeightTool : public GlobeMeasureToolFor<MeasureHeightTool>
{
public:
    MeasureHeightTool(osg::Group* group, osgEarth::MapNode* mapNode);
    ~MeasureHeightTool() override;

    void clear() override;
    osgEarth::Annotation::CircleNode* getCircle() const { return _circle.get(); }

protected:
    void commit(const osgEarth::GeoPoint& point, osgGA::GUIActionAdapter& aa) override;
    void follow(const osgEarth::GeoPoint& point, osgGA::GUIActionAdapter& aa) override;
    void rebuild() override;
    double measureHeight(const QList<osgEarth::GeoPoint>& points);
    // Label and circle for the first point and p as second; the corner of the guide line.
    osg::Vec3d showHeight(const osgEarth::GeoPoint& p);
    void removeCircle();

    osgEarth::Symbology::Style _circleStyle;
    osg::ref_ptr<osgEarth::Annotation::CircleNode> _circle;
};
