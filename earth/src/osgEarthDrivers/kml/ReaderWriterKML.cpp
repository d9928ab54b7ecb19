// osgDB's reader of KML documents (".kml") and KMZ archives (".kmz").
// The map node to draw on and the KML settings come as the plug-in data
// "osgEarth::MapNode" and "osgEarth::KMLOptions" of the read's options; a
// ProgressCallback as "osgEarth::ProgressCallback" lets the read be
// cancelled (it stops at its next element or placemark).

#include "KMLReader.h"

#include <osgEarth/MapNode>
#include <osgEarth/Progress>

#include <osgDB/FileNameUtils>
#include <osgDB/FileUtils>
#include <osgDB/Registry>

namespace osgEarth {
namespace Drivers {

namespace {

class ReaderWriterKML : public osgDB::ReaderWriter
{
public:
    ReaderWriterKML()
    {
        supportsExtension("kml", "KML document");
        supportsExtension("kmz", "KMZ archive (zipped KML)");
    }

    const char* className() const override { return "KML/KMZ reader"; }

    ReadResult readObject(const std::string& path, const Options* options) const override
    {
        return readNode(path, options);
    }

    ReadResult readNode(const std::string& location, const Options* options) const override
    {
        const std::string ext = osgDB::getLowerCaseFileExtension(location);
        if (!acceptsExtension(ext))
            return ReadResult::FILE_NOT_HANDLED;
        const std::string path = osgDB::findDataFile(location, options);
        if (path.empty())
            return ReadResult::FILE_NOT_FOUND;
        KMLReader reader(mapNodeOf(options), kmlOptionsOf(options), progressOf(options));
        osg::ref_ptr<osg::Node> node = reader.readFile(path, options);
        if (!node.valid())
            return ReadResult(reader.error());
        return ReadResult(node.get());
    }

    ReadResult readNode(std::istream& in, const Options* options) const override
    {
        KMLReader reader(mapNodeOf(options), kmlOptionsOf(options), progressOf(options));
        const std::string referrer = options ? options->getDatabasePathList().empty()
                                                   ? std::string()
                                                   : options->getDatabasePathList().front() + "/doc.kml"
                                             : std::string();
        osg::ref_ptr<osg::Node> node = reader.read(in, referrer, options);
        if (!node.valid())
            return ReadResult(reader.error());
        return ReadResult(node.get());
    }

private:
    static MapNode* mapNodeOf(const Options* options)
    {
        if (!options)
            return nullptr;
        return static_cast<MapNode*>(const_cast<void*>(options->getPluginData("osgEarth::MapNode")));
    }

    static ProgressCallback* progressOf(const Options* options)
    {
        if (!options)
            return nullptr;
        return static_cast<ProgressCallback*>(const_cast<void*>(options->getPluginData("osgEarth::ProgressCallback")));
    }

    static const KMLOptions* kmlOptionsOf(const Options* options)
    {
        if (!options)
            return nullptr;
        return static_cast<const KMLOptions*>(options->getPluginData("osgEarth::KMLOptions"));
    }
};

// Registers the reader while the engine is loaded.
osgDB::RegisterReaderWriterProxy<ReaderWriterKML> s_kmlProxy;

} // namespace

} // namespace Drivers
} // namespace osgEarth
