#include "OsgEarthConvThread.h"

#include "MapDownloader.h"
#include "OsgEarthConvDlg.h"

#include <SysTextCode.h>

#include <osgEarth/FileUtils>
#include <osgEarth/ProfileOptions>
#include <osgEarth/SpatialReference>
#include <osgEarth/StringUtils>
#include <osgEarthUtil/TFS>
#include <osgEarthUtil/TMS>
#include <osgEarthUtil/TMSPackager>

#include <osgDB/FileNameUtils>
#include <osgDB/FileUtils>
#include <osgDB/Options>
#include <osgDB/WriteFile>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <cpl_conv.h>
#include <cpl_string.h>
#include <cpl_vsi.h>
#include <gdal_priv.h>
#include <gdal_utils.h>

#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>

using osgEarth::Util::MBTiles;

namespace {

std::string utf8(const QString& text)
{
    return text.toUtf8().toStdString();
}

// Numbers of the "bounds" and "BoundingBox" texts: "%g", joined by ",".
std::string boundsText(double west, double south, double east, double north)
{
    char buffer[128];
    std::snprintf(buffer, sizeof(buffer), "%g,%g,%g,%g", west, south, east, north);
    return buffer;
}

// Splits at "," with ' and " as quote characters (removed from the parts).
std::vector<std::string> splitQuoted(const std::string& text)
{
    std::vector<std::string> parts(1);
    char quote = 0;
    for (char c : text) {
        if (quote) {
            if (c == quote)
                quote = 0;
            else
                parts.back() += c;
        } else if (c == '\'' || c == '"') {
            quote = c;
        } else if (c == ',') {
            parts.emplace_back();
        } else {
            parts.back() += c;
        }
    }
    return parts;
}

double numberOrZero(const std::string& text)
{
    bool ok = false;
    const double v = QString::fromStdString(text).trimmed().toDouble(&ok);
    return ok ? v : 0.0;
}

// A tile store format used in file names: letters and digits only.
bool isPlainFormat(const std::string& format)
{
    if (format.empty())
        return false;
    for (unsigned char c : format)
        if (!std::isalnum(c))
            return false;
    return true;
}

bool writeBytes(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out)
        return false;
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

// Tile ranges by level, from the x and y values of each level's tiles.
typedef std::map<int, std::pair<std::vector<uint32_t>, std::vector<uint32_t>>> LevelTiles;

TileRegion regionOf(int level, const std::pair<std::vector<uint32_t>, std::vector<uint32_t>>& xy)
{
    TileRegion region;
    region.level = level;
    for (uint32_t x : xy.first) {
        region.minX = std::min(region.minX, x);
        region.maxX = std::max(region.maxX, x);
    }
    for (uint32_t y : xy.second) {
        region.minY = std::min(region.minY, y);
        region.maxY = std::max(region.maxY, y);
    }
    return region;
}

// The name of this worker's GDAL memory file (one per worker, so that two
// conversions running at once never share one).
std::string memoryFileName(const void* owner)
{
    char buffer[64];
    std::snprintf(buffer, sizeof(buffer), "/vsimem/%p/mbtiles.dat", owner);
    return buffer;
}

// A stored tile opened through a GDAL memory file; the buffer must outlive the dataset.
GDALDataset* openTileBytes(const std::string& memoryFile, std::vector<GByte>& buffer, const std::string& bytes)
{
    buffer.assign(bytes.begin(), bytes.end());
    VSILFILE* f =
        VSIFileFromMemBuffer(memoryFile.c_str(), buffer.data(), static_cast<vsi_l_offset>(buffer.size()), FALSE);
    if (!f)
        return nullptr;
    VSIFCloseL(f);
    CPLPushErrorHandler(CPLQuietErrorHandler);
    GDALDataset* ds = static_cast<GDALDataset*>(GDALOpen(memoryFile.c_str(), GA_ReadOnly));
    CPLPopErrorHandler();
    VSIUnlink(memoryFile.c_str());
    return ds;
}

int stopTranslate(double, const char*, void* data)
{
    return static_cast<OsgEarthConvThread*>(data)->stopping() ? FALSE : TRUE;
}

} // namespace

