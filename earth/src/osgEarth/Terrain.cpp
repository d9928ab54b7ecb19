/*
 * Answers questions about the ground of a terrain graph and passes news of new tiles on to
 * callbacks. Heights and mouse picks come from line segments shot into the graph, where the
 * nearest hit that is not a skirt counts as ground. A height query first lets the engine build
 * root tiles that still wait, then tries the point and, after a miss, a spot just beside it.
 * Callbacks sit in an index guarded by one mutex, sorted by whether they have a place in the
 * profile; a new tile looks up those that concern it and calls them after the lock is released.
 */
#include <osgEarth/Terrain>
#include <osgEarth/TerrainEngineNode>

#include "ParentToWorld.h"

#include <unordered_map>
#include <unordered_set>

#include <osgEarth/SpatialReference>

#include "TileBuilder.h"

#include <osgUtil/IntersectionVisitor>
#include <osgUtil/LineSegmentIntersector>
#include <osgViewer/View>

#include <algorithm>

namespace osgEarth {

namespace {

// Vertical search range: well above the highest and below the lowest ground.
const double s_searchHeight = 100000.0;

// The nearest hit on the ground itself (skirts are walls hung below tile
// edges, not ground).
const osgUtil::LineSegmentIntersector::Intersection*
firstGroundHit(const osgUtil::LineSegmentIntersector::Intersections& hits)
{
    // The intersector keeps its hits sorted by distance from the segment's start, so the first one
    // left after the skirts are skipped is the nearest. On a vertical segment, which starts at the
    // top, that is the highest ground.
    for (const auto& hit : hits) {
        if (hit.drawable.valid() && hit.drawable->getName() == Drivers::Quorvia::TileBuilder::skirtName())
            continue;
        // The pointer leads into the caller's set, which must outlive its use.
        return &hit;
    }
    return nullptr;
}

// Height of a geocentric hit interpolated between the heights of its
// triangle's corners. A coarse tile's triangles are chords of the ellipsoid:
// the hit point itself lies kilometres below the ground its corners stand
// on, while the grid means the ground to vary linearly between its posts.
bool interpolatedHeight(const osgUtil::LineSegmentIntersector::Intersection& hit, const osg::Matrixd& toWorld,
                        const SpatialReference* geo, double& out)
{
    // Other kinds of drawables or vertex arrays, and hits without exactly three corners and
    // weights, return false; the caller then takes the height of the hit point itself.
    const osg::Geometry* geom = hit.drawable.valid() ? hit.drawable->asGeometry() : nullptr;
    const osg::Vec3Array* verts = geom ? dynamic_cast<const osg::Vec3Array*>(geom->getVertexArray()) : nullptr;
    if (!verts || hit.indexList.size() != 3 || hit.ratioList.size() != 3)
        return false;
    // OSG multiplies row vectors from the left, so the leftmost matrix acts first: from the
    // drawable to the frame above the node that was searched, then on to the world.
    const osg::Matrixd localToWorld = (hit.matrix.valid() ? *hit.matrix : osg::Matrixd::identity()) * toWorld;
    double h = 0.0;
    for (unsigned i = 0; i < 3; ++i) {
        if (hit.indexList[i] >= verts->size())
            return false;
        const osg::Vec3d corner = osg::Vec3d((*verts)[hit.indexList[i]]) * localToWorld;
        osg::Vec3d lla;
        double ch;
        if (!geo->transformFromWorld(corner, lla, &ch))
            return false;
        // The weights of the three corners sum to one. Corners at 100, 200 and 300 m with weights
        // 0.5, 0.25 and 0.25 give 50 + 50 + 75 = 175 m.
        h += hit.ratioList[i] * ch;
    }
    out = h;
    return true;
}

} // namespace

Terrain::Terrain(osg::Node* graph, const Profile* profile, bool geocentric)
    : _graph(graph), _profile(profile), _geocentric(geocentric)
{
}

// The local reference ends with the call, so the caller gets a plain pointer that is good just as
// long as someone else holds the graph. It is null once the graph is gone.
osg::Node* Terrain::getGraph() const
{
    osg::ref_ptr<osg::Node> g;
    return _graph.lock(g) ? g.get() : nullptr;
}

bool Terrain::intersectVertical(osg::Node* node, const SpatialReference* srs, double x, double y, double* hamsl,
                                double* hae) const
{
    if (intersectOnce(node, srs, x, y, 0.0, hamsl, hae))
        return true;
    // A point exactly on a tile edge can slip between the triangles on both
    // sides; a nudge far below the grid's resolution settles it.
    return intersectOnce(node, srs, x, y, 1.0e-7, hamsl, hae);
}

// One try with the point moved by nudge, in degrees on a geocentric map. The outputs are written
// on success alone and may be null.
bool Terrain::intersectOnce(osg::Node* node, const SpatialReference* srs, double x, double y, double nudge,
                            double* hamsl, double* hae) const
{
    const SpatialReference* mapSRS = getSRS();
    if (!node || !mapSRS)
        return false;
    // Without an SRS the coordinates are taken to be in the map's own.
    if (!srs)
        srs = mapSRS;

    // Start and end of a vertical segment through the point, in world space.
    osg::Vec3d start, end;
    if (_geocentric) {
        const SpatialReference* geo = mapSRS->getGeographicSRS();
        osg::Vec3d lla;
        if (!srs->transform(osg::Vec3d(x, y, 0.0), geo, lla))
            return false;
        lla.x() += nudge;
        lla.y() += nudge;
        // Both ends share one longitude and latitude, so the segment runs along the ellipsoid's
        // normal there and not towards the earth's centre.
        geo->transformToWorld(osg::Vec3d(lla.x(), lla.y(), s_searchHeight), start);
        geo->transformToWorld(osg::Vec3d(lla.x(), lla.y(), -s_searchHeight), end);
    } else {
        osg::Vec3d p;
        if (!srs->transform(osg::Vec3d(x, y, 0.0), mapSRS, p))
            return false;
        // The nudge is given in degrees; 1.0e-7 becomes 0.01 map units here.
        p.x() += nudge * 1.0e5;
        p.y() += nudge * 1.0e5;
        start.set(p.x(), p.y(), s_searchHeight);
        end.set(p.x(), p.y(), -s_searchHeight);
    }

    const osg::Matrixd toWorld = parentToWorld(node);
    // The visitor starts at the node and does not see the transforms above it, so the segment is
    // brought into the frame above the node, and the hit is taken back by toWorld afterwards.
    const osg::Matrixd toLocal = osg::Matrixd::inverse(toWorld);
    osg::ref_ptr<osgUtil::LineSegmentIntersector> lsi =
        new osgUtil::LineSegmentIntersector(start * toLocal, end * toLocal);
    osgUtil::IntersectionVisitor iv(lsi.get());
    node->accept(iv);
    const auto* first = firstGroundHit(lsi->getIntersections());
    if (!first)
        return false;

    const osg::Vec3d hit = first->getWorldIntersectPoint() * toWorld;
    double h;
    if (_geocentric) {
        const SpatialReference* geo = mapSRS->getGeographicSRS();
        if (!interpolatedHeight(*first, toWorld, geo, h)) {
            osg::Vec3d lla;
            geo->transformFromWorld(hit, lla, &h);
        }
    } else {
        h = hit.z();
    }
    if (hamsl)
        *hamsl = h;
    if (hae)
        *hae = h;
    return true;
}

bool Terrain::getHeight(const SpatialReference* srs, double x, double y, double* out_heightAboveMSL,
                        double* out_heightAboveEllipsoid) const
{
    osg::ref_ptr<osg::Node> graph;
    if (!_graph.lock(graph))
        return false;
    // Without a view drawing the terrain, root tiles are built when asked for.
    if (TerrainEngineNode* engine = dynamic_cast<TerrainEngineNode*>(graph.get()))
        engine->buildWaitingRoots();
    return intersectVertical(graph.get(), srs, x, y, out_heightAboveMSL, out_heightAboveEllipsoid);
}

// Searches the patch first, which need not be part of the graph yet, and turns to the whole
// terrain if the patch is null or the point misses it.
bool Terrain::getHeight(osg::Node* patch, const SpatialReference* srs, double x, double y, double* out_heightAboveMSL,
                        double* out_heightAboveEllipsoid) const
{
    if (patch && intersectVertical(patch, srs, x, y, out_heightAboveMSL, out_heightAboveEllipsoid))
        return true;
    return getHeight(srs, x, y, out_heightAboveMSL, out_heightAboveEllipsoid);
}

bool Terrain::getWorldCoordsUnderMouse(osg::View* view, float x, float y, osg::Vec3d& out_world) const
{
    osg::Vec3d normal;
    return getWorldCoordsUnderMouse(view, x, y, out_world, normal);
}

bool Terrain::getWorldCoordsUnderMouse(osg::View* view, float x, float y, osg::Vec3d& out_world,
                                       osg::Vec3d& out_normal) const
{
    osgViewer::View* v = dynamic_cast<osgViewer::View*>(view);
    osg::ref_ptr<osg::Node> graph;
    if (!v || !v->getCamera() || !_graph.lock(graph))
        return false;
    // A graph hung in several places has several paths; the first one is used. The path limits the
    // search to the terrain, so models standing on it do not catch the ray.
    osg::NodePathList paths = graph->getParentalNodePaths();
    if (paths.empty())
        return false;
    osg::NodePath path = paths.front();
    // The path must start below the view's camera; the viewer applies it.
    if (!path.empty() && path.front() == v->getCamera())
        path.erase(path.begin());

    osgUtil::LineSegmentIntersector::Intersections hits;
    if (!v->computeIntersections(v->getCamera(), osgUtil::Intersector::WINDOW, x, y, path, hits))
        return false;
    const auto* first = firstGroundHit(hits);
    if (!first)
        return false;
    out_world = first->getWorldIntersectPoint();
    out_normal = first->getWorldIntersectNormal();
    out_normal.normalize();
    return true;
}

// The callbacks: those without a location in the order added, and those
// with one in cells of the profile's tiles down to a level, so a tile
// reaches only the callbacks that stand on it.
struct Terrain::CallbackIndex
{
    // Levels 0 to 12 are indexed, so one callback lies in at most 13 cells.
    static const unsigned kDepth = 12;

