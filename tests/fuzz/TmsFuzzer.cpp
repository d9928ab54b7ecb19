// Fuzz target: TMS tile maps (tms.xml), opened by the "tms" driver and its
// profile walked as the terrain does at level 0.
#include "FuzzSupport.h"

#include <osgEarth/Profile>
#include <osgEarth/TileSource>

#include <filesystem>

// Stores the input as tms.xml in a folder of its own, opens that folder as a tile source, and uses
// the resulting profile to list the root keys, intersect each data extent at level 0 and fetch one
// image.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    quorvia_fuzz::setUp();
    const std::string folder = quorvia_fuzz::scratchFolder() + "/tms";
    std::error_code ec;
    // The folder must exist before the file is written into it. With ec this call reports failure
    // without throwing, and the empty path returned below ends the run.
    std::filesystem::create_directories(folder, ec);
    if (quorvia_fuzz::scratchFile("tms/tms.xml", data, size).empty())
        return 0;
    osgEarth::Config conf("image");
    conf.add("driver", "tms");
    conf.add("url", folder);
    osg::ref_ptr<osgEarth::TileSource> source =
        osgEarth::TileSourceFactory::create(osgEarth::TileSourceOptions(osgEarth::ConfigOptions(conf)));
    if (!source.valid() || source->open(osgEarth::TileSource::MODE_READ).isError() || !source->getProfile())
        return 0;
    const osgEarth::Profile* profile = source->getProfile();
    std::vector<osgEarth::TileKey> roots;
    profile->getRootKeys(roots);
    for (const osgEarth::DataExtent& e : source->getDataExtents()) {
        std::vector<osgEarth::TileKey> keys;
        profile->getIntersectingTiles(e, 0, keys);
    }
    // front() on an empty vector is undefined, so a profile without root keys skips the image.
    if (!roots.empty()) {
        osg::ref_ptr<osg::Image> image = source->createImage(roots.front());
    }
    return 0;
}
