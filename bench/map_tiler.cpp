// Map tiler benchmark: the tile packager benchmark's generated GeoTIFF tiled
// by the map tiler into a TMS folder of PNG tiles, levels 0-7, on as many
// visitor threads as processors, against gdal2tiles.py (-p geodetic
// --tmscompatible -z 0-7 --processes=N -w none) on the same input. Prints
// both times, whether the tile sets match (rows from the south) and the mean
// absolute pixel difference where both tiles are opaque.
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
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>
#include <thread>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    GDALAllRegister();
    QTemporaryDir temp;
    const QString work = argc > 1 ? QString(argv[1]) : temp.path();
    QDir().mkpath(work);
    const unsigned threads = std::max(1u, std::thread::hardware_concurrency());
    std::printf("generating the input in %s\n", work.toUtf8().constData());
    const std::string input = bench::makeGradientRaster(work);

    QElapsedTimer timer;
    timer.start();
    osgEarth::Config conf;
    conf.set("driver", "gdal");
    conf.set("url", input);
    MapTilerDlg::RunSettings run;
    run.input = osgEarth::TileSourceFactory::create(osgEarth::TileSourceOptions(osgEarth::ConfigOptions(conf)));
    run.input->open(osgEarth::TileSource::MODE_READ, new osgDB::Options);
    const QString ours = work + "/ours";
    run.outPath = (ours + "/tms.xml").toStdString();
    run.outDriver = "tms";
    run.format = "png";
    run.minLevel = 0;
    run.maxLevel = 7;
    run.threads = threads;
    osg::ref_ptr<PackageQt::ProgressReporter> progress = new PackageQt::ProgressReporter;
    MapTilerDlg::tile(run, progress.get());
    const double oursSeconds = timer.elapsed() / 1000.0;
    std::printf("\nmap tiler: %.2f s with %u threads\n", oursSeconds, threads);

    const QString peer = work + "/peer";
    const double peerSeconds = bench::runPeer(input, peer, threads);
    bench::compareWithPeer(ours, peer, oursSeconds, peerSeconds);
    return 0;
}
