// The mask images the terrain's tiles get from the map's mask layers.
#include "TileMasks.h"

#include <osgEarth/Profile>
#include <osgEarth/Registry>
#include <osgEarth/SpatialReference>

#include <gtest/gtest.h>

using namespace osgEarth;
using namespace osgEarth::Drivers::Quorvia;

namespace {

osg::ref_ptr<MaskLayer> maskLayer(const std::string& wkt, bool enabled = true)
{
    Config conf("feature_mask");
    conf.add("name", "mask");
    Config features("features");
    features.add("driver", "ogr");
    features.add("geometry", wkt);
    conf.add(features);
    conf.add("profile", "global-geodetic");
    if (!enabled)
        conf.add("enabled", "false");
    return new MaskLayer(MaskLayerOptions(ConfigOptions(conf)));
}

// Share of cut texels in a block of the image (s0..s1, t0..t1 exclusive).
double cutShare(const osg::Image* image, int s0, int s1, int t0, int t1)
{
    int cut = 0, all = 0;
    for (int t = t0; t < t1; ++t)
        for (int s = s0; s < s1; ++s, ++all)
            cut += *image->data(s, t) == 0 ? 1 : 0;
    return all ? double(cut) / all : 0.0;
}

} // namespace

TEST(TileMasks, TilesTouchedByAPolygonGetItsImage)
{
    // The panels' form: corners with a height, the first not repeated.
    MaskLayerVector layers{maskLayer("POLYGON((10 40 12.5,12 40 12.5,12 42 12.5,10 42 12.5))")};
    const Profile* geodetic = Registry::instance()->getGlobalGeodeticProfile();
    osg::ref_ptr<TileMasks> masks = new TileMasks(layers, geodetic->getSRS());
    ASSERT_FALSE(masks->empty());

    osg::ref_ptr<osg::Image> image = masks->createImage(geodetic->createTileKey(11.0, 41.0, 4), 64);
    ASSERT_TRUE(image.valid());
    // Level 4: 11.25 degrees; the tile from 0 to 11.25 east, 33.75 to 45 north.
    EXPECT_GT(cutShare(image.get(), 0, 64, 0, 64), 0.0);
    auto texel = [&](double lon, double lat) {
        const GeoExtent& x = geodetic->createTileKey(11.0, 41.0, 4).getExtent();
        const int s = int((lon - x.west()) / x.width() * 64);
        const int t = int((lat - x.south()) / x.height() * 64);
        return *image->data(s, t);
    };
    EXPECT_EQ(texel(11.0, 41.0), 0) << "inside";
    EXPECT_EQ(texel(10.5, 41.9), 0) << "inside, near a corner";
    EXPECT_EQ(texel(9.5, 41.0), 255) << "west of it";
    EXPECT_EQ(texel(11.0, 43.0), 255) << "north of it";

    // A tile it does not touch gets no image.
    EXPECT_FALSE(masks->createImage(geodetic->createTileKey(50.0, 10.0, 4)).valid());

    // A tile inside it is cut everywhere.
    osg::ref_ptr<osg::Image> inner = masks->createImage(geodetic->createTileKey(11.0, 41.0, 9), 16);
    ASSERT_TRUE(inner.valid());
    EXPECT_DOUBLE_EQ(cutShare(inner.get(), 0, 16, 0, 16), 1.0);
}

TEST(TileMasks, HolesProjectedMapsAndLayersWithoutAnArea)
{
    // A square with a hole: the hole stays.
    MaskLayerVector holed{maskLayer("POLYGON((0 0,4 0,4 4,0 4,0 0),(1 1,3 1,3 3,1 3,1 1))")};
    const Profile* geodetic = Registry::instance()->getGlobalGeodeticProfile();
    osg::ref_ptr<TileMasks> masks = new TileMasks(holed, geodetic->getSRS());
    const TileKey key = geodetic->createTileKey(2.0, 2.0, 4);
    osg::ref_ptr<osg::Image> image = masks->createImage(key, 128);
    ASSERT_TRUE(image.valid());
    const GeoExtent& e = key.getExtent();
    auto texel = [&](double lon, double lat) {
        return *image->data(int((lon - e.west()) / e.width() * 128), int((lat - e.south()) / e.height() * 128));
    };
    EXPECT_EQ(texel(0.5, 0.5), 0);
    EXPECT_EQ(texel(2.0, 2.0), 255) << "in the hole";

    // On spherical Mercator the polygon is cut in map metres.
    const Profile* merc = Registry::instance()->getSphericalMercatorProfile();
    osg::ref_ptr<TileMasks> flat = new TileMasks(holed, merc->getSRS());
    osg::Vec3d m;
    SpatialReference::create("wgs84")->transform(osg::Vec3d(0.5, 0.5, 0), merc->getSRS(), m);
    const TileKey mkey = merc->createTileKey(m.x(), m.y(), 6);
    osg::ref_ptr<osg::Image> mimage = flat->createImage(mkey, 128);
    ASSERT_TRUE(mimage.valid());
    const GeoExtent& me = mkey.getExtent();
    EXPECT_EQ(*mimage->data(int((m.x() - me.west()) / me.width() * 128), int((m.y() - me.south()) / me.height() * 128)),
              0);

    // Lines, points, rubbish and switched-off layers cut nothing.
    MaskLayerVector none{maskLayer("LINESTRING(0 0,4 4)"), maskLayer("POINT(1 1)"), maskLayer("not wkt"),
                         maskLayer("POLYGON((0 0,4 0,4 4,0 4))", false)};
    EXPECT_TRUE(osg::ref_ptr<TileMasks>(new TileMasks(none, geodetic->getSRS()))->empty());
}
