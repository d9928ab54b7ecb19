// Level-of-detail blending of imagery: a tile that enters the scene while
// the effect is installed shows its parent's image at first and its own
// once the delay and the duration have passed, read back as pixels.
#include "HillFixture.h"

#include <osgEarth/ImageLayer>
#include <osgEarth/TerrainEngineNode>
#include <osgEarth/TileSource>
#include <osgEarthUtil/LODBlending>

#include <OpenThreads/Thread>
#include <gtest/gtest.h>

#include <string>

using namespace osgEarth;
using namespace osgEarth::Util;
using namespace hill_test;

namespace {

// Red images on even levels, blue on odd ones: every tile differs from its
// parent.
class LevelColourSource : public TileSource
{
public:
    explicit LevelColourSource(const Profile* profile) : TileSource(TileSourceOptions()), _profileIn(profile) {}

    int getPixelsPerTile() const override { return 32; }

    Status initialize(const osgDB::Options*) override
    {
        setProfile(_profileIn.get());
        return Status::OK();
    }

    osg::Image* createImage(const TileKey& key, ProgressCallback*) override
    {
        osg::ref_ptr<osg::Image> image = new osg::Image();
        image->allocateImage(32, 32, 1, GL_RGBA, GL_UNSIGNED_BYTE);
        const bool odd = key.getLOD() % 2 == 1;
        for (int i = 0; i < 32 * 32; ++i) {
            unsigned char* px = image->data() + 4 * i;
            px[0] = odd ? 0 : 255;
            px[1] = 0;
            px[2] = odd ? 255 : 0;
            px[3] = 255;
        }
        return image.release();
    }

    osg::HeightField* createHeightField(const TileKey&, ProgressCallback*) override { return nullptr; }

private:
    osg::ref_ptr<const Profile> _profileIn;
};

} // namespace

TEST(LODBlendingImageryGl, ANewTileFadesFromItsParentsImageToItsOwn)
{
    HillMap scene = makeHillMap(true);
    Config conf("image");
    conf.set("name", "levels");
    osg::ref_ptr<ImageLayer> layer = new ImageLayer(ImageLayerOptions(ConfigOptions(conf)));
    layer->setTileSource(new LevelColourSource(scene.map->getProfile()));
    scene.map->addImageLayer(layer.get());
    HillView view(scene);
    if (!view.ok)
        GTEST_SKIP() << "no OpenGL context";
    view.lookAtHill(200000.0, 60.0);
    view.settle();
    osg::Vec3 before;
    ASSERT_TRUE(view.colourOf(kLon, kLat, before));
    ASSERT_TRUE(isRed(before) || isBlue(before)) << text(before);

    // Installed now: the tiles drawn so far count as blended; the tiles the
    // closer look brings wait 4 s, then take half a second to show their own.
    Config block("lod_blending");
    block.set("delay", "4");
    block.set("duration", "0.5");
    osg::ref_ptr<LODBlending> blending = new LODBlending(LODBlendingOptions(ConfigOptions(block)));
    scene.mapNode->getTerrainEngine()->addEffect(blending.get());
    view.lookAtHill(3000.0, 60.0);
    view.settle();
    osg::Vec3 parent;
    ASSERT_TRUE(view.colourOf(kLon, kLat, parent));
    OpenThreads::Thread::microSleep(5000000);
    view.frame();
    view.frame();
    osg::Vec3 own;
    ASSERT_TRUE(view.colourOf(kLon, kLat, own));
    EXPECT_TRUE((isRed(parent) && isBlue(own)) || (isBlue(parent) && isRed(own)))
        << "first " << text(parent) << ", then " << text(own);

    // Without the effect a new tile shows its own image at once.
    scene.mapNode->getTerrainEngine()->removeEffect(blending.get());
    view.frame();
    osg::Vec3 after;
    ASSERT_TRUE(view.colourOf(kLon, kLat, after));
    EXPECT_EQ(isRed(after), isRed(own)) << text(after);
}
