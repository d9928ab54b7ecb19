// The property tables of the nine element kinds, built anew on every call.
#include "AnnotationProperty.h"

#include "PropertyRowWriter.h"
#include "PublicPropertMaps.h"
#include "StylesPropertMaps.h"
#include "UserDefineClass.h"

using W = PropertyRowWriter;

namespace {

// Shared default text of the geometry rows in the feature and local_geometry tables; imageoverlay
// passes its own polygon text instead.
const char* const wktDefault = "LINESTRING(10 0, 10 65) POLYGON((-100 47, -100 49, -95 48, -96 45 -98 42))";
// Offered by both the mag_filter and the min_filter row of imageoverlay, so a name dropped here
// goes from both. The defaults of the two rows, LINEAR and LINEAR_MIPMAP_LINEAR, have to stay in
// the list.
const QStringList filters{"LINEAR",  "LINEAR_MIPMAP_LINEAR",  "LINEAR_MIPMAP_NEAREST",
                          "NEAREST", "NEAREST_MIPMAP_LINEAR", "NEAREST_MIPMAP_NEAREST"};

// A table that opens with the kind's row in "annotations".
PropertyMaps kindTable(const QString& kind)
{
    PropertyMaps maps;
    // The writer is a temporary that adds its rows to maps, the table that is returned. Rows of
    // the kind itself follow in a group named after it.
    W(maps, QStringLiteral("annotations")).block(kind, QString(), W::Many | W::Required);
    return maps;
}

// Joins a fragment to a table in place and leaves the fragment as it was. How rows of the same
// name meet is settled by connectQPropertMaps alone.
void merge(PropertyMaps& into, const PropertyMaps& fragment)
{
    UserDefineClass::connectQPropertMaps(into, fragment);
}

} // namespace

// Chooses the builder by the first segment of the path: "annotations+circle+radius" becomes
// "circle+radius", its first segment is "circle", and initCirclePropertyMaps makes the table. The
// unnamed first argument has no effect, and path is a copy, so the caller's string stays whole.
PropertyMaps AnnotationProperty::getPropertyMaps(QString, QString path)
{
    path.remove(QStringLiteral("annotations+"));
    // value(0) gives the whole text when there is no plus sign, and an empty segment for an empty
    // path, which then matches no builder.
    const QString first = path.split(QLatin1Char('+')).value(0);
    using Builder = PropertyMaps (AnnotationProperty::*)();
    // The list of builders is made once; only the tables are new on each call. A new kind needs an
    // entry here, or its path ends in the empty table below.
    static const QList<QPair<QString, Builder>> builders{
        {"circle", &AnnotationProperty::initCirclePropertyMaps},
        {"ellipse", &AnnotationProperty::initEllipsePropertyMaps},
        {"feature", &AnnotationProperty::initFeaturePropertyMaps},
        {"imageoverlay", &AnnotationProperty::initImageoverlayPropertyMaps},
        {"label", &AnnotationProperty::initLabelPropertyMaps},
        {"local_geometry", &AnnotationProperty::initLocalGeometryPropertyMaps},
        {"place", &AnnotationProperty::initPlacePropertyMaps},
        {"model", &AnnotationProperty::initModelPropertyMaps},
        {"rectangle", &AnnotationProperty::initRectanglePropertyMaps},
    };
    for (const auto& builder : builders) {
        // A match anywhere in the segment is enough, so "circle_2" finds circle too. No kind name
        // contains another, so the order of the list matters only for a segment that holds two of
        // them; the earlier entry then wins.
        if (first.contains(builder.first)) {
            return (this->*builder.second)();
        }
    }
    // An unknown kind gives an empty table, not an error.
    return PropertyMaps();
}

