/*
 * Exports the terrain and feature layers of a map for one extent and a range of levels, and can
 * write an earth file over the result. downloadMaps runs the phases in a fixed order and passes
 * one ExportRun through them. The packager and the visitor in it are shared, so a layer has to set
 * its own folder, extent and levels before it runs them. Depending on the driver, terrain goes
 * through the TMS packager or into a tile store. A cancel is polled between steps, and a cancelled
 * run writes no earth file.
 */
#include "MapDownloader.h"

#include "ElevationTileHandler.h"
#include "FeatureTileHandler.h"
#include "FeatureXYZTileHandler.h"
#include "ImageTileHandler.h"

#include <osgEarth/ElevationLayer>
#include <osgEarth/ImageLayer>
#include <osgEarth/Map>
#include <osgEarth/ModelLayer>
#include <osgEarth/Registry>
#include <osgEarth/StringUtils>
#include <osgEarth/TileVisitor>
#include <osgEarth/URI>
#include <osgEarth/XmlUtils>
#include <osgEarthFeatures/FeatureModelSource>
#include <osgEarthFeatures/FeatureProfile>
#include <osgEarthFeatures/FeatureSource>
#include <osgEarthUtil/TMSPackager>

#include <osgDB/FileNameUtils>
#include <osgDB/FileUtils>
#include <osgDB/Options>

#include <OpenThreads/Thread>
#include <osg/Timer>

#include <QDesktopServices>
#include <QUrl>

#include <SysTextCode.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <iostream>

