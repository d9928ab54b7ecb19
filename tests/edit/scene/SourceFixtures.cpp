/*
 * Creates small rasters, vector files and projection sidecars on disk through GDAL/OGR. Both
 * dataset writers register the drivers themselves, so a test can call either first. Raster and
 * sidecar share one WKT text, while a vector layer takes the reference object directly. Each
 * dataset is closed before its writer returns, which flushes it for a reader to open.
 */
#include "SourceFixtures.h"

#include <QFile>
#include <QFileInfo>
#include <gdal_priv.h>
#include <gtest/gtest.h>
#include <ogr_spatialref.h>
#include <ogrsf_frmts.h>

namespace SourceFixtures {

namespace {
std::string wgs84Wkt()
{
    OGRSpatialReference srs;
    srs.SetWellKnownGeogCS("WGS84");
    char* text = nullptr;
    srs.exportToWkt(&text);
    std::string wkt = text ? text : "";
    CPLFree(text);
    return wkt;
}
} // namespace

void writeTiff(const std::string& path, int bands, GDALDataType type, bool withSrs)
{
    GDALAllRegister();
    GDALDriver* driver = GetGDALDriverManager()->GetDriverByName("GTiff");
    GDALDataset* ds = driver->Create(path.c_str(), 4, 4, bands, type, nullptr);
    // The upper left corner is (100, 40), pixels are one unit wide and rows run south, so the
    // raster spans x 100 to 104 and y 36 to 40.
    double transform[6] = {100, 1, 0, 40, 0, -1};
    ds->SetGeoTransform(transform);
    if (withSrs) {
        ds->SetProjection(wgs84Wkt().c_str());
    }
    GDALClose(ds);
}

void writePrj(const std::string& path)
{
    const QFileInfo info(QString::fromStdString(path));
    QFile prj(info.path() + "/" + info.completeBaseName() + ".prj");
    prj.open(QIODevice::WriteOnly);
    prj.write(wgs84Wkt().c_str());
}

void writeVector(const std::string& path, const char* driverName, OGRwkbGeometryType type, int features)
{
    GDALAllRegister();
    GDALDriver* driver = GetGDALDriverManager()->GetDriverByName(driverName);
    GDALDataset* ds = driver->Create(path.c_str(), 0, 0, 0, GDT_Unknown, nullptr);
    OGRSpatialReference srs;
    srs.SetWellKnownGeogCS("WGS84");
    OGRLayer* layer = ds->CreateLayer("shapes", &srs, type, nullptr);
    for (int i = 0; i < features; ++i) {
        OGRFeature* feature = OGRFeature::CreateFeature(layer->GetLayerDefn());
        OGRGeometry* geometry = nullptr;
        const char* wkt = type == wkbPoint        ? "POINT (100 30)"
                          : type == wkbLineString ? "LINESTRING (100 30,101 31)"
                                                  : "POLYGON ((100 30,101 30,101 31,100 30))";
        OGRGeometryFactory::createFromWkt(wkt, &srs, &geometry);
        // The feature takes ownership of the geometry here, so DestroyFeature() frees both and the
        // geometry must not be deleted separately.
        feature->SetGeometryDirectly(geometry);
        EXPECT_EQ(OGRERR_NONE, layer->CreateFeature(feature));
        OGRFeature::DestroyFeature(feature);
    }
    GDALClose(ds);
}

} // namespace SourceFixtures
