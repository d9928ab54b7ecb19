// Fuzz target: MBTiles stores (SQLite files), through the store and the
// "mbtiles" driver.
#include "FuzzSupport.h"

#include <osgEarth/Profile>
#include <osgEarth/TileSource>
#include <osgEarthUtil/MBTiles>

// Saves the input as a file and reads it by two routes: first directly through the MBTiles store,
// then through a tile source made by the driver. A file that the store cannot open still goes on
// to the driver.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    quorvia_fuzz::setUp();
    const std::string path = quorvia_fuzz::scratchFile("input.mbtiles", data, size);
    if (path.empty())
        return 0;
    {
        // The store lives only in this block, so it is destroyed before the driver opens the same
        // path.
        osgEarth::Util::MBTiles store(path, osgEarth::Util::MBTiles::MODE_READ);
        if (store.isOpen()) {
            store.getMetaData("format");
            store.getMetaData("bounds");
            const auto keys = store.getKeys();
            // Reads at most four tiles, so a store listing thousands of keys costs no more than
            // one with four.
            for (size_t i = 0; i < keys.size() && i < 4; ++i)
                store.getStrBuffer(keys[i].x, keys[i].y, keys[i].level);
            store.getImage(0, 0, 0);
            int lo = 0, hi = 0;
            store.computeLevels(lo, hi);
        }
    }
    osgEarth::Config conf("image");
    conf.add("driver", "mbtiles");
    conf.add("filename", path);
    osg::ref_ptr<osgEarth::TileSource> source =
        osgEarth::TileSourceFactory::create(osgEarth::TileSourceOptions(osgEarth::ConfigOptions(conf)));
    if (source.valid() && source->open(osgEarth::TileSource::MODE_READ).isOK() && source->getProfile()) {
        osg::ref_ptr<osg::Image> image = source->createImage(osgEarth::TileKey(0, 0, 0, source->getProfile()));
    }
    return 0;
}
