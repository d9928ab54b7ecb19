#pragma once
// Polygons whose outline is draped over the scene and whose fill, on the
// double click, is laid onto the data through the host's overlay node.
#include "DrawSurfaceLine.h"

#include <map>

class DrawSurfacePolygon : public DrawSurfaceLine
{
    Q_OBJECT
public:
    DrawSurfacePolygon(osg::Group* root, osgEarth::MapNode* mapNode);

    virtual void drawOverlay();
    virtual osg::ref_ptr<osg::Geometry> tesselatedPolygon(osg::Vec3Array* vertices);

    void onLeftButton() override;
    void onMouseMove() override;
    void onDoubleClick() override;
    void onRightButton() override;
    void clear() override;

    osg::Vec3Array* polygonVertices() const { return _polygonVertices.get(); }
    osg::Geometry* closingLine() const { return _closingLine.get(); }
    osg::PositionAttitudeTransform* overlay() const { return _overlay.get(); }
    double minY() const { return _minY; }

    static int _numSubDraw;
    static std::map<int, osg::PositionAttitudeTransform*> _polygs;

protected:
    osg::ref_ptr<osg::StateSet> _fillState;
    osg::ref_ptr<osg::Geometry> _closingLine;
    osg::ref_ptr<osg::Vec3Array> _polygonVertices;
    osg::ref_ptr<osg::PositionAttitudeTransform> _overlay;
    double _minY;
    double _fillAlpha = 0.92;
};
