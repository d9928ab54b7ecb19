/*
 * Walks a scene graph and, geode by geode, supplies colours where a geometry has no colour array
 * or an empty one.
 */
#include "AddMissingColoursToGeometryVisitor.h"

#include <osg/Geode>
#include <osg/Geometry>

void AddMissingColoursToGeometryVisitor::apply(osg::Geode& geode)
{
    for (unsigned i = 0; i < geode.getNumDrawables(); ++i) {
        osg::Geometry* geometry = geode.getDrawable(i)->asGeometry();
        if (geometry && (!geometry->getColorArray() || geometry->getColorArray()->getNumElements() == 0)) {
            // Overall binding reads one element for the whole geometry, so the vertex count does
            // not matter.
            osg::ref_ptr<osg::Vec4Array> colours = new osg::Vec4Array(osg::Array::BIND_OVERALL);
            colours->push_back(osg::Vec4(1, 1, 1, 1));
            geometry->setColorArray(colours.get(), osg::Array::BIND_OVERALL);
        }
    }
    traverse(geode);
}