// Rows that all nine kinds share. The kind is used as the group name, so that they land beside the
// kind's own rows when the caller merges the fragment.
PropertyMaps AnnotationProperty::initBasePropertyMaps(QString kind)
{
    PropertyMaps maps;
    // In the number rows the first two texts are the limits, with "-" where a side is open: both
    // distances start at 0 and have no upper limit.
    W(maps, kind)
        .choice(QStringLiteral("is2d3d"), {"map_2d_3d", "map_2d", "map_3d"}, QStringLiteral("map_2d_3d"), W::Required)
        .text(QStringLiteral("workgroup"), QString(), W::Required)
        .number(QStringLiteral("max_distance"), "0", "-", "1", "1", QStringLiteral("60000000.0"), W::Required)
        .number(QStringLiteral("min_distance"), "0", "-", "1", "1", QStringLiteral("0.0"), W::Required);
    // "billboard" is also the name of the child that getBillboardCallback reads from an element,
    // so the two have to agree.
    merge(maps, PublicPropertMaps::initModelBillboardPropertyMaps(kind, true, QStringLiteral("billboard")));
    return maps;
}

// A quantity with a unit takes two levels: a block row in the parent group, and a group of the
// block's name with value and units. For circle, radius, 100 and km, circle gets a radius block,
// and the group radius gets value 100 and units km. The inner group is found by name alone, so
// several quantities in one table need different names.
PropertyMaps AnnotationProperty::initDistancePropertyMaps(QString group, QString name, QString value, QString units)
{
    PropertyMaps maps;
    W(maps, group).block(name, QStringLiteral("default"));
    W(maps, name).number(QStringLiteral("value"), "-", "-", "1", "6", value).text(QStringLiteral("units"), units);
    return maps;
}

PropertyMaps AnnotationProperty::initGeoPositionPropertyMaps(QString kind)
{
    PropertyMaps maps;
    // Each block named here has its fields in a group of the same name further down; a name
    // changed in one place only would part the block from its fields.
    W(maps, kind)
        .block(QStringLiteral("position"), QStringLiteral("default"))
        .block(QStringLiteral("scale"), QStringLiteral("default"))
        .block(QStringLiteral("local_offset"), QStringLiteral("default"))
        .block(QStringLiteral("local_rotation"), QStringLiteral("default"));
    // Each coordinate can be given under two names, long or x, lat or y, alt or z, and each pair
    // has the same limits and default. Keep the pairs equal when changing one.
    W(maps, QStringLiteral("position"))
        .number(QStringLiteral("long"), "-180", "180", "1", "6", QStringLiteral("116.397480"))
        .number(QStringLiteral("x"), "-180", "180", "1", "6", QStringLiteral("116.397480"))
        .number(QStringLiteral("lat"), "-90", "90", "1", "6", QStringLiteral("39.908723"))
        .number(QStringLiteral("y"), "-90", "90", "1", "6", QStringLiteral("39.908723"))
        .number(QStringLiteral("alt"), "-", "-", "1", "6", QStringLiteral("50"))
        .number(QStringLiteral("z"), "-", "-", "1", "6", QStringLiteral("50"))
        .number(QStringLiteral("hat"), "-", "-", "1", "6", QStringLiteral("50"))
        .text(QStringLiteral("srs"), QStringLiteral("vdatum"))
        .choice(QStringLiteral("mode"), {"absolute", "relative_to_terrain", "relative"}, QStringLiteral("absolute"));
    // These writers are kept as named objects because the loop below adds a row to each of the
    // three groups per axis.
    W scale(maps, QStringLiteral("scale"));
    W offset(maps, QStringLiteral("local_offset"));
    W rotation(maps, QStringLiteral("local_rotation"));
    // The defaults change nothing: factor 1 and offset 0 on each axis. A scale has 0 as its lower
    // limit, while offsets are open on both sides.
    for (const char* axis : {"x", "y", "z"}) {
        scale.number(QLatin1String(axis), "0", "-", "1", "6", QStringLiteral("1.0"));
        offset.number(QLatin1String(axis), "-", "-", "1", "6", QStringLiteral("0.0"));
        rotation.number(QLatin1String(axis), "-360", "360", "1", "6", QStringLiteral("0.0"));
    }
    // Only the rotation has a fourth component. Read as a quaternion, the defaults 0, 0, 0 and 1
    // are the identity, that is, no rotation.
    rotation.number(QStringLiteral("w"), "-360", "360", "1", "6", QStringLiteral("1.0"));
    return maps;
}

namespace {
// Used by every kind except imageoverlay, whose table has no style rows.
PropertyMaps styleFragment(const QString& kind)
{
    return StylesPropertMaps::initStylePropertyMaps(kind, QString(), QString());
}
} // namespace

