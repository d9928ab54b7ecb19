/*
 * Turns command-line arguments into a scene group, accepting the loaded files only if a map node
 * is found among them, and supplies the usage text.
 */
#include <osgEarthUtil/MapNodeHelper>

#include <osgEarth/MapNode>
#include <osgEarth/Notify>

#include <osgDB/ReadFile>

namespace osgEarth {
namespace Util {

osg::Group* MapNodeHelper::load(osg::ArgumentParser& args) const
{
    osg::ref_ptr<osg::Node> node = osgDB::readRefNodeFiles(args);
    if (!node.valid()) {
        OE_WARN << "No map document could be loaded from the command line" << std::endl;
        return nullptr;
    }
    if (!MapNode::findMapNode(node.get())) {
        OE_WARN << "The files given hold no map node" << std::endl;
        return nullptr;
    }
    // release() gives up this function's reference without deleting the group, so the caller must
    // take ownership.
    osg::ref_ptr<osg::Group> root = new osg::Group();
    root->addChild(node.get());
    return root.release();
}

std::string MapNodeHelper::usage() const
{
    return "    file.earth            : the map document to show\n"
           "    --help                : shows this text\n";
}

} // namespace Util
} // namespace osgEarth
