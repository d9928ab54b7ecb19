// Compiled with the engine's public include folder alone: every option
// header of the drivers must stand on the public headers.
#include <osgEarthDrivers/DriverOptionsIO>
#include <osgEarthDrivers/arcgis/ArcGISOptions>
#include <osgEarthDrivers/colorramp/ColorRampOptions>
#include <osgEarthDrivers/debug/DebugOptions>
#include <osgEarthDrivers/feature_ogr/OGRFeatureOptions>
#include <osgEarthDrivers/feature_xyz/XYZFeatureOptions>
#include <osgEarthDrivers/gdal/GDALOptions>
#include <osgEarthDrivers/kml/KMLOptions>
#include <osgEarthDrivers/mbtiles/MBTilesOptions>
#include <osgEarthDrivers/tms/TMSOptions>
#include <osgEarthDrivers/wms/WMSOptions>
#include <osgEarthDrivers/xyz/XYZOptions>

int quorviaPublicDriverHeaders()
{
    osgEarth::Drivers::TMSOptions tms;
    return tms.getConfig().empty() ? 0 : 1;
}
