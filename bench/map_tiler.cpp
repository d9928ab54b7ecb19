// Map tiler benchmark: the tile packager benchmark's generated GeoTIFF tiled
// by the map tiler into a TMS folder of PNG tiles, levels 0-7, on as many
// visitor threads as processors, against gdal2tiles.py (-p geodetic
// --tmscompatible -z 0-7 --processes=N -w none) on the same input, both as
// whole processes (ours is this program started again with --child), twice
// each, alternately. Prints both times, peak resident memory (the peer's
// summed over its processes), whether the tile sets match (rows from the
// south) and the mean absolute pixel difference where both are opaque.
//
//   ./bin/bench_map_tiler [work folder]
#include "MapTilerDlg.h"
#include "ProgressReporter.h"
#include "TileBenchSupport.h"

#include <osgDB/Options>
#include <osgEarth/Config>
#include <osgEarth/TileSource>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cstdio>
#include <cstring>
#include <string>
#include <thread>

namespace {

// The map tiler's run, the whole of a child process.
int tile(const std::string& input, const std::string& out, unsigned threads)
{
    QElapsedTimer timer;
    timer.start();
    osgEarth::Config conf;
    conf.set("driver", "gdal");
    conf.set("url", input);
    MapTilerDlg::RunSettings run;
    run.input = osgEarth::TileSourceFactory::create(osgEarth::TileSourceOptions(osgEarth::ConfigOptions(conf)));
    run.input->open(osgEarth::TileSource::MODE_READ, new osgDB::Options);
    run.outPath = out + "/tms.xml";
    run.outDriver = "tms";
    run.format = "png";
    run.minLevel = 0;
    run.maxLevel = 7;
    run.threads = threads;
    osg::ref_ptr<osgEarth::ProgressCallback> progress = new osgEarth::ProgressCallback;
    const MapTilerDlg::RunResult result = MapTilerDlg::tile(run, progress.get());
    std::printf("map tiler: %.2f s, %u tiles written, %u failed, %u threads\n", timer.elapsed() / 1000.0,
                result.written, result.failed, threads);
    return result.failed == 0 && result.error.isEmpty() ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    return bench::tilingBenchMain(argc, argv, tile, "", 0.0);
}
