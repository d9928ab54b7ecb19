// Tile source benchmark: tiles per second of the "gdal" driver against
// GDAL's own reads of the same windows in the same run, and of the
// "mbtiles" driver against SQLite and libpng.
//
// A generated tiled GeoTIFF (EPSG:4326, default 16384 x 8192, RGB) is
// written twice, without and with overviews (2..32, average). For the
// geodetic tiles at 1:1 (the raster's resolution level), 4:1 and 32:1, and
// for the Mercator tiles of about the same sizes (warped), with 1 and N
// threads, it times
//   - the driver's createImage (interpolation "average"),
//   - RasterIO of the same window into 256 x 256 (average, one dataset per
//     thread), geodetic tiles only,
//   - GDALWarp (the gdalwarp utility's code: -r average, -ovr AUTO, -ts 256
//     256, -te of the tile) into a memory dataset.
// With N threads it also prints the cores the driver's threads kept busy and
// its CPU time per tile against one thread's (about 1 when the work
// scales, whatever the cores free for it).
// Then it stores 1:1 tiles as PNG in an MBTiles file and reads them back
// through the "mbtiles" driver and through sqlite3 + libpng directly.
//
//   ./bin/bench_tile_source [--size W] [--threads N] [--tiles N] [work folder]
#include <osgEarth/Registry>
#include <osgEarth/SpatialReference>
#include <osgEarth/TileSource>
#include <osgEarthUtil/MBTiles>

#include <gdal_priv.h>
#include <gdal_utils.h>
#include <png.h>
#include <sqlite3.h>

#include <QDir>
#include <QTemporaryDir>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <functional>
#include <string>
#include <thread>
#include <vector>

using namespace osgEarth;

namespace {

double now()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

bool makeInput(const std::string& path, int w, int h)
{
    char** options = CSLSetNameValue(nullptr, "TILED", "YES");
    GDALDataset* ds =
        GetGDALDriverManager()->GetDriverByName("GTiff")->Create(path.c_str(), w, h, 3, GDT_Byte, options);
    CSLDestroy(options);
    if (!ds)
        return false;
    double gt[6] = {-180, 360.0 / w, 0, 90, 0, -180.0 / h};
    ds->SetGeoTransform(gt);
    ds->SetProjection(SpatialReference::create("wgs84")->getWKT().c_str());
    std::vector<unsigned char> rows(static_cast<size_t>(w) * 256);
    bool ok = true;
    for (int b = 1; b <= 3 && ok; ++b) {
        for (int y0 = 0; y0 < h && ok; y0 += 256) {
            const int n = std::min(256, h - y0);
            for (int y = 0; y < n; ++y)
                for (int x = 0; x < w; ++x)
                    rows[static_cast<size_t>(y) * w + x] =
                        static_cast<unsigned char>(b == 1   ? x * 255 / w
                                                   : b == 2 ? (y0 + y) * 255 / h
                                                            : 128 + 120 * std::sin((x ^ (y0 + y)) / 9.0));
            ok = ds->GetRasterBand(b)->RasterIO(GF_Write, 0, y0, w, n, rows.data(), w, n, GDT_Byte, 0, 0) == CE_None;
        }
    }
    GDALClose(ds);
    return ok;
}

bool addOverviews(const std::string& path)
{
    GDALDataset* ds = static_cast<GDALDataset*>(GDALOpen(path.c_str(), GA_Update));
    if (!ds)
        return false;
    int levels[] = {2, 4, 8, 16, 32};
    const bool ok = ds->BuildOverviews("AVERAGE", 5, levels, 0, nullptr, nullptr, nullptr) == CE_None;
    GDALClose(ds);
    return ok;
}

osg::ref_ptr<TileSource> openGdal(const std::string& path, const char* profile)
{
    Config conf("image");
    conf.add("driver", "gdal");
    conf.add("url", path);
    conf.add("interpolation", "average");
    if (profile) {
        Config p("profile");
        p.setValue(profile);
        conf.add(p);
    }
    osg::ref_ptr<TileSource> source = TileSourceFactory::create(TileSourceOptions(ConfigOptions(conf)));
    if (source.valid())
        source->open();
    return source;
}

// Up to n keys of a level spread over the profile (every tile when fewer).
std::vector<TileKey> keysAt(const Profile* profile, unsigned level, size_t n)
{
    unsigned w = 0, h = 0;
    profile->getNumTiles(level, w, h);
    const size_t total = static_cast<size_t>(w) * h;
    std::vector<TileKey> keys;
    const size_t step = total > n ? total / n : 1;
    for (size_t i = 0; i < total && keys.size() < n; i += step)
        keys.emplace_back(level, static_cast<unsigned>(i % w), static_cast<unsigned>(i / w), profile);
    return keys;
}

// The CPU seconds this process's threads have used.
double cpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return t.tv_sec + t.tv_nsec / 1e9;
}

