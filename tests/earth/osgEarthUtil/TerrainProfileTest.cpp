// Terrain profiles sampled from a map's elevation data along great circles.
#include "../osgEarth/HillFixture.h"
#include "../osgEarth/TerrainFixtures.h"

#include <osgEarth/GeoMath>
#include <osgEarth/MapNode>
#include <osgEarth/SpatialReference>
#include <osgEarthUtil/TerrainProfile>

#include <gtest/gtest.h>

#include <cmath>

using namespace osgEarth;
using namespace osgEarth::Util;

namespace {

// Checks elevation profiles built by hand, by a calculator tied to a map node, and by the static
// function that fills a caller's profile. The calculator samples the line between two points once
// it has them, from its constructor or from setStartEnd(), and then calls its registered
// callbacks. The callback here counts those calls and keeps its own copy of the profile, so a test
// can look at what was current at the time of the call. Expected heights come from the hill
// fixture's own height function.
struct CountingCallback : public TerrainProfileCalculator::ChangedCallback
{
    void onChanged(const TerrainProfileCalculator* sender) override
    {
        ++calls;
        seen = sender->getProfile();
    }
    int calls = 0;
    TerrainProfile seen;
};

const SpatialReference* wgs84()
{
    return SpatialReference::create("wgs84");
}

} // namespace

TEST(TerrainProfile, SamplesAndRanges)
{
    TerrainProfile p;
    // Starting at 1 shows that an empty profile writes both outputs instead of leaving them alone.
    double lo = 1, hi = 1;
    p.getElevationRanges(lo, hi);
    EXPECT_EQ(lo, 0.0);
    EXPECT_EQ(hi, 0.0);
    EXPECT_EQ(p.getTotalDistance(), 0.0);
    EXPECT_EQ(p.getElevation(0), 0.0) << "outside the samples";

    // The highest sample comes first and the lowest in the middle, so the range -3.9 to 12.7 can
    // not be read off the two ends. The total distance is that of the last sample, 120.
    p.addElevation(0.0, 12.7);
    p.addElevation(50.0, -3.9);
    p.addElevation(120.0, 4.0);
    ASSERT_EQ(p.getNumElevations(), 3u);
    p.getElevationRanges(lo, hi);
    EXPECT_DOUBLE_EQ(lo, -3.9);
    EXPECT_DOUBLE_EQ(hi, 12.7);
    EXPECT_DOUBLE_EQ(p.getTotalDistance(), 120.0);
    EXPECT_DOUBLE_EQ(p.getDistance(1), 50.0);
    EXPECT_DOUBLE_EQ(p.getElevation(2), 4.0);
    // With three samples, 3 is the first index past the end; it and a negative index both give 0.
    EXPECT_EQ(p.getDistance(3), 0.0);
    EXPECT_EQ(p.getDistance(-1), 0.0);
}

TEST(TerrainProfileCalculator, ProfileAcrossTheHill)
{
    hill_test::HillMap scene = hill_test::makeHillMap(true);
    const double w = hill_test::kLon - 0.02, e = hill_test::kLon + 0.02;
    osg::ref_ptr<TerrainProfileCalculator> calc = new TerrainProfileCalculator(
        scene.mapNode.get(), GeoPoint(wgs84(), w, hill_test::kLat), GeoPoint(wgs84(), e, hill_test::kLat));
    const TerrainProfile& p = calc->getProfile();
    ASSERT_EQ(p.getNumElevations(), TerrainProfileCalculator::DEFAULT_NUM_SAMPLES);

    // GeoMath::distance() takes radians with the latitude first, while GeoPoint takes degrees with
    // the longitude first.
    const double length = GeoMath::distance(osg::DegreesToRadians(hill_test::kLat), osg::DegreesToRadians(w),
                                            osg::DegreesToRadians(hill_test::kLat), osg::DegreesToRadians(e));
    EXPECT_NEAR(p.getTotalDistance(), length, 1e-6);
    EXPECT_EQ(p.getDistance(0), 0.0);

    double lo, hi;
    p.getElevationRanges(lo, hi);
    EXPECT_NEAR(hi, hill_test::kHeight, 30.0) << "the top lies on the line";
    EXPECT_NEAR(lo, 0.0, 5.0) << "the ends are four widths away from the top";
    // The top in the middle, heights following the bell on either side.
    const unsigned mid = p.getNumElevations() / 2;
    // The halved count is the exact middle for an odd number of samples and half a step past it
    // for an even one, so the height may differ a little from the highest.
    EXPECT_NEAR(p.getElevation(mid), hi, 1.0);
    for (unsigned i = 0; i < p.getNumElevations(); ++i) {
        if (i > 0) {
            EXPECT_GT(p.getDistance(i), p.getDistance(i - 1));
        }
        // Turns distance back into longitude by proportion: half the total gives the longitude of
        // the top. This works because both ends share a latitude and the line is so short that the
        // great circle hardly leaves the parallel.
        const double lon = w + (e - w) * p.getDistance(i) / p.getTotalDistance();
        EXPECT_NEAR(p.getElevation(i), hill_test::hillHeight(lon, hill_test::kLat), 40.0) << i;
    }
}