// The pattern most builders follow: the row in "annotations", the kind's own rows, then the shared
// fragments merged in. The same kind string goes to each step, since it is what ties the fragments
// together.
PropertyMaps AnnotationProperty::initCirclePropertyMaps()
{
    const QString kind = QStringLiteral("circle");
    PropertyMaps maps = kindTable(kind);
    W(maps, kind).text(QStringLiteral("name"), QStringLiteral("default"));
    merge(maps, initBasePropertyMaps(kind));
    merge(maps, initDistancePropertyMaps(kind, QStringLiteral("radius"), QStringLiteral("100"), QStringLiteral("km")));
    merge(maps, initGeoPositionPropertyMaps(kind));
    merge(maps, styleFragment(kind));
    return maps;
}

PropertyMaps AnnotationProperty::initEllipsePropertyMaps()
{
    const QString kind = QStringLiteral("ellipse");
    PropertyMaps maps = kindTable(kind);
    W(maps, kind).text(QStringLiteral("name"), QStringLiteral("default"));
    merge(maps, initBasePropertyMaps(kind));
    // Three calls with different block names give three separate groups of value and units.
    for (const char* block : {"radius_major", "radius_minor", "rotation"}) {
        merge(maps, initDistancePropertyMaps(kind, QLatin1String(block), QStringLiteral("100"), QStringLiteral("km")));
    }
    // A second writer on the same kind adds to the rows already in the table, so this row comes
    // after the merged ones.
    W(maps, kind).integer(QStringLiteral("num_segments"), "0", "-", "1", QStringLiteral("10"));
    merge(maps, initGeoPositionPropertyMaps(kind));
    merge(maps, styleFragment(kind));
    return maps;
}

// Takes no position fragment: the coordinates are in the geometry text, and the srs row names
// their reference system.
PropertyMaps AnnotationProperty::initFeaturePropertyMaps()
{
    const QString kind = QStringLiteral("feature");
    PropertyMaps maps = kindTable(kind);
    // militarytype is built as a keyPropert by hand because it carries the read-only and translate
    // markers. The lower limit of scale is 0.000001 and not 0, which keeps a factor of zero out of
    // the range.
    W(maps, kind)
        .text(QStringLiteral("name"), QStringLiteral("default"))
        .row(keyPropert(QStringLiteral("militarytype"), 10, keyPropert::Value,
                        {keyPropert::readOnlyMarker, keyPropert::translateMarker}, QStringLiteral("default"), true,
                        false, false))
        .number(QStringLiteral("doublelinewidth"), "-", "-", "1", "6", QStringLiteral("-1"))
        .choice(QStringLiteral("srs"), {"wgs84", "epsg:4326"}, QStringLiteral("epsg:4326"))
        .choice(QStringLiteral("geointerp"), {"greatcircle", "rhumbline"}, QStringLiteral("rhumbline"))
        .text(QStringLiteral("geometry"), QLatin1String(wktDefault), W::Document)
        .number(QStringLiteral("rotation_angle"), "-360", "360", "1", "0", QStringLiteral("0"), W::Required)
        .number(QStringLiteral("scale"), "0.000001", "-", "0.1", "6", QStringLiteral("1.0"), W::Required);
    merge(maps, initBasePropertyMaps(kind));
    merge(maps, styleFragment(kind));
    return maps;
}

// Merges neither the position nor the style fragment; the polygon in geometry gives the image its
// place.
PropertyMaps AnnotationProperty::initImageoverlayPropertyMaps()
{
    const QString kind = QStringLiteral("imageoverlay");
    PropertyMaps maps = kindTable(kind);
    W(maps, kind)
        .text(QStringLiteral("name"), QStringLiteral("default"))
        .file(QStringLiteral("url"), {}, QStringLiteral("data/fractal.png"))
        .file(QStringLiteral("video_url"), {}, QStringLiteral("http://127.0.0.1/live/index.m3u8"))
        .boolean(QStringLiteral("sound_enabled"), QStringLiteral("false"))
        .number(QStringLiteral("alpha"), "0", "1", "0.1", "1", QStringLiteral("1"))
        .text(QStringLiteral("geometry"), QStringLiteral("POLYGON((-100 47, -100 49, -95 48, -96 45 -98 42))"),
              W::Document)
        .choice(QStringLiteral("mag_filter"), filters, QStringLiteral("LINEAR"))
        .choice(QStringLiteral("min_filter"), filters, QStringLiteral("LINEAR_MIPMAP_LINEAR"))
        .boolean(QStringLiteral("draped"), QStringLiteral("true"));
    // The helper for lengths serves for an angle as well, as the unit is only a text: here 5
    // DEGREES.
    merge(maps, initDistancePropertyMaps(kind, QStringLiteral("geometry_resolution"), QStringLiteral("5"),
                                         QStringLiteral("DEGREES")));
    merge(maps, initBasePropertyMaps(kind));
    return maps;
}