// Runs work(thread, key) over the keys on n threads (rounds until at least
// 0.4 s passed); tiles per second. cores, when given, receives the CPU time
// used over the time passed: how many cores the threads found busy with the
// work (n at most; fewer when other processes hold the cores).
double rate(const std::vector<TileKey>& keys, int threads, const std::function<void(int, const TileKey&)>& work,
            double* cores = nullptr)
{
    size_t done = 0;
    const double start = now(), cpuStart = cpuSeconds();
    do {
        std::atomic<size_t> next{0};
        std::vector<std::thread> pool;
        for (int t = 0; t < threads; ++t)
            pool.emplace_back([&, t] {
                for (size_t i; (i = next++) < keys.size();)
                    work(t, keys[i]);
            });
        for (std::thread& th : pool)
            th.join();
        done += keys.size();
    } while (now() - start < 0.4);
    const double seconds = now() - start;
    if (cores)
        *cores = (cpuSeconds() - cpuStart) / seconds;
    return done / seconds;
}

struct PerThread
{
    std::vector<GDALDatasetH> ds;
    PerThread(const std::string& path, int n)
    {
        for (int i = 0; i < n; ++i)
            ds.push_back(GDALOpen(path.c_str(), GA_ReadOnly));
    }
    ~PerThread()
    {
        for (GDALDatasetH d : ds)
            GDALClose(d);
    }
};

void rasterIO(GDALDatasetH ds, const TileKey& key, std::vector<unsigned char>& buffer)
{
    double gt[6];
    GDALGetGeoTransform(ds, gt);
    const GeoExtent& e = key.getExtent();
    const int x = static_cast<int>(std::lround((e.west() - gt[0]) / gt[1]));
    const int y = static_cast<int>(std::lround((gt[3] - e.north()) / -gt[5]));
    const int w = static_cast<int>(std::lround(e.width() / gt[1]));
    const int h = static_cast<int>(std::lround(e.height() / -gt[5]));
    GDALRasterIOExtraArg extra;
    INIT_RASTERIO_EXTRA_ARG(extra);
    extra.eResampleAlg = GRIORA_Average;
    buffer.resize(256 * 256 * 3);
    int bands[3] = {1, 2, 3};
    if (GDALDatasetRasterIOEx(ds, GF_Read, x, y, w, h, buffer.data(), 256, 256, GDT_Byte, 3, bands, 3, 256 * 3, 1,
                              &extra) != CE_None)
        std::fprintf(stderr, "RasterIO failed\n");
}

void gdalwarp(GDALDatasetH ds, const TileKey& key)
{
    const GeoExtent& e = key.getExtent();
    std::vector<std::string> args = {"-of", "MEM", "-r", "average", "-ovr", "AUTO", "-ts", "256", "256", "-te"};
    for (double v : {e.west(), e.south(), e.east(), e.north()})
        args.push_back(CPLSPrintf("%.17g", v));
    if (!e.getSRS()->isGeographic()) {
        args.push_back("-t_srs");
        args.push_back("EPSG:3857");
    }
    char** argv = nullptr;
    for (const std::string& a : args)
        argv = CSLAddString(argv, a.c_str());
    GDALWarpAppOptions* wo = GDALWarpAppOptionsNew(argv, nullptr);
    CSLDestroy(argv);
    GDALDatasetH src = ds;
    GDALDatasetH out = GDALWarp("", nullptr, 1, &src, wo, nullptr);
    GDALWarpAppOptionsFree(wo);
    if (out)
        GDALClose(out);
}

