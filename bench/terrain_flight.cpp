// Terrain flight benchmark: the bundled default map plus a generated world
// image and elevation grid, flown along a fixed camera path in a 1280 x 720
// view. Prints the rate of tile building, frame times and peak memory. With
// --frames N beyond the 300 frames of the descent, the flight goes on low
// over ever new regions, and the resident memory is printed at checkpoints,
// which shows it staying bounded as expired tiles are released.
//
//   xvfb-run -a -s "-screen 0 1920x1080x24" ./bin/bench_terrain_flight [--frames N] [map.earth]
#include <osgEarth/GeoPoint>
#include <osgEarth/Layer>
#include <osgEarth/Map>
#include <osgEarth/MapDocument>
#include <osgEarth/MapNode>
#include <osgEarth/SpatialReference>
#include <osgEarth/Terrain>

#include <QTemporaryDir>

#include <gdal_priv.h>

#include <osgViewer/Viewer>

#include "BenchSupport.h"

#include <osg/PagedLOD>

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

using namespace osgEarth;

namespace {

const int kDescent = 300;
const int kWidth = 1280, kHeight = 720;

// Counts the tiles that enter the scene.
struct TileCounter : public TerrainCallback
{
    std::atomic<unsigned> count{0};
    void onTileAdded(const TileKey&, osg::Node*, TerrainCallbackContext&) override { ++count; }
};

bool writeWorldTiff(const std::string& path, int width, int height, GDALDataType type, int bands,
                    const std::function<double(double lon, double lat, int band)>& value)
{
    GDALDriver* driver = GetGDALDriverManager()->GetDriverByName("GTiff");
    if (!driver)
        return false;
    char** options = nullptr;
    options = CSLSetNameValue(options, "TILED", "YES");
    GDALDataset* ds = driver->Create(path.c_str(), width, height, bands, type, options);
    CSLDestroy(options);
    if (!ds)
        return false;
    double geo[6] = {-180.0, 360.0 / width, 0.0, 90.0, 0.0, -180.0 / height};
    ds->SetGeoTransform(geo);
    OGRSpatialReference wgs84;
    wgs84.SetWellKnownGeogCS("WGS84");
    ds->SetSpatialRef(&wgs84);
    bool ok = true;
    std::vector<double> row(width);
    for (int b = 1; b <= bands && ok; ++b) {
        GDALRasterBand* band = ds->GetRasterBand(b);
        for (int y = 0; y < height && ok; ++y) {
            const double lat = 90.0 - (y + 0.5) * 180.0 / height;
            for (int x = 0; x < width; ++x)
                row[x] = value(-180.0 + (x + 0.5) * 360.0 / width, lat, b);
            ok = band->RasterIO(GF_Write, 0, y, width, 1, row.data(), width, 1, GDT_Float64, 0, 0) == CE_None;
        }
    }
    GDALClose(ds);
    return ok;
}

// Resident memory now, in MiB.
double residentMiB()
{
    long pages = 0, resident = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(f);
    }
    return resident * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

// Peak resident memory, in MiB: the kernel's high-water mark, or the most
// seen at a checkpoint when that is more (the two count slightly apart).
double s_peakSeen = 0.0;
double peakMiB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    s_peakSeen = std::max(s_peakSeen, residentMiB());
    return std::max(usage.ru_maxrss / 1024.0, s_peakSeen);
}

// Tiles in the scene graph.
struct TileCount : public osg::NodeVisitor
{
    TileCount() : osg::NodeVisitor(TRAVERSE_ALL_CHILDREN) {}
    void apply(osg::PagedLOD& node) override
    {
        ++count;
        traverse(node);
    }
    unsigned count = 0;
};

// The camera at frame i of n. The descent (the first 300 frames, or all of
// them when fewer): from 20 000 km over the Atlantic down to 300 km over
// Asia. Then 300 km up, eastwards 0.15 degrees a frame, swinging between 50
// degrees north and south. Looking down ahead of the flight, north up.
osg::Matrixd viewAt(int i, int n, const SpatialReference* srs)
{
    double lon, lat, alt;
    if (i < kDescent || n <= kDescent) {
        const double t = double(i) / (std::min(n, kDescent) - 1);
        lon = -30.0 + 120.0 * t;
        lat = 10.0 + 30.0 * std::sin(osg::PI * t);
        alt = 2.0e7 * std::pow(3.0e5 / 2.0e7, t);
    } else {
        const int k = i - (kDescent - 1);
        lon = 90.0 + 0.15 * k;
        lat = 10.0 + 40.0 * std::sin(2.0 * osg::PI * k / 2000.0);
        alt = 3.0e5;
    }
    osg::Matrixd l2w;
    GeoPoint(srs, lon, lat, 0.0, ALTMODE_ABSOLUTE).createLocalToWorld(l2w);
    const osg::Vec3d eye = osg::Vec3d(0, -0.3 * alt, alt) * l2w;
    const osg::Vec3d center = osg::Vec3d(0, 0, 0) * l2w;
    const osg::Vec3d up = osg::Matrixd::transform3x3(osg::Vec3d(0, 1, 0), l2w);
    return osg::Matrixd::lookAt(eye, center, up);
}

} // namespace

