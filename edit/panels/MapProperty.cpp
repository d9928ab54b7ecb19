/*
 * Shows the map's options as a property tree and keeps the map node's document in step with edits.
 * setMap reads the options Config, gets the schema for its terrain driver from getPropertyMaps and
 * hands both to setKeyNode. The schema is merged from partial tables filed under group keys; a
 * nested block is a row in its parent's group plus a group of its own name. Edits arrive in
 * updataCurentLayer, which calls the base class and then copies the map's options into the
 * document.
 */
#include "MapProperty.h"

#include "PropertyRowWriter.h"
#include "PublicPropertMaps.h"
#include "PublicProperty.h"
#include "SceneDock.h"
#include "UserDefineClass.h"

namespace {

const QStringList kFilters{"LINEAR",  "LINEAR_MIPMAP_LINEAR",  "LINEAR_MIPMAP_NEAREST",
                           "NEAREST", "NEAREST_MIPMAP_LINEAR", "NEAREST_MIPMAP_NEAREST"};

void real(PropertyRowWriter& rows, const char* name, const char* defaultText)
{
    // Rows made here differ only in name and default. A row that needs other number settings calls
    // rows.number itself, as tile_pixel_size and expiration_range do.
    rows.number(QLatin1String(name), "-", "-", "0.1", "6", QLatin1String(defaultText));
}

void whole(PropertyRowWriter& rows, const char* name, const char* minimum, const char* maximum, const char* defaultText)
{
    rows.integer(QLatin1String(name), QLatin1String(minimum), QLatin1String(maximum), "1", QLatin1String(defaultText));
}

} // namespace

MapProperty::MapProperty(SceneDock* dock, QWidget* parent) : BaseLayersProperty(dock, parent) {}

PropertyMaps MapProperty::getPropertyMaps(QString group, QString driver)
{
    return initMapPropertyMaps(group, driver);
}

void MapProperty::setMapLayerPropert(Qt::MouseButton button)
{
    if (button == Qt::LeftButton) {
        setMap();
    }
}

void MapProperty::updataAllLayer()
{
    showTreeAgain(category);
}

void MapProperty::updataCurentLayer(osgEarth::Config conf, QString path, int index)
{
    // The base class runs first, so that the options read from map3d below are taken after it has
    // dealt with the edit.
    BaseLayersProperty::updataCurentLayer(conf, path, index);
    if (!map3d.valid() || !mapNode3d.valid()) {
        return;
    }
    osgEarth::Config doc = mapNode3d->getDocumentConfig();
    // Config::add appends a child without replacing one of the same key, so the old block has to
    // go first or the document would hold two. When the map writes no options, the document ends
    // up without the block.
    doc.remove("options");
    const osgEarth::Config written = map3d->getDocumentConfig();
    if (written.hasChild("options")) {
        doc.add(written.child("options"));
    }
    mapNode3d->setDocumentConfig(doc);
}

void MapProperty::setMap()
{
    rootProperty = PublicProperty::setPropertyName(QStringLiteral("scene"), variantManager);
    registerRoot(rootProperty);
    const QString path = QStringLiteral("options+");
    const osgEarth::Config conf = getLayConfig(0);
    QString driver = QString::fromStdString(conf.child("terrain").value("driver"));
    if (driver.isEmpty()) {
        driver = QStringLiteral("rwex");
    }
    driverName = driver;
    // The group key, the path prefix and the key given to setKeyNode all have to say "options";
    // LayerMenus::menuPath starts its paths for category 100 with the same word.
    const PropertyMaps table = getPropertyMaps(QStringLiteral("options"), driver);
    setKeyNode(0, conf, rootProperty, path, QStringLiteral("options"), table, QString());
}

PropertyMaps MapProperty::initMapPropertyMaps(QString group, QString driver)
{
    PropertyMaps table;
    PropertyRowWriter(table, group).text("name", "default");
    UserDefineClass::connectQPropertMaps(table, PublicPropertMaps::initProxySettingsPropertyMaps(group));
    PropertyRowWriter rows(table, group);
    rows.boolean("cache_only", "false")
        .boolean("cache_enabled", "false")
        .boolean("lighting", "true")
        .boolean("overlay_warping", "false")
        .boolean("overlay_blending", "true");
    whole(rows, "overlay_texture_size", "0", "-", "4096");
    rows.boolean("overlay_mipmapping", "false").boolean("overlay_attach_stencil", "false");
    real(rows, "overlay_resolution_ratio", "3.0");
    rows.choice("type", {"geocentric", "projected"}, "geocentric")
        .choice("elevation_interpolation", {"nearest", "average", "bilinear", "triangulate"}, "nearest");
    // The terrain and cache tables are given the same group because each files its own block row
    // there; under another key those blocks would not belong to the options.
    UserDefineClass::connectQPropertMaps(table, initTerrainPropertyMaps(group, driver));
    UserDefineClass::connectQPropertMaps(table, initCachePropertyMaps(group));
    UserDefineClass::connectQPropertMaps(table, PublicPropertMaps::initCachePolicyPropertyMaps(group, false));
    UserDefineClass::connectQPropertMaps(table,
                                         PublicPropertMaps::initProfileOptionsPropertyMaps(group, "profile", true));
    return table;
}

