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
            const long long c1 = static_cast<long long>(std::ceil((east - pe.xMin()) / tw)) - 1;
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
        if (_progress->reportProgress(static_cast<double>(current), std::max(_total, static_cast<double>(current)), 0,
                                      1, key.str()))
            _canceled = true;
    }
}

bool TileVisitor::handleTile(const TileKey& key)
{
    if (isCanceled())
        return false;
    const bool done = _tileHandler.valid() ? _tileHandler->handleTile(key, *this) : false;
    reportTile(key);
    return done;
}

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
    for (unsigned lod = 0; lod <= _maxLevel && !level.empty() && !isCanceled(); ++lod) {
        // Keep only the keys over the extents.
        std::vector<TileKey> keys;
        keys.reserve(level.size());
        for (const TileKey& k : level)
            if (intersects(k.getExtent()) && (!_tileHandler.valid() || _tileHandler->hasData(k)))
                keys.push_back(k);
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

unsigned long long keyId(const TileKey& key)
{
    return (static_cast<unsigned long long>(key.getTileX()) << 32) | key.getTileY();
}

} // namespace

bool TileVisitor::runPyramid(const Profile* profile, ImagePyramidHandler& handler)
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

    // From the deepest level up; each level keeps its tiles halved for the next.
    std::unordered_map<unsigned long long, size_t> finerIndex;
    std::vector<Finer> finerState;
    std::vector<osg::ref_ptr<osg::Image>> finerHalves;
    for (int lod = static_cast<int>(levels.size()) - 1; lod >= static_cast<int>(_minLevel) && !isCanceled(); --lod) {
        const std::vector<TileKey>& keys = levels[lod];
        std::vector<Finer> state(keys.size(), Finer::Unknown);
        std::vector<osg::ref_ptr<osg::Image>> halves(keys.size());
        const bool deepest = lod + 1 == static_cast<int>(levels.size());
        auto make = [&](size_t i) {
            const TileKey& key = keys[i];
            if (static_cast<unsigned>(lod) < _packagerMinLevel || handler.keepsTile(key)) {
                reportTile(key);
                return;
            }
            // The four tiles under it, when all are known.
            osg::ref_ptr<osg::Image> image;
            bool fromFiner = !deepest;
            bool any = false;
            const osg::Image* quadrants[4] = {nullptr, nullptr, nullptr, nullptr};
            for (unsigned q = 0; q < 4 && fromFiner; ++q) {
                const TileKey child = key.createChildKey(q);
                const auto found = finerIndex.find(keyId(child));
                if (found == finerIndex.end()) {
                    // Not visited: empty where the source has nothing.
                    fromFiner = !handler.hasData(child);
                    continue;
                }
                any = true;
                if (finerState[found->second] == Finer::Unknown)
                    fromFiner = false;
                else
                    quadrants[q] = finerHalves[found->second].get();
            }
            if (fromFiner && any) {
                const osg::Image* sample = nullptr;
                for (const osg::Image* h : quadrants)
                    sample = sample ? sample : h;
                if (sample) {
                    image = new osg::Image;
                    image->allocateImage(sample->s() * 2, sample->t() * 2, 1, GL_RGBA, GL_UNSIGNED_BYTE);
                    std::memset(image->data(), 0, image->getTotalSizeInBytes());
                    for (unsigned q = 0; q < 4; ++q)
                        if (quadrants[q])
                            ImageUtils::placeQuadrant(*quadrants[q], q, *image);
                }
            } else {
                image = handler.readImage(key);
            }
            if (image.valid()) {
                handler.write(key, *image);
                halves[i] = ImageUtils::halve(*image);
                state[i] = halves[i].valid() ? Finer::Halved : Finer::Unknown;
            } else {
                state[i] = Finer::Empty;
            }
            reportTile(key);
        };
        if (deepest)
            forEachRow(keys, make);
        else
            forEach(keys.size(), make);

        finerIndex.clear();
        for (size_t i = 0; i < keys.size(); ++i)
            finerIndex[keyId(keys[i])] = i;
        finerState.swap(state);
        finerHalves.swap(halves);
    }
    return !isCanceled();
}

MultithreadedTileVisitor::MultithreadedTileVisitor() : _numThreads(std::max(1u, std::thread::hardware_concurrency())) {}

MultithreadedTileVisitor::MultithreadedTileVisitor(TileHandler* handler)
    : TileVisitor(handler), _numThreads(std::max(1u, std::thread::hardware_concurrency()))
{
}

} // namespace osgEarth
