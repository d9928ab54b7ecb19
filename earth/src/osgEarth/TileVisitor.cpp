/*
 * Walks the tiles of a profile over chosen extents and levels and hands them to a handler, on one
 * or more threads. The usual walk goes down level by level, and the handler's answer for a tile
 * decides whether its children follow. A handler that builds coarse images from finer ones gets a
 * walk in the other direction: keys are gathered first, then tiles are made from the deepest level
 * up. There the halved images of one level feed the next, batch by batch to limit how many are
 * held. Both walks count tiles and notice cancellation through the same state.
 */
#include <osgEarth/TileVisitor>

#include <osgEarth/ImagePyramidHandler>
#include <osgEarth/ImageUtils>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <thread>
#include <unordered_map>

namespace osgEarth {

TileVisitor::TileVisitor() = default;

TileVisitor::TileVisitor(TileHandler* handler) : _tileHandler(handler) {}

void TileVisitor::addExtent(const GeoExtent& extent)
{
    if (extent.isValid())
        _extents.push_back(extent);
}

// With no extents every tile is accepted. Areas that only touch along an edge do not intersect,
// which keeps the neighbours of an extent out of the walk.
bool TileVisitor::intersects(const GeoExtent& extent) const
{
    if (_extents.empty())
        return true;
    for (const GeoExtent& e : _extents) {
        GeoExtent other = e;
        if (extent.getSRS() && e.getSRS() && !e.getSRS()->isHorizEquivalentTo(extent.getSRS()))
            other = e.transform(extent.getSRS());
        if (!other.isValid())
            continue;
        const double w = std::max(other.xMin(), extent.xMin()), east = std::min(other.xMax(), extent.xMax());
        const double s = std::max(other.yMin(), extent.yMin()), n = std::min(other.yMax(), extent.yMax());
        if (w < east && s < n)
            return true;
    }
    return false;
}

bool TileVisitor::isCanceled() const
{
    return _canceled || (_progress.valid() && _progress->isCanceled());
}

// An estimate: the handler is not asked which tiles have data or where it stops the descent, so a
// walk may visit fewer.
unsigned long long TileVisitor::countTiles(const Profile* profile) const
{
    if (!profile)
        return 0;
    unsigned long long count = 0;
    for (unsigned lod = _minLevel; lod <= _maxLevel; ++lod) {
        unsigned wide = 0, high = 0;
        profile->getNumTiles(lod, wide, high);
        if (_extents.empty()) {
            count += static_cast<unsigned long long>(wide) * high;
            continue;
        }
        // Column and row ranges of each extent; overlapping extents may count twice.
        double tw = 0, th = 0;
        profile->getTileDimensions(lod, tw, th);
        const GeoExtent& pe = profile->getExtent();
        for (const GeoExtent& e : _extents) {
            GeoExtent x =
                e.getSRS() && !e.getSRS()->isHorizEquivalentTo(profile->getSRS()) ? e.transform(profile->getSRS()) : e;
            if (!x.isValid())
                continue;
            const double w = std::max(x.xMin(), pe.xMin()), east = std::min(x.xMax(), pe.xMax());
            const double s = std::max(x.yMin(), pe.yMin()), n = std::min(x.yMax(), pe.yMax());
            if (!(w < east && s < n))
                continue;
            const long long c0 = static_cast<long long>(std::floor((w - pe.xMin()) / tw));
            // The ceiling less one leaves out a tile that the extent only touches: with tiles 10
            // wide and an extent from 0 to 20, c0 is 0 and c1 is 2 - 1 = 1, two columns.
            const long long c1 = static_cast<long long>(std::ceil((east - pe.xMin()) / tw)) - 1;
            // Rows are counted from the north edge down, so the extent's north gives the first
            // row.
            const long long r0 = static_cast<long long>(std::floor((pe.yMax() - n) / th));
            const long long r1 = static_cast<long long>(std::ceil((pe.yMax() - s) / th)) - 1;
            const long long cols = std::min<long long>(c1, wide - 1) - std::max<long long>(c0, 0) + 1;
            const long long rows = std::min<long long>(r1, high - 1) - std::max<long long>(r0, 0) + 1;
            if (cols > 0 && rows > 0)
                count += static_cast<unsigned long long>(cols * rows);
        }
    }
    return count;
}

// Threads draw the next index from a shared counter, so uneven work spreads itself. The call
// returns after the threads have joined; after a cancel the remaining indices are not worked. Work
// for different indices runs at the same time, so it may write only to its own slot or to guarded
// state.
template <typename F>
void TileVisitor::forEach(size_t count, F work)
{
    std::atomic<size_t> next{0};
    auto loop = [&] {
        for (size_t i = next++; i < count; i = next++) {
            if (isCanceled())
                return;
            work(i);
        }
    };
    const unsigned threads = std::max(1u, threadCount());
    if (threads == 1 || count < 2) {
        loop();
        return;
    }
    std::vector<std::thread> pool;
    const unsigned n = static_cast<unsigned>(std::min<size_t>(threads, count));
    for (unsigned t = 0; t < n; ++t)
        pool.emplace_back(loop);
    for (std::thread& t : pool)
        t.join();
}

template <typename F>
void TileVisitor::forEachRow(const std::vector<TileKey>& keys, F work)
{
    // The keys of each row, west to east: a thread reading a row of tiles
    // reads the source's rows (strips, blocks) it needs once.
    std::vector<size_t> order(keys.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        return keys[a].getTileY() != keys[b].getTileY() ? keys[a].getTileY() < keys[b].getTileY()
                                                        : keys[a].getTileX() < keys[b].getTileX();
    });
    // Each entry marks where a row begins in order, and a closing entry marks the end: rows 4, 4,
    // 5 give 0, 2, 3, hence two pieces of work.
    std::vector<size_t> rowStart;
    for (size_t i = 0; i < order.size(); ++i)
        if (i == 0 || keys[order[i]].getTileY() != keys[order[i - 1]].getTileY())
            rowStart.push_back(i);
    rowStart.push_back(order.size());
    forEach(rowStart.size() - 1, [&](size_t row) {
        for (size_t i = rowStart[row]; i < rowStart[row + 1] && !isCanceled(); ++i)
            work(order[i]);
    });
}

