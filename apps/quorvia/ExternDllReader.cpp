/*
 * Lets osgDB load a display file as an empty group that carries only the file's name and path;
 * install() puts one such reader into the registry.
 */
#include "ExternDllReader.h"

#include <osg/Group>
#include <osgDB/FileNameUtils>
#include <osgDB/FileUtils>
#include <osgDB/Registry>

ExternDllReader::ExternDllReader()
{
    supportsExtension("externdll", "VAPS XT display (placeholder)");
}

osgDB::ReaderWriter::ReadResult ExternDllReader::readNode(const std::string& file, const osgDB::Options* options) const
{
    // This answer leaves the registry free to try other readers for the file.
    if (!acceptsExtension(osgDB::getLowerCaseFileExtension(file))) {
        return ReadResult::FILE_NOT_HANDLED;
    }
    const std::string path = osgDB::findDataFile(file, options);
    if (path.empty() || !osgDB::fileExists(path)) {
        return ReadResult::FILE_NOT_FOUND;
    }
    osg::ref_ptr<osg::Group> node = new osg::Group;
    node->setName("VAPS XT display " + osgDB::getStrippedName(path));
    node->addDescription(path);
    // release() gives up the reference without deleting the node, and the ReadResult takes its
    // own.
    return node.release();
}

void ExternDllReader::install()
{
    static bool installed = false;
    if (!installed) {
        osgDB::Registry::instance()->addReaderWriter(new ExternDllReader);
        installed = true;
    }
}
