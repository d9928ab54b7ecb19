#pragma once
// Spatial area of a polygon picked on models: the sum of its fan triangles
// in space, shown live and over the corners' centroid at the double click.
#include "DrawPolygon.h"

class MeasureModelAreaTool : public DrawPolygon
{
    Q_OBJECT
public:
    MeasureModelAreaTool(osg::Group* root, osgEarth::MapNode* mapNode);
    ~MeasureModelAreaTool() override;

    float calcuSpatialPolygonArea();
    void showAreaText(const osg::Vec3f& position);

    void onMouseMove() override;
    void onDoubleClick() override;

    osgText::Text* areaLabel() const { return _areaLabel.get(); }

private:
    osg::ref_ptr<osgText::Text> _areaLabel;
};
