/*
 * Lets osgDB load and save .earth map documents, from files or streams. Reading goes through
 * readObject(), which has MapDocument build a Map; readNode() calls it and wraps that Map in a
 * MapNode. Writing takes a Map through writeObject(), or a node for which a map node can be found
 * through writeNode(). A failed status from MapDocument becomes an osgDB result with the status
 * text as its message.
 */
#include <osgEarth/ReaderWriterEarth>

#include <osgEarth/MapDocument>
#include <osgEarth/MapNode>
#include <osgEarth/URI>

#include <osgDB/FileNameUtils>
#include <osgDB/FileUtils>
#include <osgDB/Registry>

namespace osgEarth {

ReaderWriterEarth::ReaderWriterEarth()
{
    supportsExtension("earth", "osgEarth map document");
}

osgDB::ReaderWriter::ReadResult ReaderWriterEarth::readObject(const std::string& fileName,
                                                              const osgDB::Options* options) const
{
    // FILE_NOT_HANDLED, unlike an error message, tells osgDB that another plugin may try the file.
    if (!acceptsExtension(osgDB::getLowerCaseFileExtension(fileName)))
        return ReadResult::FILE_NOT_HANDLED;
    const std::string path = osgDB::findDataFile(fileName, options);
    if (path.empty())
        return ReadResult::FILE_NOT_FOUND;
    osg::ref_ptr<Map> map;
    const Status s = MapDocument::read(path, map);
    if (s.isError())
        return ReadResult(s.toString());
    // The result holds its own reference, so the Map outlives the local ref_ptr.
    return ReadResult(map.get());
}

osgDB::ReaderWriter::ReadResult ReaderWriterEarth::readObject(std::istream& in, const osgDB::Options* options) const
{
    osg::ref_ptr<Map> map;
    // A stream has no path of its own, so the context is made from the options.
    const Status s = MapDocument::read(in, URIContext(options), map);
    if (s.isError())
        return ReadResult(s.toString());
    return ReadResult(map.get());
}

namespace {

// The map node of a read result holding a Map; other results pass through.
osgDB::ReaderWriter::ReadResult toMapNode(const osgDB::ReaderWriter::ReadResult& result)
{
    // Failed reads carry no object, so the cast gives null and their status is returned unchanged.
    // getObject() is not const, hence the const_cast.
    Map* map = dynamic_cast<Map*>(const_cast<osgDB::ReaderWriter::ReadResult&>(result).getObject());
    if (!map)
        return result;
    return osgDB::ReaderWriter::ReadResult(new MapNode(map));
}

} // namespace

osgDB::ReaderWriter::ReadResult ReaderWriterEarth::readNode(const std::string& fileName,
                                                            const osgDB::Options* options) const
{
    return toMapNode(readObject(fileName, options));
}

osgDB::ReaderWriter::ReadResult ReaderWriterEarth::readNode(std::istream& in, const osgDB::Options* options) const
{
    return toMapNode(readObject(in, options));
}

osgDB::ReaderWriter::WriteResult ReaderWriterEarth::writeObject(const osg::Object& object, const std::string& fileName,
                                                                const osgDB::Options*) const
{
    if (!acceptsExtension(osgDB::getLowerCaseFileExtension(fileName)))
        return WriteResult::FILE_NOT_HANDLED;
    // Objects other than a Map are declined rather than reported as errors, which leaves them to
    // other writers.
    const Map* map = dynamic_cast<const Map*>(&object);
    if (!map)
        return WriteResult::FILE_NOT_HANDLED;
    const Status s = MapDocument::write(map, fileName);
    return s.isOK() ? WriteResult(WriteResult::FILE_SAVED) : WriteResult(s.toString());
}

osgDB::ReaderWriter::WriteResult ReaderWriterEarth::writeObject(const osg::Object& object, std::ostream& out,
                                                                const osgDB::Options*) const
{
    // There is no file name here, so the object's type is the only thing that decides whether it
    // is handled.
    const Map* map = dynamic_cast<const Map*>(&object);
    if (!map)
        return WriteResult::FILE_NOT_HANDLED;
    const Status s = MapDocument::write(map, out);
    return s.isOK() ? WriteResult(WriteResult::FILE_SAVED) : WriteResult(s.toString());
}

namespace {

// The map node in or above a node written as a document.
const MapNode* mapNodeOf(const osg::Node& node)
{
    // findMapNode() takes a non-const node; the result is handed on as const.
    return MapNode::findMapNode(const_cast<osg::Node*>(&node));
}

osgDB::ReaderWriter::WriteResult toWriteResult(const Status& s)
{
    return s.isOK() ? osgDB::ReaderWriter::WriteResult(osgDB::ReaderWriter::WriteResult::FILE_SAVED)
                    : osgDB::ReaderWriter::WriteResult(s.toString());
}

} // namespace

osgDB::ReaderWriter::WriteResult ReaderWriterEarth::writeNode(const osg::Node& node, const std::string& fileName,
                                                              const osgDB::Options*) const
{
    if (!acceptsExtension(osgDB::getLowerCaseFileExtension(fileName)))
        return WriteResult::FILE_NOT_HANDLED;
    const MapNode* mapNode = mapNodeOf(node);
    // Past the extension check this format was plainly asked for, so a node without a map is an
    // error with a message, not a file left to other plugins.
    if (!mapNode || !mapNode->getMap())
        return WriteResult("No map node to write as a map document");
    // The map node's document settings are written along with the map; writeObject() has only the
    // map to pass.
    return toWriteResult(MapDocument::write(mapNode->getMap(), mapNode->getDocumentConfig(), fileName));
}

osgDB::ReaderWriter::WriteResult ReaderWriterEarth::writeNode(const osg::Node& node, std::ostream& out,
                                                              const osgDB::Options*) const
{
    const MapNode* mapNode = mapNodeOf(node);
    if (!mapNode || !mapNode->getMap())
        return WriteResult("No map node to write as a map document");
    return toWriteResult(MapDocument::write(mapNode->getMap(), mapNode->getDocumentConfig(), out));
}

namespace {
// Registers the reader/writer while the engine is loaded.
osgDB::RegisterReaderWriterProxy<ReaderWriterEarth> s_earthProxy;
} // namespace

} // namespace osgEarth
