/*
 * Runs the dialog's convertSystem() as a background task and passes the task's finished signal on
 * as endMapTilerThread.
 */
#include "MapTilerThread.h"

#include "MapTilerDlg.h"

MapTilerThread::MapTilerThread(MapTilerDlg* dialog, QObject* parent) : BackgroundTask(parent), dialog(dialog)
{
    connect(this, &BackgroundTask::finished, this, &MapTilerThread::endMapTilerThread);
}

MapTilerThread::~MapTilerThread()
{
    // The worker calls into the dialog through this object, so it must have ended first.
    stopAndWait();
}

bool MapTilerThread::start()
{
    return BackgroundTask::start([this](osgEarth::ProgressCallback&) { run(); });
}

void MapTilerThread::run()
{
    dialog->convertSystem();
}
