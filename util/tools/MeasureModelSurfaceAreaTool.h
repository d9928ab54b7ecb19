#pragma once
// Surface area of the models inside a polygon drawn over them: the sum of the
// model triangles with at least two corners inside, shown as a label.
#include "DrawSurfacePolygon.h"

#include <osg/Matrixd>

class MeasureModelSurfaceAreaTool : public DrawSurfacePolygon
{
    Q_OBJECT
public:
    MeasureModelSurfaceAreaTool(osg::Group* root, osgEarth::MapNode* mapNode);

    void clear() override;
    void onLeftButton() override;
    void onDoubleClick() override;

    // The area found last, square metres.
    double lastArea() const { return _lastArea; }

protected:
    bool calculateArea();
    double areaInBoundary(osg::Node* node, const osg::Vec3Array* triangle);
    void showTxtAtCenter(const std::string& text);

    // The clicked world positions, in double precision.
    std::vector<osg::Vec3d> _boundary;
    // World to the tangent plane at the first click.
    osg::Matrixd _worldToPlane;
    double _lastArea = 0.0;
};