void TileVisitor::reportTile(const TileKey& key)
{
    const unsigned long long current = ++_processed;
    if (_progress.valid()) {
        // The total is an estimate, so it is raised to the count when the walk passes it. A true
        // return from the callback asks to stop.
        if (_progress->reportProgress(static_cast<double>(current), std::max(_total, static_cast<double>(current)), 0,
                                      1, key.str()))
            _canceled = true;
    }
}

// True means that the children should be visited. Without a handler the tile is still counted, but
// the descent ends there.
bool TileVisitor::handleTile(const TileKey& key)
{
    if (isCanceled())
        return false;
    const bool done = _tileHandler.valid() ? _tileHandler->handleTile(key, *this) : false;
    reportTile(key);
    return done;
}

// Returns true when the walk ended without being cancelled; a null profile gives false before the
// progress callback hears of a start.
bool TileVisitor::run(const Profile* profile)
{
    _processed = 0;
    _canceled = false;
    if (!profile)
        return false;
    _total = static_cast<double>(countTiles(profile));
    if (_progress.valid())
        _progress->onStarted();

    ImagePyramidHandler* pyramid = dynamic_cast<ImagePyramidHandler*>(_tileHandler.get());
    if (pyramid && pyramid->buildsFromFinerTiles()) {
        runPyramid(profile, *pyramid);
        if (_progress.valid())
            _progress->onCompleted();
        return !isCanceled();
    }

    std::vector<TileKey> level;
    profile->getRootKeys(level);
    // A level is finished before the next begins, because forEach joins its threads and the
    // children are gathered from descend afterwards.
    for (unsigned lod = 0; lod <= _maxLevel && !level.empty() && !isCanceled(); ++lod) {
        // Keep only the keys over the extents.
        std::vector<TileKey> keys;
        keys.reserve(level.size());
        for (const TileKey& k : level)
            if (intersects(k.getExtent()) && (!_tileHandler.valid() || _tileHandler->hasData(k)))
                keys.push_back(k);
        // Chars, not bools: threads write neighbouring elements at once, and vector<bool> packs
        // several into one byte. Levels coarser than the minimum are passed through to their
        // children without being handled.
        std::vector<char> descend(keys.size(), lod < _minLevel ? 1 : 0);
        if (lod >= _minLevel)
            forEach(keys.size(), [&](size_t i) { descend[i] = handleTile(keys[i]) ? 1 : 0; });
        if (lod == _maxLevel)
            break;
        level.clear();
        for (size_t i = 0; i < keys.size(); ++i)
            if (descend[i])
                for (unsigned q = 0; q < 4; ++q)
                    level.push_back(keys[i].createChildKey(q));
    }
    if (_progress.valid())
        _progress->onCompleted();
    return !isCanceled();
}