OsgEarthConvThread::OsgEarthConvThread(OsgEarthConvDlg* dialog, QObject* parent) : QThread(parent), dialog(dialog) {}

OsgEarthConvThread::~OsgEarthConvThread()
{
    requestStop();
    wait();
}

void OsgEarthConvThread::setRun(const QString& inPath, const QString& inPath2, const QString& outPath,
                                const QString& inKind, const QString& outKind, const QString& chosenFormat,
                                const QStringList& offered)
{
    inUrl = inPath;
    inUrl2 = inPath2;
    outUrl = outPath;
    inType = inKind;
    outType = outKind;
    format = chosenFormat;
    formats = offered;
    stopRequested = false;
}

void OsgEarthConvThread::run()
{
    convertTiles();
    emit endOsgEarthConvThread();
}

void OsgEarthConvThread::reportTile(int index)
{
    emit setProgressBarVal(index);
}

void OsgEarthConvThread::convertTiles()
{
    auto inputSource = [this]() -> osg::ref_ptr<osgEarth::TileSource> {
        return dialog ? dialog->getInputTileSource() : OsgEarthConvDlg::openTileSource(inUrl, inType);
    };
    if (inType == "tfs") {
        if (!collectTileFiles())
            return;
        if (outType == "mbtiles")
            convertTfsToMbtiles();
    } else if (inType == "mbtiles" && outType == "tfs") {
        std::unique_ptr<Store> store = openTileKeys(inUrl);
        if (store)
            convertMbtilesToTfs(store.get());
    } else if (inType == "mbtiles" && outType == "mbtiles") {
        mergeMbtiles();
    } else if (inType == "bigTif") {
        if (outType == "mbtiles")
            convertBigTifToMbtiles();
    } else if (inType == "tms") {
        osg::ref_ptr<osgEarth::TileSource> source = inputSource();
        if (!source.valid() || !collectTileFiles())
            return;
        emit setProgressBarMax(fileList.size());
        if (outType == "bigTif") {
            copied = 0;
            convertTmsToBigTif(source.get());
        } else if (outType == "mbtiles") {
            convertTmsToMbtiles(source.get());
        }
    } else if (inType == "mbtiles" && (outType == "bigTif" || outType == "tms")) {
        osg::ref_ptr<osgEarth::TileSource> source = inputSource();
        if (!source.valid())
            return;
        std::unique_ptr<Store> store = openTileKeys(inUrl);
        if (!store)
            return;
        if (outType == "bigTif") {
            copied = 0;
            convertMbtilesToBigTif(source.get(), store.get());
        } else {
            convertMbtilesToTms(source.get(), store.get());
        }
    }
}

bool OsgEarthConvThread::collectTileFiles()
{
    fileList.clear();
    const QString root = QFileInfo(inUrl).absolutePath();
    walked.clear();
    walk(root, root);
    if (fileList.isEmpty())
        return false;
    emit setProgressBarMax(fileList.size());
    return true;
}

void OsgEarthConvThread::walk(const QString& folder, const QString& root)
{
    QDir dir(folder);
    if (!dir.exists() || !walked.enter(folder))
        return;
    const QFileInfoList entries =
        dir.entryInfoList(QDir::Dirs | QDir::Files | QDir::NoDotAndDotDot, QDir::Name | QDir::DirsFirst);
    for (const QFileInfo& info : entries) {
        if (info.isDir()) {
            walk(info.filePath(), root);
        } else if (folder != root && (formats.isEmpty() || formats.contains(info.suffix(), Qt::CaseInsensitive))) {
            fileList.append(folder + "/" + info.fileName());
        }
    }
}

std::unique_ptr<OsgEarthConvThread::Store> OsgEarthConvThread::openMBTiles(const QString& path)
{
    return std::make_unique<Store>(utf8(path), 50);
}

