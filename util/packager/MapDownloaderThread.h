#pragma once

#include <osgEarth/GeoExtent>
#include <osgEarth/MapNode>

#include <QThread>

#include <string>
#include <vector>

namespace PackageQt {

class MapDownloader;

// Runs one export (MapDownloader::downloadMaps) away from the GUI thread.
// A rejected or cancelled progress dialog asks the run to stop.
class MapDownloaderThread : public QThread
{
    Q_OBJECT
public:
    MapDownloaderThread(MapDownloader* downloader, osgEarth::MapNode* mapNode, const std::string& destination,
                        const std::vector<osgEarth::GeoExtent>& extents, const std::string& earthFile, bool overwrite,
                        const std::string& extension);
    ~MapDownloaderThread() override;

    // Asks the run to stop at its next cancel test (any thread).
    void requestStop();

protected:
    void run() override;

private:
    MapDownloader* _downloader;
    osg::ref_ptr<osgEarth::MapNode> _mapNode;
    std::string _destination;
    std::vector<osgEarth::GeoExtent> _extents;
    std::string _earthFile;
    bool _overwrite;
    std::string _extension;
};

} // namespace PackageQt
