/*
 * Draws a sight line between two map points and shows where terrain blocks it. Setting either end
 * stores the point and calls compute(); computeVisibility() turns both ends into world positions,
 * tests the segment against the terrain and hands the result to redraw() through shared members.
 * _valid says whether those world positions can be used, and _hasLOS whether the line is clear.
 */
#include <osgEarthUtil/LinearLineOfSight>

namespace osgEarth {
namespace Util {

LinearLineOfSightNode::LinearLineOfSightNode(MapNode* mapNode) : LineOfSightNode(mapNode) {}

LinearLineOfSightNode::LinearLineOfSightNode(MapNode* mapNode, const GeoPoint& start, const GeoPoint& end)
    : LineOfSightNode(mapNode), _start(start), _end(end)
{
    compute();
}

LinearLineOfSightNode::~LinearLineOfSightNode() = default;

void LinearLineOfSightNode::setStart(const GeoPoint& start)
{
    _start = start;
    compute();
}

void LinearLineOfSightNode::setEnd(const GeoPoint& end)
{
    _end = end;
    compute();
}

void LinearLineOfSightNode::computeVisibility()
{
    MapNode* mapNode = getMapNode();
    _valid = toWorld(mapNode, _start, _startWorld) && toWorld(mapNode, _end, _endWorld);
    _hasLOS = true;
    _hit = GeoPoint();
    if (_valid && intersectTerrain(mapNode, _startWorld, _endWorld, _hitWorld)) {
        _hasLOS = false;
        _hit.fromWorld(mapNode->getMapSRS(), _hitWorld);
    }
    // With a clear view the hit point becomes the end point, so _hitWorld marks the end of the
    // visible stretch in both cases and redraw() can draw start to hit without asking which it
    // was.
    if (_hasLOS)
        _hitWorld = _endWorld;
    redraw();
}

void LinearLineOfSightNode::redraw()
{
    // The old drawing goes first, even when the new state is invalid; otherwise a stale line would
    // stay on the map.
    if (_drawing.valid())
        removeChild(_drawing.get());
    _drawing = nullptr;
    if (!_valid)
        return;
    // Points go in pairs, one colour per point: a clear line has two of each, a blocked one four,
    // with the hit point repeated as the start of the second segment.
    std::vector<osg::Vec3d> lines{_startWorld, _hitWorld};
    std::vector<osg::Vec4f> colors{getGoodColor(), getGoodColor()};
    if (!_hasLOS) {
        lines.insert(lines.end(), {_hitWorld, _endWorld});
        colors.insert(colors.end(), {getBadColor(), getBadColor()});
    }
    _drawing = makeDrawing(_startWorld, lines, colors);
    addChild(_drawing.get());
}

GeoExtent LinearLineOfSightNode::getExtent() const
{
    if (!_start.isValid() || !_end.isValid())
        return GeoExtent();
    // Before a first computation the points may have no world position yet:
    // take their horizontal positions.
    MapNode* mapNode = getMapNode();
    if (!mapNode || !mapNode->getMapSRS())
        return GeoExtent();
    GeoExtent extent(mapNode->getMapSRS());
    // An end that cannot be transformed to the map's reference is left out, so the extent may
    // cover one point or stay as constructed.
    for (const GeoPoint& p : {_start, _end}) {
        const GeoPoint m = p.transform(mapNode->getMapSRS());
        if (m.isValid())
            extent.expandToInclude(m.x(), m.y());
    }
    return extent;
}

} // namespace Util
} // namespace osgEarth