namespace PackageQt {

namespace {

// The latitude in degrees where the square world of spherical Mercator ends; the projection itself
// runs to infinity at the poles.
const double kMercatorLatitude = 85.05112877980659;

} // namespace

MapDownloader::MapDownloader() = default;

MapDownloader::~MapDownloader()
{
    _mapNode = nullptr;
    _progress = nullptr;
}

bool MapDownloader::isCanceled() const
{
    // Without a progress callback a run can't be cancelled; with one, a dialog that has gone
    // counts as a cancel too.
    return _progress.valid() && _progress->isDlgCancle();
}

void MapDownloader::noteStop(const std::string& layer)
{
    // Keeps the layer a cancelled run stopped in, with the counts of the last progress report, or
    // zeros when there is no callback.
    _stoppedLayer = layer;
    _stoppedTiles = _progress.valid() ? _progress->getPackagedCount() : 0.0;
    _stoppedTotal = _progress.valid() ? _progress->getPackagingTotal() : 0.0;
}

void MapDownloader::layerLevels(const osgEarth::Profile* mapProfile, const osgEarth::Profile* layerProfile,
                                uint32_t minLevel, uint32_t maxLevel, double& layerMin, double& layerMax)
{
    // The map level that matches level 0 of the layer. With an offset of 1, map levels 3 to 10
    // become layer levels 2 to 9; without both profiles the levels are taken over as they are.
    const double offset =
        mapProfile && layerProfile ? static_cast<double>(mapProfile->getEquivalentLOD(layerProfile, 0)) : 0.0;
    // An offset above the level would give a negative result, so it ends at 0: level 0 with offset
    // 1 stays 0.
    layerMin = offset > minLevel ? 0.0 : static_cast<double>(minLevel) - offset;
    layerMax = offset > maxLevel ? 0.0 : static_cast<double>(maxLevel) - offset;
}

osgEarth::GeoExtent MapDownloader::clampForLayer(const osgEarth::GeoExtent& extent, bool mapProjected,
                                                 const osgEarth::SpatialReference* layerSRS)
{
    // Clamping in degrees makes sense just for a map that isn't projected, and is needed just for
    // a Mercator layer; other extents pass unchanged.
    if (mapProjected || !layerSRS || !layerSRS->isMercator() || !extent.isValid())
        return extent;
    // An extent from -90 to 90 degrees becomes about -85.05 to 85.05, while one inside these
    // limits keeps its latitudes.
    return osgEarth::GeoExtent(extent.getSRS(), extent.west(), std::max(extent.south(), -kMercatorLatitude),
                               extent.normalizeX(extent.east()), std::min(extent.north(), kMercatorLatitude));
}

void MapDownloader::applyDataExtents(const osgEarth::DataExtentList& dataExtents, osgEarth::GeoExtent& extent,
                                     double& layerMin, double& layerMax)
{
    // A layer that states no data extents keeps the requested extent and levels.
    if (dataExtents.empty())
        return;
    osgEarth::GeoExtent all;
    unsigned maxLevel = 0;
    for (const osgEarth::DataExtent& de : dataExtents) {
        if (!all.isValid())
            all = de;
        else
            all.expandToInclude(de);
        maxLevel = std::max(maxLevel, de.maxLevel().get());
    }
    // Data ending at level 14 cuts levels 5 to 18 down to 5 to 14. A deepest level of 0 sets no
    // limit.
    if (maxLevel > 0 && maxLevel < layerMax)
        layerMax = maxLevel;
    // Keeps the range in order after the cut: levels 16 to 18 over data ending at 14 become 14 to
    // 14.
    layerMin = std::min(layerMin, layerMax);
    extent = all.isValid() && extent.isValid() ? all.intersectionSameSRS(extent) : osgEarth::GeoExtent();
    if (!extent.isValid())
        extent = dataExtents.front();
}

std::string MapDownloader::earthFileName(const std::string& earthFile)
{
    // Any folder in the given name is dropped, so "plans/city" becomes "city.earth". "City.EARTH"
    // stays as it is, "a.tar" becomes "a.tar.earth", and an empty name stays empty.
    std::string name = osgDB::getSimpleFileName(earthFile);
    if (!name.empty() && osgEarth::toLower(osgDB::getFileExtension(name)) != "earth")
        name += ".earth";
    return name;
}

osg::ref_ptr<const osgEarth::Profile> MapDownloader::featureTilingProfile(osgEarth::ModelLayer* layer,
                                                                          osgEarth::Config& features)
{
    using namespace osgEarth;
    // A null result tells the caller to pass over the layer. The features argument is filled after
    // this check and the next one, so it may be set even when the result is null.
    if (!layer || !layer->getVisible() || !layer->getEnabled())
        return nullptr;
    const Config lc = layer->getConfig();
    if (lc.value("driver") == "simple")
        return nullptr;
    features = lc.child("features");
    const std::string url = features.value("url"), driver = features.value("driver");
    // Tiles are fetched one by one from a server, so a source without a server address is left
    // out.
    if ((driver != "xyz" && driver != "tfs") || !osgDB::containsServerAddress(url))
        return nullptr;
    // The layer's own source, opened with the layer: asking the server again
    // here would cost a request per call (the export dialog calls this at
    // every change of its levels and bounds).
    const auto* modelSource = dynamic_cast<const Features::FeatureModelSource*>(layer->getModelSource());
    const Features::FeatureSource* source = modelSource ? modelSource->getFeatureSource() : nullptr;
    if (!source || !source->getFeatureProfile())
        return nullptr;
    return source->getFeatureProfile()->getProfile();
}

std::string MapDownloader::safeFileName(const std::string& name)
{
    std::string out = name;
    // Separators and colons would split the name or give it a drive: "a/b:c" becomes "a_b_c".
    for (char& c : out)
        if (c == '/' || c == '\\' || c == ':')
            c = '_';
    // Turns ".." into "__", so the name can't lead to the parent folder; "..." becomes "__.".
    for (std::string::size_type at = out.find(".."); at != std::string::npos; at = out.find("..", at))
        out.replace(at, 2, "__");
    // An empty name or "." would mean the destination folder itself.
    if (out.empty() || out == ".")
        out = "_";
    return out;
}

std::string MapDownloader::layerFolderName(const std::string& name, std::set<std::string>& taken)
{
    const std::string safe = safeFileName(name);
    const auto lower = [](std::string text) {
        // tolower is undefined for negative values, which a plain char can hold for non-ASCII
        // text, hence the unsigned parameter.
        std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::tolower(c)); });
        return text;
    };
    std::string folder = safe;
    // Names are compared in lower case, because some file systems treat "Roads" and "roads" as one
    // folder. After "Roads", a layer called "roads" gets "roads_2".
    for (int n = 2; taken.count(lower(folder)); ++n)
        folder = safe + "_" + std::to_string(n);
    taken.insert(lower(folder));
    return folder;
}

