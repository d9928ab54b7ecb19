#pragma once
// Length of a polyline picked on models: a label per segment, a live label at
// the mouse and the total at the double click.
#include "DrawLine.h"

class MeasureModelDistanceTool : public DrawLine
{
    Q_OBJECT
public:
    MeasureModelDistanceTool(osg::Group* root, osgEarth::MapNode* mapNode);
    ~MeasureModelDistanceTool() override;

    void onLeftButton() override;
    void onMouseMove() override;
    void onDoubleClick() override;

    // "%1m" with one decimal.
    static QString metresText(double metres);

private:
    osg::Vec3d getTxtPostion(const osg::Vec3d& point) const { return point + osg::Vec3d(0, 0, 10); }

    double _totalLength = 0.0;
    osg::ref_ptr<osgText::Text> _movingLabel;
};
