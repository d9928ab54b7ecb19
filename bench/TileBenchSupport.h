#pragma once
// What the tiling benchmarks share: the generated input raster, the tile set
// of a folder, the pixel difference of two tiles, and the peer's run and the
// comparison with it.
#include <osgEarth/SpatialReference>

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QProcess>
#include <QString>

#include <gdal_priv.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

namespace bench {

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
// use threads (levels 0-7, geodetic, rows from the south); its seconds.
inline double runPeer(const std::string& input, const QString& peer, unsigned threads)
{
    QElapsedTimer timer;
    timer.start();
    const int rc = QProcess::execute("gdal2tiles.py", {"-p", "geodetic", "--tmscompatible", "-z", "0-7",
                                                       QString("--processes=%1").arg(threads), "-w", "none",
                                                       QString::fromStdString(input), peer});
    const double seconds = timer.elapsed() / 1000.0;
    std::printf("gdal2tiles.py: %.2f s (exit %d)\n", seconds, rc);
    return seconds;
}

// Prints whether both folders hold the same tiles, their mean absolute pixel
// difference where both are opaque, and our speed-up over the peer.
inline void compareWithPeer(const QString& ours, const QString& peer, double oursSeconds, double peerSeconds)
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
    std::printf("speed-up over the peer: %.2f x\n", oursSeconds > 0 ? peerSeconds / oursSeconds : 0.0);
}

} // namespace bench
