// A mask layer cuts its polygon out of the terrain: the background shows
// through the hole, the terrain around it stays.
#include "HillFixture.h"

#include <osgEarth/MaskLayer>
#include <osgEarth/TerrainEngineNode>

#include <gtest/gtest.h>

#include <sstream>

using namespace osgEarth;
using namespace hill_test;

namespace {

// A "feature_mask" block as the mask panel writes it.
osg::ref_ptr<Layer> maskAround(double lon, double lat, double half)
{
    // The polygon is a square centred on the point, with sides of 2 * half degrees: half = 0.004
    // gives a hole 0.008 degrees wide. The ring runs from the south-west corner through south-east
    // and north-east to north-west, with each vertex at height 10.
    std::ostringstream wkt;
    // A stream's default of 6 significant digits would round 12.345678 to 12.3457 and shift the
    // edges by a noticeable part of so small a hole.
    wkt.precision(15);
    wkt << "POLYGON((" << lon - half << " " << lat - half << " 10," << lon + half << " " << lat - half << " 10,"
        << lon + half << " " << lat + half << " 10," << lon - half << " " << lat + half << " 10))";
    Config conf("feature_mask");
    conf.add("name", "hole");
    Config features("features");
    features.add("driver", "ogr");
    features.add("geometry", wkt.str());
    conf.add(features);
    conf.add("profile", "global-geodetic");
    conf.add("is2d3d", "map_2d_3d");
    return Layer::create(ConfigOptions(conf));
}

bool isBlack(const osg::Vec3& c)
{
    return c.x() < 0.1f && c.y() < 0.1f && c.z() < 0.1f;
}

} // namespace

TEST(TerrainMaskGl, MaskHoleShowsTheBackground)
{
    // A failed ASSERT inside this lambda returns from the lambda alone, so the caller that runs it
    // carries on.
    onGlobeAndFlatMap([&](HillMap& scene, HillView& view) {
        view.lookAtHill(5000.0, 80.0);
        view.settle();
        osg::Vec3 c;
        ASSERT_TRUE(view.colourOf(kLon, kLat, c));
        // Without this baseline, a black centre later on could not be put down to the mask.
        EXPECT_TRUE(isWhite(c)) << "whole before the mask";

        osg::ref_ptr<Layer> mask = maskAround(kLon, kLat, 0.004);
        ASSERT_TRUE(mask.valid());
        // The factory returns a plain Layer, so the cast proves that the "feature_mask" key
        // produced a mask layer.
        ASSERT_NE(dynamic_cast<MaskLayer*>(mask.get()), nullptr);
        scene.map->addLayer(mask.get());
        view.settle();
        struct Probe
        {
            double lon, lat;
            bool hole;
        } probes[] = {
            {kLon, kLat, true},          {kLon + 0.003, kLat - 0.003, true},  {kLon - 0.003, kLat + 0.002, true},
            {kLon + 0.006, kLat, false}, {kLon - 0.006, kLat - 0.001, false}, {kLon, kLat - 0.006, false}};
        // The mask reaches 0.004 degrees from the centre along each axis. Offsets up to 0.003
        // therefore lie inside, and one offset of 0.006 on either axis is enough to lie outside,
        // as with (-0.006, -0.001).
        for (const Probe& p : probes) {
            ASSERT_TRUE(view.colourOf(p.lon, p.lat, c)) << p.lon << "," << p.lat;
            if (p.hole)
                EXPECT_TRUE(isBlack(c)) << p.lon << "," << p.lat << ": " << c.x() << " " << c.y() << " " << c.z();
            else
                EXPECT_TRUE(isWhite(c)) << p.lon << "," << p.lat << ": " << c.x() << " " << c.y() << " " << c.z();
        }

        // Taken away, the terrain is whole again.
        scene.map->removeLayer(mask.get());
        // The scene has to settle again after the removal, or the probe could read the picture
        // that still has the hole.
        view.settle();
        ASSERT_TRUE(view.colourOf(kLon, kLat, c));
        EXPECT_TRUE(isWhite(c));
    });
}