PropertyMaps MapProperty::initTerrainPropertyMaps(QString group, QString driver)
{
    PropertyMaps table;
    // This writer files the block's row under the parent group, the next one files the fields
    // under "terrain". That second key has to equal the row's name, since a block's fields are
    // looked up by its key, as in LayerMenus::rowEntries.
    PropertyRowWriter(table, group).block("terrain", "default");
    PropertyRowWriter rows(table, "terrain");
    rows.choice("driver", {"mp", "rex"}, "rex");
    whole(rows, "tile_size", "0", "-", "17");
    real(rows, "vertical_scale", "1.0");
    real(rows, "vertical_offset", "0.0");
    whole(rows, "min_tile_range_factor", "3", "20", "7");
    whole(rows, "range_factor", "3", "20", "7");
    whole(rows, "min_lod", "0", "-", "0");
    whole(rows, "max_lod", "0", "-", "21");
    whole(rows, "first_lod", "0", "-", "0");
    // The options group has a lighting row too, with default "true". The two stay apart because
    // their group keys differ.
    rows.boolean("lighting", "false");
    real(rows, "attenuation_distance", "0.0");
    real(rows, "lod_transition_time", "0.5");
    rows.boolean("mipmapping", "true")
        .boolean("cluster_culling", "true")
        .boolean("blending", "true")
        .boolean("compress_normal_maps", "false")
        .boolean("mercator_fast_path", "true");
    whole(rows, "min_normal_map_lod", "0", "-", "0");
    rows.boolean("gpu_tessellation", "false").boolean("debug", "false");
    whole(rows, "bin_number", "-", "-", "0");
    real(rows, "min_expiry_time", "0.0");
    whole(rows, "min_expiry_frames", "-", "-", "0");
    rows.boolean("cast_shadows", "false");
    rows.number("tile_pixel_size", "-", "-", "1", "0", "256");
    rows.choice("range_mode", {"PIXEL_SIZE_ON_SCREEN", "DISTANCE_FROM_EYE_POINT"}, "PIXEL_SIZE_ON_SCREEN")
        .choice("mag_filter", kFilters, "LINEAR")
        .choice("min_filter", kFilters, "LINEAR_MIPMAP_LINEAR");
    // Passing "terrain" files the driver's rows in the group of the common ones, so they become
    // fields of the same block.
    UserDefineClass::connectQPropertMaps(table, initDriverPropertyMaps("terrain", driver));
    return table;
}

PropertyMaps MapProperty::initDriverPropertyMaps(QString group, QString driver)
{
    PropertyMaps table;
    PropertyRowWriter rows(table, group);
    real(rows, "skirt_ratio", "0.2");
    rows.boolean("quick_release_gl_objects", "false")
        .boolean("normalize_edges", "true")
        .boolean("normal_maps", "false")
        .colour("color", "#ffffff");
    // The five rows above come with whichever driver is given. An exact match of the name adds
    // three for "mp" or seven for "rex", which makes 8 or 12 in all.
    if (driver == QLatin1String("mp")) {
        rows.boolean("incremental_update", "false")
            .boolean("elevation_smoothing", "false")
            .boolean("adaptive_polar_range_factor", "true");
    } else if (driver == QLatin1String("rex")) {
        rows.number("expiration_range", "-", "-", "1", "6", "0.0");
        whole(rows, "expiration_threshold", "0", "-", "300");
        rows.boolean("progressive", "false")
            .boolean("high_resolution_first", "true")
            .boolean("morph_terrain", "true")
            .boolean("morph_imagery", "true");
        whole(rows, "merges_per_frame", "-", "-", "20");
    }
    return table;
}

PropertyMaps MapProperty::initCachePropertyMaps(QString group)
{
    PropertyMaps table;
    // Paired like the terrain block: this row's name and the group key of the next line must both
    // be "cache".
    PropertyRowWriter(table, group).block("cache", "default");
    PropertyRowWriter(table, "cache").text("path", "default").text("type", "default");
    return table;
}
