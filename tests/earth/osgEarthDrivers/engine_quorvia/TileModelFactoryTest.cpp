// Images of a projected (spherical Mercator) map from layers of another
// profile: a GDAL raster is warped straight into each Mercator tile, other
// sources are resampled once from their tiles at a level fine enough.
#include "TileModelFactory.h"

#include "../../osgEarth/TerrainFixtures.h"
#include "../DriverFixtures.h"

#include <osgEarth/ImageLayer>
#include <osgEarth/Map>
#include <osgEarth/Registry>
#include <osgEarth/SpatialReference>
#include <osgEarthUtil/MBTiles>

#include <gdal_priv.h>

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace osgEarth;
using namespace osgEarth::Drivers::Quorvia;

namespace {

const int kWidth = 1024, kHeight = 512;

// A colour of its own for every pixel of the world raster.
quorvia_test::Rgba sourcePixel(int col, int row)
{
    return {col % 256, row % 256, (col / 256) * 60 + (row / 256) * 20, 255};
}

bool writeStripes(const std::string& path)
{
    GDALAllRegister();
    GDALDataset* ds =
        GetGDALDriverManager()->GetDriverByName("GTiff")->Create(path.c_str(), kWidth, kHeight, 3, GDT_Byte, nullptr);
    if (!ds)
        return false;
    double gt[6] = {-180, 360.0 / kWidth, 0, 90, 0, -180.0 / kHeight};
    ds->SetGeoTransform(gt);
    OGRSpatialReference srs;
    srs.importFromEPSG(4326);
    ds->SetSpatialRef(&srs);
    bool ok = true;
    for (int b = 0; b < 3; ++b) {
        std::vector<unsigned char> values(kWidth * kHeight);
        for (int row = 0; row < kHeight; ++row)
            for (int col = 0; col < kWidth; ++col) {
                const quorvia_test::Rgba p = sourcePixel(col, row);
                values[row * kWidth + col] = static_cast<unsigned char>(b == 0 ? p.r : b == 1 ? p.g : p.b);
            }
        ok = ok && ds->GetRasterBand(b + 1)->RasterIO(GF_Write, 0, 0, kWidth, kHeight, values.data(), kWidth, kHeight,
                                                      GDT_Byte, 0, 0) == CE_None;
    }
    GDALClose(ds);
    return ok;
}

// Longitude and latitude of the centre of pixel (s, t) of a tile image.
osg::Vec2d centreOf(const TileKey& key, const osg::Image* image, int s, int t)
{
    const GeoExtent& e = key.getExtent();
    const double x = e.west() + (s + 0.5) / image->s() * e.width();
    const double y = e.south() + (t + 0.5) / image->t() * e.height();
    osg::Vec3d geo;
    e.getSRS()->transform(osg::Vec3d(x, y, 0), e.getSRS()->getGeographicSRS(), geo);
    return osg::Vec2d(geo.x(), geo.y());
}

} // namespace

TEST(TileModelFactory, MercatorTilesOfAGeoTiffShowEverySourcePixelOnce)
{
    QTemporaryDir dir;
    const std::string path = dir.filePath("stripes.tif").toStdString();
    ASSERT_TRUE(writeStripes(path));
    Config conf("image");
    conf.add("name", "stripes");
    conf.add("driver", "gdal");
    conf.add("url", path);
    conf.add("interpolation", "nearest");
    osg::ref_ptr<ImageLayer> layer = new ImageLayer(ImageLayerOptions(ConfigOptions(conf)));
    ASSERT_TRUE(layer->open().isOK()) << layer->getStatus().message();

    const Profile* mercator = Registry::instance()->getSphericalMercatorProfile();
    TileModelFactory factory({layer}, {});
    // Level 2 of the Mercator map: 1024 pixels round the world, as the raster.
    for (const TileKey& key : {TileKey(2, 1, 1, mercator), TileKey(2, 2, 2, mercator), TileKey(3, 5, 2, mercator)}) {
        TileModel::ColorLayer cl;
        ASSERT_TRUE(factory.createColorLayer(key, 0, nullptr, cl)) << key.str();
        ASSERT_TRUE(cl.image.valid());
        // The tile's own image, at the layer's tile size.
        EXPECT_EQ(cl.texMatrix, osg::Vec4f(1, 1, 0, 0)) << key.str();
        EXPECT_EQ(cl.image->s(), 256);
        EXPECT_EQ(cl.image->t(), 256);
        int checked = 0, same = 0;
        for (int t = 1; t < cl.image->t(); t += 5) {
            for (int s = 2; s < cl.image->s(); s += 5) {
                const osg::Vec2d ll = centreOf(key, cl.image.get(), s, t);
                const int col = int(std::floor((ll.x() + 180.0) / 360.0 * kWidth));
                const int row = int(std::floor((90.0 - ll.y()) / 180.0 * kHeight));
                const quorvia_test::Rgba want = sourcePixel(col, row);
                const quorvia_test::Rgba got = quorvia_test::pixel(cl.image.get(), s, t);
                ++checked;
                same += got.r == want.r && got.g == want.g && got.b == want.b;
            }
        }
        // Pixel centres within a hair of a source pixel's edge may go either way.
        EXPECT_GT(same, checked * 97 / 100) << key.str() << ": " << same << " of " << checked;
    }
}

