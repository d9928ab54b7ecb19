#pragma once
// The map tiler: tiles one raster data set (a file, or a folder of files)
// that GDAL reads into a TMS folder or an MBTiles store, as imagery or
// elevation, over an optional extent and a level range, on several threads.
// The dialog gathers the run's settings when it starts; the worker tiles
// with them and touches no widget.
#include "BaseDialog.h"

#include <QString>
#include <osg/ref_ptr>
#include <osgEarth/GeoExtent>
#include <osgEarth/Progress>
#include <osgEarth/TerrainLayer>
#include <osgEarth/TileSource>

#include <memory>
#include <string>

class BackgroundTask;
class MapTilerThread;

namespace Ui {
class MapTilerDlg;
}

class MapTilerDlg : public BaseDialog
{
    Q_OBJECT
public:
    // What names the input: the URL text, and with Dir Mode the folder's
    // file extensions.
    struct SourceRequest
    {
        QString url;
        bool folder = false;
        QString extensions;
        bool operator==(const SourceRequest& o) const
        {
            return url == o.url && folder == o.folder && extensions == o.extensions;
        }
    };

    // What one run works with, gathered on the GUI thread when it starts.
    struct RunSettings
    {
        // The source opened for the form, or null: the run opens request.
        osg::ref_ptr<osgEarth::TileSource> input;
        SourceRequest request;
        std::string outPath;   // UTF-8
        std::string outDriver; // "tms" or "mbtiles"
        std::string format;    // "tif" for elevation
        bool elevation = false;
        unsigned minLevel = 0, maxLevel = 3;
        bool useExtent = false;
        double minLon = -180, minLat = -90, maxLon = 180, maxLat = 90;
        unsigned threads = 5;
    };

    // What a run did: tiles written, tiles the output refused (a format that
    // cannot hold the image, a full disk), and why nothing was tiled at all.
    struct RunResult
    {
        unsigned written = 0;
        unsigned failed = 0;
        bool stopped = false; // cancelled before every tile was done
        QString error;
    };

    explicit MapTilerDlg(QWidget* parent = nullptr);
    // Asks a run under way to stop at its next tile and waits for it.
    ~MapTilerDlg() override;

    // The whole tiling of the gathered run; runs on the worker thread.
    void convertSystem();
    // The tiling of a run; progress receives the visitor's progress and may stop it.
    static RunResult tile(const RunSettings& run, osgEarth::ProgressCallback* progress);
    // The result of the last run (read once it ended).
    const RunResult& lastResult() const { return result; }

    // The source the form names; null when it cannot be opened. It opens on
    // the calling thread; the dialog itself opens its source off the GUI
    // thread (see requestSource).
    osgEarth::TileSource* getInputTileSource();
    // Opens a source; null when it cannot be opened. A folder is read only
    // when the request asks for one (Dir Mode).
    static osg::ref_ptr<osgEarth::TileSource> openSource(const SourceRequest& request);
    // The source opened for the form as it stands; null while it opens or
    // when it cannot be opened.
    osgEarth::TileSource* inputSource() const { return source.get(); }
    // Whether a source is being opened.
    bool isOpeningSource() const { return openAnswered < openAsked; }
    const QString& outputPath() const { return outPath; }
    const RunSettings& runSettings() const { return run; }
    MapTilerThread* worker() const { return thread; }

    // Narrows a level range to a source's data extents.
    static void getMinMaxLevel(const osgEarth::TileSource* source, unsigned& minLevel, unsigned& maxLevel);

public slots:
    void on_chooseParhPushButton_clicked();
    void on_urlLineEdit_textChanged(const QString& text);
    // The user has finished the path (Enter, or the field lost focus).
    void on_urlLineEdit_editingFinished();
    void on_convertPushButton_clicked();
    void on_optionsPushButton_clicked();
    void on_dirCheckBox_clicked(bool checked);
    void on_inFormatComboBox_currentTextChanged(const QString& text);
    void on_cancelPushButton_clicked();
    void on_endMapTilerThread();

protected:
    // The file dialogs and the desktop's file browser; tests answer them.
    virtual QString chooseOpenFile(const QString& start);
    virtual QString chooseFolder(const QString& start);
    virtual QString chooseSaveFile(const QString& start, const QString& filter);
    virtual void openFolder(const QString& folder);
    // Tells the user what went wrong in a run.
    virtual void showProblem(const QString& text);

private:
    // The output store at path (the run's file, or the one staged for it).
    static osgEarth::TileSource* getOutputTileSource(const RunSettings& run, const osgEarth::TileSource* input,
                                                     const std::string& path);
    static osgEarth::TerrainLayer* getTerrainLayer(osgEarth::TileSource* source, bool elevation);
    SourceRequest formRequest() const;
    // Opens the form's source on the opener's thread; the held source
    // follows when it has opened, unless the form changed meanwhile.
    void requestSource();
    // Starts the open asked for last when the opener is free.
    void startPendingOpen();
    void takeSource(int id, const SourceRequest& request, const osg::ref_ptr<osgEarth::TileSource>& opened);

    Ui::MapTilerDlg* ui;
    MapTilerThread* thread = nullptr;
    QString outPath;
    osg::ref_ptr<osgEarth::TileSource> source;
    SourceRequest sourceRequest; // what source answers
    // One open at a time; of those asked for meanwhile only the last runs.
    struct SourceOpen
    {
        int id = 0;
        SourceRequest request;
        // Written by the opener, read here once it has finished.
        std::shared_ptr<osg::ref_ptr<osgEarth::TileSource>> opened;
    };
    BackgroundTask* opener = nullptr;
    SourceOpen opening, pendingOpen;     // the running open; the next (id 0: none)
    int openAsked = 0, openAnswered = 0; // numbers of the opens asked for and answered
    RunSettings run;
    RunResult result;
    osg::ref_ptr<osgEarth::ProgressCallback> progress;
};
