#pragma once
// The worker of the tile store conversion dialog: its dispatcher picks the
// conversion routine for the run's input and output kinds. Everything a run
// needs is handed over before it starts; the worker touches no widget and
// reports through its signals only (queued to the dialog).
#include "BackgroundTask.h"
#include "StagedFile.h"
#include "TilesBound.h"
#include "VisitedFolders.h"

#include <QString>
#include <QStringList>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <osgEarth/Profile>
#include <osgEarth/TileSource>
#include <osgEarthUtil/MBTiles>

class GDALDataset;
class OsgEarthConvDlg;

// The tile rectangle of one level, rows counted from the south.
typedef PackageQt::TilesBound TileRegion;

class OsgEarthConvThread : public BackgroundTask
{
    Q_OBJECT
public:
    struct TileKey
    {
        int x = 0, y = 0, level = 0;
    };
    typedef osgEarth::Util::MBTiles Store;

    explicit OsgEarthConvThread(OsgEarthConvDlg* dialog, QObject* parent = nullptr);
    ~OsgEarthConvThread() override;

    // Starts run() on the worker (false while a run is under way).
    bool start();

    // Set by the dialog before it starts the worker.
    void setRun(const QString& inPath, const QString& inPath2, const QString& outPath, const QString& inKind,
                const QString& outKind, const QString& format, const QStringList& formats);
    const QString& inputPath() const { return inUrl; }
    const QString& inputKind() const { return inType; }
    const QString& outputKind() const { return outType; }
    const QString& chosenFormat() const { return format; }

    // Asks the run to stop at its next tile (what was written stays valid).
    void requestStop()
    {
        stopRequested = true;
        cancel();
    }
    bool stopping() const { return stopRequested; }

    // --- steps shared by the routines ---
    void convertTiles();
    bool collectTileFiles();
    const QStringList& tileFiles() const { return fileList; }
    std::unique_ptr<Store> openTileKeys(const QString& path);
    const std::vector<TileKey>& tileKeys() const { return keys; }
    int copiedTiles() const { return copied; }
    // What the last run could not do (tiles lost, inputs refused), one line
    // each; empty when it did all it was asked.
    const QString& problemText() const { return problem; }

    static std::unique_ptr<Store> openMBTiles(const QString& path);
    // Whether two stores' metadata agree (raster or feature store).
    static bool compareHeaders(const Store* a, const Store* b);
    // The key of a tile file below root: "<level>/<x>/<y>.<suffix>"; false
    // when the rest of the path is not three parts.
    static bool keyFromPath(const QString& file, const QString& root, TileKey& key);
    // The mosaic's spatial reference text.
    static std::string profileWkt(const osgEarth::Profile* profile);

    // --- the routines (virtual so that tests can watch the dispatcher) ---
    virtual void convertTmsToMbtiles(osgEarth::TileSource* source);
    virtual void convertTfsToMbtiles();
    virtual void convertMbtilesToTms(osgEarth::TileSource* source, Store* store);
    virtual void convertMbtilesToTfs(Store* store);
    virtual void mergeMbtiles();
    virtual void convertMbtilesToBigTif(osgEarth::TileSource* source, Store* store);
    virtual void convertTmsToBigTif(osgEarth::TileSource* source);
    virtual bool convertBigTifToMbtiles();

    void stitchStoreLevel(const TileRegion& region, const std::string& sample, const std::string& mosaicPath,
                          const osgEarth::Profile* profile, Store* store);
    void stitchFolderLevel(const TileRegion& region, const std::string& tileRoot, const std::string& mosaicPath,
                           const std::string& suffix, const osgEarth::Profile* profile);
    // Writes the mosaic of one level: the sample (closed here) gives the
    // size, bands and type; every tile openTile opens (null where there is
    // none) is copied into its place, until the run stops.
    using TileOpener = std::function<GDALDataset*(uint64_t x, uint64_t y)>;
    void stitchLevel(const TileRegion& region, GDALDataset* sample, const std::string& mosaicPath,
                     const osgEarth::Profile* profile, const TileOpener& openTile);
    static void copyTileIntoMosaic(GDALDataset* tile, GDALDataset* mosaic, int column, int row);

signals:
    void endOsgEarthConvThread();
    void setProgressBarMax(int max);
    void setProgressBarVal(int value);

protected:
    void run();

private:
    void walk(const QString& folder, const QString& root);
    // A store is written under a fresh name beside the output (made here)
    // and takes the output's place when its run ends: a finished run
    // replaces the output, a stopped one only where there was none before
    // (what was written stays valid), a failed one never.
    std::unique_ptr<StagedFile> beginOutput();
    void finishOutput(StagedFile& staged, bool ok);
    // The name stored in an output store's metadata: the chosen file's.
    std::string outputName() const;
    void say(const QString& line);
    // Puts every tile of in (its keys loaded) into out and says what was lost or changed.
    void mergeTiles(Store& in, Store& out, const QString& inPath);
    VisitedFolders walked;
    void reportTile(int index);

    OsgEarthConvDlg* dialog;
    QString inUrl, inUrl2, outUrl;
    QString inType, outType;
    QStringList formats;
    QString format;
    QString problem;
    QStringList fileList;
    int copied = 0;
    std::vector<TileKey> keys;
    std::atomic<bool> stopRequested{false};
};
