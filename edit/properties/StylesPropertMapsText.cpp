// The text symbol.
#include "StylesPropertMaps.h"

#include "PropertyRowWriter.h"

namespace {

// Each hyphenated value again with underscores, after all the values.
QStringList withUnderscoreForms(const QStringList& values)
{
    // Starting from a copy keeps the given values in front. For example, left-top, none becomes
    // left-top, none, left_top: "none" has no hyphen, so it is not listed twice.
    QStringList all = values;
    for (const QString& value : values) {
        if (value.contains(QLatin1Char('-'))) {
            // QString::replace changes the string it is called on, hence the copy of the const
            // value. It swaps every hyphen, so left-bottom-base-line gives left_bottom_base_line
            // and no mixed spelling.
            all.append(QString(value).replace(QLatin1Char('-'), QLatin1Char('_')));
        }
    }
    return all;
}

QStringList haloBackdropTypes()
{
    // Eight of the ten values have a hyphen, which makes eighteen options; "outline" and "none"
    // appear once.
    return withUnderscoreForms({"right-bottom", "right-center", "right-top", "center-bottom", "center-top",
                                "left-bottom", "left-center", "left-top", "outline", "none"});
}

QStringList haloImplementations()
{
    // All five values have hyphens, so the list doubles to ten.
    return withUnderscoreForms(
        {"polygon-offset", "no-depth-buffer", "depth-range", "stencil-buffer", "delayed-depth-writes"});
}

QStringList textAlignments()
{
    // Each of the sixteen values has a hyphen, so the row offers thirty-two. A new alignment is
    // written here once, in its hyphenated form.
    return withUnderscoreForms({"left-top", "left-center", "left-bottom", "center-top", "center-center",
                                "center-bottom", "right-top", "right-center", "right-bottom", "left-base-line",
                                "center-base-line", "right-base-line", "left-bottom-base-line",
                                "right-bottom-base-line", "center-bottom-base-line", "base-line"});
}

} // namespace

// As with the other symbols, `block` decides whether the rows go into group "text" or straight
// into `group`.
PropertyMaps StylesPropertMaps::initTextPropertyMaps(QString group, bool block)
{
    PropertyMaps maps;
    const QString working = PropertyRowWriter::nest(maps, group, block, "text");
    // text-fill and text-color are two keys for the same colour in osgEarth, as are text-halo and
    // text-halo-color, so a document with either one finds its row. Size, rotation and course are
    // text because osgEarth accepts expressions for them. In the choice rows the closing "default"
    // is not itself one of the listed options.
    PropertyRowWriter(maps, working)
        .colour("text-fill", "#ffff00")
        .colour("text-color", "#ffff00")
        .number("text-fill-opacity", "-", "-", "0.1", "6", "0.5")
        .text("text-size", "20")
        .file("text-font", {"ttf", "*"}, "data/fonts/simhei.ttf")
        .colour("text-halo", "default")
        .colour("text-halo-color", "default")
        .number("text-halo-offset", "-", "-", "0.01", "6", "default")
        .choice("text-halo-backdrop-type", haloBackdropTypes(), "default")
        .choice("text-halo-implementation", haloImplementations(), "default")
        .choice("text-align", textAlignments(), "default")
        .choice("text-layout", {"ltr", "rtl", "vertical"}, "default")
        .text("text-content", "default")
        .text("text-priority", "default")
        .text("text-provider", "default")
        .choice("text-encoding", {"utf-8", "utf-16", "utf-32", "ascii"}, "default")
        .boolean("text-declutter", "false")
        .boolean("text-occlusion-cull", "false")
        .number("text-occlusion-cull-altitude", "-", "-", "0.1", "6", "default")
        .text("text-script", "default")
        .number("text-offset-x", "-", "-", "1", "0", "default")
        .number("text-offset-y", "-", "-", "1", "0", "default")
        .text("text-rotation", "1.0")
        .text("text-geographic-course", "1.0")
        .colour("text-bbox-fill", "#ffff00")
        .colour("text-bbox-border", "#ffff00")
        .number("text-bbox-border-width", "-", "-", "0.1", "6", "1.0")
        .number("text-bbox-margin", "-", "-", "0.1", "6", "3.0")
        .choice("text-bbox-geom", {"box", "box_oriented"}, "default");
    return maps;
}