namespace {

// Green bands along the parallels, one period per degree of latitude.
double bandGreen(double lat)
{
    return 127.5 + 127.5 * std::sin(2.0 * osg::PI * lat);
}

// A tiled source on the global-geodetic profile (256-pixel tiles) that can
// not warp: its tiles must be resampled onto the map's.
class GeodeticBands : public TileSource
{
public:
    // deepest >= 0: its data extent ends at that level, as a tile folder's does.
    explicit GeodeticBands(int deepest = -1) : TileSource(TileSourceOptions()), _deepest(deepest) {}
    osg::Image* createImage(const TileKey& key, ProgressCallback*) override
    {
        const int size = 256;
        osg::ref_ptr<osg::Image> image = new osg::Image();
        image->allocateImage(size, size, 1, GL_RGBA, GL_UNSIGNED_BYTE);
        const GeoExtent& e = key.getExtent();
        for (int t = 0; t < size; ++t) {
            const double lat = e.south() + e.height() * (t + 0.5) / size;
            for (int s = 0; s < size; ++s) {
                unsigned char* px = image->data(s, t);
                px[0] = 0;
                px[1] = static_cast<unsigned char>(std::lround(bandGreen(lat)));
                px[2] = 0;
                px[3] = 255;
            }
        }
        return image.release();
    }

protected:
    Status initialize(const osgDB::Options*) override
    {
        const Profile* profile = Registry::instance()->getGlobalGeodeticProfile();
        setProfile(profile);
        if (_deepest >= 0)
            getDataExtents().push_back(DataExtent(profile->getExtent(), 0u, unsigned(_deepest)));
        return Status::OK();
    }

private:
    int _deepest;
};

} // namespace

TEST(TileModelFactory, TilesOfAnotherProfileAreResampledOnceFromFineEnoughTiles)
{
    Config conf("image");
    conf.add("name", "bands");
    osg::ref_ptr<ImageLayer> layer = new ImageLayer(ImageLayerOptions(ConfigOptions(conf)));
    layer->setTileSource(new GeodeticBands());
    ASSERT_TRUE(layer->open().isOK()) << layer->getStatus().message();

    const Profile* mercator = Registry::instance()->getSphericalMercatorProfile();
    TileModelFactory factory({layer}, {});
    // Level 3 north of 40 degrees: the tile's pixels are finer in latitude
    // than the geodetic tiles of the same width.
    const TileKey key(3, 5, 2, mercator);
    TileModel::ColorLayer cl;
    ASSERT_TRUE(factory.createColorLayer(key, 0, nullptr, cl));
    ASSERT_TRUE(cl.image.valid());
    EXPECT_EQ(cl.image->s(), 256);
    EXPECT_EQ(cl.image->t(), 256);
    double sum = 0.0;
    int n = 0;
    for (int t = 0; t < cl.image->t(); ++t) {
        const double lat = centreOf(key, cl.image.get(), 128, t).y();
        sum += std::fabs(quorvia_test::pixel(cl.image.get(), 128, t).g - bandGreen(lat));
        ++n;
    }
    EXPECT_LT(sum / n, 6.0);
}

