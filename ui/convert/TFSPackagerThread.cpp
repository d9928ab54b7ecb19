/*
 * Runs an osgEarth packager on a background task. setPackage() stores the inputs and a progress
 * callback, start() launches run(), and requestStop() cancels through that same callback.
 */
#include "TFSPackagerThread.h"

TFSPackagerThread::TFSPackagerThread(QObject* parent) : BackgroundTask(parent)
{
    connect(this, &BackgroundTask::finished, this, &TFSPackagerThread::endTFSPackagerThread);
}

TFSPackagerThread::~TFSPackagerThread()
{
    // Cancelling first keeps the wait short; the members run() uses must outlive it.
    requestStop();
    stopAndWait();
}

bool TFSPackagerThread::start()
{
    return BackgroundTask::start([this](osgEarth::ProgressCallback&) { run(); });
}

void TFSPackagerThread::setPackage(const osgEarth::Util::TFSPackager& p, osgEarth::Features::FeatureSource* source,
                                   const std::string& dest, const std::string& name, const std::string& text)
{
    packager = p;
    featureSource = source;
    destination = dest;
    layerName = name;
    description = text;
    // A new callback for each package, so an earlier cancel does not stop the next run.
    progress = new osgEarth::ProgressCallback;
    packager.setProgressCallback(progress.get());
    // The task's cancel and outcome follow the packager's callback.
    setProgressCallback(progress.get());
}

void TFSPackagerThread::requestStop()
{
    // There is no callback until setPackage() has been called.
    if (progress.valid())
        progress->cancel();
}

void TFSPackagerThread::run()
{
    if (featureSource.valid())
        packager.package(featureSource.get(), destination, layerName, description);
}