namespace {

// What the level above knows of a tile: nothing there, its image halved, or
// unknown (kept as written, not visited though the source has data there,
// or of a form that cannot be halved).
enum class Finer : char
{
    Empty,
    Halved,
    Unknown
};

// Column in the high half, row in the low. The level is not part of it, so ids may be compared
// only within one level.
unsigned long long keyId(const TileKey& key)
{
    return (static_cast<unsigned long long>(key.getTileX()) << 32) | key.getTileY();
}

// The halved tiles of a level are kept until the level above is made:
// so that they stay within bounds, the walk goes subtree by subtree
// below the shallowest level whose subtrees hold at most so many tiles
// of the deepest level (half a gigabyte of halved 256-pixel tiles).
const size_t kSubtreeBudget = 8192;

// The shallowest level from first on whose subtrees hold at most the budget
// of deepest tiles (the deepest level when none does).
int subtreeSplitLevel(const std::vector<std::vector<TileKey>>& levels, int first)
{
    const size_t budget = kSubtreeBudget;
    const int deepest = static_cast<int>(levels.size()) - 1;
    int split = std::max(first, 0);
    // A full pyramid down to level 10 has 4^6 = 4096 deepest tiles under a key of level 4 and
    // 16384 under one of level 3, so a search from level 0 stops at 4. When first lies below the
    // deepest level, the loop does not run and first is returned.
    for (; split < deepest; ++split) {
        std::unordered_map<unsigned long long, size_t> under;
        size_t most = 0;
        for (const TileKey& k : levels[deepest]) {
            // Shifting by the level difference gives the ancestor's column and row, as in
            // createAncestorKey.
            const unsigned shift = static_cast<unsigned>(deepest - split);
            const unsigned long long id =
                (static_cast<unsigned long long>(k.getTileX() >> shift) << 32) | (k.getTileY() >> shift);
            most = std::max(most, ++under[id]);
        }
        if (most <= budget)
            break;
    }
    return split;
}

// The keys of the split level in batches whose subtrees hold at most the
// budget of deepest tiles: for each level from split down, the indices of
// its keys under each batch.
struct SubtreeBatches
{
    size_t count = 0;
    std::vector<std::vector<std::vector<size_t>>> inBatch; // [lod][batch] -> key indices
};

SubtreeBatches subtreeBatches(const std::vector<std::vector<TileKey>>& levels, int split)
{
    const size_t budget = kSubtreeBudget;
    const int deepest = static_cast<int>(levels.size()) - 1;
    const std::vector<TileKey>& roots = levels[split];
    std::unordered_map<unsigned long long, size_t> rootOf;
    for (size_t r = 0; r < roots.size(); ++r)
        rootOf[keyId(roots[r])] = r;
    auto rootIndex = [&](const TileKey& k, int lod) {
        const unsigned shift = static_cast<unsigned>(lod - split);
        const auto r =
            rootOf.find((static_cast<unsigned long long>(k.getTileX() >> shift) << 32) | (k.getTileY() >> shift));
        return r == rootOf.end() ? roots.size() : r->second;
    };
    std::vector<size_t> deepestUnder(roots.size(), 0);
    for (const TileKey& k : levels[deepest]) {
        const size_t r = rootIndex(k, deepest);
        if (r < roots.size())
            ++deepestUnder[r];
    }
    std::vector<size_t> batchOf(roots.size(), 0);
    size_t batches = 0, filled = 0;
    // Roots are packed in order. With counts of 5000, 3000 and 400 the first two fill 8000, and
    // the third would make 8400, over 8192, so it opens a second batch. A root over the budget by
    // itself still gets a batch, shared with no other root that has deepest tiles.
    for (size_t r = 0; r < roots.size(); ++r) {
        if (filled > 0 && filled + deepestUnder[r] > budget) {
            ++batches;
            filled = 0;
        }
        batchOf[r] = batches;
        filled += deepestUnder[r];
    }
    // Turns the last index into a count; without roots this leaves one empty batch.
    ++batches;
    SubtreeBatches out;
    out.count = batches;
    out.inBatch.resize(levels.size());
    for (int lod = split; lod <= deepest; ++lod) {
        out.inBatch[lod].resize(batches);
        for (size_t i = 0; i < levels[lod].size(); ++i) {
            const size_t r = rootIndex(levels[lod][i], lod);
            if (r < roots.size())
                out.inBatch[lod][batchOf[r]].push_back(i);
        }
    }
    return out;
}

// A tile of twice the size of its quadrants' halved images, blank where a
// quadrant has none; null when none has one.
osg::ref_ptr<osg::Image> joinQuadrants(const osg::Image* const (&quadrants)[4])
{
    osg::ref_ptr<osg::Image> image;
    const osg::Image* sample = nullptr;
    // The first image found sets the size, so the halves under one tile must agree in size.
    for (const osg::Image* h : quadrants)
        sample = sample ? sample : h;
    if (sample) {
        image = new osg::Image;
        image->allocateImage(sample->s() * 2, sample->t() * 2, 1, GL_RGBA, GL_UNSIGNED_BYTE);
        // New image memory is not cleared by itself; zero in RGBA is fully transparent, which
        // makes a missing quadrant blank.
        std::memset(image->data(), 0, image->getTotalSizeInBytes());
        for (unsigned q = 0; q < 4; ++q)
            if (quadrants[q])
                ImageUtils::placeQuadrant(*quadrants[q], q, *image);
    }
    return image;
}

} // namespace