std::unique_ptr<OsgEarthConvThread::Store> OsgEarthConvThread::openTileKeys(const QString& path)
{
    std::unique_ptr<Store> store = openMBTiles(path);
    if (!store->isOpen())
        return nullptr;
    keys.clear();
    for (const MBTiles::Key& k : store->getKeys())
        keys.push_back(TileKey{k.x, k.y, k.level});
    if (!keys.empty())
        emit setProgressBarMax(static_cast<int>(keys.size()));
    return store;
}

bool OsgEarthConvThread::keyFromPath(const QString& file, const QString& root, TileKey& key)
{
    QString rest = file;
    rest.remove(root + "/");
    const QString suffix = QFileInfo(file).suffix();
    if (!suffix.isEmpty())
        rest.remove("." + suffix);
    const QStringList parts = rest.split('/');
    if (parts.size() != 3)
        return false;
    key.level = parts[0].toInt();
    key.x = parts[1].toInt();
    key.y = parts[2].toInt();
    return true;
}

bool OsgEarthConvThread::compareHeaders(const Store* a, const Store* b)
{
    if (!a || !b)
        return false;
    const std::string formatA = a->getMetaData("format"), formatB = b->getMetaData("format");
    if (formatA.empty() || formatB.empty() || formatA != formatB)
        return false;
    const std::string profileA = a->getMetaData("profile"), profileB = b->getMetaData("profile");
    if (!profileA.empty() && !profileB.empty()) {
        if (profileA != profileB)
            return false;
        if (a->getMetaData("compression") != b->getMetaData("compression"))
            return false;
        return a->getMetaData("bounds") == b->getMetaData("bounds");
    }
    const std::string srsA = a->getMetaData("SRS"), srsB = b->getMetaData("SRS");
    if (srsA.empty() || srsB.empty() || srsA != srsB)
        return false;
    if (a->getMetaData("MaxLevel") != b->getMetaData("MaxLevel"))
        return false;
    if (a->getMetaData("FirstLevel") != b->getMetaData("FirstLevel"))
        return false;
    return a->getMetaData("BoundingBox") == b->getMetaData("BoundingBox");
}

std::string OsgEarthConvThread::profileWkt(const osgEarth::Profile* profile)
{
    return PackageQt::MapDownloader::fileWKT(profile);
}

// --- TMS, TFS and MBTiles ---

void OsgEarthConvThread::convertTmsToMbtiles(osgEarth::TileSource* source)
{
    const QString root = QFileInfo(inUrl).absolutePath();
    const osgEarth::Profile* profile = source ? source->getProfile() : nullptr;
    const std::string profileText = profile ? profile->toProfileOptions().getConfig().toJSON(false) : std::string();
    std::string bounds;
    if (source && !source->getDataExtents().empty()) {
        osgEarth::GeoExtent all = source->getDataExtents().front();
        for (const osgEarth::DataExtent& e : source->getDataExtents())
            all.expandToInclude(e);
        const osgEarth::GeoExtent wgs = all.transform(osgEarth::SpatialReference::create("wgs84"));
        if (wgs.isValid())
            bounds = boundsText(wgs.west(), wgs.south(), wgs.west() + wgs.width(), wgs.south() + wgs.height());
    }
    // The user confirmed replacing an existing output in the save dialog; it
    // is replaced once the new store is done.
    const QString temp = beginOutput();
    if (temp.isEmpty())
        return;
    bool ok = false;
    {
        Store store(utf8(temp), profileText, utf8(format), "", bounds, 50);
        ok = store.isOpen();
        for (int i = 0; ok && i < fileList.size() && !stopping(); ++i) {
            reportTile(i);
            TileKey key;
            if (keyFromPath(fileList[i], root, key))
                store.putImage(key.x, key.y, key.level, utf8(QFileInfo(fileList[i]).absoluteFilePath()));
        }
    }
    finishOutput(temp, ok);
}

