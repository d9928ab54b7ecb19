// Terrain callbacks filed by their location: a tile calls the callbacks
// that stand on it and those without a location, registering is quick for
// many callbacks, and a moved transform is filed anew.
#include "TerrainFixtures.h"

#include <osgEarth/GeoTransform>
#include <osgEarth/Registry>
#include <osgEarth/SpatialReference>
#include <osgEarth/Terrain>

#include <gtest/gtest.h>

#include <set>

using namespace osgEarth;

namespace {

// Records the keys of the tiles it is called for. With located false, getLocation returns false
// and leaves out untouched, which makes it a callback without a location.
struct Located : public TerrainCallback
{
    Located(double lon, double lat, bool located = true) : lon(lon), lat(lat), located(located) {}
    bool getLocation(GeoPoint& out) const override
    {
        if (located)
            out = GeoPoint(SpatialReference::create("wgs84"), lon, lat, 0.0, ALTMODE_ABSOLUTE);
        return located;
    }
    void onTileAdded(const TileKey& key, osg::Node*, TerrainCallbackContext&) override { keys.insert(key.str()); }
    double lon, lat;
    bool located;
    std::set<std::string> keys;
};

} // namespace

TEST(TerrainCallbackIndex, TilesCallOnlyTheCallbacksStandingOnThem)
{
    // No tile is built here: the test calls notifyTileAdded itself with a null node, which Located
    // ignores.
    const Profile* profile = Registry::instance()->getGlobalGeodeticProfile();
    osg::ref_ptr<Terrain> terrain = new Terrain(nullptr, profile, true);
    osg::ref_ptr<Located> paris = new Located(2.35, 48.85), sydney = new Located(151.2, -33.9);
    osg::ref_ptr<Located> anywhere = new Located(0, 0, false);
    for (Located* cb : {paris.get(), sydney.get(), anywhere.get(), paris.get()})
        terrain->addTerrainCallback(cb);
    EXPECT_EQ(terrain->getNumTerrainCallbacks(), 3u) << "added twice, kept once";

    // Tiles above and below the index's depth, under Paris or elsewhere.
    const std::vector<TileKey> parisTiles = {profile->createTileKey(2.35, 48.85, 0),
                                             profile->createTileKey(2.35, 48.85, 5),
                                             profile->createTileKey(2.35, 48.85, 16)};
    // At level 5 a tile spans 180 / 32 = 5.625 degrees and at level 16 about 0.0027, so this key
    // at 10 E shares the latitude of Paris but lies outside the Paris tiles of both levels.
    const TileKey beside = profile->createTileKey(10.0, 48.85, 16);
    for (const TileKey& k : parisTiles)
        terrain->notifyTileAdded(k, nullptr);
    terrain->notifyTileAdded(beside, nullptr);
    EXPECT_EQ(paris->keys.size(), 3u);
    EXPECT_EQ(paris->keys.count(beside.str()), 0u);
    // The level 0 tile spans 0 to 180 E from pole to pole, so it holds Paris at 2.35 E and Sydney
    // at 151.2 E.
    EXPECT_EQ(sydney->keys, std::set<std::string>{parisTiles[0].str()}) << "only the eastern hemisphere holds both";
    // Three Paris tiles and the one beside them: a callback without a location is called wherever
    // the tile lies.
    EXPECT_EQ(anywhere->keys.size(), 4u);

    terrain->removeTerrainCallback(paris.get());
    terrain->removeTerrainCallback(anywhere.get());
    EXPECT_EQ(terrain->getNumTerrainCallbacks(), 1u);
    terrain->notifyTileAdded(parisTiles[1], nullptr);
    EXPECT_EQ(paris->keys.size(), 3u) << "removed";
    EXPECT_EQ(anywhere->keys.size(), 4u) << "removed";
}

