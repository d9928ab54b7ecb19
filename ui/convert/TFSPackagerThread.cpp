#include "TFSPackagerThread.h"

TFSPackagerThread::TFSPackagerThread(QObject* parent) : QThread(parent) {}

TFSPackagerThread::~TFSPackagerThread()
{
    requestStop();
    wait();
}

void TFSPackagerThread::setPackage(const osgEarth::Util::TFSPackager& p, osgEarth::Features::FeatureSource* source,
                                   const std::string& dest, const std::string& name, const std::string& text)
{
    packager = p;
    featureSource = source;
    destination = dest;
    layerName = name;
    description = text;
    progress = new osgEarth::ProgressCallback;
    packager.setProgressCallback(progress.get());
}

void TFSPackagerThread::requestStop()
{
    if (progress.valid())
        progress->cancel();
}

void TFSPackagerThread::run()
{
    if (featureSource.valid())
        packager.package(featureSource.get(), destination, layerName, description);
    emit endTFSPackagerThread();
}
