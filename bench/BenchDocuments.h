#pragma once
// The documents the host benchmarks open: the bundled map with N annotations
// of four kinds, and the bundled map with image layers of generated GeoTIFFs.
#include "HostBenchSupport.h"

#include <QDir>
#include <QString>
#include <gdal_priv.h>
#include <vector>

namespace bench {

// N annotations cycling through places with an icon, labels, polygons and
// lines, every third in a workgroup and every seventh hidden, as the
// "<annotations>" element of a map document.
inline QString annotationsXml(int n)
{
    const QString icon = dataFolder() + "/images/marker.png";
    QString out = "<annotations>\n";
    for (int i = 0; i < n; ++i) {
        const double lon = -170.0 + (i * 7919 % 3400) / 10.0;
        const double lat = -60.0 + (i * 104729 % 1200) / 10.0;
        const QString group = i % 3 == 0 ? QString("<workgroup>group %1</workgroup>").arg(i % 10) : QString();
        const QString hidden = i % 7 == 0 ? QString("<visible>false</visible>") : QString();
        switch (i % 4) {
        case 0:
            out += QString("<place><text>place %1</text>%2%3<style type=\"text/css\">icon:\"%4\";text-size:14</style>"
                           "<position><long>%5</long><lat>%6</lat><alt>0</alt></position></place>\n")
                       .arg(i)
                       .arg(group, hidden, icon)
                       .arg(lon)
                       .arg(lat);
            break;
        case 1:
            out += QString("<label><text>label %1</text>%2%3<position><long>%4</long><lat>%5</lat><alt>0</alt>"
                           "</position></label>\n")
                       .arg(i)
                       .arg(group, hidden)
                       .arg(lon)
                       .arg(lat);
            break;
        case 2:
            out += QString("<feature><name>area %1</name>%2%3<srs>wgs84</srs><geometry>POLYGON((%4 %5,%6 %5,%6 %7,%4 "
                           "%7))</geometry><style type=\"text/css\">fill:#ff00ff7f;stroke:#ffffff</style></feature>\n")
                       .arg(i)
                       .arg(group, hidden)
                       .arg(lon)
                       .arg(lat)
                       .arg(lon + 1.0)
                       .arg(lat + 1.0);
            break;
        default:
            out += QString("<feature><name>line %1</name>%2%3<srs>wgs84</srs><geometry>LINESTRING(%4 %5,%6 %7)"
                           "</geometry><style type=\"text/css\">stroke:#ffff00;stroke-width:2</style></feature>\n")
                       .arg(i)
                       .arg(group, hidden)
                       .arg(lon)
                       .arg(lat)
                       .arg(lon + 2.0)
                       .arg(lat + 1.0);
            break;
        }
    }
    return out + "</annotations>\n";
}

// A tiled 1024 x 1024 RGB GeoTIFF (WGS 84) of size x size degrees from
// (west, north), its pattern shaded by shade.
inline bool writeTiff(const QString& path, double west, double north, double size, int shade)
{
    GDALDriver* driver = GetGDALDriverManager()->GetDriverByName("GTiff");
    const int n = 1024;
    char** options = nullptr;
    options = CSLSetNameValue(options, "TILED", "YES");
    GDALDataset* ds = driver ? driver->Create(path.toUtf8().constData(), n, n, 3, GDT_Byte, options) : nullptr;
    CSLDestroy(options);
    if (!ds) {
        return false;
    }
    double geo[6] = {west, size / n, 0.0, north, 0.0, -size / n};
    ds->SetGeoTransform(geo);
    ds->SetProjection("GEOGCS[\"WGS 84\",DATUM[\"WGS_1984\",SPHEROID[\"WGS 84\",6378137,298.257223563]],"
                      "PRIMEM[\"Greenwich\",0],UNIT[\"degree\",0.0174532925199433]]");
    std::vector<unsigned char> row(n);
    bool ok = true;
    for (int b = 1; b <= 3; ++b) {
        for (int y = 0; y < n && ok; ++y) {
            for (int x = 0; x < n; ++x) {
                row[x] = static_cast<unsigned char>((x ^ y) * (b * 37 + shade) >> 4);
            }
            ok = ds->GetRasterBand(b)->RasterIO(GF_Write, 0, y, n, 1, row.data(), n, 1, GDT_Byte, 0, 0) == CE_None;
        }
    }
    GDALClose(ds);
    return ok;
}

// The bundled Blue Marble and count - 1 GeoTIFFs of 5 x 5 degrees written in
// folder, tiling a 50 x 40 degree field about the home viewpoint, as the
// map document path; false when a file fails.
inline bool writeImageLayersDocument(const QString& folder, int count, const QString& path)
{
    GDALAllRegister();
    QString layers;
    for (int i = 0; i + 1 < count; ++i) {
        const QString tif = QDir(folder).filePath(QString("layer%1.tif").arg(i));
        const double west = 85.0 + 5.0 * (i % 10), north = 50.0 - 8.0 * (i / 10);
        if (!writeTiff(tif, west, north, 5.0, i)) {
            return false;
        }
        layers += QString("<image name=\"layer %1\" driver=\"gdal\"><url>%2</url><is2d3d>map_2d_3d</is2d3d></image>\n")
                      .arg(i)
                      .arg(tif);
    }
    return writeBundledMapWith(path, layers);
}

} // namespace bench
