#pragma once

#include "BackgroundTask.h"

#include <osgEarth/GeoExtent>
#include <osgEarth/MapNode>

#include <QObject>

#include <string>
#include <vector>

namespace PackageQt {

class MapDownloader;

// Runs one export (MapDownloader::downloadMaps) away from the GUI thread, on
// a BackgroundTask. A rejected or cancelled progress dialog asks the run to
// stop; finished() arrives on the GUI thread once downloadMaps returned.
class MapDownloaderThread : public QObject
{
    Q_OBJECT
public:
    MapDownloaderThread(MapDownloader* downloader, osgEarth::MapNode* mapNode, const std::string& destination,
                        const std::vector<osgEarth::GeoExtent>& extents, const std::string& earthFile, bool overwrite,
                        const std::string& extension);
    ~MapDownloaderThread() override;

    // Starts the run on the worker (false while one runs).
    bool start();

    // Waits at most msecs for the run to end (true when none runs). The
    // worker's progress calls wait for the GUI thread: serve its events
    // between waits.
    bool wait(int msecs = -1);

    // Whether the last run has ended.
    bool isFinished() const;

    // Asks the run to stop at its next cancel test (any thread).
    void requestStop();

signals:
    // The run ended; outcome Cancelled when a stop was asked for.
    void finished(BackgroundTask::Outcome outcome);

protected:
    // The worker's run: downloadMaps with the values given to the constructor.
    void run();

private:
    MapDownloader* _downloader;
    osg::ref_ptr<osgEarth::MapNode> _mapNode;
    std::string _destination;
    std::vector<osgEarth::GeoExtent> _extents;
    std::string _earthFile;
    bool _overwrite;
    std::string _extension;
    BackgroundTask _task;
};

} // namespace PackageQt