void OsgEarthConvThread::convertTfsToMbtiles()
{
    const QString root = QFileInfo(inUrl).absolutePath();
    osgEarth::Util::TFSLayer layer;
    osgEarth::Util::TFSReaderWriter::read(osgEarth::URI(utf8(inUrl)), nullptr, layer);
    QString suffix;
    for (const QString& file : fileList) {
        TileKey key;
        if (keyFromPath(file, root, key)) {
            suffix = QFileInfo(file).suffix();
            break;
        }
    }
    const osgEarth::GeoExtent& e = layer.getExtent();
    Store::MetaData meta{
        {"format", utf8(suffix)},
        {"MaxLevel", std::to_string(layer.getMaxLevel())},
        {"FirstLevel", std::to_string(layer.getFirstLevel())},
        {"BoundingBox", e.isValid() ? boundsText(e.xMin(), e.yMin(), e.xMax(), e.yMax()) : std::string()},
        {"SRS", layer.getSRS() ? layer.getSRS()->getWKT() : std::string()},
    };
    const QString temp = beginOutput();
    if (temp.isEmpty())
        return;
    bool ok = false;
    {
        Store store(utf8(temp), meta, 50);
        ok = store.isOpen();
        for (int i = 0; ok && i < fileList.size() && !stopping(); ++i) {
            reportTile(i);
            TileKey key;
            if (keyFromPath(fileList[i], root, key))
                store.putStrBuffer(key.x, key.y, key.level, utf8(QFileInfo(fileList[i]).absoluteFilePath()), false);
        }
    }
    finishOutput(temp, ok);
}

QString OsgEarthConvThread::beginOutput() const
{
    const QFileInfo out(outUrl);
    QTemporaryFile file(out.absolutePath() + "/." + out.completeBaseName() + "-XXXXXX." + out.suffix());
    file.setAutoRemove(false);
    return file.open() ? file.fileName() : QString();
}

void OsgEarthConvThread::finishOutput(const QString& temp, bool ok)
{
    const bool replace = ok && (!stopping() || !QFileInfo::exists(outUrl));
    if (!replace || std::rename(QFile::encodeName(temp).constData(), QFile::encodeName(outUrl).constData()) != 0)
        QFile::remove(temp);
}

void OsgEarthConvThread::convertMbtilesToTfs(Store* store)
{
    osgEarth::Util::TFSLayer layer;
    layer.setTitle("default");
    layer.setAbstract("");
    layer.setFirstLevel(
        static_cast<unsigned>(std::max(0, QString::fromStdString(store->getMetaData("FirstLevel")).toInt())));
    layer.setMaxLevel(
        static_cast<unsigned>(std::max(0, QString::fromStdString(store->getMetaData("MaxLevel")).toInt())));
    const std::vector<std::string> box = splitQuoted(store->getMetaData("BoundingBox"));
    if (box.size() == 4) {
        const osgEarth::GeoExtent e(osgEarth::SpatialReference::create("wgs84"), numberOrZero(box[0]),
                                    numberOrZero(box[1]), numberOrZero(box[2]), numberOrZero(box[3]));
        if (e.isValid())
            layer.setExtent(e);
    }
    const std::string wkt = store->getMetaData("SRS");
    if (!wkt.empty())
        layer.setSRS(osgEarth::SpatialReference::create(wkt));
    const std::string layerPath = osgDB::getSysTextCode(utf8(outUrl));
    osgEarth::makeDirectoryForFile(layerPath);
    osgEarth::Util::TFSReaderWriter::write(layer, layerPath);

    const std::string root = osgDB::getFilePath(utf8(outUrl));
    for (size_t i = 0; i < keys.size() && !stopping(); ++i) {
        reportTile(static_cast<int>(i));
        // The format comes from the store: only a plain name may become part of a path.
        const std::string tileFormat = store->getMetaData("format");
        if (!isPlainFormat(tileFormat))
            continue;
        const TileKey& k = keys[i];
        const std::string path =
            osgDB::getSysTextCode(root + "/" + std::to_string(k.level) + "/" + std::to_string(k.x) + "/" +
                                  std::to_string(k.y) + "." + tileFormat);
        if (!osgEarth::makeDirectoryForFile(path))
            continue;
        writeBytes(path, store->getStrBuffer(k.x, k.y, k.level));
    }
}

