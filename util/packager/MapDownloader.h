#pragma once

#include "ExportProgressCallback.h"
#include "TilesBound.h"

#include <set>

#include <osgEarth/GeoExtent>
#include <osgEarth/MapNode>
#include <osgEarth/ModelLayer>
#include <osgEarth/Profile>
#include <osgEarth/TileKey>

#include <osg/Timer>

#include <QString>
#include <QStringList>

#include <cstdint>
#include <string>
#include <vector>

class GDALDataset;

namespace PackageQt {

/**
 * Exports the visible layers of a map for one extent and a range of levels:
 * image and elevation layers as TMS folders ("tms"), MBTiles stores
 * ("mbtiles") or a GeoTIFF mosaic per level ("tif"), vector tiles of server
 * feature layers ("tfs" and "tif"), and optionally a new map document over
 * the exported TMS folders. Runs on a worker thread (MapDownloaderThread).
 */
class MapDownloader
{
public:
    enum ProcessingMode
    {
        MODE_SINGLE = 0,
        MODE_MULTITHREADED = 1
    };

    MapDownloader();
    ~MapDownloader();
    MapDownloader(const MapDownloader&) = delete;
    MapDownloader& operator=(const MapDownloader&) = delete;

    void setDBOptions(const std::string& options) { _dbOptions = options; }
    const std::string& getDBOptions() const { return _dbOptions; }
    void setMaxLevel(uint32_t level) { _maxLevel = level; }
    uint32_t getMaxLevel() const { return _maxLevel; }
    void setMinLevel(uint32_t level) { _minLevel = level; }
    uint32_t getMinLevel() const { return _minLevel; }
    void setKeepEmpties(bool keep) { _keepEmpties = keep; }
    bool getKeepEmpties() const { return _keepEmpties; }
    void setThreadsNum(uint32_t n) { _threadsNum = n; }
    uint32_t getThreadsNum() const { return _threadsNum; }
    void setProcessingMode(ProcessingMode mode) { _processingMode = mode; }
    ProcessingMode getProcessingMode() const { return _processingMode; }
    void setDriver(const std::string& driver) { _driver = driver; }
    const std::string& getDriver() const { return _driver; }
    void setProgressCallback(ExportProgressCallback* progress) { _progress = progress; }
    ExportProgressCallback* getProgressCallback() const { return _progress.get(); }
    double getExportTime() const { return _exportTime; }
    // Image tiles of the last run that could not be encoded or written, the
    // tiles its mosaics refused included.
    unsigned getNumFailedTiles() const { return _failedTiles; }
    // Levels of the last run whose GeoTIFF mosaic was not written: too large
    // for GDAL's sizes, without a readable sample tile, or refused by GDAL.
    unsigned getNumSkippedMosaics() const { return _skippedMosaics; }
    // Whether the last run was cancelled, and how far it got: the layer it
    // stopped in ("name (i of n)", empty when it stopped between layers) and
    // that layer's tiles done and to do. A stopped TMS layer gets no
    // "tms.xml": its folder does not read as a complete store.
    bool wasCanceled() const { return isCanceled(); }
    const std::string& getStoppedLayer() const { return _stoppedLayer; }
    double getStoppedTiles() const { return _stoppedTiles; }
    double getStoppedTotal() const { return _stoppedTotal; }
    const osgEarth::GeoExtent& getExtent() const { return _extent; }

    int downloadMaps(osgEarth::MapNode* mapNode, const std::string& destination,
                     const std::vector<osgEarth::GeoExtent>& extents, const std::string& earthFile, bool overwrite,
                     const std::string& extension);

    // --- rules of a run, shared with the export dialog's estimate ---

    // Layer levels for the requested map levels: the map level equivalent to
    // layer level 0 is subtracted, each clamped at 0.
    static void layerLevels(const osgEarth::Profile* mapProfile, const osgEarth::Profile* layerProfile,
                            uint32_t minLevel, uint32_t maxLevel, double& layerMin, double& layerMax);
    // The extent clamped to the Mercator latitudes when a globe map exports to a Mercator layer.
    static osgEarth::GeoExtent clampForLayer(const osgEarth::GeoExtent& extent, bool mapProjected,
                                             const osgEarth::SpatialReference* layerSRS);
    // Applies data extents to a layer's extent and levels (union, largest maximum level).
    static void applyDataExtents(const osgEarth::DataExtentList& dataExtents, osgEarth::GeoExtent& extent,
                                 double& layerMin, double& layerMax);
    // The earth file name of a run ("" for none; ".earth" appended when missing).
    static std::string earthFileName(const std::string& earthFile);
    // The tiling profile of a model layer that reads vector tiles from a
    // server ("features" driver "xyz" or "tfs" with a server URL); null for
    // any other layer. features receives the layer's "features" block.
    static osg::ref_ptr<const osgEarth::Profile> featureTilingProfile(osgEarth::ModelLayer* layer,
                                                                      osgEarth::Config& features);
    // A layer name as a safe file name: no path separators, no "..", not ".".
    static std::string safeFileName(const std::string& name);
    // The safe name of a layer's folder, made unique among those taken
    // (compared ignoring case: "a/b" and "a_b" get "a_b" and "a_b_2"); the
    // name returned is taken too.
    static std::string layerFolderName(const std::string& name, std::set<std::string>& taken);

