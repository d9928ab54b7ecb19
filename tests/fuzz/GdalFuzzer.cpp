// Fuzz target: raster files opened by the "gdal" driver, one image tile and
// one height field warped from them.
#include "FuzzSupport.h"

#include <osgEarth/Profile>
#include <osgEarth/TileSource>

#include <cpl_vsi.h>
#include <gdal.h>

// Wraps the input as a file in GDAL's in-memory file system, opens that path through an osgEarth
// tile source and asks for the root tile twice, as image and as heights. The path is fixed, so
// each run has to remove the file before it returns.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    quorvia_fuzz::setUp();
    static const bool registered = [] {
        GDALAllRegister();
        return true;
    }();
    (void)registered;
    const char* path = "/vsimem/quorvia-fuzz.tif";
    // FALSE leaves ownership of the bytes with the caller: GDAL reads them in place and must not
    // free them.
    VSILFILE* file = VSIFileFromMemBuffer(path, const_cast<GByte*>(data), static_cast<vsi_l_offset>(size), FALSE);
    if (!file)
        return 0;
    VSIFCloseL(file);
    {
        // This block releases the source, and the tiles made from it, before the file beneath them
        // is unlinked.
        osgEarth::Config conf("image");
        conf.add("driver", "gdal");
        conf.add("url", path);
        conf.add("tile_size", 16);
        osg::ref_ptr<osgEarth::TileSource> source =
            osgEarth::TileSourceFactory::create(osgEarth::TileSourceOptions(osgEarth::ConfigOptions(conf)));
        if (source.valid() && source->open(osgEarth::TileSource::MODE_READ).isOK() && source->getProfile()) {
            const osgEarth::TileKey key(0, 0, 0, source->getProfile());
            osg::ref_ptr<osg::Image> image = source->createImage(key);
            osg::ref_ptr<osg::HeightField> heights = source->createHeightField(key);
        }
    }
    VSIUnlink(path);
    return 0;
}
