/*
 * Samples terrain heights over a region and builds the geometry that shows it. getRegionMaxAndMin
 * lays a grid over the bounding box and asks the height query only at points inside the polygon.
 * For display, getGroundList expands an outline into wall corners, localVertices turns points into
 * small offsets from a geocentric origin, and createWalls and createSurface wrap such vertices in
 * drawables. The functions keep no state between calls.
 */
#include "RegionSampling.h"

#include "ZRCommon.h"

#include <algorithm>
#include <osg/AlphaFunc>
#include <osg/BlendFunc>
#include <osg/Geometry>
#include <osgEarth/GeoMath>
#include <osgUtil/Tessellator>

bool RegionSampling::pointInPolygon(double x, double y, const QList<osg::Vec3d>& polygon)
{
    return osgEarth::GeoMath::ringContains(polygon, x, y, osgEarth::GeoMath::BOUNDARY_LOWER_LEFT);
}

RegionSampling::Result RegionSampling::getRegionMaxAndMin(const QList<osg::Vec3d>& region, const HeightQuery& height,
                                                          const osgEarth::SpatialReference* srs)
{
    Result r;
    if (region.isEmpty()) {
        return r;
    }
    // Starting from a real vertex means the extremes are valid even when no grid point falls
    // inside the region or no height query is set.
    r.highest = region.first();
    r.lowest = region.first();
    double minX = region.first().x(), maxX = minX, minY = region.first().y(), maxY = minY;
    for (int i = 1; i < region.size(); ++i) {
        const osg::Vec3d& p = region[i];
        if (p.z() > r.highest.z()) {
            r.highest = p;
        }
        if (p.z() < r.lowest.z()) {
            r.lowest = p;
        }
        minX = std::min(minX, p.x());
        maxX = std::max(maxX, p.x());
        minY = std::min(minY, p.y());
        maxY = std::max(maxY, p.y());
    }
    // The two edges are measured on the ground through srs, since a degree of longitude shortens
    // towards the poles. With edges of 2000 m and 1000 m a cell is 100 m by 50 m, so cellArea is
    // 5000.
    const double width = osgEarth::GeoMath::distance(osg::Vec3d(minX, maxY, 0), osg::Vec3d(maxX, maxY, 0), srs);
    const double northSouth = osgEarth::GeoMath::distance(osg::Vec3d(maxX, minY, 0), osg::Vec3d(maxX, maxY, 0), srs);
    r.cellArea = (northSouth * 0.05) * (width * 0.05);

    const double stepX = (maxX - minX) * 0.05;
    const double stepY = (maxY - minY) * 0.05;
    // The step is added up in floating point, so rounding decides whether the last column at maxX
    // is still reached.
    for (double x = minX; x <= maxX; x += stepX) {
        ++r.columns;
        int rows = 0;
        for (double y = minY; y <= maxY; y += stepY) {
            ++rows;
            // An empty height query is skipped here, so the grid is still counted but samples
            // stays empty.
            if (pointInPolygon(x, y, region) && height) {
                const osg::Vec3d sample(x, y, height(x, y));
                r.samples.append(sample);
                if (sample.z() > r.highest.z()) {
                    r.highest = sample;
                }
                if (sample.z() < r.lowest.z()) {
                    r.lowest = sample;
                }
            }
            // With a zero step y would never grow and the loop would not end.
            if (stepY <= 0.0) {
                break; // one row only
            }
        }
        // Each column runs through the same y values, so the count of the last one holds for all.
        // It counts grid rows, not the samples kept.
        r.rows = rows;
        if (stepX <= 0.0) {
            break; // one column only
        }
    }
    return r;
}

QList<osg::Vec3d> RegionSampling::getGroundList(const QList<osg::Vec3d>& points, double rise)
{
    QList<osg::Vec3d> out;
    const int n = points.size();
    for (int i = 0; i < n; ++i) {
        const osg::Vec3d& a = points[i];
        // The modulo joins the last point to the first: of three points, i = 2 pairs with 0, which
        // gives 12 vertices. An empty list never gets here, so there is no division by zero.
        const osg::Vec3d& b = points[(i + 1) % n];
        out << a << osg::Vec3d(a.x(), a.y(), a.z() + rise) << osg::Vec3d(b.x(), b.y(), b.z() + rise) << b;
    }
    return out;
}

osg::Vec3Array* RegionSampling::localVertices(const QList<osg::Vec3d>& points, const osgEarth::SpatialReference* srs,
                                              osg::Vec3d& originXYZ)
{
    auto* out = new osg::Vec3Array;
    originXYZ = osg::Vec3d();
    if (points.isEmpty()) {
        return out;
    }
    osg::Vec3d origin = points.first();
    for (const osg::Vec3d& p : points) {
        if (p.x() < origin.x()) {
            origin = p;
        }
    }
    DegreeLLH2XYZ(srs, origin, originXYZ);
    out->reserve(points.size());
    for (const osg::Vec3d& p : points) {
        osg::Vec3d xyz;
        DegreeLLH2XYZ(srs, p, xyz);
        // The difference is taken in double before the cast. Geocentric coordinates run to
        // millions of metres, where a float resolves only about half a metre. Whoever draws the
        // vertices must move them back by originXYZ.
        out->push_back(osg::Vec3(xyz - originXYZ));
    }
    return out;
}

osg::Geometry* RegionSampling::createWalls(osg::Vec3Array* vertices)
{
    auto* geometry = new osg::Geometry;
    geometry->setVertexArray(vertices);
    // Four vertices in a row make one wall, so the array must keep the order of getGroundList.
    geometry->addPrimitiveSet(new osg::DrawArrays(GL_QUADS, 0, vertices ? vertices->size() : 0));
    auto* colors = new osg::Vec4Array;
    colors->push_back(osg::Vec4(0.f, 0.f, 1.f, 0.3f));
    geometry->setColorArray(colors, osg::Array::BIND_OVERALL);
    osg::StateSet* ss = geometry->getOrCreateStateSet();
    ss->setAttributeAndModes(new osg::BlendFunc, osg::StateAttribute::ON);
    ss->setAttributeAndModes(new osg::AlphaFunc(osg::AlphaFunc::GREATER, 0.05f), osg::StateAttribute::ON);
    ss->setMode(GL_LIGHTING, osg::StateAttribute::OFF);
    ss->setRenderingHint(osg::StateSet::TRANSPARENT_BIN);
    return geometry;
}

osg::Geometry* RegionSampling::createSurface(osg::Vec3Array* vertices)
{
    auto* geometry = new osg::Geometry;
    geometry->setVertexArray(vertices);
    geometry->addPrimitiveSet(new osg::DrawArrays(GL_POLYGON, 0, vertices ? vertices->size() : 0));
    osg::ref_ptr<osgUtil::Tessellator> tessellator = new osgUtil::Tessellator;
    // Under the odd rule, parts that a self-crossing outline covers twice stay empty, in keeping
    // with the even-odd test used for the samples.
    tessellator->setWindingType(osgUtil::Tessellator::TESS_WINDING_ODD);
    tessellator->setTessellationType(osgUtil::Tessellator::TESS_TYPE_GEOMETRY);
    tessellator->setBoundaryOnly(false);
    // Replaces the polygon by triangles in the geometry itself, which is needed because GL_POLYGON
    // draws only convex shapes correctly. The vertex array has to be set before this call.
    tessellator->retessellatePolygons(*geometry);
    return geometry;
}
