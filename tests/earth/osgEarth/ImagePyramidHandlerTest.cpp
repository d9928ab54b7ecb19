#include <osgEarth/ImagePyramidHandler>
#include <osgEarth/Registry>
#include <osgEarth/TileVisitor>

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <mutex>
#include <set>

using namespace osgEarth;

namespace {

const int kSize = 8;      // pixels along a tile
const unsigned kDeep = 3; // the deepest level of the walks

const Profile* geodetic()
{
    return Registry::instance()->getGlobalGeodeticProfile();
}

// The exact colour of a pixel of a level: red the mean column and green twice
// the mean row (from the north) of the deepest level's pixels under it,
// scaled to 0..128 over the profile's width.
osg::Vec2d exactColour(unsigned deep, int size, unsigned lod, double column, double rowFromNorth)
{
    const double b = std::pow(2.0, deep - lod), scale = 128.0 / (std::pow(2.0, deep + 1) * size);
    return {scale * (column * b + (b - 1) / 2), scale * 2 * (rowFromNorth * b + (b - 1) / 2)};
}

// A layer stand-in: every level read exactly (the means above), tiles
// written into memory, reads counted.
class SyntheticPyramid : public ImagePyramidHandler
{
public:
    explicit SyntheticPyramid(bool fromFiner, unsigned deepest = kDeep, int tileSize = kSize)
        : ImagePyramidHandler(nullptr), deep(deepest), size(tileSize), _fromFiner(fromFiner)
    {
    }

    bool buildsFromFinerTiles() const override { return _fromFiner; }
    bool hasData(const TileKey& key) const override { return noData.count(key.str()) == 0; }
    bool keepsTile(const TileKey& key) const override { return kept.count(key.str()) > 0; }

    osg::ref_ptr<osg::Image> readImage(const TileKey& key) override
    {
        {
            std::lock_guard<std::mutex> lock(mutex);
            reads.insert(key.str());
        }
        osg::ref_ptr<osg::Image> image = new osg::Image;
        image->allocateImage(size, size, 1, GL_RGBA, GL_UNSIGNED_BYTE);
        for (int t = 0; t < size; ++t)
            for (int s = 0; s < size; ++s) {
                const osg::Vec2d c = exactColour(deep, size, key.getLOD(), key.getTileX() * size + s,
                                                 key.getTileY() * size + (size - 1 - t));
                unsigned char* p = image->data(s, t);
                p[0] = static_cast<unsigned char>(std::lround(c.x()));
                p[1] = static_cast<unsigned char>(std::lround(c.y()));
                p[2] = 50;
                p[3] = 255;
            }
        return image;
    }

    bool writeImage(const TileKey& key, const osg::Image& image) override
    {
        std::lock_guard<std::mutex> lock(mutex);
        written[key.str()] = new osg::Image(image, osg::CopyOp::DEEP_COPY_ALL);
        return failing.count(key.str()) == 0;
    }

    // The largest difference of a written tile's colours from the exact ones
    // (opaque pixels), and whether its north-west quadrant is transparent.
    int worstError(const std::string& name, const TileKey& key, bool& northWestClear) const
    {
        const osg::Image* image = written.at(name).get();
        int worst = 0;
        northWestClear = true;
        for (int t = 0; t < size; ++t)
            for (int s = 0; s < size; ++s) {
                const unsigned char* p = image->data(s, t);
                if (s < size / 2 && t >= size / 2)
                    northWestClear &= p[3] == 0;
                if (p[3] != 255)
                    continue;
                const osg::Vec2d c = exactColour(deep, size, key.getLOD(), key.getTileX() * size + s,
                                                 key.getTileY() * size + (size - 1 - t));
                worst = std::max({worst, static_cast<int>(std::lround(std::abs(p[0] - c.x()))),
                                  static_cast<int>(std::lround(std::abs(p[1] - c.y()))), std::abs(p[2] - 50)});
            }
        return worst;
    }

    const unsigned deep;
    const int size;
    std::set<std::string> noData, kept, failing;
    mutable std::mutex mutex;
    std::set<std::string> reads;
    std::map<std::string, osg::ref_ptr<osg::Image>> written;

private:
    bool _fromFiner;
};

std::set<std::string> names(const std::map<std::string, osg::ref_ptr<osg::Image>>& tiles)
{
    std::set<std::string> out;
    for (const auto& t : tiles)
        out.insert(t.first);
    return out;
}

TileKey keyOf(const std::string& name)
{
    unsigned lod = 0, x = 0, y = 0;
    std::sscanf(name.c_str(), "%u/%u/%u", &lod, &x, &y);
    return TileKey(lod, x, y, geodetic());
}

} // namespace

