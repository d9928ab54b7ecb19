// Line-of-sight analyses on screen: over the generated hill, seen from above,
// a blocked line shows its good colour before the hill and its bad colour
// beyond; a filled radial analysis shows its spokes and its fill.
#include "../OffscreenViewer.h"
#include "LineOfSightFixtures.h"

#include <osgEarthUtil/LinearLineOfSight>
#include <osgEarthUtil/RadialLineOfSight>

#include <gtest/gtest.h>

#include <osgDB/DatabasePager>

#include <functional>

using namespace osgEarth;
using namespace osgEarth::Util;
using los_test::HillMap;

namespace {

const int W = 320, H = 240;
const osg::Vec4f good(0, 1, 0, 1), bad(1, 0, 0, 1), fill(0, 0, 1, 1), outline(1, 1, 1, 1);

class LosView : public gl_test::OffscreenViewer
{
public:
    explicit LosView(osg::Node* scene) : OffscreenViewer(scene, W, H, 1.0, 1.0e8, true) {}

    // Window position of a world point, origin bottom left.
    osg::Vec2i windowOf(const osg::Vec3d& world) const
    {
        const osg::Camera* cam = viewer().getCamera();
        const osg::Vec3d w =
            world * cam->getViewMatrix() * cam->getProjectionMatrix() * cam->getViewport()->computeWindowMatrix();
        return osg::Vec2i(int(std::lround(w.x())), int(std::lround(w.y())));
    }

    // Whether a pixel within two of the point has the colour.
    bool shows(const osg::Vec2i& at, const osg::Vec4f& colour) const
    {
        for (int dy = -2; dy <= 2; ++dy) {
            for (int dx = -2; dx <= 2; ++dx) {
                const int x = at.x() + dx, y = at.y() + dy;
                if (x < 0 || y < 0 || x >= W || y >= H)
                    continue;
                const osg::Vec3 c = rgb(x, y);
                if (std::fabs(c.x() - colour.r()) < 0.1f && std::fabs(c.y() - colour.g()) < 0.1f &&
                    std::fabs(c.z() - colour.b()) < 0.1f)
                    return true;
            }
        }
        return false;
    }
};

osg::Vec3d worldOf(const HillMap& hill, double east, double north, double alt)
{
    osg::Vec3d w;
    LineOfSightNode::toWorld(hill.mapNode.get(), hill.at(east, north, alt), w);
    return w;
}

} // namespace

TEST(LineOfSightGl, GoodAndBadColoursOverTheHill)
{
    struct Probe
    {
        double east, north, alt;
        osg::Vec4f colour;
    };
    struct Case
    {
        const char* name;
        std::function<osg::Node*(const HillMap&)> make;
        std::vector<Probe> probes;
    } cases[] = {
        {"linear",
         [](const HillMap& hill) -> osg::Node* {
             auto* los = new LinearLineOfSightNode(hill.mapNode.get(), hill.at(-8000, 0, 200), hill.at(8000, 0, 200));
             los->setGoodColor(good);
             los->setBadColor(bad);
             return los;
         },
         // Seen up to the hill's western slope, blocked beyond its top.
         {{-6000, 0, 200, good}, {6000, 0, 200, bad}}},
        {"radial",
         [](const HillMap& hill) -> osg::Node* {
             auto* los = new RadialLineOfSightNode(hill.mapNode.get());
             los->setGoodColor(good);
             los->setBadColor(bad);
             los->setFillColor(fill);
             los->setOutlineColor(outline);
             los->setFill(true);
             los->setCenter(hill.at(-8000, 0, 200));
             los->setNumSpokes(8);
             los->setRadius(10000.0);
             return los;
         },
         // The eastern spoke runs into the hill; the western one is clear;
         // between the spokes lies the fill.
         {{-6500, 0, 200, good}, {1000, 0, 500, bad}, {-14000, 0, 100, good}, {-6100, 4600, 0, fill}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HillMap hill(false);
        osg::ref_ptr<osg::Group> root = new osg::Group();
        root->addChild(hill.mapNode.get());
        // As the analysis tool hangs it: blended, over the terrain.
        osg::ref_ptr<osg::Group> analysis = new osg::Group();
        analysis->getOrCreateStateSet()->setRenderingHint(osg::StateSet::TRANSPARENT_BIN);
        analysis->getOrCreateStateSet()->setMode(GL_DEPTH_TEST, osg::StateAttribute::OFF);
        analysis->addChild(c.make(hill));
        root->addChild(analysis.get());

        LosView view(root.get());
        ASSERT_TRUE(view.ok);
        const osg::Vec3d target = worldOf(hill, -3000, 0, 0);
        view.lookAt(target + osg::Vec3d(0, 0, 45000), target, osg::Vec3d(0, 1, 0));
        view.settle();
        for (const Probe& p : c.probes) {
            const osg::Vec2i at = view.windowOf(worldOf(hill, p.east, p.north, p.alt));
            EXPECT_TRUE(view.shows(at, p.colour)) << p.east << "," << p.north << " at " << at.x() << "," << at.y();
        }
        // Away from the analysis only the terrain shows.
        const osg::Vec2i off = view.windowOf(worldOf(hill, -3000, -9000, 0));
        for (const osg::Vec4f& colour : {good, bad, fill})
            EXPECT_FALSE(view.shows(off, colour));
    }
}