// The state of one downloadMaps run shared by its phases.
struct MapDownloader::ExportRun
{
    // Not owned, and null when no map node was given; the layer phases then have nothing to
    // export.
    osgEarth::Map* map = nullptr;
    std::string destination;
    std::string extension; // as asked for
    std::string workExt;   // as written by the current layer (stays changed for those after it)
    std::string earthPath;
    // Stays null without a map or an earth file name, and no document is written then.
    osg::ref_ptr<osgEarth::Map> newMap;
    osgEarth::Util::TMSPackager packager;
    osg::ref_ptr<osgEarth::TileVisitor> visitor;
    bool mapProjected = false;
    const osgEarth::Profile* mapProfile = nullptr;
    // Every layer writes into a folder of its own below the destination.
    std::set<std::string> takenFolders;
};

// What became of one terrain layer of a run.
enum class MapDownloader::LayerOutcome
{
    Exported, // counted; the new document gets its layer
    Skipped,  // not exported, not counted
    Stopped   // the run stops
};

int MapDownloader::downloadMaps(osgEarth::MapNode* mapNode, const std::string& destination,
                                const std::vector<osgEarth::GeoExtent>& extents, const std::string& earthFile,
                                bool overwrite, const std::string& extension)
{
    // Lives for this one call, so folder names and the changed extension don't carry over to the
    // next run. The return value is 0 in every case; failures and a stop are told by the members
    // that beginRun resets.
    ExportRun run;
    run.destination = destination;
    run.extension = extension;
    run.workExt = extension;
    const osg::Timer_t start = beginRun(mapNode, run);
    // The first extent is the one exported. An empty list leaves _extent at the value it had.
    if (!extents.empty())
        _extent = extents.front();
    prepareOutput(earthFile, overwrite, run);
    exportTerrainLayers(run);
    exportFeatureLayers(run);
    if (!isCanceled() && run.newMap.valid())
        writeEarthFile(run.newMap.get(), run.earthPath);
    finishRun(run, start);
    return 0;
}

osg::Timer_t MapDownloader::beginRun(osgEarth::MapNode* mapNode, ExportRun& run)
{
    OpenThreads::Thread::microSleep(1000000);
    if (_progress.valid())
        _progress->prepareData();
    // Kept for writeEarthFile, which merges the options of the map node into the document.
    _mapNode = mapNode;
    _exportTime = 0.0;
    // One downloader can run several times, so the results of the last run are cleared here.
    _failedTiles = 0;
    _skippedMosaics = 0;
    _stoppedLayer.clear();
    _stoppedTiles = _stoppedTotal = 0.0;
    // Taken after the pause above, so that second isn't part of the export time.
    const osg::Timer_t start = osg::Timer::instance()->tick();
    run.map = mapNode ? mapNode->getMap() : nullptr;
    return start;
}

void MapDownloader::prepareOutput(const std::string& earthFile, bool overwrite, ExportRun& run)
{
    using namespace osgEarth;
    Map* map = run.map;
    run.earthPath = run.destination + "/" + earthFileName(earthFile);
    if (!earthFile.empty() && map)
        run.newMap = new Map(map->getMapOptions());
    // Decided by the extension asked for, before a layer can change workExt. The options serve the
    // packager here and the tile stores opened later.
    if (run.workExt == "jpg" || run.workExt == "jpeg")
        _dbOptions = "JPEG_QUALITY 80";

    // Two threads or more take the multithreaded visitor; 0 or 1 works through the tiles on the
    // calling thread.
    if (_threadsNum >= 2) {
        _processingMode = MODE_MULTITHREADED;
        osg::ref_ptr<MultithreadedTileVisitor> mt = new MultithreadedTileVisitor;
        mt->setNumThreads(_threadsNum);
        run.visitor = mt;
    } else {
        _processingMode = MODE_SINGLE;
        run.visitor = new TileVisitor;
    }
    osgDB::makeDirectory(osgDB::getSysTextCode(run.destination));
    run.packager.setDestination(run.destination);
    run.packager.setWriteOptions(new osgDB::Options(_dbOptions));
    run.packager.setVisitor(run.visitor.get());
    run.packager.setExtension(run.workExt);
    run.packager.setOverwrite(overwrite);
    // This is the visitor handed to the packager above, so setVisitor must come first for it to
    // receive the progress callback.
    run.packager.getTileVisitor()->setProgressCallback(_progress.get());

    run.mapProjected = map && map->getSRS() && map->getSRS()->isProjected();
    run.mapProfile = map ? map->getProfile() : nullptr;
}

