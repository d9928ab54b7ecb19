/*
 * Gathers the clicked corners of a polygon, shows its draped outline while it is drawn, and turns
 * the corners into a translucent fill on the double click. The first left click opens the drawing
 * and creates the corner array and the closing line; later clicks append a corner and begin a new
 * segment. A mouse move recomputes the open segment and then the closing edge, both through the
 * inherited slice. Corners are stored relative to _anchorPos, so the fill hangs under a transform
 * placed at the anchor.
 */
#include "DrawSurfacePolygon.h"

#include <limits>
#include <osg/BlendFunc>
#include <osgEarth/Registry>
#include <osgEarth/ShaderGenerator>
#include <osgEarth/StateSetCache>
#include <osgUtil/Tessellator>

// Shared by all instances: the first fill built gets 0, the next 1, whichever tool object draws
// it.
int DrawSurfacePolygon::_numSubDraw = 0;
std::map<int, osg::PositionAttitudeTransform*> DrawSurfacePolygon::_polygs;

DrawSurfacePolygon::DrawSurfacePolygon(osg::Group* root, osgEarth::MapNode* mapNode)
    : DrawSurfaceLine(root, mapNode), _minY(std::numeric_limits<double>::max())
{
    setNameKind("Surface Polygon", "Draw");
    _fillState = new osg::StateSet;
    _fillState->setMode(GL_BLEND, osg::StateAttribute::ON);
    // Blended surfaces have to be drawn after the opaque ones, which the transparent bin sees to.
    _fillState->setRenderingHint(osg::StateSet::TRANSPARENT_BIN);
}

osg::ref_ptr<osg::Geometry> DrawSurfacePolygon::tesselatedPolygon(osg::Vec3Array* vertices)
{
    osg::ref_ptr<osg::Geometry> g = new osg::Geometry;
    // The tessellator rewrites the geometry's primitives and can add vertices where edges cross,
    // so it works on a copy and the clicked corners stay as they were.
    osg::ref_ptr<osg::Vec3Array> copy = new osg::Vec3Array(vertices->begin(), vertices->end());
    g->setVertexArray(copy.get());
    osg::ref_ptr<osg::Vec4Array> c = new osg::Vec4Array;
    c->push_back(osg::Vec4f(_style.fillColor.r(), _style.fillColor.g(), _style.fillColor.b(), _fillAlpha));
    g->setColorArray(c.get(), osg::Array::BIND_OVERALL);
    g->addPrimitiveSet(new osg::DrawArrays(GL_POLYGON, 0, static_cast<GLsizei>(copy->size())));
    g->setStateSet(_fillState.get());
    osg::ref_ptr<osgUtil::Tessellator> tess = new osgUtil::Tessellator;
    // With the odd rule a self-crossing outline is still filled, except where it winds twice: the
    // middle of a five-pointed star stays empty.
    tess->setWindingType(osgUtil::Tessellator::TESS_WINDING_ODD);
    tess->setTessellationType(osgUtil::Tessellator::TESS_TYPE_GEOMETRY);
    tess->setTessellationNormal(osg::Vec3(0, 0, 1));
    tess->retessellatePolygons(*g);
    return g;
}

void DrawSurfacePolygon::drawOverlay()
{
    if (!_polygonVertices.valid() || _polygonVertices->empty()) {
        return;
    }
    osg::ref_ptr<osg::Geode> geode = new osg::Geode;
    geode->addDrawable(tesselatedPolygon(_polygonVertices.get()).get());
    osg::ref_ptr<osgEarth::StateSetCache> cache = new osgEarth::StateSetCache;
    osgEarth::Registry::shaderGenerator().run(geode.get(), std::string(), cache.get());
    _overlay = new osg::PositionAttitudeTransform;
    _overlay->setPosition(osg::Vec3d(_anchorPos));
    _overlay->addChild(geode.get());
    // The map key and both "index" values must be taken before the counter moves on, so that all
    // three carry the same number.
    _polygs[_numSubDraw] = _overlay.get();
    _overlay->setUserValue("index", _numSubDraw);
    _group->setUserValue("index", _numSubDraw);
    if (_subgraph.valid()) {
        _subgraph->addChild(_overlay.get());
    }
    ++_numSubDraw;
    if (_overlayNode.valid()) {
        _overlayNode->setOverlayBaseHeight(_minY - 10.0);
        _overlayNode->dirtyOverlayTexture();
    }
}

void DrawSurfacePolygon::onLeftButton()
{
    if (_isDrawing) {
        _lastClickPos = _localPos;
    } else {
        startDrawing();
        _polygonVertices = new osg::Vec3Array;
        _closingLine = newLine();
        _node->addDrawable(_closingLine.get());
    }
    // The previous segment stays attached to _node as a finished edge; from here on moves reshape
    // only the new one.
    _segment = newLine();
    _node->addDrawable(_segment.get());
    _slice.setStartPoint(osg::Vec3d(_anchorPos + _lastClickPos));
    _node->addDrawable(
        createPointGeode(_lastClickPos, osg::Vec3f(_nearestIntesection.getLocalIntersectNormal())).get());
    // All corners get the same z, which keeps the fill flat and matches the (0, 0, 1) normal given
    // to the tessellator.
    _polygonVertices->push_back(osg::Vec3f(_lastClickPos.x(), _lastClickPos.y(), 1000.0f));
    _minY = std::min(_minY, static_cast<double>(_lastClickPos.y()));
}

void DrawSurfacePolygon::onMouseMove()
{
    // The segment being drawn, from the latest click to the mouse.
    DrawSurfaceLine::onMouseMove();
    if (!_isDrawing || _currentPos == _lastClickPos) {
        return;
    }
    // The closing edge, from the first click to the mouse.
    osg::ref_ptr<osg::Geometry> drawing = _segment;
    // updateIntersectedLine takes no arguments and works through _segment and _slice, so both are
    // lent to the closing edge and then restored. Without the restore the next move would draw
    // from the first click into the wrong line.
    _segment = _closingLine;
    _slice.setStartPoint(osg::Vec3d(_anchorPos + _startPos));
    updateIntersectedLine();
    _slice.setStartPoint(osg::Vec3d(_anchorPos + _lastClickPos));
    _segment = drawing;
}

void DrawSurfacePolygon::onDoubleClick()
{
    if (!_isDrawing) {
        return;
    }
    endDrawing();
    drawOverlay();
}

void DrawSurfacePolygon::onRightButton()
{
    cancelDrawing();
}

// With the corner array gone, drawOverlay returns at its first check until a new first click
// creates another.
void DrawSurfacePolygon::clear()
{
    DrawSurfaceLine::clear();
    _closingLine = nullptr;
    _polygonVertices = nullptr;
}