void OsgEarthConvThread::convertMbtilesToTms(osgEarth::TileSource* source, Store* store)
{
    const std::string ext = utf8(format);
    osg::ref_ptr<osgEarth::Util::TMS::TileMap> map = osgEarth::Util::TMS::TileMap::create(
        "", source->getProfile(), ext, source->getPixelsPerTile(), source->getPixelsPerTile());
    if (map.valid()) {
        map->title = "default";
        map->version = "1.0.0";
        map->format.mimeType = osgEarth::Util::TMS::TileMap::mimeTypeForExtension(ext);
        if (map->format.mimeType.empty())
            std::cout << "Unable to determine mime-type for extension \"" << ext << "\"" << std::endl;
        map->generateTileSets(23);
        const std::string mapPath = osgDB::getSysTextCode(utf8(outUrl));
        osgEarth::makeDirectoryForFile(mapPath);
        osgEarth::Util::TMS::TileMapReaderWriter::write(map.get(), mapPath);
    }
    const std::string lower = osgEarth::toLower(ext);
    osg::ref_ptr<osgDB::Options> options =
        new osgDB::Options(lower == "jpg" || lower == "jpeg" ? "JPEG_QUALITY 80" : "");
    const std::string root = osgDB::getFilePath(utf8(outUrl));
    for (size_t i = 0; i < keys.size() && !stopping(); ++i) {
        reportTile(static_cast<int>(i));
        const TileKey& k = keys[i];
        const std::string path = osgDB::getSysTextCode(root + "/" + std::to_string(k.level) + "/" +
                                                       std::to_string(k.x) + "/" + std::to_string(k.y) + "." + ext);
        if (!osgEarth::makeDirectoryForFile(path))
            continue;
        osg::ref_ptr<osg::Image> image = store->getImage(k.x, k.y, k.level);
        if (!image.valid())
            continue;
        osg::ref_ptr<const osg::Image> out = osgEarth::Util::TMSPackager::imageForExtension(image.get(), lower);
        if (out.valid())
            osgDB::writeImageFile(*out, path, options.get());
    }
}

void OsgEarthConvThread::mergeMbtiles()
{
    const QFileInfo first(inUrl), second(inUrl2), output(outUrl);
    const bool firstLarger = first.size() > second.size();
    const QString larger = firstLarger ? inUrl : inUrl2;
    QString other = firstLarger ? inUrl2 : inUrl;
    auto same = [](const QFileInfo& a, const QFileInfo& b) {
        return a.exists() && b.exists() && a.canonicalFilePath() == b.canonicalFilePath();
    };
    QString target = outUrl;
    if (same(output, first) || same(output, second)) {
        // Merged in place: the output takes the tiles of the other input.
        other = same(output, first) ? inUrl2 : inUrl;
    } else {
        // Any other existing output was confirmed for replacing in the save
        // dialog; it is replaced once the merged store is done.
        target = beginOutput();
        if (target.isEmpty())
            return;
        QFile::remove(target);
        if (!QFile::copy(larger, target)) {
            QFile::remove(target);
            return;
        }
    }
    const bool inPlace = target == outUrl;
    bool ok = inUrl != inUrl2;
    if (ok) {
        std::unique_ptr<Store> out = openMBTiles(target);
        std::unique_ptr<Store> in = out->isOpen() ? openTileKeys(other) : nullptr;
        ok = in != nullptr;
        for (size_t i = 0; ok && i < keys.size() && !stopping(); ++i) {
            reportTile(static_cast<int>(i));
            const TileKey& k = keys[i];
            out->putStrBuffer(k.x, k.y, k.level, in->getStrBuffer(k.x, k.y, k.level), true);
        }
    }
    if (!inPlace)
        finishOutput(target, ok || inUrl == inUrl2);
}