bool MapDownloader::isExportedTerrainLayer(osgEarth::TerrainLayer* layer)
{
    // Used both for counting the layers and for exporting them, so the "2 of 5" in the status
    // follows a single rule.
    return layer->getVisible() && layer->getEnabled() &&
           layer->getTerrainLayerOptions().driver().getDriver() != "features_elevation";
}

void MapDownloader::exportTerrainLayers(ExportRun& run)
{
    std::vector<osg::ref_ptr<osgEarth::TerrainLayer>> layers;
    if (run.map)
        run.map->getLayers(layers);
    // Counts layers before their extents are known. One that is skipped later for lack of a valid
    // extent is still in n, so i may end below it.
    const unsigned n = static_cast<unsigned>(
        std::count_if(layers.begin(), layers.end(),
                      [](const osg::ref_ptr<osgEarth::TerrainLayer>& l) { return isExportedTerrainLayer(l.get()); }));
    unsigned i = 1;
    for (const osg::ref_ptr<osgEarth::TerrainLayer>& layer : layers) {
        // The tfs driver exports feature layers alone, so its terrain loop ends before the first
        // layer.
        if (_driver == "tfs" || isCanceled())
            break;
        const LayerOutcome outcome = exportTerrainLayer(layer.get(), i, n, run);
        if (outcome == LayerOutcome::Stopped)
            break;
        // A skipped layer doesn't use up a number: if the second one is skipped, the third is
        // shown as 2.
        if (outcome == LayerOutcome::Exported)
            ++i;
    }
}

MapDownloader::LayerOutcome MapDownloader::exportTerrainLayer(osgEarth::TerrainLayer* layer, unsigned i, unsigned n,
                                                              ExportRun& run)
{
    using namespace osgEarth;
    const Profile* layerProfile = layer->getProfile();
    // Without a profile there is no tiling to derive levels or extents from.
    if (!layerProfile)
        return LayerOutcome::Skipped;
    LayerJob job;
    job.profile = layerProfile;
    layerLevels(run.mapProfile, layerProfile, _minLevel, _maxLevel, job.minLevel, job.maxLevel);
    // The name is taken before the visibility check, so a hidden layer reserves one as well: a
    // hidden "Roads" makes a later visible "Roads" go to "Roads_2".
    job.folderName = layerFolderName(layer->getName(), run.takenFolders);
    run.packager.setLayerName(job.folderName);
    if (!isExportedTerrainLayer(layer))
        return LayerOutcome::Skipped;

    // The clamp has to come before the transform, since the poles have no finite place in
    // Mercator.
    job.extent = clampForLayer(_extent, run.mapProjected, layerProfile->getSRS()).transform(layerProfile->getSRS());
    applyDataExtents(layer->getDataExtents(), job.extent, job.minLevel, job.maxLevel);
    if (!job.extent.isValid())
        return LayerOutcome::Skipped;

    job.status = layer->getName() + " (" + std::to_string(i) + " of " + std::to_string(n) + ")";
    if (_progress.valid())
        _progress->setStatus(" " + job.status);

    ElevationLayer* elevation = dynamic_cast<ElevationLayer*>(layer);
    if (layer->getConfig().value("driver") == "tdt")
        run.workExt = "png";
    // Comes after the tdt case, so an elevation layer from that driver ends up as tif as well,
    // unless osgb was asked for.
    if (elevation && run.extension != "osgb")
        run.workExt = "tif";
    run.packager.setExtension(run.workExt);

    TileVisitor* visitor = run.visitor.get();
    // The visitor is shared, and without this it would go over the extents of the previous layer
    // again.
    visitor->clearExtents();
    visitor->addExtent(job.extent);
    if (static_cast<double>(_minLevel) > job.maxLevel)
        return LayerOutcome::Skipped;
    visitor->setMinLevel(static_cast<unsigned>(job.minLevel));
    // The tile handlers compare keys with this level and pass over coarser ones.
    visitor->setPackagerMinLevel(static_cast<unsigned>(job.minLevel));
    visitor->setMaxLevel(static_cast<unsigned>(job.maxLevel));

    // The packager path reports a cancel as Stopped. A store reports false just when it can't be
    // created or opened, which skips this layer and lets the run go on; a cancel while it is
    // written still counts as Exported, and the loop in exportTerrainLayers then ends on
    // isCanceled.
    if (_driver == "tms" || _driver == "tif") {
        if (!packageTmsLayer(layer, job, run))
            return LayerOutcome::Stopped;
    } else if (!writeLayerToStore(layer, job, run)) {
        return LayerOutcome::Skipped;
    }
    addToNewMap(layer, job.folderName, run);
    return LayerOutcome::Exported;
}