PropertyMaps AnnotationProperty::initLabelPropertyMaps()
{
    const QString kind = QStringLiteral("label");
    PropertyMaps maps = kindTable(kind);
    // long and lat stand directly under label, in addition to those in the position block merged
    // below, with the same limits and defaults.
    W(maps, kind)
        .text(QStringLiteral("text"), QStringLiteral("default"))
        .number(QStringLiteral("long"), "-180", "180", "1", "6", QStringLiteral("116.397480"))
        .number(QStringLiteral("lat"), "-90", "90", "1", "6", QStringLiteral("39.908723"));
    merge(maps, initBasePropertyMaps(kind));
    merge(maps, initGeoPositionPropertyMaps(kind));
    merge(maps, styleFragment(kind));
    return maps;
}

// Unlike feature, this kind has both a geometry text and the position fragment, so its table also
// offers scale, local_offset and local_rotation.
PropertyMaps AnnotationProperty::initLocalGeometryPropertyMaps()
{
    const QString kind = QStringLiteral("local_geometry");
    PropertyMaps maps = kindTable(kind);
    W(maps, kind)
        .text(QStringLiteral("name"), QStringLiteral("default"))
        .text(QStringLiteral("geometry"), QLatin1String(wktDefault), W::Document)
        .boolean(QStringLiteral("horizon_culling"), QStringLiteral("true"));
    merge(maps, initBasePropertyMaps(kind));
    merge(maps, initGeoPositionPropertyMaps(kind));
    merge(maps, styleFragment(kind));
    return maps;
}

PropertyMaps AnnotationProperty::initModelPropertyMaps()
{
    const QString kind = QStringLiteral("model");
    PropertyMaps maps = kindTable(kind);
    // Size and orientation need no rows here: scale and local_rotation come with the position
    // fragment.
    W(maps, kind)
        .text(QStringLiteral("name"), QStringLiteral("default"))
        .file(QStringLiteral("url"), {}, QStringLiteral("data/red_flag.osg"));
    merge(maps, initBasePropertyMaps(kind));
    merge(maps, initGeoPositionPropertyMaps(kind));
    merge(maps, styleFragment(kind));
    return maps;
}

PropertyMaps AnnotationProperty::initPlacePropertyMaps()
{
    const QString kind = QStringLiteral("place");
    PropertyMaps maps = kindTable(kind);
    // Like label, this kind has a text row where the others have name; its coordinates are found
    // in the position block only.
    W(maps, kind)
        .text(QStringLiteral("text"), QStringLiteral("default"))
        .file(QStringLiteral("icon"), {}, QStringLiteral("/images/marker.png"));
    merge(maps, initBasePropertyMaps(kind));
    merge(maps, initGeoPositionPropertyMaps(kind));
    merge(maps, styleFragment(kind));
    return maps;
}

PropertyMaps AnnotationProperty::initRectanglePropertyMaps()
{
    const QString kind = QStringLiteral("rectangle");
    PropertyMaps maps = kindTable(kind);
    W(maps, kind).text(QStringLiteral("name"), QStringLiteral("default"));
    merge(maps, initBasePropertyMaps(kind));
    // Width and height are separate calls, so each side has its own value and unit.
    merge(maps, initDistancePropertyMaps(kind, QStringLiteral("width"), QStringLiteral("100"), QStringLiteral("km")));
    merge(maps, initDistancePropertyMaps(kind, QStringLiteral("height"), QStringLiteral("100"), QStringLiteral("km")));
    merge(maps, initGeoPositionPropertyMaps(kind));
    merge(maps, styleFragment(kind));
    return maps;
}