// PNG bytes decoded into RGBA by libpng.
bool decodePng(const std::string& bytes, std::vector<unsigned char>& out)
{
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size()))
        return false;
    image.format = PNG_FORMAT_RGBA;
    out.resize(PNG_IMAGE_SIZE(image));
    const bool ok = png_image_finish_read(&image, nullptr, out.data(), 0, nullptr) != 0;
    png_image_free(&image);
    return ok;
}

} // namespace

int main(int argc, char** argv)
{
    int size = 16384, threads = 8;
    size_t tiles = 96;
    std::string folder;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--size" && i + 1 < argc)
            size = std::atoi(argv[++i]);
        else if (a == "--threads" && i + 1 < argc)
            threads = std::atoi(argv[++i]);
        else if (a == "--tiles" && i + 1 < argc)
            tiles = static_cast<size_t>(std::atoi(argv[++i]));
        else
            folder = a;
    }
    QTemporaryDir temp;
    if (folder.empty())
        folder = temp.path().toStdString();
    QDir().mkpath(QString::fromStdString(folder));
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    GDALAllRegister();
    GDALSetCacheMax64(256 << 20);

    const std::string plain = folder + "/plain.tif", withOvr = folder + "/overviews.tif";
    double t0 = now();
    if (!makeInput(plain, size, size / 2) || !makeInput(withOvr, size, size / 2) || !addOverviews(withOvr)) {
        std::fprintf(stderr, "cannot write the input rasters in %s\n", folder.c_str());
        return 1;
    }
    std::printf("input: %d x %d RGB tiled GeoTIFF, written with and without overviews in %.1f s\n", size, size / 2,
                now() - t0);

    const unsigned full = static_cast<unsigned>(std::lround(std::log2(size / 512.0)));
    std::printf("%-10s %-5s %-9s %3s %10s %10s %10s %9s %9s\n", "tiles", "ratio", "overviews", "thr", "driver/s",
                "RasterIO/s", "gdalwarp/s", "vs RIO", "vs warp");
    struct Row
    {
        const char* profile;
        int ratio;
    };
    for (const char* profile : {static_cast<const char*>(nullptr), "spherical-mercator"}) {
        for (int ratio : {1, 4, 32}) {
            const int shift = static_cast<int>(std::lround(std::log2(ratio)));
            for (const std::string& path : {plain, withOvr}) {
                const bool ovr = path == withOvr;
                osg::ref_ptr<TileSource> source = openGdal(path, profile);
                if (!source.valid() || !source->isOK()) {
                    std::fprintf(stderr, "the driver does not open %s\n", path.c_str());
                    return 1;
                }
                // Mercator level L+1 has the geodetic level L's tile size at the equator.
                const int level = static_cast<int>(full) - shift + (profile ? 1 : 0);
                if (level < 0)
                    continue;
                const std::vector<TileKey> keys =
                    keysAt(source->getProfile(), static_cast<unsigned>(level), ratio == 1 ? tiles * 2 : tiles);
                double one[3] = {0, 0, 0}, oneCores = 0;
                for (int n : {1, threads}) {
                    PerThread handles(path, n);
                    double cores = 0;
                    const double driver = rate(
                        keys, n, [&](int, const TileKey& k) { osg::ref_ptr<osg::Image> i = source->createImage(k); },
                        &cores);
                    double rio = 0.0;
                    if (!profile) {
                        std::vector<std::vector<unsigned char>> buffers(n);
                        rio = rate(keys, n, [&](int t, const TileKey& k) { rasterIO(handles.ds[t], k, buffers[t]); });
                    }
                    const double warp = rate(keys, n, [&](int t, const TileKey& k) { gdalwarp(handles.ds[t], k); });
                    std::printf("%-10s %3d:1 %-9s %3d %10.0f %10s %10.0f %9s %9.2f\n",
                                profile ? "mercator" : "geodetic", ratio, ovr ? "yes" : "no", n, driver,
                                rio > 0 ? CPLSPrintf("%.0f", rio) : "-", warp,
                                rio > 0 ? CPLSPrintf("%.2f", driver / rio) : "-", driver / warp);
                    if (n == 1) {
                        one[0] = driver;
                        one[1] = rio;
                        one[2] = warp;
                        oneCores = cores;
                    } else {
                        std::printf("%-10s %3d:1 %-9s %3s scaling with %d threads: driver %.2fx, RasterIO %s, "
                                    "gdalwarp %.2fx\n",
                                    profile ? "mercator" : "geodetic", ratio, ovr ? "yes" : "no", "", n,
                                    driver / one[0], rio > 0 ? CPLSPrintf("%.2fx", rio / one[1]) : "-", warp / one[2]);
                        // Per tile, CPU time with n threads over that with one:
                        // about 1 when the work itself scales, whatever the
                        // cores free for it.
                        std::printf("%-10s %3d:1 %-9s %3s the driver's threads kept %.1f cores busy (one thread %.1f), "
                                    "CPU time per tile %.2fx one thread's\n",
                                    profile ? "mercator" : "geodetic", ratio, ovr ? "yes" : "no", "", cores, oneCores,
                                    (cores / driver) / (oneCores / one[0]));
                    }
                }
                std::fflush(stdout);
            }
        }
    }

    // MBTiles: 1:1 tiles as PNG, read through the driver and directly.
    const std::string store = folder + "/tiles.mbtiles";
    std::vector<TileKey> stored;
    {
        osg::ref_ptr<TileSource> source = openGdal(plain, nullptr);
        Util::MBTiles out(store, "global-geodetic", "png", "none", "-180,-90,180,90");
        for (const TileKey& k : keysAt(source->getProfile(), full, tiles * 2)) {
            osg::ref_ptr<osg::Image> image = source->createImage(k);
            if (image.valid() && out.putImage(k, image.get()))
                stored.push_back(k);
        }
    }
    Config conf("image");
    conf.add("driver", "mbtiles");
    conf.add("filename", store);
    conf.add("profile", "global-geodetic");
    osg::ref_ptr<TileSource> mb = TileSourceFactory::create(TileSourceOptions(ConfigOptions(conf)));
    if (!mb.valid() || mb->open().isError()) {
        std::fprintf(stderr, "the mbtiles driver does not open the store\n");
        return 1;
    }
    std::printf("\nmbtiles: %zu PNG tiles\n%3s %10s %14s %7s\n", stored.size(), "thr", "driver/s", "sqlite+png/s",
                "ratio");
    for (int n : {1, threads}) {
        const double driver =
            rate(stored, n, [&](int, const TileKey& k) { osg::ref_ptr<osg::Image> i = mb->createImage(k); });
        std::vector<sqlite3*> dbs(n, nullptr);
        std::vector<sqlite3_stmt*> statements(n, nullptr);
        for (int t = 0; t < n; ++t) {
            sqlite3_open_v2(store.c_str(), &dbs[t], SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr);
            sqlite3_prepare_v2(dbs[t],
                               "SELECT tile_data FROM tiles WHERE zoom_level=? AND tile_column=? AND tile_row=?", -1,
                               &statements[t], nullptr);
        }
        std::vector<std::vector<unsigned char>> pixels(n);
        const double direct = rate(stored, n, [&](int t, const TileKey& k) {
            unsigned w = 0, h = 0;
            k.getProfile()->getNumTiles(k.getLOD(), w, h);
            sqlite3_stmt* st = statements[t];
            sqlite3_reset(st);
            sqlite3_bind_int(st, 1, static_cast<int>(k.getLOD()));
            sqlite3_bind_int(st, 2, static_cast<int>(k.getTileX()));
            sqlite3_bind_int(st, 3, static_cast<int>(h - 1 - k.getTileY()));
            if (sqlite3_step(st) == SQLITE_ROW) {
                const std::string bytes(static_cast<const char*>(sqlite3_column_blob(st, 0)),
                                        static_cast<size_t>(sqlite3_column_bytes(st, 0)));
                decodePng(bytes, pixels[t]);
            }
        });
        for (int t = 0; t < n; ++t) {
            sqlite3_finalize(statements[t]);
            sqlite3_close(dbs[t]);
        }
        std::printf("%3d %10.0f %14.0f %7.2f\n", n, driver, direct, driver / direct);
    }
    return 0;
}