// One level's tiles as the level above needs them.
struct TileVisitor::PyramidLevel
{
    std::unordered_map<unsigned long long, size_t> index; // by keyId
    // state and halves run in parallel, both addressed by the position that index gives.
    std::vector<Finer> state;
    std::vector<osg::ref_ptr<osg::Image>> halves;
};

bool TileVisitor::runPyramid(const Profile* profile, ImagePyramidHandler& handler)
{
    const std::vector<std::vector<TileKey>> levels = pyramidLevels(profile, handler);
    if (levels.empty())
        return !isCanceled();

    const int deepest = static_cast<int>(levels.size()) - 1;
    const int first = static_cast<int>(_minLevel);
    const int split = subtreeSplitLevel(levels, first);
    // Handed upward: after each step it holds the level just built, which the next coarser one
    // joins into its tiles.
    PyramidLevel finer;
    // The split lies past the deepest level only when the minimum level does; then there is
    // nothing to build.
    if (split <= deepest)
        finer = buildPyramidSubtrees(levels, split, handler);
    // The levels above, whole.
    for (int lod = split - 1; lod >= first && !isCanceled(); --lod)
        finer = buildPyramidLevel(lod, levels[lod], finer, false, handler);
    return !isCanceled();
}

// Unlike the walk in run, only the extents and hasData decide the descent, as no tile is handled
// yet. Levels coarser than the minimum are gathered too, since the finer keys are derived from
// them.
std::vector<std::vector<TileKey>> TileVisitor::pyramidLevels(const Profile* profile, ImagePyramidHandler& handler) const
{
    // The keys the walk reaches, level by level.
    std::vector<std::vector<TileKey>> levels;
    std::vector<TileKey> level;
    profile->getRootKeys(level);
    for (unsigned lod = 0; lod <= _maxLevel && !level.empty(); ++lod) {
        std::vector<TileKey> keys;
        keys.reserve(level.size());
        for (const TileKey& k : level)
            if (intersects(k.getExtent()) && handler.hasData(k))
                keys.push_back(k);
        level.clear();
        if (lod < _maxLevel)
            for (const TileKey& k : keys)
                for (unsigned q = 0; q < 4; ++q)
                    level.push_back(k.createChildKey(q));
        levels.push_back(std::move(keys));
    }
    return levels;
}

TileVisitor::PyramidLevel TileVisitor::buildPyramidSubtrees(const std::vector<std::vector<TileKey>>& levels, int split,
                                                            ImagePyramidHandler& handler)
{
    // The split level's keys batch by batch, each batch with the tiles under it.
    const int deepest = static_cast<int>(levels.size()) - 1;
    const SubtreeBatches batches = subtreeBatches(levels, split);
    PyramidLevel finer;
    for (size_t b = 0; b < batches.count && !isCanceled(); ++b) {
        PyramidLevel sub;
        // From the deepest level up; replacing sub each time lets go of the halves of the level
        // before.
        for (int lod = deepest; lod >= split && !isCanceled(); --lod) {
            std::vector<TileKey> keys;
            keys.reserve(batches.inBatch[lod][b].size());
            for (size_t i : batches.inBatch[lod][b])
                keys.push_back(levels[lod][i]);
            sub = buildPyramidLevel(lod, keys, sub, lod == deepest, handler);
        }
        // Only the split level's results outlive the batch. The position is taken before the
        // entries are pushed, so that index, state and halves stay in step.
        for (const auto& e : sub.index) {
            finer.index[e.first] = finer.state.size();
            finer.state.push_back(sub.state[e.second]);
            finer.halves.push_back(sub.halves[e.second]);
        }
    }
    return finer;
}

