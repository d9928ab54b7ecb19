/*
 * Replaces the normals of each geometry under the visited node by a single upward one, so lighting
 * treats the whole model as flat ground.
 */
#include "DefaultNormalsGeometryVisitor.h"

#include <osg/Geode>
#include <osg/Geometry>

void DefaultNormalsGeometryVisitor::apply(osg::Geode& geode)
{
    for (unsigned i = 0; i < geode.getNumDrawables(); ++i) {
        if (osg::Geometry* geometry = geode.getDrawable(i)->asGeometry()) {
            osg::ref_ptr<osg::Vec3Array> normals = new osg::Vec3Array(osg::Array::BIND_OVERALL);
            normals->push_back(osg::Vec3(0, 0, 1));
            geometry->setNormalArray(normals.get(), osg::Array::BIND_OVERALL);
        }
    }
    traverse(geode);
}
