/*
 * Reads the terrain block of a config into typed options and writes it back on top of the base
 * class's config.
 */
#include <osgEarth/MapNodeOptions>

#include "OptionsWriting.h"

namespace osgEarth {

MapNodeOptions::MapNodeOptions(const ConfigOptions& options) : ConfigOptions(options)
{
    fromConfig(_conf);
}

void MapNodeOptions::mergeConfig(const Config& conf)
{
    fromConfig(conf);
}

void MapNodeOptions::fromConfig(const Config& conf)
{
    // A config without the block leaves the earlier terrain options in place, which matters when
    // merging.
    if (conf.hasChild("terrain"))
        _terrainOptions = TerrainOptions(conf.child("terrain"));
}

Config MapNodeOptions::getConfig() const
{
    Config conf = ConfigOptions::getConfig();
    if (_terrainOptions.isSet())
        OptionsWriting::writeBlock(conf, _terrainOptions.get().getConfig());
    return conf;
}

} // namespace osgEarth
