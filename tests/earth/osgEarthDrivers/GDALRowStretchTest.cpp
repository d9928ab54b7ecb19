// The "gdal" driver's tiles between a geographic and a Mercator reference:
// read by stretching the rows of the raster's window, they hold the pixels
// GDAL's general warper gives, for every kind of raster and both views'
// profiles; coarse tiles read from a raster's quarter-resolution copy hold
// the same pixels whether the copy is summed or resampled by GDAL.
#include "DriverFixtures.h"

#include <osgEarth/Registry>
#include <osgEarthDrivers/gdal/GDALTileSource>

#include <gdal_priv.h>
#include <ogr_spatialref.h>

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

using namespace osgEarth;
using namespace quorvia_test;

namespace {

struct RasterSpec
{
    const char* name;
    int epsg;
    double west, south, east, north; // in the raster's reference
    int width, height, bands;
    GDALDataType type;
    bool palette;
    bool noData; // 0 is no data (outside the ring drawn)
    // The value of a band at a pixel.
    std::function<double(int col, int row, int band)> value;
};

// Smooth across tiles with detail at the pixel scale, so resampling shows.
double wave(int col, int row, int band)
{
    return 127.5 + 60.0 * std::sin(col * 0.05 + band) + 60.0 * std::cos(row * 0.07 - band);
}

bool writeSpec(const std::string& path, const RasterSpec& spec)
{
    GDALAllRegister();
    char** options = CSLSetNameValue(nullptr, "TILED", "YES");
    GDALDataset* ds = GetGDALDriverManager()->GetDriverByName("GTiff")->Create(path.c_str(), spec.width, spec.height,
                                                                               spec.bands, spec.type, options);
    CSLDestroy(options);
    if (!ds)
        return false;
    double gt[6] = {spec.west, (spec.east - spec.west) / spec.width,    0, spec.north,
                    0,         -(spec.north - spec.south) / spec.height};
    ds->SetGeoTransform(gt);
    OGRSpatialReference srs;
    srs.importFromEPSG(spec.epsg);
    ds->SetSpatialRef(&srs);
    bool ok = true;
    std::vector<double> values(static_cast<size_t>(spec.width) * spec.height);
    for (int b = 1; b <= spec.bands && ok; ++b) {
        GDALRasterBand* band = ds->GetRasterBand(b);
        for (int row = 0; row < spec.height; ++row)
            for (int col = 0; col < spec.width; ++col)
                values[static_cast<size_t>(row) * spec.width + col] = spec.value(col, row, b);
        if (spec.noData)
            band->SetNoDataValue(0.0);
        if (spec.palette) {
            GDALColorTable table;
            for (int i = 0; i < 256; ++i) {
                const GDALColorEntry e = {static_cast<short>(i), static_cast<short>(255 - i),
                                          static_cast<short>((i * 7) % 256), 255};
                table.SetColorEntry(i, &e);
            }
            band->SetColorTable(&table);
            band->SetColorInterpretation(GCI_PaletteIndex);
        }
        ok = band->RasterIO(GF_Write, 0, 0, spec.width, spec.height, values.data(), spec.width, spec.height,
                            GDT_Float64, 0, 0) == CE_None;
    }
    GDALClose(ds);
    return ok;
}

// Per cent of pixels whose channels all lie within `tolerance` of the other
// image's (alpha included), and the largest difference.
struct Difference
{
    double within = 0.0;
    int worst = 0;
    int covered = 0; // pixels with any alpha in the warped image
};

Difference compare(const osg::Image* a, const osg::Image* b, int tolerance)
{
    Difference d;
    int within = 0, all = 0;
    for (int t = 0; t < a->t(); ++t) {
        for (int s = 0; s < a->s(); ++s) {
            const Rgba p = pixel(a, s, t), q = pixel(b, s, t);
            // Colour under no coverage is not shown.
            const bool shown = p.a > 0 || q.a > 0;
            int diff = std::abs(p.a - q.a);
            if (p.a > 0 && q.a > 0)
                diff = std::max({diff, std::abs(p.r - q.r), std::abs(p.g - q.g), std::abs(p.b - q.b)});
            d.worst = std::max(d.worst, diff);
            within += !shown || diff <= tolerance;
            d.covered += q.a > 0;
            ++all;
        }
    }
    d.within = 100.0 * within / all;
    return d;
}

// Rasters of every kind the driver reads: geographic, Mercator and
// projected; with no data, a palette, 16 bits, one band.
std::vector<RasterSpec> rasterTable()
{
    const auto noise = [](int col, int row, int band) {
        unsigned v = static_cast<unsigned>(col) * 73856093u ^ static_cast<unsigned>(row) * 19349663u ^
                     static_cast<unsigned>(band) * 83492791u;
        v ^= v >> 13;
        return double((v * 2654435761u) >> 24);
    };
    // A ring of data with no data (0) outside it.
    const auto ring = [](int col, int row, int band) {
        const double dx = col - 256.0, dy = row - 256.0;
        const double r = std::sqrt(dx * dx + dy * dy);
        return r < 90.0 || r > 240.0 ? 0.0 : std::max(1.0, wave(col, row, band));
    };
    const double m = 20037508.342789244;
    return {
        {"geographic world", 4326, -180, -90, 180, 90, 1024, 512, 3, GDT_Byte, false, false, wave},
        {"geographic noise", 4326, -180, -90, 180, 90, 1024, 512, 3, GDT_Byte, false, false, noise},
        {"geographic region with no data", 4326, 5, 40, 25, 60, 512, 512, 3, GDT_Byte, false, true, ring},
        {"palette", 4326, 5, 40, 25, 60, 512, 512, 1, GDT_Byte, true, false, wave},
        {"16-bit", 4326, 5, 40, 25, 60, 512, 512, 3, GDT_UInt16, false, false,
         [](int c, int r, int b) { return 200.0 * wave(c, r, b); }},
        {"one band", 4326, 5, 40, 25, 60, 512, 512, 1, GDT_Byte, false, false, wave},
        {"mercator world", 3857, -m, -m, m, m, 1024, 1024, 3, GDT_Byte, false, false, wave},
        // UTM zone 32: warped both ways.
        {"projected", 32632, 300000, 5000000, 700000, 5400000, 400, 400, 3, GDT_Byte, false, false, wave},
    };
}

// Tiles over the rasters in both views: coarse, about 1:1 and magnified,
// far north too.
std::vector<TileKey> keysOverTable()
{
    const Profile* mercator = Registry::instance()->getSphericalMercatorProfile();
    const Profile* geodetic = Registry::instance()->getGlobalGeodeticProfile();
    std::vector<TileKey> keys;
    for (const Profile* profile : {mercator, geodetic}) {
        for (const double lat : {15.0, 50.0, 72.0}) {
            for (const unsigned lod : {1u, 3u, 5u, 7u}) {
                osg::Vec3d p(15.0, lat, 0.0), q;
                geodetic->getSRS()->transform(p, profile->getSRS(), q);
                keys.push_back(profile->createTileKey(q.x(), q.y(), lod));
            }
        }
    }
    return keys;
}

} // namespace

