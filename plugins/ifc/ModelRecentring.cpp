/*
 * Measures the model's bounding sphere, collects its geometries and vertex arrays in one
 * traversal, then shifts the vertices in place. Collecting comes first because geometries may
 * share an array, and the sets keep one entry for each.
 */
#include "ModelRecentring.h"

#include <osg/Geode>
#include <osg/Geometry>
#include <osg/NodeVisitor>
#include <set>

namespace {

class VertexArrayCollector : public osg::NodeVisitor
{
public:
    // Visits children that a switch has turned off too; otherwise they would stay behind when the
    // rest moves.
    VertexArrayCollector() : osg::NodeVisitor(TRAVERSE_ALL_CHILDREN) {}

    void apply(osg::Geometry& geometry) override
    {
        geometries.insert(&geometry);
        if (auto* vertices = dynamic_cast<osg::Vec3Array*>(geometry.getVertexArray())) {
            arrays.insert(vertices);
        }
    }

    std::set<osg::Geometry*> geometries;
    std::set<osg::Vec3Array*> arrays;
};

} // namespace

bool ModelRecentring::recentreFarModel(osg::Node& model)
{
    const osg::BoundingSphere bound = model.getBound();
    if (!bound.valid()) {
        return false;
    }
    const osg::Vec3 centre = bound.center();
    const float distance = centre.length();
    // Centre 500000 out with radius 50 gives 10000 and moves; radius 8000 gives 62.5 and stays.
    if (!(distance > 10000.0f && distance / bound.radius() > 100.0f)) {
        return false;
    }

    VertexArrayCollector collector;
    model.accept(collector);
    for (osg::Vec3Array* vertices : collector.arrays) {
        for (osg::Vec3& v : *vertices) {
            v -= centre;
        }
        vertices->dirty();
    }
    for (osg::Geometry* geometry : collector.geometries) {
        geometry->dirtyGLObjects();
        geometry->dirtyBound();
    }
    // Makes the next getBound compute the sphere from the moved vertices.
    model.dirtyBound();
    return true;
}