TileVisitor::PyramidLevel TileVisitor::buildPyramidLevel(int lod, const std::vector<TileKey>& keys,
                                                         const PyramidLevel& finer, bool deepestLevel,
                                                         ImagePyramidHandler& handler)
{
    // One level built from the one under it (none for the deepest level of
    // a walk): every tile made of the four under it when they are known,
    // else read.
    PyramidLevel out;
    // Unknown until a tile is made, so one skipped by a cancel is not taken for empty.
    out.state.assign(keys.size(), Finer::Unknown);
    out.halves.resize(keys.size());
    auto make = [&](size_t i) { makePyramidTile(lod, keys, i, finer, deepestLevel, handler, out); };
    // The deepest level has no finer tiles to join and must read, so it goes in row order.
    if (deepestLevel)
        forEachRow(keys, make);
    else
        forEach(keys.size(), make);
    // Filled after the threads have joined, since an unordered_map takes no concurrent inserts;
    // state and halves were sized beforehand, so each call of make writes only its own elements.
    for (size_t i = 0; i < keys.size(); ++i)
        out.index[keyId(keys[i])] = i;
    return out;
}

void TileVisitor::makePyramidTile(int lod, const std::vector<TileKey>& keys, size_t i, const PyramidLevel& finer,
                                  bool deepestLevel, ImagePyramidHandler& handler, PyramidLevel& out)
{
    const TileKey& key = keys[i];
    // A tile left as it stands keeps the state Unknown, so its parent reads an image instead of
    // joining. It still counts as progress.
    if (static_cast<unsigned>(lod) < _packagerMinLevel || handler.keepsTile(key)) {
        reportTile(key);
        return;
    }
    osg::ref_ptr<osg::Image> image;
    const osg::Image* quadrants[4] = {nullptr, nullptr, nullptr, nullptr};
    if (finerQuadrants(key, finer, deepestLevel, handler, quadrants))
        image = joinQuadrants(quadrants);
    else
        image = handler.readImage(key);
    if (image.valid()) {
        handler.write(key, *image);
        out.halves[i] = ImageUtils::halve(*image);
        // A tile that cannot be halved is already written; only its parent must then read instead
        // of join.
        out.state[i] = out.halves[i].valid() ? Finer::Halved : Finer::Unknown;
    } else {
        out.state[i] = Finer::Empty;
    }
    reportTile(key);
}

// Fills quadrants from the finer level and tells whether they may be joined. Three halved children
// and an empty one give a join with a blank quarter; one Unknown child, or an unvisited one with
// data, makes the tile be read instead. At least one child must have been visited. On false the
// array may be partly filled, and the caller does not use it.
bool TileVisitor::finerQuadrants(const TileKey& key, const PyramidLevel& finer, bool deepestLevel,
                                 ImagePyramidHandler& handler, const osg::Image* (&quadrants)[4])
{
    bool fromFiner = !deepestLevel;
    bool any = false;
    for (unsigned q = 0; q < 4 && fromFiner; ++q) {
        const TileKey child = key.createChildKey(q);
        const auto found = finer.index.find(keyId(child));
        if (found == finer.index.end()) {
            // Not visited: empty where the source has nothing.
            fromFiner = !handler.hasData(child);
            continue;
        }
        any = true;
        if (finer.state[found->second] == Finer::Unknown)
            fromFiner = false;
        else
            quadrants[q] = finer.halves[found->second].get();
    }
    return fromFiner && any;
}

// hardware_concurrency may return 0 when the number is unknown, hence the floor of one thread.
MultithreadedTileVisitor::MultithreadedTileVisitor() : _numThreads(std::max(1u, std::thread::hardware_concurrency())) {}

MultithreadedTileVisitor::MultithreadedTileVisitor(TileHandler* handler)
    : TileVisitor(handler), _numThreads(std::max(1u, std::thread::hardware_concurrency()))
{
}

} // namespace osgEarth
