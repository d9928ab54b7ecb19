#pragma once
// Small tile stores made by the tests: PNG tiles, TMS folders with their
// tile maps, MBTiles stores and geographic GeoTIFFs.
#include <osgEarth/ProfileOptions>
#include <osgEarth/Registry>
#include <osgEarth/SpatialReference>
#include <osgEarthUtil/MBTiles>
#include <osgEarthUtil/TMS>

#include <QBuffer>
#include <QColor>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>

#include <gdal_priv.h>

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace tilestore_test {

// An encoded tile of one colour ("PNG" or "JPG").
inline std::string encodedTile(const QColor& colour, const char* format = "PNG", int size = 256, bool alpha = false)
{
    QImage image(size, size, alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes.toStdString();
}

inline void writeBytes(const QString& path, const std::string& bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    f.write(bytes.data(), static_cast<qint64>(bytes.size()));
}

inline std::string readBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll().toStdString() : std::string();
}

// A TMS folder's "tms.xml" over the global-geodetic profile.
inline QString writeTileMap(const QString& folder, const std::string& extension = "png")
{
    osg::ref_ptr<osgEarth::Util::TMS::TileMap> map = osgEarth::Util::TMS::TileMap::create(
        "", osgEarth::Registry::instance()->getGlobalGeodeticProfile(), extension, 256, 256);
    map->format.mimeType = osgEarth::Util::TMS::TileMap::mimeTypeForExtension(extension);
    map->generateTileSets(23);
    const QString path = folder + "/tms.xml";
    osgEarth::Util::TMS::TileMapReaderWriter::write(map.get(), path.toStdString());
    return path;
}

struct StoreTile
{
    int x, y, level;
    std::string bytes;
};

// A raster store over the global-geodetic profile holding the tiles.
inline void writeStore(const QString& path, const std::vector<StoreTile>& tiles, const std::string& format = "png",
                       const std::string& bounds = "-180,-90,180,90")
{
    QFile::remove(path);
    const std::string profile =
        osgEarth::Registry::instance()->getGlobalGeodeticProfile()->toProfileOptions().getConfig().toJSON(false);
    osgEarth::Util::MBTiles store(path.toStdString(), profile, format, "", bounds, 50);
    for (const StoreTile& t : tiles)
        store.putStrBuffer(t.x, t.y, t.level, t.bytes, true);
}

// A w x h RGB GeoTIFF in WGS84 over the box, red rising to the east and green to the north.
inline void writeGeoTiff(const QString& path, int w, int h, double west, double south, double east, double north)
{
    GDALAllRegister();
    GDALDataset* ds =
        GetGDALDriverManager()->GetDriverByName("GTiff")->Create(path.toUtf8().constData(), w, h, 3, GDT_Byte, nullptr);
    double gt[6] = {west, (east - west) / w, 0, north, 0, -(north - south) / h};
    ds->SetGeoTransform(gt);
    ds->SetProjection(osgEarth::SpatialReference::create("wgs84")->getWKT().c_str());
    std::vector<unsigned char> row(static_cast<size_t>(w));
    for (int b = 1; b <= 3; ++b)
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x)
                row[static_cast<size_t>(x)] = static_cast<unsigned char>(b == 1   ? x * 255 / w
                                                                         : b == 2 ? (h - 1 - y) * 255 / h
                                                                                  : 128);
            EXPECT_EQ(CE_None, ds->GetRasterBand(b)->RasterIO(GF_Write, 0, y, w, 1, row.data(), w, 1, GDT_Byte, 0, 0));
        }
    GDALClose(ds);
}

// The RGB of a pixel of a raster file; black when unreadable.
inline QColor pixelOf(const QString& path, int x, int y)
{
    GDALDataset* ds = static_cast<GDALDataset*>(GDALOpen(path.toUtf8().constData(), GA_ReadOnly));
    if (!ds)
        return QColor();
    unsigned char rgb[3] = {0, 0, 0};
    for (int b = 1; b <= std::min(3, ds->GetRasterCount()); ++b)
        EXPECT_EQ(CE_None, ds->GetRasterBand(b)->RasterIO(GF_Read, x, y, 1, 1, &rgb[b - 1], 1, 1, GDT_Byte, 0, 0));
    GDALClose(ds);
    return QColor(rgb[0], rgb[1], rgb[2]);
}

} // namespace tilestore_test
