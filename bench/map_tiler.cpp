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
    timer.restart();
    const int rc = QProcess::execute("gdal2tiles.py", {"-p", "geodetic", "--tmscompatible", "-z", "0-7",
                                                       QString("--processes=%1").arg(threads), "-w", "none",
                                                       QString::fromStdString(input), peer});
    const double peerSeconds = timer.elapsed() / 1000.0;
    std::printf("gdal2tiles.py: %.2f s (exit %d)\n", peerSeconds, rc);

    const std::set<QString> a = bench::pngTiles(ours), b = bench::pngTiles(peer);
    std::printf("tiles: %zu ours, %zu peer, same set: %s\n", a.size(), b.size(), a == b ? "yes" : "no");
    double sum = 0, worst = 0;
    long long samples = 0;
    for (const QString& t : a) {
        if (!b.count(t))
            continue;
        long long n = 0;
        const double d = bench::opaqueDifference((ours + "/" + t).toStdString(), (peer + "/" + t).toStdString(), n);
        if (d < 0 || n == 0)
            continue;
        sum += d;
        samples += n;
        worst = std::max(worst, d / n);
    }
    std::printf("mean absolute difference: %.3f (worst tile %.3f)\n", samples ? sum / samples : 0.0, worst);
    std::printf("speed-up over the peer: %.2f x\n", oursSeconds > 0 ? peerSeconds / oursSeconds : 0.0);
    return 0;
}
