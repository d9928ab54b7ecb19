#pragma once
// Reads KML documents and KMZ archives into annotation nodes.

#include <osgEarthDrivers/kml/KMLOptions>

#include <osg/Node>
#include <osgDB/Options>

#include <functional>
#include <istream>
#include <string>

namespace osgEarth {
class MapNode;
class ProgressCallback;
namespace Drivers {

class KMLReader
{
public:
    // With progress, a read cancelled through it stops at its next element
    // or placemark and gives null.
    KMLReader(MapNode* mapNode, const KMLOptions* options, ProgressCallback* progress = nullptr);

    // The scene of a KML text: a group per document or folder, an
    // annotation node per placemark geometry. Null on malformed text, with
    // the reason in error(). referrer is the path relative links start from.
    osg::ref_ptr<osg::Node> read(std::istream& in, const std::string& referrer, const osgDB::Options* dbOptions);
    osg::ref_ptr<osg::Node> readText(const std::string& text, const std::string& referrer,
                                     const osgDB::Options* dbOptions);

    // A ".kml" file, or a ".kmz" archive whose "doc.kml" (else its first
    // ".kml" entry) is read.
    osg::ref_ptr<osg::Node> readFile(const std::string& path, const osgDB::Options* dbOptions);

    const std::string& error() const { return _error; }

    // Images an archive holds, by their path in the document's links.
    typedef std::function<osg::Image*(const std::string& href)> ImageLookup;

private:
    MapNode* _mapNode;
    ProgressCallback* _progress;
    ImageLookup _archiveImages;
    KMLOptions _options;
    std::string _error;
};

} // namespace Drivers
} // namespace osgEarth
