/*
 * Common ground for nodes that test sight lines against the terrain. A tile that arrives over the
 * node's extent sets a dirty flag; the next update traversal sees the flag and runs compute(),
 * which works out visibility and then tells the changed callbacks. The static helpers turn
 * geographic points into world coordinates, find the first obstacle on a segment, place dragged
 * points over the ground and build the geometry to draw.
 */
#include <osgEarthUtil/LineOfSight>

#include "ParentToWorld.h"

#include <osgEarth/SpatialReference>

#include <osg/Geode>
#include <osg/Geometry>
#include <osg/LineWidth>
#include <osg/MatrixTransform>
#include <osgUtil/IntersectionVisitor>
#include <osgUtil/LineSegmentIntersector>

#include <algorithm>

namespace osgEarth {
namespace Util {

namespace {

// Hits this close to an end of a segment are the ground the observer or the
// target stands on, not an obstacle between them.
double endTolerance(double length)
{
    // The half-unit floor holds up to a length of 50,000; beyond that the tolerance grows, so a
    // length of 200,000 gives 2.
    return std::max(0.5, length * 1.0e-5);
}

} // namespace

// Marks the node dirty when a tile under it enters the terrain.
class LineOfSightNode::TerrainChangedCallback : public TerrainCallback
{
public:
    explicit TerrainChangedCallback(LineOfSightNode* node) : _node(node) {}

