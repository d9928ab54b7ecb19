#pragma once
// What the tiling benchmarks share: the generated input raster, the tile set
// of a folder, the pixel difference of two tiles, and the peer's run and the
// comparison with it.
#include <osgEarth/SpatialReference>

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QString>
#include <QTemporaryDir>

#include <gdal_priv.h>

#include <dirent.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace bench {

// The resident bytes of a process and of all its descendants, read from /proc.
inline long long residentOfTree(pid_t root)
{
    std::map<pid_t, pid_t> parents;
    std::map<pid_t, long long> resident;
    const long page = sysconf(_SC_PAGESIZE);
    if (DIR* proc = opendir("/proc")) {
        while (dirent* e = readdir(proc)) {
            const pid_t pid = static_cast<pid_t>(std::atol(e->d_name));
            if (pid <= 0)
                continue;
            std::ifstream stat("/proc/" + std::string(e->d_name) + "/stat");
            std::string line;
            if (!std::getline(stat, line))
                continue;
            // Fields after the command (in parentheses): state, ppid, ...
            std::istringstream rest(line.substr(line.rfind(')') + 2));
            std::string state;
            pid_t ppid = 0;
            rest >> state >> ppid;
            parents[pid] = ppid;
            std::ifstream statm("/proc/" + std::string(e->d_name) + "/statm");
            long long size = 0, pages = 0;
            statm >> size >> pages;
            resident[pid] = pages * page;
        }
        closedir(proc);
    }
    long long sum = 0;
    for (const auto& r : resident) {
        for (pid_t p = r.first; p > 1; p = parents.count(p) ? parents[p] : 0)
            if (p == root) {
                sum += r.second;
                break;
            }
    }
    return sum;
}

// A whole process's run: wall seconds, the peak of its tree's summed
// resident memory (sampled every 10 ms) and its own peak (the kernel's).
struct ProcessRun
{
    double seconds = 0;
    long long peakTreeBytes = 0;
    long long peakOwnBytes = 0;
    int exitCode = -1;
};

inline ProcessRun runProcess(const std::vector<std::string>& args)
{
    ProcessRun run;
    std::vector<char*> argv;
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
        return run;
    int status = 0;
    rusage usage{};
    for (;;) {
        const pid_t done = wait4(pid, &status, WNOHANG, &usage);
        if (done == pid)
            break;
        run.peakTreeBytes = std::max(run.peakTreeBytes, residentOfTree(pid));
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    run.peakOwnBytes = static_cast<long long>(usage.ru_maxrss) * 1024;
    run.peakTreeBytes = std::max(run.peakTreeBytes, run.peakOwnBytes);
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

inline void printRun(const char* who, const ProcessRun& run)
{
    std::printf("%s: %.2f s whole process (exit %d), peak resident %.0f MiB (summed over its processes)\n", who,
                run.seconds, run.exitCode, run.peakTreeBytes / 1048576.0);
}

// A 7326 x 7283 RGB GeoTIFF (EPSG:4326, smooth gradients) in the folder.
inline std::string makeGradientRaster(const QString& folder)
{
    const std::string path = (folder + "/input.tif").toStdString();
    const int w = 7326, h = 7283;
    GDALDataset* ds =
        GetGDALDriverManager()->GetDriverByName("GTiff")->Create(path.c_str(), w, h, 3, GDT_Byte, nullptr);
    const double west = -12.3456, east = 27.8901, south = -8.7654, north = 31.2345;
    double gt[6] = {west, (east - west) / w, 0, north, 0, -(north - south) / h};
    ds->SetGeoTransform(gt);
    ds->SetProjection(osgEarth::SpatialReference::create("wgs84")->getWKT().c_str());
    std::vector<unsigned char> row(w);
    for (int b = 1; b <= 3; ++b)
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x)
                row[x] = static_cast<unsigned char>(b == 1   ? x * 255 / w
                                                    : b == 2 ? y * 255 / h
                                                             : 128 + 127 * std::sin((x + y) / 400.0));
            ds->GetRasterBand(b)->RasterIO(GF_Write, 0, y, w, 1, row.data(), w, 1, GDT_Byte, 0, 0);
        }
    GDALClose(ds);
    return path;
}

