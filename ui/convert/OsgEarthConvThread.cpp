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

OsgEarthConvThread::OsgEarthConvThread(OsgEarthConvDlg* dialog, QObject* parent)
    : BackgroundTask(parent), dialog(dialog)
{
    connect(this, &BackgroundTask::finished, this, &OsgEarthConvThread::endOsgEarthConvThread);
}

OsgEarthConvThread::~OsgEarthConvThread()
{
    requestStop();
    stopAndWait();
}

bool OsgEarthConvThread::start()
{
    return BackgroundTask::start([this](osgEarth::ProgressCallback&) { run(); });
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
    problem.clear();
    stopRequested = false;
}

void OsgEarthConvThread::run()
{
    convertTiles();
}

void OsgEarthConvThread::say(const QString& line)
{
    problem += (problem.isEmpty() ? QString() : QStringLiteral("\n")) + line;
}

std::string OsgEarthConvThread::outputName() const
{
    return utf8(QFileInfo(outUrl).completeBaseName());
}

void OsgEarthConvThread::reportTile(int index)
{
    report([this, index] { emit setProgressBarVal(index); });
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
        // A TMS folder stands for the tile map in it.
        if (QFileInfo(inUrl).isDir()) {
            const QString map = QDir(inUrl).filePath("tms.xml");
            if (!QFileInfo(map).isFile()) {
                say(tr("%1 is a folder without a \"tms.xml\": choose the tile map of a TMS folder.").arg(inUrl));
                return;
            }
            inUrl = map;
        }
        osg::ref_ptr<osgEarth::TileSource> source = inputSource();
        if (!source.valid()) {
            say(tr("%1 cannot be read as a TMS tile map: nothing was written.").arg(inUrl));
            return;
        }
        if (!collectTileFiles()) {
            say(tr("No tile files were found beside %1: nothing was written.").arg(inUrl));
            return;
        }
        {
            const int maximum = fileList.size();
            report([this, maximum] { emit setProgressBarMax(maximum); });
        }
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
    {
        const int maximum = fileList.size();
        report([this, maximum] { emit setProgressBarMax(maximum); });
    }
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
    if (!keys.empty()) {
        const int maximum = static_cast<int>(keys.size());
        report([this, maximum] { emit setProgressBarMax(maximum); });
    }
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
    std::unique_ptr<StagedFile> staged = beginOutput();
    if (!staged)
        return;
    bool ok = false;
    {
        const Store::MetaData meta{{"profile", profileText},
                                   {"format", utf8(format)},
                                   {"compression", ""},
                                   {"bounds", bounds},
                                   {"name", outputName()}};
        Store store(utf8(staged->path()), meta, 50);
        ok = store.isOpen();
        for (int i = 0; ok && i < fileList.size() && !stopping(); ++i) {
            reportTile(i);
            TileKey key;
            if (keyFromPath(fileList[i], root, key))
                store.putImage(key.x, key.y, key.level, utf8(QFileInfo(fileList[i]).absoluteFilePath()));
        }
    }
    finishOutput(*staged, ok);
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
        {"name", outputName()},
    };
    std::unique_ptr<StagedFile> staged = beginOutput();
    if (!staged)
        return;
    bool ok = false;
    {
        Store store(utf8(staged->path()), meta, 50);
        ok = store.isOpen();
        for (int i = 0; ok && i < fileList.size() && !stopping(); ++i) {
            reportTile(i);
            TileKey key;
            if (keyFromPath(fileList[i], root, key))
                store.putStrBuffer(key.x, key.y, key.level, utf8(QFileInfo(fileList[i]).absoluteFilePath()), false);
        }
    }
    finishOutput(*staged, ok);
}

std::unique_ptr<StagedFile> OsgEarthConvThread::beginOutput()
{
    auto staged = std::make_unique<StagedFile>(outUrl);
    if (staged->isValid())
        return staged;
    say(tr("No file can be written beside %1: nothing was written.").arg(outUrl));
    return nullptr;
}

