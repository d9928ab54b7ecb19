#pragma once
// Fixtures of the tile packager tests: a generated world GeoTIFF, a map node
// over it, and a catcher for the folder the packager asks the desktop to open.
#include <osgEarth/MapNode>

#include <QObject>
#include <QString>
#include <QUrl>

#include <string>

namespace quorvia_test {

// A 64 x 32 RGB GeoTIFF over the whole world (EPSG:4326) with gradients.
std::string makeWorldGeoTiff(const QString& folder);

// A map node whose map holds one "gdal" image layer named name over path.
osg::ref_ptr<osgEarth::MapNode> makeGdalMapNode(const std::string& name, const std::string& path);

// Takes the "file" URLs QDesktopServices would open, while it lives.
class OpenedFolders : public QObject
{
    Q_OBJECT
public:
    OpenedFolders();
    ~OpenedFolders() override;
    QList<QUrl> urls;

public slots:
    void open(const QUrl& url);
};

} // namespace quorvia_test
