/*
 * Draws a line that follows models and terrain by slicing the scene between the last click and the
 * pointer. A click opens a new segment and sets the start of the slice; each move sets its end,
 * cuts, sorts the points, passes them through anchorArray() and filters them by height. The slice
 * works in world coordinates, while clicks are kept relative to _anchorPos, so the anchor is added
 * before each slice point is set.
 */
#include "DrawSurfaceLine.h"

#include <algorithm>
#include <cmath>
#include <osg/CoordinateSystemNode>
#include <osgEarth/TerrainEngineNode>

DrawSurfaceLine::DrawSurfaceLine(osg::Group* root, osgEarth::MapNode* mapNode) : PluginInterface(root, mapNode)
{
    setNameKind("Surface Line", "Draw");
    _style.lineColor = osg::Vec4f(0, 1, 0, 1);
    _style.pointColor = osg::Vec4f(0, 0, 1, 1);
}

osg::ref_ptr<osg::Geometry> DrawSurfaceLine::newLine()
{
    osg::ref_ptr<osg::Geometry> g = new osg::Geometry;
    g->setName("line");
    osg::ref_ptr<osg::Vec4Array> c = new osg::Vec4Array;
    c->push_back(_style.lineColor);
    g->setColorArray(c.get(), osg::Array::BIND_OVERALL);
    g->getOrCreateStateSet()->setAttributeAndModes(_style.lineWidth.get(), osg::StateAttribute::ON);
    return g;
}

double DrawSurfaceLine::heightOf(const osg::Vec3f& local) const
{
    const bool geographic = _mapNode.valid() && _mapNode->getMapSRS() && _mapNode->getMapSRS()->isGeographic();
    // An anchor at the origin has no up direction on the ellipsoid, so plain z serves there as it
    // does on a projected map.
    if (!geographic || _anchorPos.length2() == 0.0f) {
        return local.z();
    }
    osg::EllipsoidModel em;
    const osg::Vec3d up = em.computeLocalUpVector(_anchorPos.x(), _anchorPos.y(), _anchorPos.z());
    // The dot product is the height along the ellipsoid's up at the anchor. With the anchor on the
    // equator at longitude 0, up is (1,0,0), so local (7,2,3) has height 7, not 3.
    return osg::Vec3d(local) * up;
}

// Needs both slice ends set beforehand. Terrain is cut only on a geographic map; elsewhere the
// points come from _dataRoot alone, and with no node the result is empty.
std::vector<osg::Vec3d> DrawSurfaceLine::cut()
{
    std::vector<osg::Vec3d> points;
    const bool geographic = _mapNode.valid() && _mapNode->getMapSRS() && _mapNode->getMapSRS()->isGeographic();
    std::vector<osg::ref_ptr<osg::Node>> nodes;
    if (_dataRoot.valid()) {
        nodes.push_back(_dataRoot.get());
    }
    if (geographic && _mapNode->getTerrainEngine()) {
        nodes.push_back(_mapNode->getTerrainEngine());
    }
    // One cut per node; on the globe the slice stands vertical on the
    // ellipsoid, which it learns from a coordinate system node above the cut.
    for (const auto& node : nodes) {
        osg::ref_ptr<osg::Node> target = node;
        osg::ref_ptr<osg::CoordinateSystemNode> csn;
        if (geographic) {
            csn = new osg::CoordinateSystemNode;
            csn->setEllipsoidModel(new osg::EllipsoidModel);
            csn->addChild(node.get());
            target = csn;
        }
        _slice.computeIntersections(target.get(), 0xffffffff);
        points.insert(points.end(), _slice.getIntersections().begin(), _slice.getIntersections().end());
        if (csn.valid()) {
            csn->removeChild(node.get());
        }
    }
    // In order along the slice, whatever its direction.
    const osg::Vec3d start = _slice.getStartPoint();
    // Models and terrain are cut one after the other, so their points must be merged. Squared
    // distance gives the same order as distance, and the stable sort keeps model points ahead of
    // terrain points at equal distance.
    std::stable_sort(points.begin(), points.end(), [&start](const osg::Vec3d& a, const osg::Vec3d& b) {
        return (a - start).length2() < (b - start).length2();
    });
    return points;
}