TEST(GDALRowStretch, StretchedTilesHoldTheWarpersPixels)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::vector<RasterSpec> specs = rasterTable();
    const Profile* mercator = Registry::instance()->getSphericalMercatorProfile();
    const struct
    {
        const char* interpolation;
        int tolerance;
        double within; // per cent of pixels at least
    } interpolations[] = {
        {"nearest", 0, 97.0},
        // The warper widens its tent by a whole tile's mean row height: far
        // north, where a geographic tile's rows each cover several rows of a
        // Mercator raster, rows come out a few levels apart.
        {"bilinear", 8, 97.0},
        {"average", 3, 97.0},
    };
    for (const RasterSpec& spec : specs) {
        const std::string path = dir.filePath(QString("%1.tif").arg(spec.name)).toStdString();
        ASSERT_TRUE(writeSpec(path, spec)) << spec.name;
        for (const auto& in : interpolations) {
            Config conf("image");
            conf.add("driver", "gdal");
            conf.add("url", path);
            conf.add("interpolation", in.interpolation);
            osg::ref_ptr<TileSource> source = openSource(conf);
            ASSERT_TRUE(source->isOK()) << source->getStatus().toString();
            for (const TileKey& key : keysOverTable()) {
                SCOPED_TRACE(std::string(spec.name) + ", " + in.interpolation + ", " + key.str() +
                             (key.getProfile() == mercator ? " mercator" : " geodetic"));
                Drivers::GDALTileSource::setStretchesRows(false);
                osg::ref_ptr<osg::Image> warped = source->createImage(key);
                Drivers::GDALTileSource::setStretchesRows(true);
                osg::ref_ptr<osg::Image> stretched = source->createImage(key);
                ASSERT_EQ(warped.valid(), stretched.valid());
                if (!warped.valid())
                    continue;
                const Difference d = compare(stretched.get(), warped.get(), in.tolerance);
                EXPECT_GE(d.within, in.within) << "worst " << d.worst << ", covered " << d.covered;
            }
        }
    }
}

TEST(GDALSummedCopy, CoarseTilesHoldThePixelsOfGDALsResampledCopy)
{
    // The quarter-resolution copy of a raster without overviews, summed from
    // its pixels or read through GDAL's resampling (each source makes its
    // own at its first coarse tile).
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const Profile* mercator = Registry::instance()->getSphericalMercatorProfile();
    for (const RasterSpec& spec : rasterTable()) {
        const std::string path = dir.filePath(QString("%1.tif").arg(spec.name)).toStdString();
        ASSERT_TRUE(writeSpec(path, spec)) << spec.name;
        for (const char* interpolation : {"average", "bilinear"}) {
            Config conf("image");
            conf.add("driver", "gdal");
            conf.add("url", path);
            conf.add("interpolation", interpolation);
            Drivers::GDALTileSource::setSumsCopies(false);
            osg::ref_ptr<TileSource> resampled = openSource(conf);
            Drivers::GDALTileSource::setSumsCopies(true);
            osg::ref_ptr<TileSource> summed = openSource(conf);
            ASSERT_TRUE(resampled->isOK() && summed->isOK()) << spec.name;
            for (const TileKey& key : keysOverTable()) {
                SCOPED_TRACE(std::string(spec.name) + ", " + interpolation + ", " + key.str() +
                             (key.getProfile() == mercator ? " mercator" : " geodetic"));
                Drivers::GDALTileSource::setSumsCopies(false);
                osg::ref_ptr<osg::Image> before = resampled->createImage(key);
                Drivers::GDALTileSource::setSumsCopies(true);
                osg::ref_ptr<osg::Image> after = summed->createImage(key);
                ASSERT_EQ(before.valid(), after.valid());
                if (!before.valid())
                    continue;
                const Difference d = compare(after.get(), before.get(), 0);
                EXPECT_EQ(d.within, 100.0) << "worst " << d.worst << ", covered " << d.covered;
            }
        }
    }
}
