// Tile packager benchmark: a generated 7326 x 7283 RGB GeoTIFF (EPSG:4326,
// smooth gradients, no overviews) packaged as one "gdal" image layer into a
// TMS folder of PNG tiles, levels 0-7, on as many visitor threads as
// processors, against gdal2tiles.py (-p geodetic --tmscompatible -z 0-7
// --processes=N -w none) on the same input. Both run as whole processes
// (ours is this program started again with --child), twice each,
// alternately; the packager's run begins with its one-second pause, which
// is counted (and taken off in a second figure). Prints both times, peak
// resident memory (the peer's summed over its processes), whether the tile
// sets match and the mean absolute pixel difference where both are opaque.
//
//   ./bin/bench_tile_packager [work folder]
#include "MapDownloader.h"
#include "TileBenchSupport.h"

#include <osgEarth/ImageLayer>
#include <osgEarth/Map>
#include <osgEarth/MapNode>
#include <osgEarth/SpatialReference>

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <gdal_priv.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <thread>

namespace {

// The packager's run, the whole of a child process.
int package(const std::string& input, const std::string& out, unsigned threads)
{
    osgEarth::Config c;
    c.set("name", "bench");
    c.set("driver", "gdal");
    c.set("url", input);
    osg::ref_ptr<osgEarth::Map> map = new osgEarth::Map;
    map->addLayer(new osgEarth::ImageLayer(osgEarth::ImageLayerOptions(osgEarth::ConfigOptions(c))));
    osg::ref_ptr<osgEarth::MapNode> node = new osgEarth::MapNode(map.get());

    PackageQt::MapDownloader engine;
    engine.setDriver("tms");
    engine.setMinLevel(0);
    engine.setMaxLevel(7);
    engine.setThreadsNum(threads);
    const osgEarth::GeoExtent extent(osgEarth::SpatialReference::create("wgs84"), -12.3456, -8.7654, 27.8901, 31.2345);
    engine.downloadMaps(node.get(), out, {extent}, "", true, "png");
    std::printf("packager: %.2f s after its pause, %u threads\n", engine.getExportTime(), threads);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    return bench::tilingBenchMain(argc, argv, package, "/bench", 1.0);
}