void OsgEarthConvThread::finishOutput(StagedFile& staged, bool ok)
{
    if (!ok)
        say(tr("%1 could not be written: it was left as it was.").arg(outUrl));
    if (!staged.finish(ok, stopping()))
        say(tr("%1 could not be replaced: nothing was written.").arg(outUrl));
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
    std::unique_ptr<StagedFile> staged;
    if (same(output, first) || same(output, second)) {
        // Merged in place: the output takes the tiles of the other input.
        other = same(output, first) ? inUrl2 : inUrl;
    } else {
        // Any other existing output was confirmed for replacing in the save
        // dialog; it is replaced once the merged store is done.
        staged = beginOutput();
        if (!staged)
            return;
        target = staged->path();
        QFile::remove(target);
        if (!QFile::copy(larger, target)) {
            say(tr("%1 could not be copied: nothing was written.").arg(larger));
            staged->discard();
            return;
        }
    }
    bool ok = inUrl != inUrl2;
    if (ok) {
        std::unique_ptr<Store> out = openMBTiles(target);
        std::unique_ptr<Store> in = out->isOpen() ? openTileKeys(other) : nullptr;
        ok = in != nullptr;
        if (ok && staged)
            out->setMetaData("name", outputName());
        if (ok)
            mergeTiles(*in, *out, other);
    }
    if (staged)
        finishOutput(*staged, ok || inUrl == inUrl2);
    else if (!ok)
        say(tr("%1 could not be merged into %2.").arg(other, outUrl));
}

namespace {

// The format names a store's tiles are kept in: "jpeg" is "jpg", "tiff" is "tif".
std::string tileFormatOf(const MBTiles& store)
{
    const std::string f = osgEarth::toLower(store.getMetaData("format"));
    return f == "jpeg" ? "jpg" : f == "tiff" ? "tif" : f;
}

// The four numbers of a "bounds" text; false when it holds no box.
bool boundsOf(const std::string& text, double box[4])
{
    const std::vector<std::string> parts = splitQuoted(text);
    if (parts.size() != 4)
        return false;
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        box[i] = QString::fromStdString(parts[i]).trimmed().toDouble(&ok);
        if (!ok)
            return false;
    }
    return box[0] < box[2] && box[1] < box[3];
}

} // namespace

void OsgEarthConvThread::mergeTiles(Store& in, Store& out, const QString& inPath)
{
    // Tiles in another format are decoded and stored anew in the output's,
    // so that its "format" describes every tile it holds.
    const std::string inFormat = tileFormatOf(in), outFormat = tileFormatOf(out);
    const bool convert = !inFormat.empty() && !outFormat.empty() && inFormat != outFormat;
    int replaced = 0, converted = 0, lost = 0, done = 0;
    for (size_t i = 0; i < keys.size() && !stopping(); ++i) {
        reportTile(static_cast<int>(i));
        const TileKey& k = keys[i];
        const bool had = !out.getStrBuffer(k.x, k.y, k.level).empty();
        bool stored = false;
        if (convert) {
            osg::ref_ptr<osg::Image> image = in.getImage(k.x, k.y, k.level);
            stored = image.valid() && out.putImage(k.x, k.y, k.level, image.get());
            converted += stored ? 1 : 0;
        } else {
            stored = out.putStrBuffer(k.x, k.y, k.level, in.getStrBuffer(k.x, k.y, k.level), true);
        }
        if (!stored)
            ++lost;
        else if (had)
            ++replaced;
        ++done;
    }
    // The merged store covers both boxes.
    double a[4], b[4];
    if (boundsOf(out.getMetaData("bounds"), a) && boundsOf(in.getMetaData("bounds"), b))
        out.setMetaData("bounds", boundsText(std::min(a[0], b[0]), std::min(a[1], b[1]), std::max(a[2], b[2]),
                                             std::max(a[3], b[3])));
    const QString name = QFileInfo(inPath).fileName();
    if (converted > 0)
        say(tr("%1 tiles of %2 were stored as %3 in place of %4.")
                .arg(converted)
                .arg(name, QString::fromStdString(outFormat), QString::fromStdString(inFormat)));
    if (replaced > 0)
        say(tr("%1 tiles of %2 replaced the tiles stored at the same places.").arg(replaced).arg(name));
    if (lost > 0)
        say(tr("%1 of %2 tiles of %3 could not be merged.").arg(lost).arg(done).arg(name));
    if (stopping() && done < static_cast<int>(keys.size()))
        say(tr("The merge was stopped after %1 of %2 tiles of %3.").arg(done).arg(keys.size()).arg(name));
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
    // The store is named after the chosen file, not the one it is written to.
    argv = CSLAddString(argv, "-co");
    argv = CSLAddString(argv, ("NAME=" + outputName()).c_str());
    const std::string in = osgDB::getSysTextCode(utf8(inUrl));
    GDALDatasetH input = GDALOpenEx(in.c_str(), GDAL_OF_RASTER | GDAL_OF_VERBOSE_ERROR, nullptr, nullptr, nullptr);
    if (!input) {
        CSLDestroy(argv);
        return false;
    }
    // The user confirmed replacing an existing output in the save dialog; the
    // new store takes its place when done. GDAL's driver does not write over
    // a store, so it gets a fresh name.
    std::unique_ptr<StagedFile> staged = beginOutput();
    const QString temp = staged ? staged->path() : QString();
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
    if (staged)
        finishOutput(*staged, ok);
    return ok;
}
