#pragma once
// Fixtures of the object highlight tests: the vertex function with which the
// editor highlights the object whose id a uniform names ("selected" is 1 for
// the vertices of that object), a root that highlights with it, and white
// squares to draw.

#include <osg/Geode>
#include <osg/Geometry>
#include <osgEarth/VirtualProgram>

namespace gl_test {

inline const char* highlightVertexShader()
{
    return "#version 330 compatibility\n"
           "uniform uint objectid_to_highlight;\n"
           "uint oe_index_objectid;\n"
           "flat out int selected;\n"
           "void checkForHighLight(inout vec4 vertex)\n"
           "{\n"
           "    selected = (objectid_to_highlight > 1u && objectid_to_highlight == "
           "oe_index_objectid) ? 1 : 0;\n"
           "}\n";
}

// Turns lighting off at root and gives it a program with the highlight
// vertex function and the fragment function highLightFragment; returns the
// uniform naming the highlighted id, 0 at first.
inline osg::ref_ptr<osg::Uniform> highlightRoot(osg::Group* root, const char* highlightFragment)
{
    osg::StateSet* rootState = root->getOrCreateStateSet();
    rootState->setMode(GL_LIGHTING, osg::StateAttribute::OFF);
    osgEarth::VirtualProgram* vp = osgEarth::VirtualProgram::getOrCreate(rootState);
    vp->setFunction("checkForHighLight", highlightVertexShader(), osgEarth::VirtualProgram::LOCATION_VERTEX_VIEW);
    vp->setFunction("highLightFragment", highlightFragment, osgEarth::VirtualProgram::LOCATION_FRAGMENT_COLORING);
    osg::ref_ptr<osg::Uniform> highlighted = new osg::Uniform("objectid_to_highlight", 0u);
    rootState->addUniform(highlighted.get());
    return highlighted;
}

// A white square from x0 to x1 and from -1 to 1 in y, at z = 0.
inline osg::ref_ptr<osg::Geode> whiteSquare(float x0, float x1)
{
    osg::ref_ptr<osg::Vec3Array> v = new osg::Vec3Array();
    v->push_back(osg::Vec3(x0, -1, 0));
    v->push_back(osg::Vec3(x1, -1, 0));
    v->push_back(osg::Vec3(x1, 1, 0));
    v->push_back(osg::Vec3(x0, 1, 0));
    osg::ref_ptr<osg::Vec4Array> c = new osg::Vec4Array();
    c->push_back(osg::Vec4(1, 1, 1, 1));
    osg::ref_ptr<osg::Geometry> g = new osg::Geometry();
    g->setVertexArray(v.get());
    g->setColorArray(c.get(), osg::Array::BIND_OVERALL);
    g->addPrimitiveSet(new osg::DrawArrays(GL_QUADS, 0, 4));
    osg::ref_ptr<osg::Geode> geode = new osg::Geode();
    geode->addDrawable(g.get());
    return geode;
}

} // namespace gl_test
