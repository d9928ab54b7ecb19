#pragma once
// The terrain sampling shared by the flood and the cut-and-fill analyses: the
// even-odd point-in-polygon test, a grid of height samples over a region with
// its highest and lowest points and the ground area of one sample, and the
// walls standing on a region's outline. Regions are (longitude, latitude,
// height) in degrees and metres, not closed (the last vertex joins the first).
#include <QList>
#include <functional>
#include <osg/Array>
#include <osg/Vec3d>

namespace osg {
class Geometry;
}

namespace osgEarth {
class SpatialReference;
}

class RegionSampling
{
public:
    // The terrain height at a longitude and latitude (the scene's tiles in
    // the dialogs, a fixed surface in tests).
    using HeightQuery = std::function<double(double lon, double lat)>;

    struct Result
    {
        osg::Vec3d highest;
        osg::Vec3d lowest;
        QList<osg::Vec3d> samples;
        double cellArea = 0.0; // square metres one sample stands for
        int columns = 0;
        int rows = 0;
    };

    // Even-odd crossings with strict comparisons: a point on a horizontal
    // edge never flips, a crossing exactly at x does not count.
    static bool pointInPolygon(double x, double y, const QList<osg::Vec3d>& polygon);

    // Highest and lowest start from the vertices (of equal heights the
    // earlier wins); the grid steps a twentieth of the bounding box, added up
    // (20 or 21 columns and rows), and keeps the points inside. A region
    // along one meridian or parallel samples its single column or row once.
    // The cell area is the northern edge times the eastern edge over 400.
    static Result getRegionMaxAndMin(const QList<osg::Vec3d>& region, const HeightQuery& height,
                                     const osgEarth::SpatialReference* srs);

    // The walls: for every edge (the closing one last) point i, point i
    // raised by rise, point i+1 raised, point i+1: 4n vertices.
    static QList<osg::Vec3d> getGroundList(const QList<osg::Vec3d>& points, double rise);

    // The points as single-precision geocentric vertices relative to a local
    // origin, the vertex with the smallest longitude (the first of equals);
    // originXYZ receives that origin's geocentric position.
    static osg::Vec3Array* localVertices(const QList<osg::Vec3d>& points, const osgEarth::SpatialReference* srs,
                                         osg::Vec3d& originXYZ);

    // The walls' geometry: quadrilaterals over the vertices in one colour
    // (0, 0, 1, 0.3), blended, unlit, in the transparent bin.
    static osg::Geometry* createWalls(osg::Vec3Array* vertices);
    // A region's flat surface: one polygon over the vertices, tessellated
    // into triangles by the odd winding rule.
    static osg::Geometry* createSurface(osg::Vec3Array* vertices);
};