TEST(TerrainCallbackIndex, ManyCallbacksRegisterQuicklyAndATileCallsItsOwn)
{
    const Profile* profile = Registry::instance()->getGlobalGeodeticProfile();
    osg::ref_ptr<Terrain> terrain = new Terrain(nullptr, profile, true);
    // 10 000 callbacks on a 100 x 100 grid over Europe.
    std::vector<osg::ref_ptr<Located>> all;
    // Longitudes run from -9.95 to 29.65 in steps of 0.4, latitudes from 35.05 to 54.85 in steps
    // of 0.2.
    for (int i = 0; i < 100; ++i)
        for (int j = 0; j < 100; ++j)
            all.push_back(new Located(-10.0 + i * 0.4 + 0.05, 35.0 + j * 0.2 + 0.05));
    for (const auto& cb : all)
        terrain->addTerrainCallback(cb.get());
    ASSERT_EQ(terrain->getNumTerrainCallbacks(), all.size());

    // A level-10 tile (0.176 degrees) holds few of them.
    const TileKey key = profile->createTileKey(0.0, 45.0, 10);
    terrain->notifyTileAdded(key, nullptr);
    unsigned called = 0;
    // The expected calls come from the key's own extent, callback by callback, so the index is
    // checked against a plain search.
    for (const auto& cb : all) {
        const bool inside = key.getExtent().contains(cb->lon, cb->lat);
        called += cb->keys.size();
        EXPECT_EQ(cb->keys.size(), inside ? 1u : 0u) << cb->lon << "," << cb->lat;
    }
    // Both grid steps are wider than the tile's 180 / 1024 = 0.176 degrees, so it can hold at most
    // one callback. The lower bound matters: with no callback inside, the loop above would pass
    // without a single call.
    EXPECT_GT(called, 0u);
    EXPECT_LT(called, 10u);
    for (const auto& cb : all)
        terrain->removeTerrainCallback(cb.get());
    EXPECT_EQ(terrain->getNumTerrainCallbacks(), 0u);
}

TEST(TerrainCallbackIndex, AMovedTransformIsFiledByItsNewPosition)
{
    osg::ref_ptr<Map> map = terrain_test::makeMap(true);
    osg::ref_ptr<MapNode> mapNode = new MapNode(map.get());
    Terrain* terrain = mapNode->getTerrain();
    const SpatialReference* wgs84 = SpatialReference::create("wgs84");
    osg::ref_ptr<GeoTransform> xform = new GeoTransform();
    xform->setTerrain(terrain);
    xform->setPosition(GeoPoint(wgs84, 10.0, 10.0, 5.0, ALTMODE_RELATIVE));
    // Taken once the first position is filed, so an entry left behind by the move would show as
    // count + 1.
    const unsigned count = terrain->getNumTerrainCallbacks();
    xform->setPosition(GeoPoint(wgs84, -100.0, -40.0, 5.0, ALTMODE_RELATIVE));
    EXPECT_EQ(terrain->getNumTerrainCallbacks(), count) << "filed anew, not twice";

    // A tile under the new position places it again (the ground there is 0,
    // so the transform stands 5 m above the ellipsoid).
    const Profile* profile = map->getProfile();
    // A level 3 tile is 22.5 degrees wide. This one spans 112.5 to 90 W and 45 to 22.5 S, so the
    // old position at 10 E, 10 N lies outside it and the call has to come through the new filing.
    const TileKey key = profile->createTileKey(-100.0, -40.0, 3);
    terrain->notifyTileAdded(key, nullptr);
    osg::Vec3d expected;
    GeoPoint(wgs84, -100.0, -40.0, 5.0, ALTMODE_ABSOLUTE).toWorld(expected);
    // The tolerance of 1 m is smaller than the 5 m offset, so a transform left on the ellipsoid or
    // at its old position fails.
    EXPECT_LT((xform->getMatrix().getTrans() - expected).length(), 1.0);
    xform->setTerrain(nullptr);
    EXPECT_EQ(terrain->getNumTerrainCallbacks(), count - 1);
}
