#pragma once
// Sums the areas of the model triangles that have at least two corners
// inside a polygon. Corners are taken to world coordinates in double
// precision and tested in the plane of the polygon (the tangent plane at the
// measurement's first point); geodes whose bound lies outside the polygon's
// extent are skipped.
#include <osg/Array>
#include <osg/Matrixd>
#include <osg/NodeVisitor>

class AreaVisitor : public osg::NodeVisitor
{
public:
    // boundary: the polygon in plane coordinates; worldToPlane: world to plane.
    AreaVisitor(osg::Vec2dArray* boundary, const osg::Matrixd& worldToPlane = osg::Matrixd());

    void apply(osg::Geode& geode) override;

    // Even-odd test of (x, y) against the polygon; of its boundary the top
    // and right edges count as inside (GeoMath::BOUNDARY_UPPER_RIGHT).
    static bool inside(const osg::Vec2dArray& polygon, double x, double y);

    double total() const { return _total; }

private:
    osg::ref_ptr<osg::Vec2dArray> _boundary;
    osg::Matrixd _worldToPlane;
    double _total = 0.0;
    osg::Matrixd _matrix;
    double _minX, _minY, _maxX, _maxY;
};
