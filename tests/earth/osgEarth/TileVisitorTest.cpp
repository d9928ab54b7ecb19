/*
 * Walks tile pyramids of the global geodetic profile and checks which keys reach a handler, then
 * checks tile counts and the registry's blacklist. A visitor passes each key to the recording
 * handler, whose answer decides whether the children of that tile are visited, while a progress
 * callback can end the walk. Levels and extents are set before run(), and the recorded sets are
 * compared afterwards. The expected numbers rest on the profile having two root tiles and four
 * children per tile, so level n holds 2 * 4^n tiles.
 */
#include <osgEarth/CacheEstimator>
#include <osgEarth/Registry>
#include <osgEarth/TileVisitor>

#include <gtest/gtest.h>

#include <mutex>
#include <set>
#include <thread>

using namespace osgEarth;

namespace {

// Records the keys it sees; answers false for the keys in "empty".
class RecordingHandler : public TileHandler
{
public:
    // The key is recorded before the answer is given, so a tile listed in "empty" still shows up
    // in "seen"; just its descendants are missing.
    bool handleTile(const TileKey& key, const TileVisitor&) override
    {
        // The multithreaded visitor calls this from several threads at once, and std::set does not
        // allow unguarded concurrent inserts.
        std::lock_guard<std::mutex> lock(mutex);
        seen.insert(key.str());
        threads.insert(std::this_thread::get_id());
        return empty.count(key.str()) == 0;
    }
    std::mutex mutex;
    std::set<std::string> seen;
    // Must be filled before the walk starts, because the test inserts into it without taking the
    // lock.
    std::set<std::string> empty;
    std::set<std::thread::id> threads;
};

class CancelAfter : public ProgressCallback
{
public:
    explicit CancelAfter(double n) : _n(n) {}
    bool reportProgress(double current, double total, unsigned, unsigned, const std::string&) override
    {
        lastTotal = total;
        // True asks the visitor to stop. With n = 3, counts 1 and 2 let the walk go on and count 3
        // ends it.
        return current >= _n;
    }
    double lastTotal = 0;

private:
    double _n;
};

const Profile* geodetic()
{
    return Registry::instance()->getGlobalGeodeticProfile();
}

} // namespace

TEST(TileVisitorTest, VisitsTheLevelsOverTheExtentOnly)
{
    osg::ref_ptr<RecordingHandler> handler = new RecordingHandler;
    osg::ref_ptr<TileVisitor> visitor = new TileVisitor(handler.get());
    visitor->setMinLevel(1);
    visitor->setMaxLevel(2);
    // The north-east quarter of the eastern hemisphere: one tile at level 1, four at level 2.
    visitor->addExtent(GeoExtent(geodetic()->getSRS(), 0, 0, 90, 90));
    // The extent's edges coincide with tile edges, so this also checks that neighbours which
    // merely touch it are not counted.
    EXPECT_EQ(visitor->countTiles(geodetic()), 5u);
    EXPECT_TRUE(visitor->run(geodetic()));
    EXPECT_EQ(handler->seen, (std::set<std::string>{"1/2/0", "2/4/0", "2/5/0", "2/4/1", "2/5/1"}));
}

TEST(TileVisitorTest, TilesWithoutDataAreNotDescendedInto)
{
    osg::ref_ptr<RecordingHandler> handler = new RecordingHandler;
    handler->empty.insert("0/0/0");
    osg::ref_ptr<TileVisitor> visitor = new TileVisitor(handler.get());
    visitor->setMinLevel(0);
    visitor->setMaxLevel(1);
    visitor->run(geodetic());
    // The western root is seen but its children 1/0/0, 1/1/0, 1/0/1 and 1/1/1 are not; the eastern
    // root still yields its four.
    EXPECT_EQ(handler->seen, (std::set<std::string>{"0/0/0", "0/1/0", "1/2/0", "1/3/0", "1/2/1", "1/3/1"}));
}

TEST(TileVisitorTest, MultithreadedVisitorSeesTheSameTilesOnSeveralThreads)
{
    osg::ref_ptr<RecordingHandler> one = new RecordingHandler, many = new RecordingHandler;
    osg::ref_ptr<TileVisitor> plain = new TileVisitor(one.get());
    osg::ref_ptr<MultithreadedTileVisitor> mt = new MultithreadedTileVisitor(many.get());
    mt->setNumThreads(4);
    // Both visitors get the same levels, so any difference between the sets comes from the
    // threading. The cast gives the list a single element type.
    for (TileVisitor* v : {plain.get(), static_cast<TileVisitor*>(mt.get())}) {
        v->setMinLevel(0);
        v->setMaxLevel(4);
        v->run(geodetic());
    }
    EXPECT_EQ(one->seen.size(), 2u + 8u + 32u + 128u + 512u);
    EXPECT_EQ(one->seen, many->seen);
    // Asking for exactly 4 would be fragile, since scheduling may leave a thread without any tile.
    EXPECT_GT(many->threads.size(), 1u);
}

TEST(TileVisitorTest, ProgressAnsweringTrueStopsTheWalk)
{
    osg::ref_ptr<RecordingHandler> handler = new RecordingHandler;
    osg::ref_ptr<CancelAfter> progress = new CancelAfter(3);
    osg::ref_ptr<TileVisitor> visitor = new TileVisitor(handler.get());
    visitor->setMaxLevel(3);
    visitor->setProgressCallback(progress.get());
    EXPECT_FALSE(visitor->run(geodetic()));
    EXPECT_EQ(handler->seen.size(), 3u);
    // The total covers the whole planned walk of 170 tiles, not the 3 that were handled. It also
    // shows that the walk starts at level 0 when no minimum is set.
    EXPECT_DOUBLE_EQ(progress->lastTotal, 2 + 8 + 32 + 128);
}

TEST(CacheEstimatorTest, CountsTilesAndSize)
{
    CacheEstimator estimator;
    estimator.setProfile(geodetic());
    estimator.setMinLevel(0);
    estimator.setMaxLevel(2);
    EXPECT_EQ(estimator.getNumTiles(), 2u + 8u + 32u);
    estimator.addExtent(GeoExtent(geodetic()->getSRS(), 0, 0, 90, 90));
    // The quarter lies in one root tile, fills one tile at level 1 and four at level 2. The count
    // follows an extent added after an earlier query.
    EXPECT_EQ(estimator.getNumTiles(), 1u + 1u + 4u);
    EXPECT_DOUBLE_EQ(estimator.getSizeInMB(), 6 * estimator.getSizeInMBPerTile());
    CacheEstimator none;
    // With no profile set there is no tiling to count, and the result is zero.
    EXPECT_EQ(none.getNumTiles(), 0u);
}

TEST(RegistryBlacklistTest, ListsTheBlacklistedNames)
{
    Registry* registry = Registry::instance();
    // The registry is shared by the whole process, so names left by other tests would break the
    // exact comparison below.
    registry->clearBlacklist();
    registry->blacklist("a/1/2/3.png");
    registry->blacklist("b.png");
    EXPECT_EQ(registry->getBlacklistedFilenames(), (std::set<std::string>{"a/1/2/3.png", "b.png"}));
    registry->clearBlacklist();
    EXPECT_TRUE(registry->getBlacklistedFilenames().empty());
}
