#pragma once
// Tiny rasters and vector files made with GDAL/OGR for the source probes and
// the file import.
#include <gdal.h>
#include <ogr_core.h>
#include <string>

namespace SourceFixtures {

// A 4 x 4 GeoTIFF of bands of a data type; geographic WGS-84 unless withSrs is false.
void writeTiff(const std::string& path, int bands, GDALDataType type, bool withSrs = true);
// The WGS-84 ".prj" text beside path (its extension replaced).
void writePrj(const std::string& path);
// A vector file of features of one geometry type (0 features: an empty layer),
// by OGR driver ("ESRI Shapefile", "GPKG", "GeoJSON").
void writeVector(const std::string& path, const char* driver, OGRwkbGeometryType type, int features);

} // namespace SourceFixtures