TEST(TerrainProfileCalculator, SetStartEndRecomputesAndTellsEveryCallback)
{
    hill_test::HillMap scene = hill_test::makeHillMap(true);
    osg::ref_ptr<TerrainProfileCalculator> calc = new TerrainProfileCalculator(scene.mapNode.get());
    EXPECT_EQ(calc->getProfile().getNumElevations(), 0u) << "no points yet";
    EXPECT_FALSE(calc->getStart().isValid());

    osg::ref_ptr<CountingCallback> a = new CountingCallback(), b = new CountingCallback();
    calc->addChangedCallback(a.get());
    calc->addChangedCallback(b.get());
    calc->addChangedCallback(a.get()); // once only

    // Along the meridian over the top.
    const GeoPoint s(wgs84(), hill_test::kLon, hill_test::kLat - 0.03),
        t(wgs84(), hill_test::kLon, hill_test::kLat + 0.03);
    // The counts are read right after this call, so the new profile and the callbacks must be
    // finished before it returns.
    calc->setStartEnd(s, t);
    EXPECT_EQ(a->calls, 1);
    EXPECT_EQ(b->calls, 1);
    EXPECT_EQ(calc->getStart().y(), s.y());
    EXPECT_EQ(calc->getEnd().y(), t.y());
    double lo, hi;
    a->seen.getElevationRanges(lo, hi);
    EXPECT_NEAR(hi, hill_test::kHeight, 30.0) << "the callback sees the new profile";

    calc->removeChangedCallback(b.get());
    // Away from the hill: a flat profile.
    calc->setStartEnd(GeoPoint(wgs84(), 20.0, 10.0), GeoPoint(wgs84(), 21.0, 10.0));
    EXPECT_EQ(a->calls, 2);
    EXPECT_EQ(b->calls, 1);
    a->seen.getElevationRanges(lo, hi);
    EXPECT_NEAR(lo, 0.0, 1e-6);
    EXPECT_NEAR(hi, 0.0, 1e-6);
    // One degree of longitude at latitude 10 is about 109 km, just above this bound.
    EXPECT_GT(a->seen.getTotalDistance(), 100000.0);

    // Both points at one place: every sample at distance 0.
    calc->setStartEnd(s, s);
    EXPECT_EQ(a->calls, 3);
    EXPECT_EQ(calc->getProfile().getTotalDistance(), 0.0);
    EXPECT_NEAR(calc->getProfile().getElevation(0), hill_test::hillHeight(s.x(), s.y()), 5.0);
}

TEST(TerrainProfileCalculator, PointsOfAProjectedMapAndMapsWithoutElevation)
{
    hill_test::HillMap globe = hill_test::makeHillMap(true);
    const GeoPoint s(wgs84(), hill_test::kLon - 0.02, hill_test::kLat),
        t(wgs84(), hill_test::kLon + 0.02, hill_test::kLat);
    TerrainProfile geographic, projected;
    TerrainProfileCalculator::computeTerrainProfile(globe.mapNode.get(), s, t, geographic);
    const SpatialReference* merc = SpatialReference::create("spherical-mercator");
    // The same places in Mercator metres, which are stretched away from the equator. The distances
    // must still be those over the globe, or they would not agree to 0.001.
    TerrainProfileCalculator::computeTerrainProfile(globe.mapNode.get(), s.transform(merc), t.transform(merc),
                                                    projected);
    ASSERT_EQ(projected.getNumElevations(), geographic.getNumElevations());
    for (unsigned i = 0; i < geographic.getNumElevations(); ++i) {
        EXPECT_NEAR(projected.getDistance(i), geographic.getDistance(i), 1e-3);
        EXPECT_NEAR(projected.getElevation(i), geographic.getElevation(i), 1.0);
    }

    // No elevation layer: the ellipsoid; no map node or no points: nothing.
    osg::ref_ptr<MapNode> bare = new MapNode(terrain_test::makeMap(true).get());
    TerrainProfile flat;
    TerrainProfileCalculator::computeTerrainProfile(bare.get(), s, t, flat);
    ASSERT_EQ(flat.getNumElevations(), TerrainProfileCalculator::DEFAULT_NUM_SAMPLES);
    double lo, hi;
    flat.getElevationRanges(lo, hi);
    EXPECT_EQ(lo, 0.0);
    EXPECT_EQ(hi, 0.0);
    // Without a map node the output is not touched, so the count is still that of the call before.
    // An invalid start point, in the next call, empties it.
    TerrainProfileCalculator::computeTerrainProfile(nullptr, s, t, flat);
    EXPECT_EQ(flat.getNumElevations(), TerrainProfileCalculator::DEFAULT_NUM_SAMPLES);
    TerrainProfileCalculator::computeTerrainProfile(globe.mapNode.get(), GeoPoint(), t, flat);
    EXPECT_EQ(flat.getNumElevations(), 0u);
}