// --- BigTIFF ---

void OsgEarthConvThread::convertMbtilesToBigTif(osgEarth::TileSource* source, Store* store)
{
    LevelTiles levels;
    std::map<int, std::vector<TileKey>> byLevel;
    for (const TileKey& k : keys) {
        levels[k.level].first.push_back(static_cast<uint32_t>(k.x));
        levels[k.level].second.push_back(static_cast<uint32_t>(k.y));
        byLevel[k.level].push_back(k);
    }
    std::string sample;
    if (!byLevel.empty()) {
        auto level = byLevel.begin();
        std::advance(level, byLevel.size() / 2);
        const TileKey& k = level->second[level->second.size() / 2];
        sample = store->getStrBuffer(k.x, k.y, k.level);
    }
    for (const auto& level : levels) {
        if (stopping())
            break;
        const TileRegion region = regionOf(level.first, level.second);
        const std::string path = osgDB::getSysTextCode(utf8(outUrl) + "/" + std::to_string(level.first) + ".tif");
        stitchStoreLevel(region, sample, path, source->getProfile(), store);
    }
}

void OsgEarthConvThread::stitchStoreLevel(const TileRegion& region, const std::string& sample,
                                          const std::string& mosaicPath, const osgEarth::Profile* profile, Store* store)
{
    CPLSetConfigOption("GDAL_FILENAME_IS_UTF8", "NO");
    GDALAllRegister();
    if (sample.empty())
        return;
    const std::string memoryFile = memoryFileName(this);
    std::vector<GByte> buffer;
    stitchLevel(region, openTileBytes(memoryFile, buffer, sample), mosaicPath, profile,
                [&](uint64_t x, uint64_t y) -> GDALDataset* {
                    const std::string bytes =
                        store->getStrBuffer(static_cast<int>(x), static_cast<int>(y), region.level);
                    return bytes.empty() ? nullptr : openTileBytes(memoryFile, buffer, bytes);
                });
}

void OsgEarthConvThread::convertTmsToBigTif(osgEarth::TileSource* source)
{
    const QString root = QFileInfo(inUrl).absolutePath();
    LevelTiles levels;
    QString suffix;
    for (const QString& file : fileList) {
        TileKey key;
        if (!keyFromPath(file, root, key))
            continue;
        levels[key.level].first.push_back(static_cast<uint32_t>(key.x));
        levels[key.level].second.push_back(static_cast<uint32_t>(key.y));
        suffix = QFileInfo(file).suffix();
    }
    const std::string tileRoot = osgDB::getSysTextCode(utf8(root) + "/");
    for (const auto& level : levels) {
        if (stopping())
            break;
        const TileRegion region = regionOf(level.first, level.second);
        const std::string path = osgDB::getSysTextCode(utf8(outUrl) + "/" + std::to_string(level.first) + ".tif");
        stitchFolderLevel(region, tileRoot, path, utf8(suffix), source->getProfile());
    }
}

void OsgEarthConvThread::stitchFolderLevel(const TileRegion& region, const std::string& tileRoot,
                                           const std::string& mosaicPath, const std::string& suffix,
                                           const osgEarth::Profile* profile)
{
    CPLSetConfigOption("GDAL_FILENAME_IS_UTF8", "NO");
    GDALAllRegister();
    auto tilePath = [&](uint64_t x, uint64_t y) {
        return tileRoot + std::to_string(region.level) + "/" + std::to_string(x) + "/" + std::to_string(y) + "." +
               suffix;
    };
    std::string sample;
    for (uint64_t x = region.minX; x <= region.maxX; ++x)
        for (uint64_t y = region.minY; y <= region.maxY; ++y)
            if (osgDB::fileExists(tilePath(x, y)))
                sample = tilePath(x, y);
    if (sample.empty())
        return;
    stitchLevel(region, static_cast<GDALDataset*>(GDALOpen(sample.c_str(), GA_ReadOnly)), mosaicPath, profile,
                [&](uint64_t x, uint64_t y) -> GDALDataset* {
                    const std::string path = tilePath(x, y);
                    return osgDB::fileExists(path) ? static_cast<GDALDataset*>(GDALOpen(path.c_str(), GA_ReadOnly))
                                                   : nullptr;
                });
}