    void onTileAdded(const TileKey& key, osg::Node*, TerrainCallbackContext& context) override
    {
        osg::ref_ptr<LineOfSightNode> node;
        // The terrain can outlive the node, so a callback whose node is gone takes itself off the
        // terrain's list.
        if (!_node.lock(node)) {
            context.remove();
            return;
        }
        node->onTileAdded(key);
    }

private:
    osg::observer_ptr<LineOfSightNode> _node;
};

// Computes a dirty node in the update traversal.
class LineOfSightNode::UpdateCallback : public osg::NodeCallback
{
public:
    void operator()(osg::Node* node, osg::NodeVisitor* nv) override
    {
        // The cast holds because the LineOfSightNode constructor installs this callback on the
        // node itself.
        auto* los = static_cast<LineOfSightNode*>(node);
        // However many tiles arrived since the last update, the node is computed once.
        if (los->_terrainDirty)
            los->compute();
        traverse(node, nv);
    }
};

LineOfSightNode::LineOfSightNode(MapNode* mapNode) : _mapNode(mapNode)
{
    // Without a map node or terrain no callback is made, and the node is then not marked dirty by
    // arriving tiles.
    if (mapNode && mapNode->getTerrain()) {
        _terrainCallback = new TerrainChangedCallback(this);
        mapNode->getTerrain()->addTerrainCallback(_terrainCallback.get());
    }
    setUpdateCallback(new UpdateCallback());
    getOrCreateStateSet()->setMode(GL_LIGHTING, osg::StateAttribute::OFF);
    getOrCreateStateSet()->setMode(GL_BLEND, osg::StateAttribute::ON);
}

LineOfSightNode::~LineOfSightNode()
{
    osg::ref_ptr<MapNode> mapNode;
    if (_terrainCallback.valid() && _mapNode.lock(mapNode) && mapNode->getTerrain())
        mapNode->getTerrain()->removeTerrainCallback(_terrainCallback.get());
}

MapNode* LineOfSightNode::getMapNode() const
{
    // Null once the map node has been deleted, as the node does not keep it alive.
    osg::ref_ptr<MapNode> mapNode;
    return _mapNode.lock(mapNode) ? mapNode.get() : nullptr;
}

void LineOfSightNode::setGoodColor(const osg::Vec4f& color)
{
    _goodColor = color;
    redraw();
}

void LineOfSightNode::setBadColor(const osg::Vec4f& color)
{
    _badColor = color;
    redraw();
}

void LineOfSightNode::addChangedCallback(LOSChangedCallback* callback)
{
    if (callback)
        _changedCallbacks.push_back(callback);
}

void LineOfSightNode::removeChangedCallback(LOSChangedCallback* callback)
{
    // Removes every entry of this callback, and does nothing if it was not registered.
    _changedCallbacks.erase(std::remove(_changedCallbacks.begin(), _changedCallbacks.end(), callback),
                            _changedCallbacks.end());
}

void LineOfSightNode::compute()
{
    // Cleared before the work, so that a mark set while visibility is being computed survives for
    // the next update. The callbacks run last and therefore see the new result.
    _terrainDirty = false;
    computeVisibility();
    fireChanged();
}

void LineOfSightNode::fireChanged()
{
    // A callback may remove itself: run over a copy.
    const LOSChangedCallbackList callbacks = _changedCallbacks;
    for (const auto& callback : callbacks)
        callback->onChanged();
}

void LineOfSightNode::onTileAdded(const TileKey& key)
{
    // A node already marked will be computed anyway, which spares the extent test for the
    // remaining tiles.
    if (_terrainDirty)
        return;
    const GeoExtent extent = getExtent();
    if (extent.isValid() && key.getExtent().intersects(extent))
        _terrainDirty = true;
}

GeoExtent LineOfSightNode::extentOf(const std::vector<osg::Vec3d>& world) const
{
    MapNode* mapNode = getMapNode();
    if (!mapNode || !mapNode->getMapSRS() || world.empty())
        return GeoExtent();
    GeoExtent extent(mapNode->getMapSRS());
    for (const osg::Vec3d& w : world) {
        GeoPoint p;
        // Points that cannot be converted to the map's reference system are left out of the
        // extent.
        if (p.fromWorld(mapNode->getMapSRS(), w))
            extent.expandToInclude(p.x(), p.y());
    }
    return extent;
}

// Converts to the map's reference system first, since the ground height is looked up there.
// Returns false for a missing map node or a point that is invalid or cannot be transformed.
bool LineOfSightNode::toWorld(MapNode* mapNode, const GeoPoint& point, osg::Vec3d& out_world)
{
    if (!mapNode || !mapNode->getMapSRS() || !point.isValid())
        return false;
    GeoPoint p = point.transform(mapNode->getMapSRS());
    if (!p.isValid())
        return false;
    if (p.altitudeMode() != ALTMODE_ABSOLUTE) {
        double ground = 0.0;
        if (mapNode->getTerrain())
            mapNode->getTerrain()->getHeight(p.getSRS(), p.x(), p.y(), &ground);
        // A height above ground becomes an absolute one: 5 over ground at 100 gives 105. Without a
        // terrain the ground counts as 0.
        p.z() += ground;
        p.altitudeMode() = ALTMODE_ABSOLUTE;
    }
    return p.toWorld(out_world);
}

// Finds the obstacle nearest to the start, in world coordinates. Returns false and leaves out_hit
// untouched when nothing blocks the segment, and also when there is no terrain graph or the two
// ends coincide.
bool LineOfSightNode::intersectTerrain(MapNode* mapNode, const osg::Vec3d& start, const osg::Vec3d& end,
                                       osg::Vec3d& out_hit)
{
    osg::Node* graph = mapNode && mapNode->getTerrain() ? mapNode->getTerrain()->getGraph() : nullptr;
    const double length = (end - start).length();
    if (!graph || length <= 0.0)
        return false;
    // The visitor starts at the graph and does not see the transforms above it, so the segment
    // goes into the graph's parent frame and the hits come back out through the same matrix.
    const osg::Matrixd toWorld = parentToWorld(graph);
    const osg::Matrixd toLocal = osg::Matrixd::inverse(toWorld);
    osg::ref_ptr<osgUtil::LineSegmentIntersector> lsi =
        new osgUtil::LineSegmentIntersector(start * toLocal, end * toLocal);
    osgUtil::IntersectionVisitor iv(lsi.get());
    graph->accept(iv);
    const double tolerance = endTolerance(length);
    // The intersector keeps its hits ordered from start to end, so the first one past the
    // tolerance test is the nearest.
    for (const auto& hit : lsi->getIntersections()) {
        const osg::Vec3d world = hit.getWorldIntersectPoint() * toWorld;
        if ((world - start).length() <= tolerance || (world - end).length() <= tolerance)
            continue;
        out_hit = world;
        return true;
    }
    return false;
}

// Moves a point to where it was dragged while keeping its height above ground and its altitude
// mode. An absolute height of 120 over ground at 100, dragged to ground at 300, becomes 320.
GeoPoint LineOfSightNode::moveOverTerrain(MapNode* mapNode, const GeoPoint& old, const GeoPoint& dragged)
{
    // There is no earlier height or mode to preserve, so the dragged point is taken as it is.
    if (!old.isValid())
        return dragged;
    GeoPoint moved = dragged.transform(old.getSRS());
    // A drag that cannot be expressed in the old point's reference system leaves the point where
    // it was.
    if (!moved.isValid())
        return old;
    Terrain* terrain = mapNode ? mapNode->getTerrain() : nullptr;
    // The ground under the dragged point, whichever way the dragger gave it.
    if (moved.altitudeMode() != ALTMODE_ABSOLUTE && !moved.makeAbsolute(terrain))
        moved.altitudeMode() = ALTMODE_ABSOLUTE;
    // A relative height already counts from the ground, so it carries over unchanged.
    if (old.altitudeMode() == ALTMODE_RELATIVE) {
        moved.z() = old.z();
    } else {
        // The dragged point lies on the ground: keep the old height above it.
        double ground = 0.0;
        // If the old ground height is unavailable, the point is put directly on the dragged
        // position.
        const double above =
            terrain && terrain->getHeight(old.getSRS(), old.x(), old.y(), &ground) ? old.z() - ground : 0.0;
        moved.z() += above;
    }
    moved.altitudeMode() = old.altitudeMode();
    return moved;
}

// Builds the lines and triangles as one transform node, which comes back without a reference, so
// the caller must store it in a ref_ptr or add it to a parent. An empty list adds no drawable.
osg::Node* LineOfSightNode::makeDrawing(const osg::Vec3d& origin, const std::vector<osg::Vec3d>& lines,
                                        const std::vector<osg::Vec4f>& lineColors,
                                        const std::vector<osg::Vec3d>& triangles,
                                        const std::vector<osg::Vec4f>& triangleColors)
{
    osg::ref_ptr<osg::Geode> geode = new osg::Geode();
    auto add = [&](const std::vector<osg::Vec3d>& points, const std::vector<osg::Vec4f>& colors, GLenum mode) {
        if (points.empty())
            return;
        osg::ref_ptr<osg::Geometry> geom = new osg::Geometry();
        osg::ref_ptr<osg::Vec3Array> vertices = new osg::Vec3Array();
        osg::ref_ptr<osg::Vec4Array> colours = new osg::Vec4Array();
        for (size_t i = 0; i < points.size(); ++i) {
            // Subtracting in double precision before narrowing keeps detail: near 6,378,137 a
            // float moves in steps of 0.5, while the offset from the origin stays small.
            vertices->push_back(osg::Vec3(points[i] - origin));
            // Points beyond the end of the colour list are white, so the colour array always
            // matches the vertices in length, as per-vertex binding requires.
            colours->push_back(i < colors.size() ? colors[i] : osg::Vec4f(1, 1, 1, 1));
        }
        geom->setVertexArray(vertices.get());
        geom->setColorArray(colours.get(), osg::Array::BIND_PER_VERTEX);
        geom->addPrimitiveSet(new osg::DrawArrays(mode, 0, static_cast<GLsizei>(vertices->size())));
        geode->addDrawable(geom.get());
    };
    add(triangles, triangleColors, GL_TRIANGLES);
    add(lines, lineColors, GL_LINES);
    geode->getOrCreateStateSet()->setAttributeAndModes(new osg::LineWidth(2.0f));
    // Both faces of a tilted fill show.
    geode->getOrCreateStateSet()->setMode(GL_CULL_FACE, osg::StateAttribute::OFF);
    // Puts the origin taken off the vertices back, in double precision.
    osg::ref_ptr<osg::MatrixTransform> xform = new osg::MatrixTransform(osg::Matrixd::translate(origin));
    xform->addChild(geode.get());
    return xform.release();
}

} // namespace Util
} // namespace osgEarth
