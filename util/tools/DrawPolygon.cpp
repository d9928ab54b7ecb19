/*
 * Collects clicked corners in one array and rebuilds a filled shape from it on each pointer move.
 * A click itself only adds a marker and a corner, so the fill catches up at the next move. The
 * first click clears the previous polygon and opens a new drawing.
 */
#include "DrawPolygon.h"

DrawPolygon::DrawPolygon(osg::Group* root, osgEarth::MapNode* mapNode) : PluginInterface(root, mapNode)
{
    setNameKind("Polygon", "Draw");
}

osg::ref_ptr<osg::Geometry> DrawPolygon::createPolygon()
{
    osg::ref_ptr<osg::Geometry> g = new osg::Geometry;
    g->setName("polygon");
    g->setVertexArray(_vertices.get());
    osg::ref_ptr<osg::Vec4Array> c = new osg::Vec4Array;
    c->push_back(_style.fillColor);
    g->setColorArray(c.get(), osg::Array::BIND_OVERALL);
    osg::ref_ptr<osg::Vec3Array> n = new osg::Vec3Array;
    n->push_back(osg::Vec3f(0, 0, 1));
    g->setNormalArray(n.get(), osg::Array::BIND_OVERALL);
    // Each triangle starts at the first corner: five corners give 0-1-2, 0-2-3 and 0-3-4. Fewer
    // than three draw nothing.
    g->addPrimitiveSet(new osg::DrawArrays(GL_TRIANGLE_FAN, 0, static_cast<GLsizei>(_vertices->size())));
    return g;
}

void DrawPolygon::onLeftButton()
{
    if (!_isDrawing) {
        clear();
        beginDrawing();
        _node = new osg::Geode;
        _anchor->addChild(_node.get());
        _vertices = new osg::Vec3Array;
    }
    _node->addDrawable(createPointGeode(_localPos, osg::Vec3f(_nearestIntesection.getLocalIntersectNormal())).get());
    _vertices->push_back(_localPos);
}

void DrawPolygon::onMouseMove()
{
    if (!_isDrawing || !_vertices.valid()) {
        return;
    }
    // After one click the array holds A, and the first move appends a loose corner. A later click
    // appends another: the place the pointer had reached stays fixed, and the new entry is the one
    // that moves.
    if (_vertices->size() >= 2) {
        _vertices->back() = _localPos;
    } else {
        _vertices->push_back(_localPos);
    }
    _vertices->dirty();
    // Without this, each move would leave one more fill in the geode.
    if (_polygon.valid()) {
        _node->removeDrawable(_polygon.get());
    }
    _polygon = createPolygon();
    _node->addDrawable(_polygon.get());
}

void DrawPolygon::onDoubleClick()
{
    if (_isDrawing) {
        endDrawing();
    }
}

void DrawPolygon::onRightButton()
{
    cancelDrawing();
}

void DrawPolygon::clear()
{
    if (_polygon.valid() && _node.valid()) {
        _node->removeDrawable(_polygon.get());
    }
    _polygon = nullptr;
    if (_vertices.valid()) {
        // This empties the shared array itself, so anyone who kept vertices() sees no corners
        // either.
        _vertices->clear();
    }
    _vertices = nullptr;
    PluginInterface::clear();
}
