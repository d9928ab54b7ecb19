// Tile packager benchmark: a generated 7326 x 7283 RGB GeoTIFF (EPSG:4326,
// smooth gradients) packaged as one "gdal" image layer into a TMS folder of
// PNG tiles, levels 0-7, on as many visitor threads as processors, against
// gdal2tiles.py (-p geodetic --tmscompatible -z 0-7 --processes=N -w none)
// on the same input. Prints both times, whether the tile sets match and the
// mean absolute pixel difference where both tiles are opaque.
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
#include <QDirIterator>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>

#include <gdal_priv.h>

#include <cmath>
#include <cstdio>
#include <set>
#include <thread>
#include <vector>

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
    const std::string ours = (work + "/ours").toStdString();
    engine.downloadMaps(node.get(), ours, {extent}, "", true, "png");
    std::printf("packager: %.2f s with %u threads\n", engine.getExportTime(), threads);

    const QString peer = work + "/peer";
    const double peerSeconds = bench::runPeer(input, peer, threads);
    bench::compareWithPeer(QString::fromStdString(ours) + "/bench", peer, engine.getExportTime(), peerSeconds);
    return 0;
}