TEST(TileModelFactory, TilesBelowTheDeepestLevelOfAStoreMagnifyItsDeepestTiles)
{
    Config conf("image");
    conf.add("name", "store");
    osg::ref_ptr<ImageLayer> layer = new ImageLayer(ImageLayerOptions(ConfigOptions(conf)));
    layer->setTileSource(new GeodeticBands(1));
    ASSERT_TRUE(layer->open().isOK()) << layer->getStatus().message();
    TileModelFactory factory({layer}, {});
    // Far below level 1, in the store's own profile and in the 2D map's.
    const Profile* geodetic = Registry::instance()->getGlobalGeodeticProfile();
    const Profile* mercator = Registry::instance()->getSphericalMercatorProfile();
    for (const TileKey& key : {TileKey(9, 700, 100, geodetic), TileKey(10, 700, 300, mercator)}) {
        TileModel::ColorLayer cl;
        ASSERT_TRUE(factory.createColorLayer(key, 0, nullptr, cl)) << key.str();
        ASSERT_TRUE(cl.image.valid()) << key.str();
        EXPECT_EQ(quorvia_test::pixel(cl.image.get(), 128, 128).a, 255) << key.str();
    }
}

namespace {

// A Mercator store holding one level only (a raster converted to MBTiles
// without overviews), opaque red where it has data.
class OneLevelStore : public TileSource
{
public:
    OneLevelStore(unsigned level, const GeoExtent& where)
        : TileSource(TileSourceOptions()), _level(level), _where(where)
    {
    }
    osg::Image* createImage(const TileKey& key, ProgressCallback*) override
    {
        ++reads;
        if (key.getLOD() != _level || !key.getExtent().intersects(getDataExtents().front()))
            return nullptr;
        osg::ref_ptr<osg::Image> image = new osg::Image();
        image->allocateImage(256, 256, 1, GL_RGBA, GL_UNSIGNED_BYTE);
        for (int t = 0; t < 256; ++t)
            for (int s = 0; s < 256; ++s) {
                unsigned char* px = image->data(s, t);
                px[0] = 255;
                px[1] = px[2] = 0;
                px[3] = 255;
            }
        return image.release();
    }
    int reads = 0;

protected:
    Status initialize(const osgDB::Options*) override
    {
        const Profile* profile = Registry::instance()->getSphericalMercatorProfile();
        setProfile(profile);
        const GeoExtent extent = _where.isValid() ? profile->clampAndTransformExtent(_where) : profile->getExtent();
        getDataExtents().push_back(DataExtent(extent, _level, _level));
        return Status::OK();
    }

private:
    unsigned _level;
    GeoExtent _where;
};

} // namespace