bool MapDownloader::packageTmsLayer(osgEarth::TerrainLayer* layer, const LayerJob& job, ExportRun& run)
{
    using namespace osgEarth;
    Util::TMSPackager& packager = run.packager;
    // Emptied first, so what the blacklist holds after the run are failures of this layer and not
    // of an earlier one.
    Registry::instance()->clearBlacklist();
    if (layer->getTileSource())
        layer->getTileSource()->getBlacklist()->clear();
    packager.run(layer, run.map);
    // Taken before the second pass, which may report a smaller total of its own.
    if (_progress.valid())
        _progress->setcombineTotal();
    const std::set<std::string> failed = Registry::instance()->getBlacklistedFilenames();
    if (!failed.empty()) {
        // Files still on the blacklist would be refused without a new request, so it is emptied
        // before the failed ones are tried once more.
        Registry::instance()->clearBlacklist();
        if (layer->getTileSource())
            layer->getTileSource()->getBlacklist()->clear();
        packager.run(layer, run.map, failed);
    }
    if (isCanceled()) {
        // Its tiles stay (an export that does not overwrite goes on
        // from them), but no tile map presents them as complete.
        noteStop(job.status);
        std::remove(osgDB::getSysTextCode(run.destination + "/" + job.folderName + "/tms.xml").c_str());
        return false;
    }
    // Written after the cancel check, so a tile map stands for a layer that was worked through to
    // the end.
    packager.writeXML(layer, run.map);
    if (_driver == "tif")
        combineLevelMosaics(job, run);
    return true;
}

void MapDownloader::combineLevelMosaics(const LayerJob& job, ExportRun& run)
{
    const std::string layerFolder = run.destination + "/" + job.folderName + "/";
    std::vector<TilesBound> bounds = getTilesBounds(layerFolder, run.packager.getExtension(),
                                                    static_cast<int>(job.minLevel), static_cast<int>(job.maxLevel));
    const std::string sysFolder = osgDB::getSysTextCode(layerFolder);
    // Reset here and not in the loop, so the count runs on across the levels of this layer.
    _combinedTiles = 0;
    for (const TilesBound& bound : bounds) {
        if (isCanceled())
            break;
        // Each level gets one file beside its tiles, so level 5 becomes 5.tif in the layer's
        // folder.
        const std::string mosaic = sysFolder + std::to_string(bound.level) + ".tif";
        std::cout << "tifPath : " << mosaic << std::endl;
        // Removes the mosaic of an earlier export, so it can't be taken for the new one if
        // combining fails.
        std::remove(mosaic.c_str());
        combineTiles(bound, sysFolder, mosaic, run.packager.getExtension(), job.profile);
    }
}

