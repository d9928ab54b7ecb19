// An extruded building seen from the side rises above its footprint; the
// footprint alone, seen edge on, leaves nothing above the ground line.
#include <osgEarthFeatures/GeometryCompiler>

#include "FeatureLayerFixtures.h"
#include "OffscreenViewer.h"

#include <osgEarth/SpatialReference>

#include <gtest/gtest.h>

using namespace osgEarth;
using namespace osgEarth::Features;
using namespace osgEarth::Symbology;

namespace {

const int W = 200, H = 150;

class SideView : public gl_test::OffscreenViewer
{
public:
    SideView(osg::Node* scene, const osg::Vec3d& eye, const osg::Vec3d& centre)
        : OffscreenViewer(scene, W, H, 10.0, 1.0e5, false)
    {
        showFrom(eye, centre, osg::Vec3d(0, 0, 1));
    }

    // Red pixels in the rows above row y.
    int redAbove(int y) const
    {
        int n = 0;
        for (int row = y + 2; row < H; ++row)
            for (int x = 0; x < W; ++x) {
                const osg::Vec3 c = rgb(x, row);
                n += (c.x() > 0.8f && c.y() < 0.2f && c.z() < 0.2f) ? 1 : 0;
            }
        return n;
    }
};

} // namespace

TEST(ExtrusionGl, BuildingIsTallerThanItsFootprint)
{
    const SpatialReference* mercator = SpatialReference::create("spherical-mercator");
    osg::ref_ptr<Session> session = new Session();
    session->setMapSRS(mercator, false);

    // A 100 m square footprint on the ground of a flat map.
    osg::ref_ptr<Polygon> footprint = new Polygon();
    for (const auto& p :
         {osg::Vec3d(-50, -50, 0), osg::Vec3d(50, -50, 0), osg::Vec3d(50, 50, 0), osg::Vec3d(-50, 50, 0)})
        footprint->push_back(p);
    osg::ref_ptr<Feature> feature = new Feature(footprint.get(), mercator);

    auto look = [&](const std::string& css, osg::Vec2& groundTop, osg::Vec2& roofCentre, bool& ok) {
        GeometryCompiler compiler(GeometryCompilerOptions(), session.get());
        osg::ref_ptr<osg::Node> node = compiler.compile(feature.get(), feature_test::cssStyle(css), FilterContext());
        // From 1 km south, at the height of the ground.
        SideView view(node.get(), osg::Vec3d(0, -1000, 0), osg::Vec3d(0, 0, 0));
        ok = view.ok;
        groundTop = view.project(osg::Vec3d(0, -50, 0));
        roofCentre = view.project(osg::Vec3d(0, -50, 150));
        const int above = view.redAbove(int(groundTop.y()));
        const osg::Vec3 c = view.rgb(int(roofCentre.x()), int(roofCentre.y()));
        return std::make_pair(above, c.x() > 0.8f && c.y() < 0.2f && c.z() < 0.2f);
    };

    osg::Vec2 ground, wall;
    bool ok = false;
    const auto flat = look("fill: #ff0000; render-lighting: false;", ground, wall, ok);
    if (!ok)
        GTEST_SKIP() << "no OpenGL context";
    EXPECT_EQ(flat.first, 0);
    EXPECT_FALSE(flat.second);

    const auto building = look("fill: #ff0000; extrusion-height: 200; render-lighting: false;", ground, wall, ok);
    // 150 m up the front wall lies well above the ground line, and is red.
    EXPECT_GT(wall.y() - ground.y(), 20.0f);
    EXPECT_TRUE(building.second);
    // The wall: about 100 m wide and 200 m tall, seen from 1 km.
    EXPECT_GT(building.first, 500);
}
