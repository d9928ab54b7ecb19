// Tile textures on screen: a globe of several image layers (small patches
// over a world image, with opacities and visibility mixed) shows the same
// pixels whether the layers' images are cut to their content or kept
// whole; drawn textures let go of their images, and a second context that
// draws the same terrain later still shows it.
#include "TileModelFactory.h"
#include "TileSurface.h"
#include "TileTexture.h"

#include "../../osgEarth/TerrainFixtures.h"
#include "SettlingView.h"

#include <osgEarth/GeoData>
#include <osgEarth/MapNode>
#include <osgEarth/SpatialReference>

#include <osg/Texture2D>
#include <osgDB/DatabasePager>

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace osgEarth;
using namespace osgEarth::Drivers::Quorvia;

namespace {

const int W = 160, H = 120;

class View : public gl_test::SettlingView
{
public:
    explicit View(MapNode* mapNode) : SettlingView(mapNode, W, H) {}

    std::vector<osg::Vec3> pixels() const
    {
        std::vector<osg::Vec3> out;
        for (int y = 0; y < H; y += 2)
            for (int x = 0; x < W; x += 2)
                out.push_back(rgb(x, y));
        return out;
    }
};

osg::Vec3d ecef(double lon, double lat, double h)
{
    osg::Vec3d w;
    GeoPoint(SpatialReference::create("wgs84"), lon, lat, h).toWorld(w);
    return w;
}

// A world image under seven patches of colour, clear round them; some
// patches half transparent, one hidden.
osg::ref_ptr<MapNode> patchedGlobe()
{
    osg::ref_ptr<Map> map = terrain_test::makeMap(true);
    const Profile* profile = map->getProfile();
    map->addImageLayer(terrain_test::makeImageLayer("world", profile, terrain_test::westRedEastBlue).get());
    struct Patch
    {
        double west, south, size;
        float opacity;
        bool visible;
    };
    const Patch patches[] = {
        {-100, 10, 8, 1.0f, true}, {-95, 14, 10, 0.5f, true}, {-80, -5, 4, 1.0f, true},   {-110, -20, 15, 0.3f, true},
        {-70, 20, 6, 1.0f, false}, {-88, 2, 3, 0.8f, true},   {-60, -30, 25, 1.0f, true},
    };
    int i = 0;
    for (const Patch& p : patches) {
        const float shade = 0.15f * float(i);
        osg::ref_ptr<ImageLayer> layer =
            terrain_test::makeImageLayer("patch " + std::to_string(i++), profile, [p, shade](double lon, double lat) {
                if (lon < p.west || lon > p.west + p.size || lat < p.south || lat > p.south + p.size)
                    return osg::Vec4(0, 0, 0, 0);
                return osg::Vec4(shade, float((lat - p.south) / p.size), float((lon - p.west) / p.size), 1.0f);
            });
        layer->setOpacity(p.opacity);
        layer->setVisible(p.visible);
        map->addImageLayer(layer.get());
    }
    return new MapNode(map.get());
}

// Looks at the patches from afar and from close by.
const osg::Vec3d kEyes[] = {ecef(-85, 5, 1.2e7), ecef(-92, 14, 2.5e6), ecef(-80, -3, 8.0e5)};

std::vector<std::vector<osg::Vec3>> picturesOf(MapNode* mapNode)
{
    View view(mapNode);
    std::vector<std::vector<osg::Vec3>> out;
    if (!view.ok)
        return out;
    for (const osg::Vec3d& eye : kEyes) {
        view.lookAt(eye, osg::Vec3d(0, 0, 0), osg::Vec3d(0, 0, 1));
        view.settleAll();
        out.push_back(view.pixels());
    }
    return out;
}

// The tile textures in the scene, and those of the deepest tile under a point.
struct Textures : osg::NodeVisitor
{
    Textures(double lon, double lat) : osg::NodeVisitor(TRAVERSE_ALL_CHILDREN), lon(lon), lat(lat) {}
    void apply(osg::Transform& node) override
    {
        const auto* surface = dynamic_cast<const TileSurface*>(node.getUserData());
        if (surface && node.getStateSet()) {
            std::vector<const TileTexture*> own;
            for (unsigned unit = 0; unit < node.getStateSet()->getTextureAttributeList().size(); ++unit) {
                if (auto* t = dynamic_cast<TileTexture*>(
                        node.getStateSet()->getTextureAttribute(unit, osg::StateAttribute::TEXTURE))) {
                    ++all;
                    kept += t->getImage() != nullptr;
                    own.push_back(t);
                }
            }
            if (surface->key.getExtent().contains(lon, lat) && surface->key.getLOD() >= deepest && !own.empty()) {
                deepest = surface->key.getLOD();
                under = own;
            }
        }
        traverse(node);
    }
    double lon, lat;
    unsigned all = 0, kept = 0, deepest = 0;
    std::vector<const TileTexture*> under;
};

} // namespace

