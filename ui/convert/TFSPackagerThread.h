#pragma once
// The TFS packager's worker: packages the dialog's feature source into the
// chosen folder with its own copy of the packager, on a BackgroundTask.
#include "BackgroundTask.h"

#include <osg/ref_ptr>
#include <osgEarth/Progress>
#include <osgEarthFeatures/FeatureSource>
#include <osgEarthUtil/TFSPackager>

#include <string>

class TFSPackagerThread : public BackgroundTask
{
    Q_OBJECT
public:
    explicit TFSPackagerThread(QObject* parent = nullptr);
    // Asks a packaging under way to stop and waits for it.
    ~TFSPackagerThread() override;

    // Set before the worker starts. The worker keeps its own reference to
    // the source, so a source opened meanwhile cannot free it.
    void setPackage(const osgEarth::Util::TFSPackager& packager, osgEarth::Features::FeatureSource* source,
                    const std::string& destination, const std::string& layerName, const std::string& description);
    const osgEarth::Util::TFSPackager& getPackager() const { return packager; }
    osgEarth::Features::FeatureSource* getFeatureSource() const { return featureSource.get(); }
    const std::string& getDestination() const { return destination; }

    // Starts run() on the worker (false while a packaging is under way).
    bool start();
    void requestStop();

signals:
    void endTFSPackagerThread();

protected:
    void run();

private:
    osgEarth::Util::TFSPackager packager;
    osg::ref_ptr<osgEarth::Features::FeatureSource> featureSource;
    std::string destination;
    std::string layerName;
    std::string description;
    osg::ref_ptr<osgEarth::ProgressCallback> progress;
};
