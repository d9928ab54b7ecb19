// Tile source drivers that fetch from web map services. The schema only
// describes their options; it never contacts the services itself.
#include "PublicPropertMaps.h"

#include "PropertyRowWriter.h"
#include "TileSourceRows.h"
#include "UserDefineClass.h"

namespace {

// Builds the option rows of tile drivers backed by web map services. Six methods start from the
// rows of tileSourceRows and have a PropertyRowWriter add their own; the Google, Tdt and Bgc
// methods write their own rows into empty maps first and then join the common ones through
// connectQPropertMaps. Either way, group and merge reach tileSourceRows unchanged. Access
// credentials are written with secret, all other texts with text.
constexpr int Document = PropertyRowWriter::Document;

} // namespace

PropertyMaps PublicPropertMaps::initWMSOptionsPropertyMaps(QString group, bool merge)
{
    PropertyMaps maps = tileSourceRows(group, merge);
    // WMS 1.1.1 requests name the reference system SRS, WMS 1.3.0 requests CRS. Both keys have a
    // row, and the version text "1.1.1" goes with the "srs" row that holds "epsg:4326".
    PropertyRowWriter(maps, group)
        .file("url", {"*"}, "default")
        .file("capabilities_url", {"*"}, "default")
        .file("tile_service_url", {"*"}, "default")
        .text("layers", "default")
        .text("style", "default")
        .text("format", "default")
        .text("wms_format", "default")
        .text("wms_version", "1.1.1")
        .text("elevation_unit", "m")
        .text("srs", "epsg:4326")
        .text("crs", "default")
        .boolean("transparent", "true")
        .text("times", QString(), Document)
        .number("seconds_per_frame", "-", "-", "1", "6", "1.0");
    return maps;
}

PropertyMaps PublicPropertMaps::initWCSOptionsPropertyMaps(QString group, bool merge)
{
    PropertyMaps maps = tileSourceRows(group, merge);
    PropertyRowWriter(maps, group)
        .file("url", {"*"}, "default")
        .text("identifier", "default")
        .text("format", "default")
        .text("elevation_unit", "m")
        .text("srs", "default")
        .text("range_subset", "default");
    return maps;
}

PropertyMaps PublicPropertMaps::initArcGISOptionsPropertyMaps(QString group, bool merge)
{
    PropertyMaps maps = tileSourceRows(group, merge);
    // The token is an access secret: shown masked.
    PropertyRowWriter(maps, group)
        .file("url", {"*"}, "default")
        .secret("token", "default")
        .text("format", "default")
        .text("layers", "default");
    return maps;
}

PropertyMaps PublicPropertMaps::initBingOptionsPropertyMaps(QString group, bool merge)
{
    PropertyMaps maps = tileSourceRows(group, merge);
    // The key is an access secret: shown masked.
    PropertyRowWriter(maps, group)
        .secret("key", "default")
        .text("imagery_set", "Aerial")
        .text("imagery_metadata_api", "https://dev.virtualearth.net/REST/v1/Imagery/Metadata");
    return maps;
}

PropertyMaps PublicPropertMaps::initGoogleOptionsPropertyMaps(QString group, bool merge)
{
    // The cache directory depends on the group: "image" gives "../data/cache_google/image",
    // "elevation" gives "../data/cache_google/dem", and any other group keeps this base path. The
    // comparison is exact, so "Image" would keep the base path as well.
    QString cacheDir = QStringLiteral("../data/cache_google");
    if (group == QLatin1String("image")) {
        cacheDir = QStringLiteral("../data/cache_google/image");
    } else if (group == QLatin1String("elevation")) {
        cacheDir = QStringLiteral("../data/cache_google/dem");
    }
    PropertyMaps maps;
    // cacheDir must be settled by now, since the row takes its text here.
    PropertyRowWriter(maps, group).text("cache_dir", cacheDir).boolean("is_cache", "false");
    UserDefineClass::connectQPropertMaps(maps, tileSourceRows(group, merge));
    return maps;
}

PropertyMaps PublicPropertMaps::initYahooOptionsPropertyMaps(QString group, bool merge)
{
    PropertyMaps maps = tileSourceRows(group, merge);
    PropertyRowWriter(maps, group).text("dataset", "default");
    return maps;
}

PropertyMaps PublicPropertMaps::initTdtOptionsPropertyMaps(QString group, bool merge)
{
    PropertyMaps maps;
    // Unlike the Google rows, the directory is the same for every group.
    PropertyRowWriter(maps, group).text("cache_dir", "../data/cache_dtd").boolean("is_cache", "false");
    UserDefineClass::connectQPropertMaps(maps, tileSourceRows(group, merge));
    return maps;
}

PropertyMaps PublicPropertMaps::initTileServiceOptionsPropertyMaps(QString group, bool merge)
{
    PropertyMaps maps = tileSourceRows(group, merge);
    PropertyRowWriter(maps, group).file("url", {"*"}, "default").text("dataset", "default").text("format", "default");
    return maps;
}

PropertyMaps PublicPropertMaps::initBgcOptionsPropertyMaps(QString group, bool merge)
{
    PropertyMaps maps;
    // The filter list for "url" is empty here, where the other file rows pass "*".
    PropertyRowWriter(maps, group).file("url", {}, "default").text("driver_type", "tdt");
    UserDefineClass::connectQPropertMaps(maps, tileSourceRows(group, merge));
    return maps;
}
