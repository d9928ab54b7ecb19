/*
 * Turns file names requested through osgDB into terrain nodes. The two name functions pack an
 * engine id, a generation and a tile key into a name; readNode unpacks it, finds the engine by id
 * and has it build the nodes. osgDB routes such names here once install has run.
 */
#include "TilePagerLoader.h"

#include <osgEarth/TerrainEngineNode>

#include <osgDB/FileNameUtils>
#include <osgDB/Registry>

#include <cstdio>
#include <mutex>

namespace osgEarth {
namespace Drivers {
namespace Quorvia {

void TilePagerLoader::install()
{
    // Engines may call this repeatedly and from several threads; call_once keeps a second loader
    // out of the registry.
    static std::once_flag once;
    std::call_once(once, [] { osgDB::Registry::instance()->addReaderWriter(new TilePagerLoader()); });
}

std::string TilePagerLoader::childrenFileName(unsigned engineId, unsigned generation, const TileKey& parent)
{
    // Engine 3, generation 2, tile 5/10/7 gives "3_2_5_10_7.osgearth_quorvia_tile". readNode scans
    // the numbers in this same order, so both must change together.
    return std::to_string(engineId) + "_" + std::to_string(generation) + "_" + std::to_string(parent.getLOD()) + "_" +
           std::to_string(parent.getTileX()) + "_" + std::to_string(parent.getTileY()) + "." + extension();
}

std::string TilePagerLoader::rootFileName(unsigned engineId, unsigned generation, const TileKey& root)
{
    return "root_" + childrenFileName(engineId, generation, root);
}

TilePagerLoader::TilePagerLoader()
{
    supportsExtension(extension(), "Terrain tiles built by the globe engine");
}

osgDB::ReaderWriter::ReadResult TilePagerLoader::readNode(const std::string& fileName,
                                                          const osgDB::Options* options) const
{
    (void)options;
    if (!acceptsExtension(osgDB::getLowerCaseFileExtension(fileName)))
        return ReadResult::FILE_NOT_HANDLED;
    const std::string name = osgDB::getSimpleFileName(osgDB::getNameLessExtension(fileName));
    unsigned id = 0, generation = 0, lod = 0, x = 0, y = 0;
    char tail = 0;
    const bool root = name.compare(0, 5, "root_") == 0;
    // The trailing %c catches leftovers: "3_2_5_10_7" converts five items, "3_2_5_10_7x" six, and
    // is refused.
    if (std::sscanf(name.c_str() + (root ? 5 : 0), "%u_%u_%u_%u_%u%c", &id, &generation, &lod, &x, &y, &tail) != 5)
        return ReadResult::FILE_NOT_HANDLED;
    // A request may outlast its engine, so a missing one is an ordinary failure; the reference
    // keeps a found one alive during the build.
    osg::ref_ptr<TerrainEngineNode> engine = TerrainEngineNode::findEngine(id);
    if (!engine.valid() || !engine->getMap())
        return ReadResult::FILE_NOT_FOUND;
    const TileKey parent(lod, x, y, engine->getMap()->getProfile());
    if (root) {
        osg::ref_ptr<osg::Node> surface = engine->createRootSurface(parent, generation);
        return surface.valid() ? ReadResult(surface.get()) : ReadResult::FILE_NOT_FOUND;
    }
    osg::ref_ptr<osg::Node> children = engine->createChildren(parent, generation);
    if (!children.valid())
        return ReadResult::FILE_NOT_FOUND;
    return ReadResult(children.get());
}

} // namespace Quorvia
} // namespace Drivers
} // namespace osgEarth
