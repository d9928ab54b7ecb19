/*
 * Hands the arguments of one export to a BackgroundTask and ties the progress dialog to its cancel
 * request. The downloader is held as a bare pointer and must outlive the run, while the map node
 * is kept by reference count. A stop travels through the progress callback shared by the dialog,
 * the task and the downloader.
 */
#include "MapDownloaderThread.h"

#include "MapDownloader.h"

#include <QDialog>

namespace PackageQt {

MapDownloaderThread::MapDownloaderThread(MapDownloader* downloader, osgEarth::MapNode* mapNode,
                                         const std::string& destination,
                                         const std::vector<osgEarth::GeoExtent>& extents, const std::string& earthFile,
                                         bool overwrite, const std::string& extension)
    : QObject(nullptr), _downloader(downloader), _mapNode(mapNode), _destination(destination), _extents(extents),
      _earthFile(earthFile), _overwrite(overwrite), _extension(extension)
{
    // Read once here, so the callback must be set on the downloader before this object is built.
    ExportProgressCallback* progress = _downloader ? _downloader->getProgressCallback() : nullptr;
    if (progress) {
        _task.setProgressCallback(progress);
        // The direct connection runs requestStop at once in the thread that emits rejected,
        // without waiting for an event loop.
        if (progress->getProgressDlg())
            connect(progress->getProgressDlg(), &QDialog::rejected, this, &MapDownloaderThread::requestStop,
                    Qt::DirectConnection);
    }
    connect(&_task, &BackgroundTask::finished, this,
            [this](BackgroundTask::Outcome outcome) { emit finished(outcome); });
}

MapDownloaderThread::~MapDownloaderThread()
{
    // A run still going is stopped and waited for by the task, which goes
    // first; the map node is let go after it.
}

bool MapDownloaderThread::start()
{
    return _task.start([this](osgEarth::ProgressCallback&) { run(); });
}

bool MapDownloaderThread::wait(int msecs)
{
    return _task.wait(msecs);
}

bool MapDownloaderThread::isFinished() const
{
    return _task.isFinished();
}

void MapDownloaderThread::requestStop()
{
    // The dialog is also rejected when the finished run closes it.
    ExportProgressCallback* progress = _downloader ? _downloader->getProgressCallback() : nullptr;
    // Cancelling after completion would mark a finished run as cancelled.
    if (progress && !progress->isComplete())
        progress->cancel();
}

void MapDownloaderThread::run()
{
    if (_downloader)
        _downloader->downloadMaps(_mapNode.get(), _destination, _extents, _earthFile, _overwrite, _extension);
}

} // namespace PackageQt