void OsgEarthConvThread::stitchLevel(const TileRegion& region, GDALDataset* sample, const std::string& mosaicPath,
                                     const osgEarth::Profile* profile, const TileOpener& openTile)
{
    if (!sample)
        return;
    const int width = sample->GetRasterXSize(), height = sample->GetRasterYSize(), bands = sample->GetRasterCount();
    const GDALDataType type = bands > 0 ? sample->GetRasterBand(1)->GetRasterDataType() : GDT_Byte;
    GDALClose(sample);
    GDALDataset* mosaic =
        PackageQt::MapDownloader::createMosaic(region, mosaicPath, width, height, bands, type, profile);
    if (!mosaic)
        return;
    for (uint64_t x = region.minX; x <= region.maxX && !stopping(); ++x)
        for (uint64_t y = region.minY; y <= region.maxY && !stopping(); ++y) {
            GDALDataset* tile = openTile(x, y);
            if (!tile)
                continue;
            reportTile(copied++);
            copyTileIntoMosaic(tile, mosaic, static_cast<int>(x - region.minX), static_cast<int>(region.maxY - y));
            GDALClose(tile);
        }
    GDALClose(mosaic);
}

void OsgEarthConvThread::copyTileIntoMosaic(GDALDataset* tile, GDALDataset* mosaic, int column, int row)
{
    PackageQt::MapDownloader::saveBitmapBuffered(tile, mosaic, column, row);
}

bool OsgEarthConvThread::convertBigTifToMbtiles()
{
    // GDAL's MBTiles driver writes JPEG or PNG tiles only: "tif" asks for
    // lossless tiles, which PNG gives.
    const QString lower = format.toLower();
    const char* tileFormat = lower == "jpg" ? "JPEG" : (lower == "png" || lower == "tif") ? "PNG" : "";
    CPLSetConfigOption("GDAL_FILENAME_IS_UTF8", "NO");
    GDALAllRegister();
    char** argv = nullptr;
    argv = CSLAddString(argv, "-of");
    argv = CSLAddString(argv, "mbtiles");
    if (*tileFormat) {
        argv = CSLAddString(argv, "-co");
        argv = CSLAddString(argv, (std::string("TILE_FORMAT=") + tileFormat).c_str());
    }
    const std::string in = osgDB::getSysTextCode(utf8(inUrl));
    GDALDatasetH input = GDALOpenEx(in.c_str(), GDAL_OF_RASTER | GDAL_OF_VERBOSE_ERROR, nullptr, nullptr, nullptr);
    if (!input) {
        CSLDestroy(argv);
        return false;
    }
    // The user confirmed replacing an existing output in the save dialog; the
    // new store takes its place when done. GDAL's driver does not write over
    // a store, so it gets a fresh name.
    const QString temp = beginOutput();
    QFile::remove(temp);
    const std::string written = osgDB::getSysTextCode(utf8(temp));
    GDALTranslateOptions* options = GDALTranslateOptionsNew(argv, nullptr);
    CSLDestroy(argv);
    int usageError = FALSE;
    GDALDatasetH result = nullptr;
    if (options) {
        GDALTranslateOptionsSetProgress(options, stopTranslate, this);
        result = temp.isEmpty() ? nullptr : GDALTranslate(written.c_str(), input, options, &usageError);
    }
    const bool ok = result && !usageError;
    if (result)
        GDALClose(result);
    GDALClose(input);
    GDALTranslateOptionsFree(options);
    if (temp.size() >= 2) {
        const QString partial = temp.left(temp.size() - 2) + "partial_tiles.db";
        if (QFile::exists(partial))
            QFile::remove(partial);
    }
    if (!temp.isEmpty())
        finishOutput(temp, ok);
    return ok;
}