// The "z/x/y.png" files below a folder.
inline std::set<QString> pngTiles(const QString& root)
{
    std::set<QString> out;
    QDirIterator it(root, {"*.png"}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        out.insert(QDir(root).relativeFilePath(it.next()));
    return out;
}

// Sum of absolute differences of the colour bands where both 256-pixel RGBA
// tiles are opaque (samples counts them); -1 when unreadable.
inline double opaqueDifference(const std::string& a, const std::string& b, long long& samples)
{
    GDALDataset* da = static_cast<GDALDataset*>(GDALOpen(a.c_str(), GA_ReadOnly));
    GDALDataset* db = static_cast<GDALDataset*>(GDALOpen(b.c_str(), GA_ReadOnly));
    double sum = -1;
    if (da && db && da->GetRasterCount() == 4 && db->GetRasterCount() == 4 && da->GetRasterXSize() == 256 &&
        db->GetRasterXSize() == 256) {
        std::vector<unsigned char> pa(256 * 256 * 4), pb(256 * 256 * 4);
        da->RasterIO(GF_Read, 0, 0, 256, 256, pa.data(), 256, 256, GDT_Byte, 4, nullptr, 4, 1024, 1, nullptr);
        db->RasterIO(GF_Read, 0, 0, 256, 256, pb.data(), 256, 256, GDT_Byte, 4, nullptr, 4, 1024, 1, nullptr);
        sum = 0;
        for (int i = 0; i < 256 * 256; ++i)
            if (pa[i * 4 + 3] == 255 && pb[i * 4 + 3] == 255) {
                for (int c = 0; c < 3; ++c)
                    sum += std::abs(pa[i * 4 + c] - pb[i * 4 + c]);
                samples += 3;
            }
    }
    if (da)
        GDALClose(da);
    if (db)
        GDALClose(db);
    return sum;
}

// Runs gdal2tiles.py on the input into peer with as many processes as we
// use threads (levels 0-7, geodetic, rows from the south) as a whole process.
inline ProcessRun runPeer(const std::string& input, const QString& peer, unsigned threads)
{
    QDir(peer).removeRecursively();
    const ProcessRun run =
        runProcess({"gdal2tiles.py", "-q", "-p", "geodetic", "--tmscompatible", "-z", "0-7",
                    "--processes=" + std::to_string(threads), "-w", "none", input, peer.toStdString()});
    printRun("gdal2tiles.py", run);
    return run;
}

// Prints whether both folders hold the same tiles and their mean absolute
// pixel difference where both are opaque.
inline void compareWithPeer(const QString& ours, const QString& peer)
{
    const std::set<QString> a = pngTiles(ours), b = pngTiles(peer);
    std::printf("tiles: %zu ours, %zu peer, same set: %s\n", a.size(), b.size(), a == b ? "yes" : "no");
    double sum = 0, worst = 0;
    long long samples = 0;
    for (const QString& t : a) {
        if (!b.count(t))
            continue;
        long long n = 0;
        const double d = opaqueDifference((ours + "/" + t).toStdString(), (peer + "/" + t).toStdString(), n);
        if (d < 0 || n == 0)
            continue;
        sum += d;
        samples += n;
        worst = std::max(worst, d / n);
    }
    std::printf("mean absolute difference: %.3f (worst tile %.3f)\n", samples ? sum / samples : 0.0, worst);
}

// Runs ours (the program itself with its child arguments) and the peer
// alternately, rounds times each, as whole processes; prints each run, our
// speed-up (with and without a pause of ours that the peer does not make)
// and our peak resident memory against the peer's summed over its processes.
inline void raceWithPeer(const std::vector<std::string>& oursArgs, const std::string& input, const QString& ours,
                         const QString& peer, unsigned threads, double oursPause, int rounds = 2)
{
    double bestOurs = 1e9, bestPeer = 1e9;
    long long oursPeak = 0, peerPeak = 0;
    for (int r = 0; r < rounds; ++r) {
        QDir(ours).removeRecursively();
        const ProcessRun o = runProcess(oursArgs);
        printRun("ours", o);
        const ProcessRun p = runPeer(input, peer, threads);
        bestOurs = std::min(bestOurs, o.seconds);
        bestPeer = std::min(bestPeer, p.seconds);
        oursPeak = std::max(oursPeak, o.peakTreeBytes);
        peerPeak = std::max(peerPeak, p.peakTreeBytes);
    }
    std::printf("best of %d: ours %.2f s, peer %.2f s; speed-up over the peer %.2f x\n", rounds, bestOurs, bestPeer,
                bestPeer / bestOurs);
    if (oursPause > 0 && bestOurs > oursPause)
        std::printf("without our %.1f s pause: ours %.2f s, speed-up %.2f x\n", oursPause, bestOurs - oursPause,
                    bestPeer / (bestOurs - oursPause));
    std::printf("peak resident: ours %.0f MiB, peer %.0f MiB summed over its processes\n", oursPeak / 1048576.0,
                peerPeak / 1048576.0);
}

// The main of a tiling benchmark. With "--child input out threads" it is
// our whole process: child(input, out, threads). Otherwise it generates the
// input in the work folder (the first argument, else a temporary one),
// races the child against the peer and compares ours (below out + sub)
// with the peer's tiles; pause is what ours waits on purpose.
inline int tilingBenchMain(int argc, char** argv, int (*child)(const std::string&, const std::string&, unsigned),
                           const QString& sub, double pause)
{
    QCoreApplication app(argc, argv);
    GDALAllRegister();
    if (argc == 5 && std::string(argv[1]) == "--child")
        return child(argv[2], argv[3], static_cast<unsigned>(std::atoi(argv[4])));

    QTemporaryDir temp;
    const QString work = argc > 1 ? QString(argv[1]) : temp.path();
    QDir().mkpath(work);
    const unsigned threads = std::max(1u, std::thread::hardware_concurrency());
    std::printf("generating the input in %s\n", work.toUtf8().constData());
    const std::string input = makeGradientRaster(work);

    const QString ours = work + "/ours", peer = work + "/peer";
    raceWithPeer({QCoreApplication::applicationFilePath().toStdString(), "--child", input, ours.toStdString(),
                  std::to_string(threads)},
                 input, ours, peer, threads, pause);
    compareWithPeer(ours + sub, peer);
    return 0;
}

} // namespace bench