    // --- the GeoTIFF mosaics of a level ---
    void findDirFile(const QString& folder, const QString& root, const QString& suffix, int minLevel, int maxLevel);
    std::vector<TilesBound> getTilesBounds(const std::string& layerFolder, const std::string& extension, int minLevel,
                                           int maxLevel);
    std::string existTileBound(TilesBound& bound, const std::string& layerFolder, const std::string& extension,
                               bool& found);
    void combineTiles(TilesBound bound, const std::string& layerFolder, const std::string& mosaicPath,
                      const std::string& extension, const osgEarth::Profile* profile);
    void writeTiles(GDALDataset* mosaic, TilesBound bound, const std::string& layerFolder, const std::string& extension,
                    const osgEarth::TileKey& key);
    // Copies one tile into the mosaic at a tile column and row (offsets from
    // the bound's corner). False when the mosaic refuses it (a tile without
    // bands, of an unsupported sample size, with more bands than the mosaic,
    // reaching past its edge, or a failed read or write).
    static bool saveBitmapBuffered(GDALDataset* tile, GDALDataset* mosaic, int columnOffset, int rowOffset);
    static std::string fileWKT(const osgEarth::Profile* profile);
    static std::vector<double> geoTransform(const osgEarth::Profile* profile, const TilesBound& bound, int tileWidth,
                                            int tileHeight);
    // A new GeoTIFF mosaic of a level ("BIGTIFF" IF_SAFER, LZW, tiled) for
    // the bound's tiles of a sample's size, bands and type, georeferenced in
    // the profile; an existing file at the path is replaced. Null when it
    // cannot be made (too large for GDAL's sizes included).
    static GDALDataset* createMosaic(const TilesBound& bound, const std::string& mosaicPath, int tileWidth,
                                     int tileHeight, int bands, int dataType, const osgEarth::Profile* profile);
    const QStringList& getTileFiles() const { return _tileFiles; }

    // Writes the new map's document (private in use; public for its test).
    void writeEarthFile(const osgEarth::Map* map, const std::string& path);

private:
    // The phases of downloadMaps, sharing the state of the run.
    struct ExportRun;
    enum class LayerOutcome;
    // One terrain layer's share of a run: its folder, extent, levels and status text.
    struct LayerJob
    {
        const osgEarth::Profile* profile = nullptr;
        std::string folderName;
        osgEarth::GeoExtent extent;
        double minLevel = 0, maxLevel = 0;
        std::string status;
    };
    // Resets the results of the last run; the start time of this one.
    osg::Timer_t beginRun(osgEarth::MapNode* mapNode, ExportRun& run);
    // The new document, write options, tile visitor and packager of a run.
    void prepareOutput(const std::string& earthFile, bool overwrite, ExportRun& run);
    static bool isExportedTerrainLayer(osgEarth::TerrainLayer* layer);
    void exportTerrainLayers(ExportRun& run);
    LayerOutcome exportTerrainLayer(osgEarth::TerrainLayer* layer, unsigned i, unsigned n, ExportRun& run);
    // TMS folder (and for "tif" the level mosaics); false when cancelled.
    bool packageTmsLayer(osgEarth::TerrainLayer* layer, const LayerJob& job, ExportRun& run);
    void combineLevelMosaics(const LayerJob& job, ExportRun& run);
    // A tile store of the driver (MBTiles and others); false when it cannot be opened.
    bool writeLayerToStore(osgEarth::TerrainLayer* layer, const LayerJob& job, ExportRun& run);
    void addToNewMap(osgEarth::TerrainLayer* layer, const std::string& folderName, ExportRun& run);
    void exportFeatureLayers(ExportRun& run);
    void finishRun(ExportRun& run, osg::Timer_t start);

    bool isCanceled() const;
    // Notes where a cancelled run stopped.
    void noteStop(const std::string& layer);

    std::string _dbOptions;
    uint32_t _maxLevel = UINT32_MAX;
    uint32_t _minLevel = 0;
    osgEarth::GeoExtent _extent;
    bool _keepEmpties = false;
    uint32_t _threadsNum = 1;
    ProcessingMode _processingMode = MODE_SINGLE;
    std::string _driver;
    int32_t _combinedTiles = 0;
    osg::ref_ptr<ExportProgressCallback> _progress;
    double _exportTime = 0.0;
    unsigned _failedTiles = 0;
    unsigned _skippedMosaics = 0;
    std::string _stoppedLayer;
    double _stoppedTiles = 0.0, _stoppedTotal = 0.0;
    osg::ref_ptr<osgEarth::MapNode> _mapNode;
    QStringList _tileFiles;
};

} // namespace PackageQt
