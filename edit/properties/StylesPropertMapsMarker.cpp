// Icon, billboard, marker, model and skin symbols and the resource library
// entries they name.
#include "StylesPropertMaps.h"

#include "PropertyRowWriter.h"

namespace {

// The library entry builders at the end pass this with their block row; the symbol builders do not
// use it.
constexpr int Many = PropertyRowWriter::Many;

// The nine alignments with hyphens, then the same nine with underscores.
QStringList iconAlignments()
{
    // Both spellings are listed so that a document value such as left_top matches an entry as it
    // stands. A new alignment has to be entered in both halves. The icon-align and
    // marker-icon-align rows share this list.
    return {"left-top",   "left-center",   "left-bottom",   "center-top", "center-center", "center-bottom",
            "right-top",  "right-center",  "right-bottom",  "left_top",   "left_center",   "left_bottom",
            "center_top", "center_center", "center_bottom", "right_top",  "right_center",  "right_bottom"};
}

} // namespace

// The group and its first row are both named "icon". In a nested table the caller's group holds
// the block row "icon" and group "icon" holds the file row "icon", so code that looks up a row by
// name alone must expect either.
PropertyMaps StylesPropertMaps::initIconPropertyMaps(QString group, bool block)
{
    PropertyMaps maps;
    const QString working = PropertyRowWriter::nest(maps, group, block, "icon");
    // Scale and heading are text rows because osgEarth evaluates them as expressions, whereas
    // density and the cull altitude are plain numbers.
    PropertyRowWriter(maps, working)
        .file("icon", {"png", "*"}, "default")
        .text("icon-library", "default")
        .choice("icon-placement", {"vertex", "interval", "random", "centroid"}, "centroid")
        .number("icon-density", "-", "-", "0.1", "6", "1.0")
        .integer("icon-random-seed", "0", "-", "1", "default")
        .text("icon-scale", "1.0")
        .choice("icon-align", iconAlignments(), "center-center")
        .text("icon-heading", "1.0")
        .boolean("icon-declutter", "true")
        .boolean("icon-occlusion-cull", "true")
        .number("icon-occlusion-cull-altitude", "-", "-", "0.1", "6", "1.0")
        .text("icon-script", "default");
    return maps;
}

// The image key is "billboard-image", so here, unlike in the icon, marker and model symbols, no
// row shares the name of the symbol's group.
PropertyMaps StylesPropertMaps::initBillboardPropertyMaps(QString group, bool block)
{
    PropertyMaps maps;
    const QString working = PropertyRowWriter::nest(maps, group, block, "billboard");
    PropertyRowWriter(maps, working)
        .file("billboard-image", {"*"}, "default")
        .number("billboard-width", "-", "-", "1.0", "6", "10.0")
        .number("billboard-height", "-", "-", "1.0", "6", "10.0");
    return maps;
}

PropertyMaps StylesPropertMaps::initMarkerPropertyMaps(QString group, bool block)
{
    PropertyMaps maps;
    const QString working = PropertyRowWriter::nest(maps, group, block, "marker");
    // Takes the same placement choices as the icon symbol but starts from "random" instead of
    // "centroid". The alignment row is called marker-icon-align, yet it draws on the icon's list.
    PropertyRowWriter(maps, working)
        .file("marker", {"*"}, "default")
        .text("marker-library", "default")
        .choice("marker-placement", {"vertex", "interval", "random", "centroid"}, "random")
        .number("marker-density", "-", "-", "0.1", "6", "default")
        .integer("marker-random-seed", "0", "-", "1", "default")
        .number("marker-scale", "-", "-", "0.1", "6", "1.0")
        .choice("marker-icon-align", iconAlignments(), "center-center");
    return maps;
}

// Follows the marker's pattern of file, library, placement, density and seed, then adds the scale,
// heading and size rows.
PropertyMaps StylesPropertMaps::initModelPropertyMaps(QString group, bool block)
{
    PropertyMaps maps;
    const QString working = PropertyRowWriter::nest(maps, group, block, "model");
    // model-scale is text because osgEarth takes an expression there, while the auto-scale limits
    // are numbers that start at 0.0 and 100000. The density starts at 0.0001, far below the 1.0 of
    // the icon symbol.
    PropertyRowWriter(maps, working)
        .file("model", {"*"}, "default")
        .text("model-library", "default")
        .choice("model-placement", {"vertex", "interval", "random", "centroid"}, "random")
        .number("model-density", "-", "-", "0.1", "6", "0.0001")
        .integer("model-random-seed", "0", "-", "1", "1")
        .text("model-scale", "1.0")
        .number("model-min-auto-scale", "-", "-", "0.1", "6", "0.0")
        .number("model-max-auto-scale", "-", "-", "0.1", "6", "100000")
        .text("model-scale-x", "1.0")
        .text("model-scale-y", "1.0")
        .text("model-scale-z", "1.0")
        .text("model-heading", "default")
        .text("model-script", "default")
        .text("model-name", "default")
        .number("model-max-size-x", "-", "-", "1.0", "6", "1.0")
        .number("model-max-size-y", "-", "-", "1.0", "6", "1.0");
    return maps;
}