TEST(TileModelFactory, TilesCoarserThanAStoresOnlyLevelAreMadeFromIt)
{
    const Profile* geodetic = Registry::instance()->getGlobalGeodeticProfile();
    const Profile* mercator = Registry::instance()->getSphericalMercatorProfile();
    const GeoExtent region(SpatialReference::create("wgs84"), 100.0, 20.0, 120.0, 40.0);
    const struct
    {
        const char* name;
        unsigned level;
        GeoExtent where;
        TileKey key;
        double lon, lat; // a point of the key that the store covers
    } cases[] = {
        // The globe's coarse tiles, which it shows from space.
        {"whole world, globe level 1", 3, GeoExtent::INVALID, TileKey(1, 3, 0, geodetic), 120.0, 45.0},
        {"whole world, globe level 2", 3, GeoExtent::INVALID, TileKey(2, 6, 1, geodetic), 110.0, 30.0},
        // The 2D map's coarse tiles, of the store's own profile.
        {"whole world, map level 1", 3, GeoExtent::INVALID, TileKey(1, 1, 0, mercator), 110.0, 30.0},
        // A region held at a fine level: only its tiles are read.
        {"region, globe level 1", 6, region, TileKey(1, 3, 0, geodetic), 110.0, 30.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Config conf("image");
        conf.add("name", "store");
        osg::ref_ptr<ImageLayer> layer = new ImageLayer(ImageLayerOptions(ConfigOptions(conf)));
        osg::ref_ptr<OneLevelStore> store = new OneLevelStore(c.level, c.where);
        layer->setTileSource(store.get());
        ASSERT_TRUE(layer->open().isOK()) << layer->getStatus().message();
        TileModelFactory factory({layer}, {});
        TileModel::ColorLayer cl;
        ASSERT_TRUE(factory.createColorLayer(c.key, 0, nullptr, cl)) << c.key.str();
        ASSERT_TRUE(cl.image.valid());
        EXPECT_LE(store->reads, 64);
        // The pixel of the image at the point (the image covers the key).
        const GeoExtent& e = c.key.getExtent();
        osg::Vec3d p;
        SpatialReference::create("wgs84")->transform(osg::Vec3d(c.lon, c.lat, 0), e.getSRS(), p);
        const int s = int((p.x() - e.west()) / e.width() * cl.image->s());
        const int t = int((p.y() - e.south()) / e.height() * cl.image->t());
        const quorvia_test::Rgba got = quorvia_test::pixel(cl.image.get(), s, t);
        EXPECT_EQ(got.a, 255) << s << "," << t;
        EXPECT_GT(got.r, 200);
    }
}

TEST(TileModelFactory, CoarseTilesOverAStoreOfOneDeepLevelCountItsTilesBeforeListingThem)
{
    // A city orthophoto kept at level 17 only (an MBTiles store converted
    // without overviews): 3 x 3 red tiles and the bounds they cover.
    QTemporaryDir dir;
    const std::string path = dir.filePath("city.mbtiles").toStdString();
    const Profile* mercator = Registry::instance()->getSphericalMercatorProfile();
    const unsigned level = 17, x0 = 104000, y0 = 52000;
    {
        GeoExtent bounds = TileKey(level, x0, y0, mercator).getExtent();
        bounds.expandToInclude(TileKey(level, x0 + 2, y0 + 2, mercator).getExtent());
        const GeoExtent ll = bounds.transform(mercator->getSRS()->getGeographicSRS());
        Util::MBTiles::MetaData meta;
        meta["format"] = "png";
        meta["profile"] = "spherical-mercator";
        meta["bounds"] = std::to_string(ll.west()) + "," + std::to_string(ll.south()) + "," +
                         std::to_string(ll.east()) + "," + std::to_string(ll.north());
        Util::MBTiles store(path, meta);
        ASSERT_TRUE(store.isOpen()) << store.getLastError();
        osg::ref_ptr<osg::Image> red = new osg::Image();
        red->allocateImage(256, 256, 1, GL_RGBA, GL_UNSIGNED_BYTE);
        for (int t = 0; t < 256; ++t)
            for (int s = 0; s < 256; ++s) {
                unsigned char* px = red->data(s, t);
                px[0] = px[3] = 255;
                px[1] = px[2] = 0;
            }
        for (unsigned y = y0; y < y0 + 3; ++y)
            for (unsigned x = x0; x < x0 + 3; ++x)
                ASSERT_TRUE(store.putImage(TileKey(level, x, y, mercator), red.get()));
        ASSERT_TRUE(store.flush());
    }
    Config conf("image");
    conf.add("name", "city");
    conf.add("driver", "mbtiles");
    conf.add("filename", path);
    osg::ref_ptr<ImageLayer> layer = new ImageLayer(ImageLayerOptions(ConfigOptions(conf)));
    ASSERT_TRUE(layer->open().isOK()) << layer->getStatus().message();
    TileModelFactory factory({layer}, {});

    // The tiles over the city from the whole world down: in the 2D map's
    // profile (the store's own) and in the globe's. Coarse ones would need
    // billions of the store's tiles, of which nine have data.
    const Profile* geodetic = Registry::instance()->getGlobalGeodeticProfile();
    const GeoExtent city = TileKey(level, x0 + 1, y0 + 1, mercator).getExtent();
    const osg::Vec3d centre(city.getCentroid().x(), city.getCentroid().y(), 0.0);
    osg::Vec3d lonLat;
    ASSERT_TRUE(mercator->getSRS()->transform(centre, geodetic->getSRS(), lonLat));
    for (const Profile* profile : {mercator, geodetic}) {
        for (unsigned lod = 0; lod <= 14; ++lod) {
            const osg::Vec3d p = profile == mercator ? centre : lonLat;
            const TileKey key = profile->createTileKey(p.x(), p.y(), lod);
            SCOPED_TRACE(key.str() + (profile == mercator ? " mercator" : " geodetic"));
            TileModel::ColorLayer cl;
            const bool made = factory.createColorLayer(key, 0, nullptr, cl);
            // Once the city spans a few pixels of the tile, the tile shows it.
            if (lod >= 12) {
                ASSERT_TRUE(made);
                const GeoExtent& e = key.getExtent();
                const int s = int((p.x() - e.west()) / e.width() * cl.image->s() * cl.texMatrix.x() +
                                  cl.texMatrix.z() * cl.image->s());
                const int t = int((p.y() - e.south()) / e.height() * cl.image->t() * cl.texMatrix.y() +
                                  cl.texMatrix.w() * cl.image->t());
                const quorvia_test::Rgba got = quorvia_test::pixel(cl.image.get(), s, t);
                EXPECT_GT(got.r, 200);
                EXPECT_GT(got.a, 200);
            }
        }
    }
}

namespace {

// What a texture unit returns at (u, v) of an image sampled bilinearly and
// clamped to its edge, as the terrain's textures are.
osg::Vec4 sampleClamped(const osg::Image* image, float u, float v)
{
    const float x = u * image->s() - 0.5f, y = v * image->t() - 0.5f;
    const int x0 = int(std::floor(x)), y0 = int(std::floor(y));
    const float fx = x - x0, fy = y - y0;
    const auto at = [&](int s, int t) {
        return image->getColor(std::clamp(s, 0, image->s() - 1), std::clamp(t, 0, image->t() - 1));
    };
    return (at(x0, y0) * (1 - fx) + at(x0 + 1, y0) * fx) * (1 - fy) +
           (at(x0, y0 + 1) * (1 - fx) + at(x0 + 1, y0 + 1) * fx) * fy;
}

osg::Vec4 sampleLayer(const TileModel::ColorLayer& cl, float u, float v)
{
    return sampleClamped(cl.image.get(), u * cl.texMatrix.x() + cl.texMatrix.z(),
                         v * cl.texMatrix.y() + cl.texMatrix.w());
}

bool isPowerOfTwo(int n)
{
    return n > 0 && (n & (n - 1)) == 0;
}

} // namespace

TEST(TileModelFactory, AnImageCutToItsContentSamplesAsTheWholeImage)
{
    const Profile* geodetic = Registry::instance()->getGlobalGeodeticProfile();
    struct Case
    {
        const char* name;
        double west, south, east, north; // where the layer has colour (clear elsewhere)
        TileKey key;
        int maxSide;           // the largest side the tile's image may keep
        bool triangle = false; // colour only west of the rectangle's diagonal, widening northwards
    };
    const Case cases[] = {
        // A small raster in a corner of a coarse tile (an ancestor's image).
        {"corner of a coarse tile", 95.0, 40.0, 105.0, 50.0, TileKey(3, 12, 1, geodetic), 16},
        // A raster across the middle of a tile.
        {"band across a tile", 100.0, 30.0, 130.0, 35.0, TileKey(2, 6, 1, geodetic), 32},
        // Colour everywhere: the image stays whole.
        {"covered tile", -180.0, -90.0, 180.0, 90.0, TileKey(2, 6, 1, geodetic), 32},
        // No colour at all within the tile: one clear pixel.
        {"clear tile", -50.0, -50.0, -40.0, -40.0, TileKey(2, 6, 1, geodetic), 1},
        // Rows of colour reaching further east the further north they lie.
        {"triangle in a tile", 95.0, 5.0, 125.0, 35.0, TileKey(2, 6, 1, geodetic), 32, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        osg::ref_ptr<ImageLayer> layer = terrain_test::makeImageLayer("patch", geodetic, [&](double lon, double lat) {
            if (lon < c.west || lon > c.east || lat < c.south || lat > c.north)
                return osg::Vec4(0, 0, 0, 0);
            if (c.triangle && (lon - c.west) / (c.east - c.west) > (lat - c.south) / (c.north - c.south))
                return osg::Vec4(0, 0, 0, 0);
            return osg::Vec4(float((lon - c.west) / (c.east - c.west)), float((lat - c.south) / 90.0), 0.5f, 1.0f);
        });
        ASSERT_TRUE(layer->open().isOK());
        TileModelFactory factory({layer}, {});
        TileModel::ColorLayer whole, cut;
        TileModelFactory::setTrimsImages(false);
        ASSERT_TRUE(factory.createColorLayer(c.key, 0, nullptr, whole));
        TileModelFactory::setTrimsImages(true);
        ASSERT_TRUE(factory.createColorLayer(c.key, 0, nullptr, cut));
        EXPECT_LE(std::max(cut.image->s(), cut.image->t()), c.maxSide);
        EXPECT_TRUE(isPowerOfTwo(cut.image->s()) && isPowerOfTwo(cut.image->t()))
            << cut.image->s() << " x " << cut.image->t();
        // The same colour under every point of the tile, edges included.
        float worst = 0.0f;
        for (int j = 0; j <= 64; ++j) {
            for (int i = 0; i <= 64; ++i) {
                const float u = i / 64.0f, v = j / 64.0f;
                const osg::Vec4 a = sampleLayer(whole, u, v), b = sampleLayer(cut, u, v);
                for (int k = 0; k < 4; ++k)
                    worst = std::max(worst, std::fabs(a[k] - b[k]));
            }
        }
        EXPECT_LT(worst, 1e-3f);
    }
}

TEST(TileModelFactory, LayersFromTheLastUnitOnAreComposedInOrderWithTheirOpacity)
{
    const Profile* geodetic = Registry::instance()->getGlobalGeodeticProfile();
    const TileKey key(3, 12, 1, geodetic);
    const auto patch = [&](double west, double south, double east, double north, osg::Vec4 colour,
                           const Config& extra = Config()) {
        osg::ref_ptr<ImageLayer> layer = terrain_test::makeImageLayer(
            "patch", geodetic,
            [=](double lon, double lat) {
                if (lon < west || lon > east || lat < south || lat > north)
                    return osg::Vec4(0, 0, 0, 0);
                return osg::Vec4(colour.r(), float((lat - south) / (north - south)), colour.b(), colour.a());
            },
            extra);
        EXPECT_TRUE(layer->open().isOK());
        return layer;
    };
    const GeoExtent& e = key.getExtent();
    const double w = e.west(), s = e.south(), dx = e.width(), dy = e.height();
    ImageLayerVector layers;
    for (int i = 0; i < 7; ++i)
        layers.push_back(patch(w, s, w + dx * 0.1, s + dy * 0.1, osg::Vec4(0.1f * i, 0, 0, 1)));
    // The composed ones: a half clear cover, patches over it with their
    // opacities, one read from an ancestor's tile (a level-1 layer), one
    // hidden and one off.
    Config coarse;
    coarse.set("max_level", 1);
    layers.push_back(patch(-180, -90, 180, 90, osg::Vec4(0.2f, 0, 0.8f, 0.5f)));
    layers.push_back(patch(w + dx * 0.2, s + dy * 0.1, w + dx * 0.7, s + dy * 0.6, osg::Vec4(1, 0, 0, 1)));
    layers.back()->setOpacity(0.6f);
    layers.push_back(patch(w + dx * 0.5, s + dy * 0.4, w + dx * 0.9, s + dy * 0.9, osg::Vec4(0, 0, 1, 1), coarse));
    layers.push_back(patch(w, s, w + dx, s + dy, osg::Vec4(1, 1, 1, 1)));
    layers.back()->setVisible(false);
    layers.push_back(patch(w, s, w + dx, s + dy, osg::Vec4(0, 1, 0, 1)));
    layers.back()->setEnabled(false);

    TileModelFactory factory(layers, {}, 17, 8);
    ASSERT_TRUE(factory.composesLastUnit());
    ASSERT_EQ(factory.getNumUnits(), 8u);
    TileModel::ColorLayer composed;
    ASSERT_TRUE(factory.createColorLayer(key, 7, nullptr, composed));
    EXPECT_EQ(composed.slot, 7u);
    TileModel::ColorLayer none;
    EXPECT_FALSE(factory.createColorLayer(key, 8, nullptr, none));

    // The same layers each on a unit of its own, laid one over the other
    // as the compositor does, over a black and a white ground.
    TileModelFactory separate(layers, {}, 17, 64);
    std::vector<TileModel::ColorLayer> own;
    for (unsigned slot = 7; slot < layers.size(); ++slot) {
        TileModel::ColorLayer cl;
        if (layers[slot]->getVisible() && separate.createColorLayer(key, slot, nullptr, cl))
            own.push_back(cl);
    }
    ASSERT_EQ(own.size(), 3u);
    // At the composed image's texel centres (the cover leaves it whole).
    const int n = composed.image->s();
    ASSERT_EQ(composed.texMatrix, osg::Vec4f(1, 1, 0, 0));
    float worst = 0.0f;
    for (int j = 0; j < n; ++j) {
        for (int i = 0; i < n; ++i) {
            const float u = (i + 0.5f) / n, v = (j + 0.5f) / n;
            const osg::Vec4 c = sampleLayer(composed, u, v);
            for (const float ground : {0.0f, 1.0f}) {
                osg::Vec3 expected(ground, ground, ground);
                for (size_t k = 0; k < own.size(); ++k) {
                    const osg::Vec4 t = sampleLayer(own[k], u, v);
                    const float a = t.a() * layers[7 + k]->getOpacity();
                    expected = expected * (1 - a) + osg::Vec3(t.r(), t.g(), t.b()) * a;
                }
                const osg::Vec3 got =
                    osg::Vec3(ground, ground, ground) * (1 - c.a()) + osg::Vec3(c.r(), c.g(), c.b()) * c.a();
                for (int k = 0; k < 3; ++k)
                    worst = std::max(worst, std::fabs(got[k] - expected[k]));
            }
        }
    }
    EXPECT_LT(worst, 0.01f);
}

TEST(TileModelFactory, ComposedLayersShowTheirColourFilters)
{
    const Profile* geodetic = Registry::instance()->getGlobalGeodeticProfile();
    const TileKey key(3, 12, 1, geodetic);
    const auto filters = [](std::initializer_list<Config> list) {
        Config chain("color_filters");
        for (const Config& f : list)
            chain.add(f);
        return chain;
    };
    const auto filter = [](const char* kind, std::initializer_list<std::pair<const char*, double>> values) {
        Config f(kind);
        for (const auto& v : values)
            f.add(v.first, v.second);
        return f;
    };
    // The layer's colour is (0.2, 0.4, 0.6); each case gives the colour the
    // compositor's function makes of it.
    const struct
    {
        const char* name;
        Config chain;
        osg::Vec4f expected;
    } cases[] = {
        {"brightness_contrast", filters({filter("brightness_contrast", {{"b", 1.2}, {"c", 1.5}})}),
         osg::Vec4f(0.06f, 0.42f, 0.78f, 1.0f)},
        {"gamma", filters({filter("gamma", {{"rgb", 2.0}})}), osg::Vec4f(0.4472f, 0.6325f, 0.7746f, 1.0f)},
        {"rgb", filters({filter("rgb", {{"r", 0.1}, {"g", -0.1}, {"b", 0.5}})}), osg::Vec4f(0.3f, 0.3f, 1.0f, 1.0f)},
        {"hsl", filters({filter("hsl", {{"h", 0.5}})}), osg::Vec4f(0.6f, 0.4f, 0.2f, 1.0f)},
        {"cmyk", filters({filter("cmyk", {{"c", 0.1}})}), osg::Vec4f(0.14f, 0.4f, 0.6f, 1.0f)},
        {"chroma_key", filters({filter("chroma_key", {{"r", 0.2}, {"g", 0.4}, {"b", 0.6}, {"distance", 0.1}})}),
         osg::Vec4f(0, 0, 0, 0)},
        {"gamma then rgb",
         filters({filter("gamma", {{"rgb", 2.0}}), filter("rgb", {{"r", 0.1}, {"g", -0.1}, {"b", 0.5}})}),
         osg::Vec4f(0.5472f, 0.5325f, 1.0f, 1.0f)},
    };
    const auto clear = [&] {
        osg::ref_ptr<ImageLayer> layer =
            terrain_test::makeImageLayer("clear", geodetic, [](double, double) { return osg::Vec4(0, 0, 0, 0); });
        EXPECT_TRUE(layer->open().isOK());
        return layer;
    };
    for (const auto& c : cases) {
        // The filtered layer as the eighth of nine (composed since the ninth
        // came) and as the ninth of ten.
        for (const unsigned filtered : {7u, 8u}) {
            SCOPED_TRACE(std::string(c.name) + ", layer " + std::to_string(filtered + 1));
            ImageLayerVector layers;
            for (unsigned i = 0; i <= filtered + 1; ++i) {
                if (i != filtered) {
                    layers.push_back(clear());
                    continue;
                }
                Config extra;
                extra.add(c.chain);
                layers.push_back(terrain_test::makeImageLayer(
                    "filtered", geodetic, [](double, double) { return osg::Vec4(0.2f, 0.4f, 0.6f, 1.0f); }, extra));
                ASSERT_TRUE(layers.back()->open().isOK());
            }
            TileModelFactory factory(layers, {}, 17, 8);
            ASSERT_TRUE(factory.composesLastUnit());
            TileModel::ColorLayer composed;
            if (!factory.createColorLayer(key, 7, nullptr, composed)) {
                // Nothing left to show: only right where the filter clears the layer.
                EXPECT_EQ(c.expected.a(), 0.0f);
                continue;
            }
            const osg::Vec4 got = sampleLayer(composed, 0.5f, 0.5f);
            for (int k = 0; k < 4; ++k)
                EXPECT_NEAR(got[k], c.expected[k], 2.5f / 255.0f) << "channel " << k;
        }
    }
}

TEST(TileModelFactory, LayersAreSkippedOnlyWhereTheirDataMissesTheTile)
{
    // A world GeoTIFF on the Mercator profile ("profile" option), and one
    // of a small region, on the globe's tiles.
    QTemporaryDir dir;
    const std::string world = dir.filePath("world.tif").toStdString();
    const std::string region = dir.filePath("region.tif").toStdString();
    ASSERT_TRUE(writeStripes(world));
    ASSERT_TRUE(quorvia_test::writeWorldTiff(region, 64, 64, 100, 20, 110, 30));
    const auto layerOf = [](const std::string& path, const char* profile) {
        Config conf("image");
        conf.add("name", "layer");
        conf.add("driver", "gdal");
        conf.add("url", path);
        if (profile) {
            Config p("profile");
            p.setValue(profile);
            conf.add(p);
        }
        osg::ref_ptr<ImageLayer> layer = new ImageLayer(ImageLayerOptions(ConfigOptions(conf)));
        EXPECT_TRUE(layer->open().isOK()) << layer->getStatus().message();
        return layer;
    };
    const Profile* geodetic = Registry::instance()->getGlobalGeodeticProfile();
    const Profile* mercator = Registry::instance()->getSphericalMercatorProfile();
    const osg::ref_ptr<ImageLayer> regionLayer = layerOf(region, nullptr);
    const struct
    {
        const char* name;
        osg::ref_ptr<ImageLayer> layer;
        TileKey key;
        bool shows;
    } cases[] = {
        // The 2D map's tiles, tested first far from the data and then, next
        // to it, exactly (one factory, so the layer's extents are
        // transformed into the Mercator reference once for all of them).
        {"Mercator tile far from the region", regionLayer, TileKey(5, 0, 0, mercator), false},
        {"Mercator tile on the region", regionLayer, TileKey(3, 6, 3, mercator), true},
        {"Mercator tile on the region's east edge", regionLayer, TileKey(6, 51, 27, mercator), true},
        {"Mercator tile just east of the region", regionLayer, TileKey(6, 52, 27, mercator), false},
        {"Mercator tile two tiles east of the region", regionLayer, TileKey(6, 53, 27, mercator), false},
        {"geodetic tile far from the region", regionLayer, TileKey(4, 0, 0, geodetic), false},
        // North of the Mercator profile's reach: the source, which warps
        // into any key, still serves it.
        {"polar tile, Mercator profile", layerOf(world, "spherical-mercator"), TileKey(6, 10, 0, geodetic), true},
        {"tile on the region", layerOf(region, nullptr), TileKey(3, 12, 2, geodetic), true},
        // North of the region: nothing, not even the image of its ancestor
        // on the region (clear over the tile).
        {"tile beside the region", layerOf(region, nullptr), TileKey(5, 50, 9, geodetic), false},
    };
    TileModelFactory shared({regionLayer}, {});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TileModelFactory factory({c.layer}, {});
        TileModel::ColorLayer cl;
        EXPECT_EQ(factory.createColorLayer(c.key, 0, nullptr, cl), c.shows);
        if (c.layer == regionLayer && c.key.getProfile() == mercator) {
            TileModel::ColorLayer again;
            EXPECT_EQ(shared.createColorLayer(c.key, 0, nullptr, again), c.shows);
        }
    }
}