TEST(ImagePyramidHandlerTest, CoarserLevelsAreMadeOfTheFinerTilesAndEqualTheSourcesOwn)
{
    struct Case
    {
        const char* what;
        std::set<std::string> noData, kept, failing;
        std::vector<double> extent; // west, south, east, north; empty: the whole profile
        std::set<std::string> expectedCoarseReads;
        unsigned expectedFailures;
    };
    const std::vector<Case> cases = {
        {"whole profile", {}, {}, {}, {}, {}, 0},
        // A kept tile leaves its parent unknown: the parent is read.
        {"kept tile", {}, {"3/0/0"}, {}, {}, {"2/0/0"}, 0},
        // Tiles outside the extent have data: their parents are read.
        {"small extent", {}, {}, {}, {0, 0, 22.5, 22.5}, {"2/4/1", "1/2/0", "0/1/0"}, 0},
        // A tile without data is a clear quadrant of its parent.
        {"no data", {"3/0/0"}, {}, {}, {}, {}, 0},
        // A refused write is counted; the tile still goes into its parent.
        {"refused write", {}, {}, {"3/5/2", "1/0/0"}, {}, {}, 2},
    };
    for (const Case& c : cases) {
        osg::ref_ptr<SyntheticPyramid> pyramid = new SyntheticPyramid(true);
        pyramid->noData = c.noData;
        pyramid->kept = c.kept;
        pyramid->failing = c.failing;
        osg::ref_ptr<SyntheticPyramid> plain = new SyntheticPyramid(false);
        plain->noData = c.noData;
        plain->kept = c.kept;
        osg::ref_ptr<MultithreadedTileVisitor> visitor = new MultithreadedTileVisitor(pyramid.get());
        visitor->setNumThreads(4);
        osg::ref_ptr<TileVisitor> reference = new TileVisitor(plain.get());
        for (TileVisitor* v : {static_cast<TileVisitor*>(visitor.get()), reference.get()}) {
            v->setMinLevel(0);
            v->setMaxLevel(kDeep);
            if (!c.extent.empty())
                v->addExtent(GeoExtent(geodetic()->getSRS(), c.extent[0], c.extent[1], c.extent[2], c.extent[3]));
            EXPECT_TRUE(v->run(geodetic())) << c.what;
        }

        // The same tiles as the walk from the top, the deepest read once each.
        EXPECT_EQ(names(pyramid->written), names(plain->written)) << c.what;
        std::set<std::string> coarseReads;
        for (const std::string& r : pyramid->reads)
            if (keyOf(r).getLOD() < kDeep)
                coarseReads.insert(r);
        EXPECT_EQ(coarseReads, c.expectedCoarseReads) << c.what;
        EXPECT_EQ(pyramid->getNumFailedWrites(), c.expectedFailures) << c.what;
        EXPECT_EQ(pyramid->getNumWrites() + pyramid->getNumFailedWrites(), pyramid->written.size()) << c.what;

        // Each tile within one step of the exact means (rounding of each halving).
        for (const auto& t : pyramid->written) {
            bool northWestClear = false;
            EXPECT_LE(pyramid->worstError(t.first, keyOf(t.first), northWestClear), 1) << c.what << " " << t.first;
            if (c.noData.count("3/0/0") && t.first == "2/0/0") {
                EXPECT_TRUE(northWestClear) << c.what;
            }
        }
    }
}

TEST(ImagePyramidHandlerTest, LevelsAboveTheMinimumAreNeitherReadNorWritten)
{
    osg::ref_ptr<SyntheticPyramid> pyramid = new SyntheticPyramid(true);
    osg::ref_ptr<TileVisitor> visitor = new TileVisitor(pyramid.get());
    visitor->setMinLevel(2);
    visitor->setMaxLevel(kDeep);
    visitor->addExtent(GeoExtent(geodetic()->getSRS(), 0, 0, 90, 90));
    EXPECT_EQ(visitor->countTiles(geodetic()), 4u + 16u);
    EXPECT_TRUE(visitor->run(geodetic()));
    EXPECT_EQ(pyramid->written.size(), 4u + 16u);
    EXPECT_EQ(pyramid->reads.size(), 16u);
    for (const auto& t : pyramid->written)
        EXPECT_GE(keyOf(t.first).getLOD(), 2u) << t.first;
}

TEST(ImagePyramidHandlerTest, AWalkBeyondTheMemoryBoundGoesSubtreeBySubtreeWithTheSameResult)
{
    // Level 7 of the whole profile: 32,768 deepest tiles, more than one batch of subtrees holds.
    const unsigned deep = 7;
    osg::ref_ptr<SyntheticPyramid> pyramid = new SyntheticPyramid(true, deep, 2);
    osg::ref_ptr<MultithreadedTileVisitor> visitor = new MultithreadedTileVisitor(pyramid.get());
    visitor->setNumThreads(4);
    visitor->setMinLevel(0);
    visitor->setMaxLevel(deep);
    EXPECT_TRUE(visitor->run(geodetic()));
    EXPECT_EQ(pyramid->written.size(), 2u * (1u + 4u + 16u + 64u + 256u + 1024u + 4096u + 16384u));
    EXPECT_EQ(pyramid->reads.size(), 32768u) << "only the deepest level is read";
    for (const char* name : {"0/0/0", "0/1/0", "1/3/1", "4/17/5", "7/255/127"}) {
        bool clear = false;
        EXPECT_LE(pyramid->worstError(name, keyOf(name), clear), 1) << name;
    }
}