    std::list<osg::ref_ptr<TerrainCallback>> everywhere;
    // List iterators stay valid while other entries come and go, so a callback is removed without
    // a search and the order of the rest is kept.
    std::unordered_map<TerrainCallback*, std::list<osg::ref_ptr<TerrainCallback>>::iterator> everywhereAt;
    struct Placed
    {
        osg::ref_ptr<TerrainCallback> callback;
        double x = 0, y = 0; // in the profile's SRS
        // The cells the callback was entered in, kept so that removal finds them again without its
        // location.
        std::vector<uint64_t> cells;
    };
    std::unordered_map<TerrainCallback*, Placed> placed;
    // Plain pointers: the reference is held by the entry in placed, so a callback must leave its
    // cells before that entry goes.
    std::unordered_map<uint64_t, std::unordered_set<TerrainCallback*>> cells;

    static uint64_t cell(unsigned lod, unsigned x, unsigned y)
    {
        // The level takes the top 6 bits, x the next 29 and y the lowest 29; x and y must stay
        // below 2^29 or cells would run together. Level 1, x 1, y 0 gives 2^58 + 2^29.
        return (uint64_t(lod) << 58) | (uint64_t(x) << 29) | uint64_t(y);
    }
    bool contains(TerrainCallback* cb) const { return everywhereAt.count(cb) || placed.count(cb); }
    size_t size() const { return everywhere.size() + placed.size(); }
};

// Defined here because destroying the index needs its full type, which is declared just above.
Terrain::~Terrain() = default;

void Terrain::addTerrainCallback(TerrainCallback* callback)
{
    if (!callback)
        return;
    GeoPoint where;
    // The callback's own code runs before the mutex is taken, so it may call back into this
    // terrain without a deadlock.
    const bool located = callback->getLocation(where) && where.isValid() && _profile.valid();
    std::lock_guard<std::mutex> lock(_callbacksMutex);
    if (!_callbacks)
        _callbacks = std::make_unique<CallbackIndex>();
    CallbackIndex& index = *_callbacks;
    // Adding a callback a second time changes nothing; its first location stands.
    if (index.contains(callback))
        return;
    GeoPoint inProfile;
    // A location that can't be transformed or lies outside the profile puts the callback among
    // those told of every tile.
    if (located && where.transform(_profile->getSRS(), inProfile) && _profile->getExtent().contains(inProfile)) {
        CallbackIndex::Placed p;
        p.callback = callback;
        p.x = inProfile.x();
        p.y = inProfile.y();
        for (unsigned lod = 0; lod <= CallbackIndex::kDepth; ++lod) {
            const TileKey key = _profile->createTileKey(p.x, p.y, lod);
            if (!key.valid())
                break;
            p.cells.push_back(CallbackIndex::cell(lod, key.getTileX(), key.getTileY()));
        }
        if (!p.cells.empty()) {
            for (uint64_t c : p.cells)
                index.cells[c].insert(callback);
            // The move empties p, so it comes after the loop over its cells.
            index.placed.emplace(callback, std::move(p));
            return;
        }
    }
    index.everywhere.push_back(callback);
    index.everywhereAt[callback] = std::prev(index.everywhere.end());
}

void Terrain::removeTerrainCallback(TerrainCallback* callback)
{
    std::lock_guard<std::mutex> lock(_callbacksMutex);
    if (!_callbacks)
        return;
    CallbackIndex& index = *_callbacks;
    auto e = index.everywhereAt.find(callback);
    if (e != index.everywhereAt.end()) {
        index.everywhere.erase(e->second);
        index.everywhereAt.erase(e);
        return;
    }
    auto p = index.placed.find(callback);
    if (p == index.placed.end())
        return;
    for (uint64_t c : p->second.cells) {
        auto found = index.cells.find(c);
        if (found == index.cells.end())
            continue;
        found->second.erase(callback);
        // Cells left empty are dropped, so the map does not grow as callbacks come and go.
        if (found->second.empty())
            index.cells.erase(found);
    }
    // This may release the last reference to the callback, so it follows the removal of its plain
    // pointers from the cells.
    index.placed.erase(p);
}

unsigned Terrain::getNumTerrainCallbacks() const
{
    std::lock_guard<std::mutex> lock(_callbacksMutex);
    return _callbacks ? static_cast<unsigned>(_callbacks->size()) : 0u;
}

void Terrain::notifyTileAdded(const TileKey& key, osg::Node* graph)
{
    // Called without the lock held, so a callback may add or remove callbacks.
    std::vector<osg::ref_ptr<TerrainCallback>> callbacks;
    {
        std::lock_guard<std::mutex> lock(_callbacksMutex);
        if (!_callbacks)
            return;
        const CallbackIndex& index = *_callbacks;
        callbacks.assign(index.everywhere.begin(), index.everywhere.end());
        if (!index.placed.empty()) {
            // Cells are numbered in the terrain's own profile. A key from a different one can't be
            // looked up, so every placed callback is told.
            const bool ours =
                _profile.valid() && key.getProfile() && key.getProfile()->isHorizEquivalentTo(_profile.get());
            if (!ours) {
                for (const auto& p : index.placed)
                    callbacks.push_back(p.second.callback);
            } else {
                // The tile's own cell, or the cell of its ancestor at the
                // index's depth and then the tile's extent.
                const TileKey k =
                    key.getLOD() <= CallbackIndex::kDepth ? key : key.createAncestorKey(CallbackIndex::kDepth);
                // A tile at level 14 with x 8195 is looked up at level 12 with x 2048, since each
                // level up halves the number.
                auto found = index.cells.find(CallbackIndex::cell(k.getLOD(), k.getTileX(), k.getTileY()));
                if (found != index.cells.end()) {
                    const GeoExtent& extent = key.getExtent();
                    for (TerrainCallback* cb : found->second) {
                        const CallbackIndex::Placed& p = index.placed.at(cb);
                        // Where the cell is the tile itself, standing in it is enough. Below the
                        // index's depth the cell covers many tiles, so the point is tested against
                        // this tile's extent.
                        if (k.getLOD() == key.getLOD() || extent.contains(p.x, p.y))
                            callbacks.push_back(p.callback);
                    }
                }
            }
        }
    }
    // The copies hold references, so a callback removed by an earlier one in this round stays
    // alive and still hears of this tile.
    for (const auto& cb : callbacks) {
        TerrainCallbackContext context(this);
        cb->onTileAdded(key, graph, context);
        if (context.markedForRemoval())
            removeTerrainCallback(cb.get());
    }
}

} // namespace osgEarth
