/*
 * Walks the active children of a scene and, at each geode, breaks the drawables into triangles and
 * adds their world areas to a running total. The constructor measures the polygon's extent once,
 * so the polygon must be complete before the visitor is built. total() is meant to be read after
 * the traversal; it is not reset, so a second traversal with the same visitor adds to the first.
 */
#include "AreaVisitor.h"

#include <algorithm>
#include <limits>
#include <osg/Geode>
#include <osg/Geometry>
#include <osg/TriangleIndexFunctor>
#include <osgEarth/GeoMath>

namespace {

struct TriangleCollector
{
    std::vector<unsigned> indices;
    void operator()(unsigned a, unsigned b, unsigned c)
    {
        indices.push_back(a);
        indices.push_back(b);
        indices.push_back(c);
    }
};

} // namespace

AreaVisitor::AreaVisitor(osg::Vec2dArray* boundary, const osg::Matrixd& worldToPlane)
    : osg::NodeVisitor(TRAVERSE_ACTIVE_CHILDREN), _boundary(boundary), _worldToPlane(worldToPlane)
{
    // Opposite extremes let the first corner set all four limits. The upper ones start at -max()
    // because min() of a double is a tiny positive number, which would spoil negative coordinates.
    _minX = _minY = std::numeric_limits<double>::max();
    _maxX = _maxY = -std::numeric_limits<double>::max();
    for (const osg::Vec2d& p : *_boundary) {
        _minX = std::min(_minX, p.x());
        _minY = std::min(_minY, p.y());
        _maxX = std::max(_maxX, p.x());
        _maxY = std::max(_maxY, p.y());
    }
}

bool AreaVisitor::inside(const osg::Vec2dArray& polygon, double x, double y)
{
    return osgEarth::GeoMath::ringContains(polygon, x, y, osgEarth::GeoMath::BOUNDARY_UPPER_RIGHT);
}

void AreaVisitor::apply(osg::Geode& geode)
{
    if (_boundary->size() < 3) {
        return;
    }
    const osg::NodePathList paths = geode.getParentalNodePaths();
    _matrix = paths.empty() ? osg::Matrixd() : osg::computeLocalToWorld(paths.front(), true);
    const osg::Matrixd toPlane = _matrix * _worldToPlane;

    // A geode whose bound misses the polygon's extent adds nothing.
    const osg::BoundingSphere bound = geode.getBound();
    if (bound.valid()) {
        const osg::Vec3d c = osg::Vec3d(bound.center()) * toPlane;
        // The length of the scale vector is never less than the real stretch, so the test can only
        // keep too much: scale 1, 1, 1 turns radius 10 into about 17.3. The scale of _worldToPlane
        // is left out, so that matrix must preserve lengths.
        const double r = bound.radius() * _matrix.getScale().length() + 1e-6;
        if (c.x() + r < _minX || c.x() - r > _maxX || c.y() + r < _minY || c.y() - r > _maxY) {
            return;
        }
    }
    for (unsigned d = 0; d < geode.getNumDrawables(); ++d) {
        osg::Geometry* geometry = geode.getDrawable(d)->asGeometry();
        const auto* v = geometry ? dynamic_cast<const osg::Vec3Array*>(geometry->getVertexArray()) : nullptr;
        if (!v) {
            continue;
        }
        // The functor reduces strips, fans and quads to plain index triples, so the loop below
        // handles one form only.
        osg::TriangleIndexFunctor<TriangleCollector> triangles;
        geometry->accept(triangles);
        double sum = 0.0;
        for (size_t k = 0; k + 2 < triangles.indices.size(); k += 3) {
            osg::Vec3d w[3];
            int in = 0;
            bool valid = true;
            for (int c = 0; c < 3; ++c) {
                const unsigned index = triangles.indices[k + c];
                if (index >= v->size()) {
                    valid = false;
                    break;
                }
                w[c] = osg::Vec3d((*v)[index]) * _matrix;
                const osg::Vec3d p = w[c] * _worldToPlane;
                in += inside(*_boundary, p.x(), p.y()) ? 1 : 0;
            }
            // A triangle counts whole or not at all. Half the cross product is its true sloped
            // area, not its projection: corners (0,0,0), (4,0,0), (0,3,0) give 12 * 0.5 = 6.
            if (valid && in >= 2) {
                sum += ((w[0] - w[1]) ^ (w[0] - w[2])).length() * 0.5;
            }
        }
        _total += sum;
    }
}
