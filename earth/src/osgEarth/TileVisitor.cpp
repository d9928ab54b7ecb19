#include <osgEarth/TileVisitor>

#include <algorithm>
#include <cmath>
#include <thread>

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

bool TileVisitor::handleTile(const TileKey& key)
{
    if (isCanceled())
        return false;
    const bool done = _tileHandler.valid() ? _tileHandler->handleTile(key, *this) : false;
    const unsigned long long current = ++_processed;
    if (_progress.valid()) {
        if (_progress->reportProgress(static_cast<double>(current), std::max(_total, static_cast<double>(current)), 0,
                                      1, key.str()))
            _canceled = true;
    }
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

    std::vector<TileKey> level;
    profile->getRootKeys(level);
    const unsigned threads = std::max(1u, threadCount());
    for (unsigned lod = 0; lod <= _maxLevel && !level.empty() && !isCanceled(); ++lod) {
        // Keep only the keys over the extents.
        std::vector<TileKey> keys;
        keys.reserve(level.size());
        for (const TileKey& k : level)
            if (intersects(k.getExtent()) && (!_tileHandler.valid() || _tileHandler->hasData(k)))
                keys.push_back(k);
        std::vector<char> descend(keys.size(), lod < _minLevel ? 1 : 0);
        if (lod >= _minLevel) {
            std::atomic<size_t> next{0};
            auto work = [&] {
                for (size_t i = next++; i < keys.size(); i = next++) {
                    if (isCanceled())
                        return;
                    descend[i] = handleTile(keys[i]) ? 1 : 0;
                }
            };
            if (threads == 1 || keys.size() < 2) {
                work();
            } else {
                std::vector<std::thread> pool;
                const unsigned n = static_cast<unsigned>(std::min<size_t>(threads, keys.size()));
                for (unsigned t = 0; t < n; ++t)
                    pool.emplace_back(work);
                for (std::thread& t : pool)
                    t.join();
            }
        }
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

MultithreadedTileVisitor::MultithreadedTileVisitor() : _numThreads(std::max(1u, std::thread::hardware_concurrency())) {}

MultithreadedTileVisitor::MultithreadedTileVisitor(TileHandler* handler)
    : TileVisitor(handler), _numThreads(std::max(1u, std::thread::hardware_concurrency()))
{
}

} // namespace osgEarth
