/*
 * Builds the rectangles that controls are drawn with: `quad` makes a single one, plain or
 * textured, and `frame` combines four into a border.
 */
#include "ControlDrawing.h"

#include <algorithm>

namespace osgEarth {
namespace Util {
namespace Controls {
namespace ControlDrawing {

osg::ref_ptr<osg::Geometry> quad(float x0, float y0, float w, float h, const osg::Vec4f& color, bool textured,
                                 bool flipT)
{
    osg::ref_ptr<osg::Vec3Array> v = new osg::Vec3Array();
    // Corners run counterclockwise from the lower left; the texture coordinates below must keep
    // that order.
    v->push_back(osg::Vec3(x0, y0, 0));
    v->push_back(osg::Vec3(x0 + w, y0, 0));
    v->push_back(osg::Vec3(x0 + w, y0 + h, 0));
    v->push_back(osg::Vec3(x0, y0 + h, 0));
    osg::ref_ptr<osg::Vec4Array> c = new osg::Vec4Array();
    c->push_back(color);
    osg::ref_ptr<osg::Geometry> g = new osg::Geometry();
    g->setDataVariance(osg::Object::DYNAMIC);
    // Controls replace their quads at each draw, so a compiled display list would rarely be
    // reused.
    g->setUseDisplayList(false);
    g->setVertexArray(v.get());
    g->setColorArray(c.get(), osg::Array::BIND_OVERALL);
    if (textured) {
        const float t0 = flipT ? 1.0f : 0.0f, t1 = flipT ? 0.0f : 1.0f;
        osg::ref_ptr<osg::Vec2Array> t = new osg::Vec2Array();
        t->push_back(osg::Vec2(0, t0));
        t->push_back(osg::Vec2(1, t0));
        t->push_back(osg::Vec2(1, t1));
        t->push_back(osg::Vec2(0, t1));
        g->setTexCoordArray(0, t.get());
    }
    g->addPrimitiveSet(new osg::DrawArrays(GL_QUADS, 0, 4));
    return g;
}

void frame(osg::Geode& geode, float x0, float y0, float w, float h, float width, const osg::Vec4f& color)
{
    // Capped at half the shorter side: for 40 x 10 a width of 8 becomes 5. The sides fit between
    // bottom and top, so a translucent colour isn't blended twice at the corners.
    const float b = std::min(width, std::min(w, h) * 0.5f);
    geode.addDrawable(quad(x0, y0, w, b, color));                     // bottom
    geode.addDrawable(quad(x0, y0 + h - b, w, b, color));             // top
    geode.addDrawable(quad(x0, y0 + b, b, h - 2 * b, color));         // left
    geode.addDrawable(quad(x0 + w - b, y0 + b, b, h - 2 * b, color)); // right
}

} // namespace ControlDrawing
} // namespace Controls
} // namespace Util
} // namespace osgEarth