void DrawSurfaceLine::updateIntersectedLine()
{
    if (!_segment.valid()) {
        return;
    }
    const std::vector<osg::Vec3d> points = cut();
    // Too few points for a line: the segment keeps the shape of the last successful cut.
    if (points.size() < 2) {
        return;
    }
    osg::ref_ptr<osg::Vec3Array> world = new osg::Vec3Array;
    for (const osg::Vec3d& p : points) {
        world->push_back(osg::Vec3f(p));
    }
    osg::ref_ptr<osg::Vec3Array> smooth = lineSmoothing(anchorArray(world.get()).get());
    if (!smooth.valid()) {
        return;
    }
    _segment->setVertexArray(smooth.get());
    _segment->removePrimitiveSet(0, _segment->getNumPrimitiveSets());
    _segment->addPrimitiveSet(new osg::DrawArrays(GL_LINE_STRIP, 0, static_cast<GLsizei>(smooth->size())));
    _segment->dirtyDisplayList();
    _segment->dirtyBound();
}

osg::ref_ptr<osg::Vec3Array> DrawSurfaceLine::lineSmoothing(osg::Vec3Array* points)
{
    if (!points || points->size() < 2) {
        return nullptr;
    }
    const osg::Vec3Array& a = *points;
    const size_t n = a.size();
    // With two points a[1] is also the last one, so such a line returns unfiltered. The result is
    // then the caller's own array, not a copy.
    if (a[1] == a[n - 1] || a[0] == a[n - 1]) {
        return points;
    }
    osg::ref_ptr<osg::Vec3Array> out = new osg::Vec3Array;
    out->push_back(a[0]);
    double r = heightOf(a[0]);
    for (size_t k = 1; k + 1 < n; ++k) {
        const double m = heightOf(a[k]);
        const double f = heightOf(a[k + 1]);
        // Drops a point lying more than 10 below the mean of its neighbours' heights: r = 100 and
        // f = 104 give a limit of 92, so m = 90 goes and m = 95 passes on to the next test.
        if (static_cast<float>((f + r) * 0.5) - 10.0 > m) {
            r = heightOf(a[k - 1]);
        } else if (std::fabs(r - m) < std::fabs(r - 5.0) || std::fabs(f - m) < std::fabs(f - 5.0)) {
            out->push_back(a[k]);
            r = m;
        } else {
            // The reference returns to the point before the dropped one, so the dropped height is
            // not the measure for the next.
            r = heightOf(a[k - 1]);
        }
    }
    return out;
}

void DrawSurfaceLine::startDrawing()
{
    // Must come first, since clear() takes down the nodes built below.
    clear();
    beginDrawing();
    _startPos = _lastClickPos = _localPos;
    _node = new osg::Geode;
    _lift = new osg::PositionAttitudeTransform;
    // The offset sits in a transform, so the vertices themselves stay at the positions that were
    // cut.
    _lift->setPosition(osg::Vec3d(0, 0, _liftHeight));
    _lift->addChild(_node.get());
    _anchor->addChild(_lift.get());
}

void DrawSurfaceLine::onLeftButton()
{
    if (_isDrawing) {
        _lastClickPos = _localPos;
    } else {
        startDrawing();
    }
    // Earlier segments stay in the geode as last drawn; moves from here on reshape only this one.
    _segment = newLine();
    _node->addDrawable(_segment.get());
    _slice.setStartPoint(osg::Vec3d(_anchorPos + _lastClickPos));
    _node->addDrawable(
        createPointGeode(_lastClickPos, osg::Vec3f(_nearestIntesection.getLocalIntersectNormal())).get());
}

void DrawSurfaceLine::onMouseMove()
{
    if (!_isDrawing) {
        return;
    }
    _currentPos = _localPos;
    // A slice with equal ends has no direction to cut along.
    if (_currentPos == _lastClickPos) {
        return;
    }
    _slice.setEndPoint(osg::Vec3d(_anchorPos + _currentPos));
    updateIntersectedLine();
}

void DrawSurfaceLine::onDoubleClick()
{
    if (!_isDrawing) {
        return;
    }
    endDrawing();
    if (_node.valid()) {
        _node->addDrawable(
            createPointGeode(_currentPos, osg::Vec3f(_nearestIntesection.getLocalIntersectNormal())).get());
    }
}

void DrawSurfaceLine::onRightButton()
{
    if (!_isDrawing) {
        return;
    }
    endDrawing();
    clear();
}

void DrawSurfaceLine::clear()
{
    // The geode's parent is _lift, not _anchor, so it is unhooked here, before the base class
    // clears its own state.
    if (_anchor.valid() && _lift.valid()) {
        _lift->removeChild(_node.get());
    }
    PluginInterface::clear();
    if (_anchor.valid() && _lift.valid()) {
        _anchor->removeChild(_lift.get());
    }
    _lift = nullptr;
    _segment = nullptr;
}