PropertyMaps StylesPropertMaps::initSkinPropertyMaps(QString group, bool block)
{
    PropertyMaps maps;
    const QString working = PropertyRowWriter::nest(maps, group, block, "skin");
    // The three height rows belong together: the object height of 100.0 lies between the minimum
    // of 0.0 and the maximum of 1000.0, and a changed default should keep that order.
    PropertyRowWriter(maps, working)
        .text("skin-library", "default")
        .text("skin-tags", "default")
        .boolean("skin-tiled", "true")
        .number("skin-object-height", "-", "-", "0.001", "6", "100.0")
        .number("skin-min-object-height", "-", "-", "0.001", "6", "0.0")
        .number("skin-max-object-height", "-", "-", "0.001", "6", "1000.0")
        .integer("skin-random-seed", "0", "-", "1", "default")
        .text("skin-name", "default")
        .boolean("skin-own-mode", "true")
        .file("skin-vertical-img", {}, "default")
        .text("skin-vertical-width", "default")
        .text("skin-vertical-height", "default")
        .file("skin-horizontal-img", {}, "default")
        .text("skin-horizontal-width", "default")
        .text("skin-horizontal-height", "default");
    return maps;
}

// Describes an entry of a resource library, not the icon symbol, though both use a group called
// "icon". Merging the two tables with connectQPropertMaps would append one set of rows to the
// other in that group.
PropertyMaps StylesPropertMaps::initLibraryIconPropertyMaps(QString group, bool /*flag*/)
{
    PropertyMaps maps;
    // The block row goes into `group` first, then to("icon") turns the writer to the child group.
    // For group "library" the result is a row "icon" in "library" and a row "url" in "icon";
    // without the switch, "url" would stand beside the block row.
    PropertyRowWriter(maps, group).block("icon", QString(), Many).to("icon").file("url", {"*"}, "default");
    return maps;
}

PropertyMaps StylesPropertMaps::initLibraryMarkerPropertyMaps(QString group, bool /*flag*/)
{
    PropertyMaps maps;
    // Same two steps as for the icon entry, with the url row ending up in group "marker", the name
    // that the marker symbol uses too.
    PropertyRowWriter(maps, group).block("marker", QString(), Many).to("marker").file("url", {"*"}, "default");
    return maps;
}

PropertyMaps StylesPropertMaps::initLibraryModelPropertyMaps(QString group, bool /*flag*/)
{
    PropertyMaps maps;
    // The url row belongs to group "model", one level below the block row in `group`.
    PropertyRowWriter(maps, group).block("model", QString(), Many).to("model").file("url", {"*"}, "default");
    return maps;
}

// A skin entry describes the image itself, so it needs many more rows than the other library
// entries. Its keys use underscores, unlike the hyphenated keys of the skin symbol, and the two
// sets are not interchangeable.
PropertyMaps StylesPropertMaps::initLibrarySkinPropertyMaps(QString group, bool /*flag*/)
{
    PropertyMaps maps;
    // Everything after to("skin") lands in the child group, so a row meant for the caller's group
    // would have to come before that call.
    PropertyRowWriter(maps, group)
        .block("skin", QString(), Many)
        .to("skin")
        .file("url", {"*"}, "default")
        .number("image_width", "-", "-", "1", "6", "10.0")
        .number("image_heigh", "-", "-", "1", "6", "3.0")
        .number("min_object_height", "-", "-", "1", "6", "0.0")
        .number("max_object_height", "-", "-", "1", "6", "999999.0")
        .boolean("tiled", "false")
        .integer("max_texture_span", "0", "-", "1", "1024")
        .choice("texture_mode", {"decal", "modulate", "replace", "blend"}, "modulate")
        .number("image_bias_s", "-", "-", "1", "6", "0.0")
        .number("image_bias_t", "-", "-", "1", "6", "0.0")
        .integer("image_layer", "0", "-", "1", "0")
        .number("image_scale_s", "-", "-", "1", "6", "0.0")
        .number("image_scale_t", "-", "-", "1", "6", "0.0")
        .boolean("atlas", "true")
        .text("read_options", "default");
    return maps;
}
