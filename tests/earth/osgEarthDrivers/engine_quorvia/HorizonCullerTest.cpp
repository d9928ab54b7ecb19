// Horizon culling of globe tiles: a patch of surface is culled only when
// every post of it lies behind the earth's horizon as seen from the eye.
#include "HorizonCuller.h"

#include <gtest/gtest.h>

#include <osg/CoordinateSystemNode>

using namespace osgEarth::Drivers::Quorvia;

namespace {

const osg::EllipsoidModel wgs84;

osg::Vec3d ecef(double lon, double lat, double h)
{
    osg::Vec3d p;
    wgs84.convertLatLongHeightToXYZ(osg::DegreesToRadians(lat), osg::DegreesToRadians(lon), h, p.x(), p.y(), p.z());
    return p;
}

// A 5 x 5 grid of posts over a square of the given size (degrees) at a height.
osg::ref_ptr<TileSurface> patch(double lon, double lat, double size, double height)
{
    osg::ref_ptr<TileSurface> s = new TileSurface();
    s->origin = ecef(lon, lat, height);
    osg::ref_ptr<osg::Vec3Array> v = new osg::Vec3Array();
    for (int r = 0; r < 5; ++r) {
        for (int c = 0; c < 5; ++c)
            v->push_back(ecef(lon + size * (c / 4.0 - 0.5), lat + size * (r / 4.0 - 0.5), height) - s->origin);
    }
    s->vertices = v;
    return s;
}

} // namespace

TEST(HorizonCuller, CullsOnlyWhatLiesWhollyBehindTheHorizon)
{
    osg::ref_ptr<HorizonCuller> culler =
        new HorizonCuller(wgs84.getRadiusEquator(), wgs84.getRadiusPolar(), osg::DegreesToRadians(180.0 / 16));
    struct Case
    {
        const char* name;
        osg::Vec3d eye;
        double lon, lat, size, height;
        bool culled;
    } cases[] = {
        {"below the eye", ecef(0, 0, 1000), 0, 0, 1, 0, false},
        {"far side of the globe", ecef(0, 0, 1000), 180, 0, 1, 0, true},
        {"past the horizon from low", ecef(0, 0, 1000), 20, 0, 1, 0, true},
        {"a high mountain past it", ecef(0, 0, 1000), 20, 0, 1, 400000, false},
        {"straddling the horizon", ecef(0, 0, 1.0e6), 10, 0, 30, 0, false},
        {"seen from far away", ecef(0, 0, 3.0e7), 60, 0, 1, 0, false},
        {"behind, from far away", ecef(0, 0, 3.0e7), 120, 0, 1, 0, true},
        {"eye under the ground", ecef(0, 0, -1.0e5), 180, 0, 1, 0, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(culler->isBehindHorizon(c.eye, *patch(c.lon, c.lat, c.size, c.height)), c.culled) << c.name;

    // Tiles below sea level lower the occluder: what they might show stays.
    culler->noteHeight(-2.0e5f);
    EXPECT_FALSE(culler->isBehindHorizon(ecef(0, 0, 1000), *patch(20, 0, 1, 0)));
    EXPECT_TRUE(culler->isBehindHorizon(ecef(0, 0, 1000), *patch(180, 0, 1, 0)));
    // A surface without posts is never culled.
    osg::ref_ptr<TileSurface> bare = new TileSurface();
    EXPECT_FALSE(culler->isBehindHorizon(ecef(0, 0, 1000), *bare));
}