TEST(TileTextureRender, LayersCutToTheirContentShowTheSamePixels)
{
    TileModelFactory::setTrimsImages(false);
    const auto whole = picturesOf(patchedGlobe().get());
    TileModelFactory::setTrimsImages(true);
    const auto cut = picturesOf(patchedGlobe().get());
    ASSERT_EQ(whole.size(), std::size(kEyes)) << "no graphics context";
    ASSERT_EQ(cut.size(), whole.size());
    for (size_t v = 0; v < whole.size(); ++v) {
        SCOPED_TRACE(v);
        float worst = 0.0f;
        int coloured = 0;
        for (size_t i = 0; i < whole[v].size(); ++i) {
            const osg::Vec3 d = whole[v][i] - cut[v][i];
            worst = std::max({worst, std::fabs(d.x()), std::fabs(d.y()), std::fabs(d.z())});
            coloured += whole[v][i].y() > 0.1f; // a patch's green, not the red world
        }
        EXPECT_LE(worst, 0.03f);
        EXPECT_GT(coloured, 0) << "no patch in view";
    }
}

TEST(TileTextureRender, DrawnTexturesLetGoOfTheirImages)
{
    osg::ref_ptr<MapNode> mapNode = patchedGlobe();
    View view(mapNode.get());
    ASSERT_TRUE(view.ok);
    view.lookAt(kEyes[1], osg::Vec3d(0, 0, 0), osg::Vec3d(0, 0, 1));
    view.settleAll();
    const std::vector<osg::Vec3> before = view.pixels();
    Textures textures(-92, 14);
    mapNode->accept(textures);
    ASSERT_GT(textures.all, 0u);
    // Tiles that were never drawn (behind the horizon, or replaced by their
    // children first) keep theirs; the one under the eye is drawn.
    EXPECT_LT(textures.kept, textures.all);
    ASSERT_FALSE(textures.under.empty());
    for (const TileTexture* t : textures.under)
        EXPECT_EQ(t->getImage(), nullptr) << "level " << textures.deepest;
    // Drawn again from the driver's copies: the same picture.
    view.frame();
    EXPECT_EQ(view.pixels(), before);
}

TEST(TileTextureRender, ASecondContextDrawingTheTerrainLaterShowsIt)
{
    osg::ref_ptr<MapNode> mapNode = patchedGlobe();
    const osg::Vec3d eye = ecef(-90, 0, 1.5e7);
    std::vector<osg::Vec3> first;
    {
        View one(mapNode.get());
        ASSERT_TRUE(one.ok);
        one.lookAt(eye, osg::Vec3d(0, 0, 0), osg::Vec3d(0, 0, 1));
        one.settleAll();
        first = one.pixels();
        // The second view comes while the first is still there: its
        // context is a new one.
        View two(mapNode.get());
        ASSERT_TRUE(two.ok);
        two.lookAt(eye, osg::Vec3d(0, 0, 0), osg::Vec3d(0, 0, 1));
        two.settleAll();
        const std::vector<osg::Vec3> second = two.pixels();
        ASSERT_EQ(second.size(), first.size());
        float worst = 0.0f;
        for (size_t i = 0; i < first.size(); ++i) {
            const osg::Vec3 d = first[i] - second[i];
            worst = std::max({worst, std::fabs(d.x()), std::fabs(d.y()), std::fabs(d.z())});
        }
        EXPECT_LE(worst, 0.03f);
        // The centre is the red west of the world image, not a texture
        // without pixels.
        const osg::Vec3 centre = two.rgb(W / 2, H / 2);
        EXPECT_GT(centre.x(), 0.5f);
        EXPECT_LT(centre.z(), 0.2f);
    }
}
