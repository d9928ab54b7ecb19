// The map node keeps the ground in view from a few metres above it: the near
// plane follows the eye's height above the terrain, not the whole globe.
#include "HillFixture.h"

#include <gtest/gtest.h>

using namespace hill_test;

namespace {

class NearGroundView : public HillView
{
public:
    using HillView::HillView;
    // From the given height above the terrain at a point, looking north and
    // down by the pitch.
    void lookFrom(const HillMap& scene, double lon, double lat, double aboveGround, double pitch)
    {
        const double ground = hillHeight(lon, lat);
        const osg::Vec3d eye = worldOf(scene.mapNode.get(), lon, lat, ground + aboveGround);
        const osg::Vec3d up = worldOf(scene.mapNode.get(), lon, lat, ground + aboveGround + 1.0) - eye;
        const osg::Vec3d north = worldOf(scene.mapNode.get(), lon, lat + 1e-5, ground + aboveGround) - eye;
        const double p = osg::DegreesToRadians(pitch);
        osg::Vec3d n = north;
        n.normalize();
        lookAt(eye, eye + n * std::cos(p) - up * std::sin(p), up);
    }
};

} // namespace

TEST(MapNodeNearPlane, GroundStaysInViewFromAFewMetresUp)
{
    const struct
    {
        bool geocentric;
        double lon, lat; // the hill top, or flat ground beside it
        double aboveGround, pitch;
    } cases[] = {
        {true, kLon, kLat, 5.0, 30.0},
        {true, kLon + 0.2, kLat, 2.0, 60.0},
        {true, kLon + 0.2, kLat, 20.0, 10.0},
        {false, kLon, kLat, 5.0, 30.0},
    };
    for (const auto& c : cases) {
        HillMap scene = makeHillMap(c.geocentric);
        NearGroundView view(scene);
        if (!view.ok)
            GTEST_SKIP() << "no OpenGL context";
        // Come down from above, so tiles load on the way as a user would see.
        view.lookFrom(scene, c.lon, c.lat, 3000.0, 30.0);
        view.settle();
        view.lookFrom(scene, c.lon, c.lat, c.aboveGround, c.pitch);
        view.settle();
        // The ground fills the lower half of the view: white terrain, not the
        // black background behind a clipped surface.
        for (int y : {HillView::H / 8, HillView::H / 3}) {
            const osg::Vec3 colour = view.rgb(HillView::W / 2, y);
            EXPECT_TRUE(isWhite(colour)) << c.geocentric << " " << c.aboveGround << " m up, row " << y << ": "
                                         << colour.x() << " " << colour.y() << " " << colour.z();
        }
    }
}
