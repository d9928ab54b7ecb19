/*
 * Keeps one vertex array whose last entry is a loose end that follows the pointer. The first left
 * click opens a drawing and builds the line, later clicks fix the end and append a new one, and
 * moves only overwrite it. A double click finishes the drawing and a right click cancels it.
 */
#include "DrawLine.h"

#include <osg/Depth>

DrawLine::DrawLine(osg::Group* root, osgEarth::MapNode* mapNode) : PluginInterface(root, mapNode)
{
    setNameKind("Straight Line", "Draw");
}

void DrawLine::newLine()
{
    _line = new osg::Geometry;
    _vertices = new osg::Vec3Array;
    osg::ref_ptr<osg::Vec4Array> c = new osg::Vec4Array;
    c->push_back(_style.lineColor);
    _line->setColorArray(c.get(), osg::Array::BIND_OVERALL);
    osg::StateSet* ss = _line->getOrCreateStateSet();
    ss->setAttributeAndModes(_style.lineWidth.get(), osg::StateAttribute::ON);
    // The test passes at any depth, so terrain in front does not hide the line.
    ss->setAttributeAndModes(new osg::Depth(osg::Depth::ALWAYS, 0.0, 1.0, true), osg::StateAttribute::ON);
}

void DrawLine::onLeftButton()
{
    if (!_isDrawing) {
        clear();
        beginDrawing();
        newLine();
        _vertices->push_back(_localPos);
        _node = new osg::Geode;
        _node->addDrawable(_line.get());
        _anchor->addChild(_node.get());
    }
    _node->addDrawable(createPointGeode(_localPos, osg::Vec3f(_nearestIntesection.getLocalIntersectNormal())).get());
    // After a first click at A the array is A, A; a move to B makes it A, B, and a click there A,
    // B, B. Without the spare entry the next move would drag a fixed corner.
    _vertices->push_back(_localPos);
    _vertices->dirty();
    _line->setVertexArray(_vertices.get());
    // The strip's length is set when it is built, so each click replaces it; moves keep the count
    // and need no new one.
    _line->removePrimitiveSet(0, _line->getNumPrimitiveSets());
    _line->addPrimitiveSet(new osg::DrawArrays(GL_LINE_STRIP, 0, static_cast<GLsizei>(_vertices->size())));
}

void DrawLine::onMouseMove()
{
    if (!_isDrawing || !_vertices.valid() || _vertices->empty()) {
        return;
    }
    _vertices->back() = _localPos;
    _vertices->dirty();
    _line->setVertexArray(_vertices.get());
    _line->dirtyDisplayList();
    _line->dirtyBound();
}

void DrawLine::onDoubleClick()
{
    if (_isDrawing) {
        endDrawing();
    }
}

void DrawLine::onRightButton()
{
    cancelDrawing();
}

void DrawLine::clear()
{
    PluginInterface::clear();
    _line = nullptr;
    _vertices = nullptr;
}
