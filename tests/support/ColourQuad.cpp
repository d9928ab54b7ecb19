/*
 * Builds a one-colour quad under a geode, for rendering tests.
 */
#include "ColourQuad.h"

#include <osg/Geode>
#include <osg/Geometry>

namespace quorvia_test {

osg::Node* colourQuad(const osg::Vec4& colour)
{
    osg::ref_ptr<osg::Geometry> g =
        osg::createTexturedQuadGeometry(osg::Vec3(-0.5f, -0.5f, 0.0f), osg::Vec3(1, 0, 0), osg::Vec3(0, 1, 0));
    auto* colours = new osg::Vec4Array(1);
    (*colours)[0] = colour;
    g->setColorArray(colours, osg::Array::BIND_OVERALL);
    // The geode takes its own reference to the geometry. It is returned with a count of zero, so
    // the caller should hold it in a ref_ptr.
    auto* geode = new osg::Geode;
    geode->addDrawable(g.get());
    geode->getOrCreateStateSet()->setMode(GL_LIGHTING, osg::StateAttribute::OFF);
    return geode;
}

} // namespace quorvia_test