int main(int argc, char** argv)
{
    std::string mapPath = "data/demo_en_offline.earth";
    int frames = kDescent;
    for (int a = 1; a < argc; ++a) {
        if (std::strcmp(argv[a], "--frames") == 0 && a + 1 < argc) {
            char* end = nullptr;
            const long n = std::strtol(argv[++a], &end, 10);
            if (!end || *end != '\0' || n < 2 || n > 1000000) {
                std::fprintf(stderr, "--frames needs a number from 2 to 1000000\n");
                return 1;
            }
            frames = static_cast<int>(n);
        } else {
            mapPath = argv[a];
        }
    }
    GDALAllRegister();

    QTemporaryDir dir;
    if (!dir.isValid()) {
        std::fprintf(stderr, "cannot make a temporary folder\n");
        return 1;
    }
    const std::string imagePath = (dir.path() + "/world.tif").toStdString();
    const std::string demPath = (dir.path() + "/elevation.tif").toStdString();
    const bool made = writeWorldTiff(imagePath, 4096, 2048, GDT_Byte, 3,
                                     [](double lon, double lat, int band) {
                                         const double v = band == 1 ? (lon + 180.0) / 360.0
                                                          : band == 2
                                                              ? (lat + 90.0) / 180.0
                                                              : 0.5 + 0.5 * std::sin(lon * 0.2) * std::cos(lat * 0.2);
                                         return std::floor(v * 255.0);
                                     }) &&
                      writeWorldTiff(demPath, 2048, 1024, GDT_Float32, 1, [](double lon, double lat, int) {
                          return 2000.0 * std::max(0.0, std::sin(lon * 0.1) * std::cos(lat * 0.15)) +
                                 300.0 * std::sin(lon * 1.3) * std::sin(lat * 1.7);
                      });
    if (!made) {
        std::fprintf(stderr, "cannot write the generated GeoTIFFs in %s\n", dir.path().toLocal8Bit().constData());
        return 1;
    }

    osg::ref_ptr<Map> map;
    const Status s = MapDocument::read(mapPath, map);
    if (s.isError()) {
        std::fprintf(stderr, "cannot read %s: %s\n", mapPath.c_str(), s.toString().c_str());
        return 1;
    }
    Config image("image");
    image.add("name", "Generated world");
    image.add("driver", "gdal");
    image.add("url", imagePath);
    Config elevation("elevation");
    elevation.add("name", "Generated elevation");
    elevation.add("driver", "gdal");
    elevation.add("url", demPath);
    for (const Config& conf : {image, elevation}) {
        osg::ref_ptr<Layer> layer = Layer::create(ConfigOptions(conf));
        if (!layer.valid()) {
            std::fprintf(stderr, "cannot make the %s layer\n", conf.key().c_str());
            return 1;
        }
        map->addLayer(layer.get());
    }

    osg::ref_ptr<MapNode> mapNode = new MapNode(map.get());
    osg::ref_ptr<TileCounter> counter = new TileCounter();
    mapNode->getTerrain()->addTerrainCallback(counter.get());

    osgViewer::Viewer viewer;
    const char* surface = bench::setUpView(viewer, kWidth, kHeight);
    if (!surface)
        return 1;
    osg::Camera* camera = viewer.getCamera();
    viewer.setSceneData(mapNode.get());
    viewer.realize();

    const SpatialReference* srs = map->getSRS();
    std::vector<double> frameMs;
    frameMs.reserve(frames);
    // Checkpoints of the long flight: ten along it.
    const int every = frames > kDescent ? std::max(1, frames / 10) : 0;
    if (every)
        std::printf("%8s %10s %12s %12s %12s\n", "frame", "tiles now", "tiles built", "resident MiB", "peak MiB");
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < frames && !viewer.done(); ++i) {
        camera->setViewMatrix(viewAt(i, frames, srs));
        const auto t0 = std::chrono::steady_clock::now();
        viewer.frame();
        const auto t1 = std::chrono::steady_clock::now();
        frameMs.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
        if (every && ((i + 1) % every == 0 || i + 1 == kDescent)) {
            TileCount live;
            mapNode->getTerrainEngine()->accept(live);
            const double now = residentMiB();
            std::printf("%8d %10u %12u %12.1f %12.1f\n", i + 1, live.count, counter->count.load(), now, peakMiB());
        }
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (frameMs.empty()) {
        std::fprintf(stderr, "no frame was drawn\n");
        return 1;
    }

    const unsigned tiles = counter->count;
    std::printf("terrain flight: %d frames at %dx%d (%s), map %s + 4096x2048 image + 2048x1024 elevation\n",
                int(frameMs.size()), kWidth, kHeight, surface, mapPath.c_str());
    std::printf("tiles built:        %u in %.2f s (%.1f tiles/s)\n", tiles, seconds, tiles / seconds);
    std::printf("frame time median:  %.2f ms\n", bench::percentile(frameMs, 0.5));
    std::printf("frame time p95:     %.2f ms\n", bench::percentile(frameMs, 0.95));
    const auto longest = std::max_element(frameMs.begin(), frameMs.end());
    std::printf("longest frame:      %.2f ms (frame %d)\n", *longest, int(longest - frameMs.begin()));
    std::printf("peak resident:      %.1f MiB (now %.1f MiB)\n", peakMiB(), residentMiB());
    return 0;
}