bool MapDownloader::writeLayerToStore(osgEarth::TerrainLayer* layer, const LayerJob& job, ExportRun& run)
{
    using namespace osgEarth;
    ElevationLayer* elevation = dynamic_cast<ElevationLayer*>(layer);
    ImageLayer* image = dynamic_cast<ImageLayer*>(layer);
    bool ok = true;
    Config conf;
    conf.set("driver", _driver);
    conf.set("format", elevation ? std::string("tif") : run.workExt);
    // Elevation and image stores get different endings: a layer folder "Base" gives Base_dem.db or
    // Base_image.db.
    if (_driver == "mbtiles")
        conf.set("filename", run.destination + "/" + job.folderName + (elevation ? "_dem" : "_image") + ".db");
    conf.set("profile", job.profile->toProfileOptions().getConfig());
    osg::ref_ptr<TileSource> output = TileSourceFactory::create(TileSourceOptions(ConfigOptions(conf)));
    if (output.valid()) {
        // Added before open, so the extent and levels are in place when the store is created.
        output->getDataExtents().push_back(
            DataExtent(job.extent, static_cast<unsigned>(job.minLevel), static_cast<unsigned>(job.maxLevel)));
        osg::ref_ptr<osgDB::Options> writeOptions = new osgDB::Options(_dbOptions);
        ok = !output->open(TileSource::MODE_WRITE | TileSource::MODE_CREATE, writeOptions.get()).isError();
    } else {
        ok = false;
    }
    if (ok) {
        TileVisitor* visitor = run.visitor.get();
        // This reference keeps the handler alive after the visitor lets go of it, as its failed
        // writes are read afterwards.
        osg::ref_ptr<ImageTileHandler> images;
        if (elevation)
            visitor->setTileHandler(new ElevationTileHandler(elevation, output.get(), run.destination));
        else if (image) {
            images = new ImageTileHandler(image, output.get(), run.destination);
            visitor->setTileHandler(images.get());
        }
        visitor->run(job.profile);
        // The visitor outlives the store, and an image handler holds the store by plain pointer,
        // so the handler must not stay attached.
        visitor->setTileHandler(nullptr);
        if (isCanceled())
            noteStop(job.status);
        if (images.valid())
            _failedTiles += images->getNumFailedWrites();
    }
    output = nullptr; // closes the store
    return ok;
}

void MapDownloader::addToNewMap(osgEarth::TerrainLayer* layer, const std::string& folderName, ExportRun& run)
{
    using namespace osgEarth;
    // The new document's layer over the exported folder.
    if (!run.newMap.valid())
        return;
    // The address is resolved against the earth file, so "Base/tms.xml" leads to that folder
    // beside it.
    URI tmsUrl(folderName + "/tms.xml", URIContext(run.earthPath));
    Config lc = layer->getConfig();
    lc.set("driver", "tms");
    lc.set("url", tmsUrl.full());
    // The other settings are copied from the source layer, and its file name would still point to
    // the original data.
    lc.remove("filename");
    lc.set("name", layer->getName());
    if (dynamic_cast<ElevationLayer*>(layer)) {
        ElevationLayerOptions options{ConfigOptions(lc)};
        options.cachePolicy() = CachePolicy::NO_CACHE;
        run.newMap->addLayer(new ElevationLayer(options));
    } else {
        ImageLayerOptions options{ConfigOptions(lc)};
        options.cachePolicy() = CachePolicy::NO_CACHE;
        run.newMap->addLayer(new ImageLayer(options));
    }
}

