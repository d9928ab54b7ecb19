// The GeoTIFF mosaic of each level of a TMS folder (driver "tif").
#include "MapDownloader.h"

#include <osgEarth/Notify>
#include <osgEarth/SpatialReference>

#include <osgDB/FileUtils>

#include <QDir>
#include <QFileInfo>

#include <cpl_conv.h>
#include <cpl_string.h>
#include <cpl_vsi.h>
#include <gdal_priv.h>

#include <SysTextCode.h>

#include <iostream>
#include <limits>
#include <map>

namespace PackageQt {

// Appends matching files to _tileFiles without clearing it, so the caller empties the list first.
// The level range is tested at each depth, because the first path part below root stays the level
// folder: with root "out", both "out/5" and "out/5/10" are tested as level 5.
void MapDownloader::findDirFile(const QString& folder, const QString& root, const QString& suffix, int minLevel,
                                int maxLevel)
{
    QDir dir(folder);
    if (!dir.exists())
        return;
    const QFileInfoList entries =
        dir.entryInfoList(QDir::Dirs | QDir::Files | QDir::NoDotAndDotDot, QDir::Name | QDir::DirsFirst);
    for (const QFileInfo& info : entries) {
        if (info.isDir()) {
            QString rest = info.filePath();
            rest.remove(root);
            const QStringList parts = rest.split('/', Qt::SkipEmptyParts);
            // ok stays false for a folder whose name is not a number and for an empty part list,
            // so neither is entered.
            bool ok = false;
            const int level = parts.isEmpty() ? -1 : parts.first().toInt(&ok, 10);
            if (ok && level >= minLevel && level <= maxLevel)
                findDirFile(info.filePath(), root, suffix, minLevel, maxLevel);
        } else if (info.suffix() == suffix && QDir(folder) != QDir(root)) {
            // A file directly in root has no level and column folders, so it is left out even when
            // its suffix matches.
            _tileFiles.append(folder + "/" + info.fileName());
        }
    }
}

// Returns one box per level that has tiles, in ascending order of level because std::map sorts its
// keys. A box spans gaps as well: files 5/10/3 and 5/12/4 give columns 10 to 12 and rows 3 to 4,
// six positions for two tiles.
std::vector<TilesBound> MapDownloader::getTilesBounds(const std::string& layerFolder, const std::string& extension,
                                                      int minLevel, int maxLevel)
{
    _tileFiles.clear();
    const QString folder = QString::fromStdString(layerFolder);
    findDirFile(folder, folder, QString::fromStdString(extension), minLevel, maxLevel);
    const QString base = QDir(folder).absolutePath();

    std::map<int, std::pair<std::vector<uint32_t>, std::vector<uint32_t>>> levels;
    for (const QString& file : _tileFiles) {
        // Both this path and base are absolute, so removing base leaves level/column/row whether
        // layerFolder was given as relative or not.
        QString rest = QDir(QFileInfo(file).absolutePath()).absolutePath() + "/" + QFileInfo(file).fileName();
        rest.remove(base + "/");
        rest.remove("." + QFileInfo(file).suffix());
        const QStringList parts = rest.split('/');
        // A tile path has exactly three parts, and each must parse as a number; other files must
        // not widen the box.
        if (parts.size() != 3)
            continue;
        bool okZ = false, okX = false, okY = false;
        const int z = parts[0].toInt(&okZ, 10);
        const uint32_t x = parts[1].toUInt(&okX, 10), y = parts[2].toUInt(&okY, 10);
        if (!okZ || !okX || !okY)
            continue;
        levels[z].first.push_back(x);
        levels[z].second.push_back(y);
    }
    std::vector<TilesBound> out;
    for (const auto& level : levels) {
        TilesBound bound;
        bound.level = level.first;
        for (uint32_t x : level.second.first) {
            bound.minX = std::min(bound.minX, x);
            bound.maxX = std::max(bound.maxX, x);
        }
        for (uint32_t y : level.second.second) {
            bound.minY = std::min(bound.minY, y);
            bound.maxY = std::max(bound.maxY, y);
        }
        out.push_back(bound);
    }
    return out;
}

// Finds a tile on disk from which the mosaic's format can be read. layerFolder must end with a
// separator, since the level is appended to it directly. The scan goes on after a hit, so the path
// returned is the last existing one, by column and then by row.
std::string MapDownloader::existTileBound(TilesBound& bound, const std::string& layerFolder,
                                          const std::string& extension, bool& found)
{
    found = false;
    std::string path;
    // The counters are 64 bits wide so that the loop also ends when a maximum is the largest
    // uint32_t; a 32-bit counter would wrap to 0.
    for (uint64_t x = bound.minX; x <= bound.maxX; ++x)
        for (uint64_t y = bound.minY; y <= bound.maxY; ++y) {
            const std::string candidate = layerFolder + std::to_string(bound.level) + "/" + std::to_string(x) + "/" +
                                          std::to_string(y) + "." + extension;
            if (osgDB::fileExists(candidate)) {
                found = true;
                path = candidate;
            }
        }
    return path;
}

std::string MapDownloader::fileWKT(const osgEarth::Profile* profile)
{
    return profile && profile->getSRS() ? profile->getSRS()->getWKT() : std::string();
}

// Gives GDAL's six coefficients for a north-up raster whose origin is its top left corner. Rows
// count upwards from yMin, so the top edge is that of row maxY + 1. On a profile of -180..180 by
// -90..90 with 2 x 1 tiles of 256 pixels, a pixel is 0.703125 wide and high, and minX 1 with maxY
// 0 puts the origin at (0, 90). The profile must not be null.
std::vector<double> MapDownloader::geoTransform(const osgEarth::Profile* profile, const TilesBound& bound,
                                                int tileWidth, int tileHeight)
{
    const osgEarth::GeoExtent& e = profile->getExtent();
    unsigned cols = 1, rows = 1;
    profile->getNumTiles(static_cast<unsigned>(bound.level), cols, rows);
    const double w = e.width() / cols / tileWidth;
    const double h = e.height() / rows / tileHeight;
    return {e.xMin() + static_cast<double>(bound.minX) * tileWidth * w,          w,   0.0,
            e.yMin() + (static_cast<double>(bound.maxY) + 1.0) * tileHeight * h, 0.0, -h};
}

// Builds the mosaic of one level: a sample tile sets the format, createMosaic makes the file, and
// writeTiles fills it position by position over the bound. A cancelled run leaves the loops early
// but still closes the mosaic, so a partly filled file stays at mosaicPath.
void MapDownloader::combineTiles(TilesBound bound, const std::string& layerFolder, const std::string& mosaicPath,
                                 const std::string& extension, const osgEarth::Profile* profile)
{
    // With this option off, GDAL on Windows reads file names in the local code page instead of
    // UTF-8. The setting holds for the whole process, not just for this call.
    CPLSetConfigOption("GDAL_FILENAME_IS_UTF8", "NO");
    GDALAllRegister();
    // GDAL takes int sizes: a level wider or higher than that is left out.
    const long long columns = static_cast<long long>(bound.maxX) - bound.minX + 1;
    const long long rows = static_cast<long long>(bound.maxY) - bound.minY + 1;
    // An inverted bound gives a count of 0 or less and is caught here too. The cap also keeps the
    // offsets in writeTiles within int and the pixel products in createMosaic within 64 bits.
    if (columns <= 0 || rows <= 0 || columns > std::numeric_limits<int>::max() ||
        rows > std::numeric_limits<int>::max()) {
        std::cout << "mosaic of level " << bound.level << " too large (" << columns << " x " << rows
                  << " tiles), skipped" << std::endl;
        ++_skippedMosaics;
        return;
    }
    bool found = false;
    const std::string sample = existTileBound(bound, layerFolder, extension, found);
    if (!found || !profile)
        return;
    // GDAL's own message is silenced, since the failure is reported below with the mosaic's name.
    // Handlers form a stack, so each push needs its pop.
    CPLPushErrorHandler(CPLQuietErrorHandler);
    GDALDataset* sampleDs = static_cast<GDALDataset*>(GDALOpen(sample.c_str(), GA_ReadOnly));
    CPLPopErrorHandler();
    if (!sampleDs) {
        OE_WARN << "The mosaic " << mosaicPath << " was not written: GDAL cannot read its sample tile " << sample
                << std::endl;
        ++_skippedMosaics;
        return;
    }
    // The sample decides tile size, band count and data type for the whole level. They are read
    // before GDALClose, which destroys the dataset and its bands.
    const int tileWidth = sampleDs->GetRasterXSize(), tileHeight = sampleDs->GetRasterYSize();
    const int bands = sampleDs->GetRasterCount();
    const GDALDataType type = bands > 0 ? sampleDs->GetRasterBand(1)->GetRasterDataType() : GDT_Byte;
    GDALClose(sampleDs);
    if (bands <= 0) {
        OE_WARN << "The mosaic " << mosaicPath << " was not written: its sample tile " << sample << " has no bands"
                << std::endl;
        ++_skippedMosaics;
        return;
    }

    // Too large for GDAL's sizes, or refused by GDAL (createMosaic says which).
    GDALDataset* mosaic = createMosaic(bound, mosaicPath, tileWidth, tileHeight, bands, type, profile);
    if (!mosaic) {
        ++_skippedMosaics;
        return;
    }

    for (uint64_t x = bound.minX; x <= bound.maxX; ++x) {
        if (isCanceled())
            break;
        bool stop = false;
        for (uint64_t y = bound.minY; y <= bound.maxY; ++y) {
            if (isCanceled()) {
                stop = true;
                break;
            }
            // The count reported is that of positions handled before this one. Positions without a
            // file count as well, and the counter is not reset between levels here.
            if (_progress.valid())
                _progress->combineTiles(_combinedTiles);
            ++_combinedTiles;
            const osgEarth::TileKey key(static_cast<unsigned>(bound.level), static_cast<unsigned>(x),
                                        static_cast<unsigned>(y), profile);
            writeTiles(mosaic, bound, layerFolder, extension, key);
        }
        if (stop)
            break;
    }
    // Closing writes out the blocks GDAL still holds in its cache; without it the file would be
    // incomplete.
    GDALClose(mosaic);
}

// The caller owns the returned dataset and must close it with GDALClose. GDAL's drivers have to be
// registered beforehand, as combineTiles does, or the GTiff driver is not found.
GDALDataset* MapDownloader::createMosaic(const TilesBound& bound, const std::string& mosaicPath, int tileWidth,
                                         int tileHeight, int bands, int dataType, const osgEarth::Profile* profile)
{
    const long long columns = static_cast<long long>(bound.maxX) - bound.minX + 1;
    const long long rows = static_cast<long long>(bound.maxY) - bound.minY + 1;
    // The products are taken in 64 bits before the test against int: 8388607 columns of 256 pixels
    // make 2147483392 and fit, one more column makes 2147483648 and is refused.
    const long long width = columns * tileWidth, height = rows * tileHeight;
    if (columns <= 0 || rows <= 0 || bands <= 0 || !profile || width <= 0 || height <= 0 ||
        width > std::numeric_limits<int>::max() || height > std::numeric_limits<int>::max()) {
        std::cout << "mosaic of level " << bound.level << " too large (" << width << " x " << height
                  << " pixels), skipped" << std::endl;
        return nullptr;
    }
    GDALDriver* driver = GetGDALDriverManager()->GetDriverByName("GTiff");
    if (!driver)
        return nullptr;
    if (osgDB::fileExists(mosaicPath)) {
        // A file GDAL does not take for a GeoTIFF is removed all the same.
        CPLPushErrorHandler(CPLQuietErrorHandler);
        if (driver->Delete(mosaicPath.c_str()) != CE_None)
            VSIUnlink(mosaicPath.c_str());
        CPLPopErrorHandler();
    }
    char** options = nullptr;
    // The compressed size is not known in advance, so GDAL may choose BigTIFF before a classic
    // TIFF could hit its 4 GB limit. CSLSetNameValue may move the list, hence the reassignment.
    options = CSLSetNameValue(options, "BIGTIFF", "IF_SAFER");
    options = CSLSetNameValue(options, "COMPRESS", "LZW");
    options = CSLSetNameValue(options, "TILED", "YES");
    GDALDataset* mosaic = driver->Create(mosaicPath.c_str(), static_cast<int>(width), static_cast<int>(height), bands,
                                         static_cast<GDALDataType>(dataType), options);
    // Create does not take over the option list, so it is freed here whether or not the mosaic was
    // made.
    CSLDestroy(options);
    if (!mosaic) {
        OE_WARN << "The mosaic " << mosaicPath << " could not be created: " << CPLGetLastErrorMsg() << std::endl;
        return nullptr;
    }
    mosaic->SetProjection(fileWKT(profile).c_str());
    std::vector<double> gt = geoTransform(profile, bound, tileWidth, tileHeight);
    mosaic->SetGeoTransform(gt.data());
    return mosaic;
}

void MapDownloader::writeTiles(GDALDataset* mosaic, TilesBound bound, const std::string& layerFolder,
                               const std::string& extension, const osgEarth::TileKey& key)
{
    const std::string path = layerFolder + std::to_string(bound.level) + "/" + std::to_string(key.getTileX()) + "/" +
                             std::to_string(key.getTileY()) + "." + extension;
    // A gap in the level's box is normal and not counted as a failure.
    if (!osgDB::fileExists(path))
        return;
    CPLPushErrorHandler(CPLQuietErrorHandler);
    GDALDataset* tile = static_cast<GDALDataset*>(GDALOpen(path.c_str(), GA_ReadOnly));
    CPLPopErrorHandler();
    // File rows count upwards and raster rows downwards, so the row is flipped: with minX 10 and
    // maxY 4, tile 12/3 goes to column 2, row 1. A tile GDAL could not open counts as not copied.
    const bool copied = tile && saveBitmapBuffered(tile, mosaic, static_cast<int>(key.getTileX() - bound.minX),
                                                   static_cast<int>(bound.maxY - key.getTileY()));
    if (tile)
        GDALClose(tile);
    if (!copied) {
        // Its area stays empty; the run counts it with the tiles it could not write.
        ++_failedTiles;
        OE_WARN << "The mosaic " << mosaic->GetDescription() << " took no tile from " << path << std::endl;
    }
}

bool MapDownloader::saveBitmapBuffered(GDALDataset* tile, GDALDataset* mosaic, int columnOffset, int rowOffset)
{
    const int bands = tile->GetRasterCount();
    if (bands <= 0)
        return false;
    const GDALDataType type = tile->GetRasterBand(1)->GetRasterDataType();
    const int bytes = GDALGetDataTypeSizeBytes(type);
    if (bytes != 1 && bytes != 2 && bytes != 4)
        return false;
    const int w = tile->GetRasterXSize(), h = tile->GetRasterYSize();
    // A tile with fewer bands than the mosaic fills its first bands.
    if (bands > mosaic->GetRasterCount())
        return false;
    // The buffer holds the bands interleaved by pixel. A 256 x 256 tile of three one-byte bands
    // takes 196608 bytes, with steps of 3 per pixel, 768 per line and 1 per band. The cast comes
    // first so that the product is computed in size_t.
    std::vector<unsigned char> buffer(static_cast<size_t>(w) * h * bands * bytes);
    const GSpacing pixel = static_cast<GSpacing>(bands) * bytes, line = pixel * w, band = bytes;
    if (tile->RasterIO(GF_Read, 0, 0, w, h, buffer.data(), w, h, type, bands, nullptr, pixel, line, band, nullptr) !=
        CE_None)
        return false;
    const int x0 = columnOffset * w, y0 = rowOffset * h;
    // Tested before writing, because the offsets are multiples of this tile's own size: in a
    // mosaic 768 wide, column 2 fits at width 256 (512 + 256) but not at 512 (1024 + 512).
    if (x0 + w > mosaic->GetRasterXSize() || y0 + h > mosaic->GetRasterYSize())
        return false;
    CPLPushErrorHandler(CPLQuietErrorHandler);
    // The buffer keeps the tile's data type, and GDAL converts the values if the mosaic's type
    // differs.
    const CPLErr written =
        mosaic->RasterIO(GF_Write, x0, y0, w, h, buffer.data(), w, h, type, bands, nullptr, pixel, line, band, nullptr);
    CPLPopErrorHandler();
    return written == CE_None;
}

} // namespace PackageQt