// Does nothing for drivers other than tfs and tif. With tif the feature tiles come in addition to
// the terrain, with tfs they are the whole export.
void MapDownloader::exportFeatureLayers(ExportRun& run)
{
    using namespace osgEarth;
    // Feature layers from tile servers.
    if (!run.map || (_driver != "tfs" && _driver != "tif"))
        return;
    TileVisitor* visitor = run.visitor.get();
    std::vector<osg::ref_ptr<ModelLayer>> models;
    run.map->getLayers(models);
    for (const osg::ref_ptr<ModelLayer>& layer : models) {
        Config features;
        osg::ref_ptr<const Profile> tilingProfile = featureTilingProfile(layer.get(), features);
        if (!tilingProfile.valid())
            continue;
        const std::string url = features.value("url"), driver = features.value("driver");
        const Profile* tiling = tilingProfile.get();
        double layerMin = 0, layerMax = 0;
        // Levels are converted to the tiling of the server, which may start at another level than
        // the map's.
        layerLevels(run.mapProfile, tiling, _minLevel, _maxLevel, layerMin, layerMax);
        const std::string folderName = layerFolderName(layer->getName(), run.takenFolders);
        run.packager.setLayerName(folderName);
        GeoExtent layerExtent = _extent.transform(tiling->getSRS());
        // Feature sources carry no data extents here: the export extent stands.
        if (!layerExtent.isValid())
            continue;
        visitor->setMinLevel(static_cast<unsigned>(layerMin));
        visitor->setMaxLevel(static_cast<unsigned>(layerMax));
        visitor->setPackagerMinLevel(static_cast<unsigned>(layerMin));
        visitor->clearExtents();
        visitor->addExtent(layerExtent);
        // Just the text "true" switches this on; a missing value leaves it off, and the requested
        // rows are then counted from the south.
        const bool invertY = features.value("invert_y") == "true";
        const std::string folder = run.destination + "/" + folderName + "/";
        // featureTilingProfile lets just tfs and xyz through, so the other branch is xyz.
        if (driver == "tfs")
            visitor->setTileHandler(new FeatureTileHandler(url, folder, invertY));
        else
            visitor->setTileHandler(new FeatureXYZTileHandler(url, folder, invertY));
        visitor->run(tiling);
    }
}

void MapDownloader::finishRun(ExportRun& run, osg::Timer_t start)
{
    // Adds the packager's failed writes to those already counted for image layers written into a
    // store.
    _failedTiles += run.packager.getNumFailedWrites();
    _exportTime = osg::Timer::instance()->delta_s(start, osg::Timer::instance()->tick());
    // Reached after a cancel as well, so the dialog closes and the destination opens in either
    // case.
    if (_progress.valid())
        _progress->complete();
    QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(run.destination)));
}

void MapDownloader::writeEarthFile(const osgEarth::Map* map, const std::string& path)
{
    using namespace osgEarth;
    if (!map)
        return;
    Config options = map->getMapOptions().getConfig();
    // Set by beginRun; without a map node the document carries the map's own options alone.
    if (_mapNode.valid())
        options.merge(_mapNode->getMapNodeOptions().getConfig());
    options.setKey("options");
    // The map's name and kind are attributes of the map element, as in every
    // map document the host ships; inside "options" they would win over the
    // kind a reader asks for (the host's 2D map reads the same document as a
    // projected map).
    Config doc("map");
    for (const char* key : {"name", "type"}) {
        if (options.hasValue(key))
            doc.set(key, options.value(key));
        // Removed after copying, so the value stands in one place of the document.
        options.remove(key);
    }
    doc.set("version", "2");
    doc.add(options);

    std::vector<osg::ref_ptr<TerrainLayer>> layers;
    map->getLayers(layers);
    for (const osg::ref_ptr<TerrainLayer>& layer : layers) {
        Config lc = layer->getConfig();
        lc.remove("name");
        lc.add("name", layer->getName());
        lc.set("enabled", "true");
        lc.set("driver", "tms");
        // addToNewMap makes image and elevation layers and no others, so a layer that isn't an
        // image is elevation.
        lc.setKey(dynamic_cast<ImageLayer*>(layer.get()) ? "image" : "elevation");
        doc.add(lc);
    }
    std::ofstream out(osgDB::getSysTextCode(path), std::ios::out | std::ios::trunc);
    if (!out)
        return;
    osg::ref_ptr<XmlDocument> xml = new XmlDocument(doc);
    xml->store(out);
}

} // namespace PackageQt
