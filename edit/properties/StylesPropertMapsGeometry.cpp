// Geometry, placement and render symbols: line, point, polygon, altitude,
// extrusion, coverage and render.
#include "StylesPropertMaps.h"

#include "PropertyRowWriter.h"

namespace {

// Line stipple patterns, in the order the shape dialog offers them.
QStringList stipplePatterns()
{
    // The result becomes the option list of the stroke-stipple-pattern row, so an entry added or
    // moved here changes that row too. Spaces are part of an entry: some patterns differ from
    // their neighbours only in marks and gaps.
    return {"_______",        ". . .",         "____ . ____",     "_____ _ _____",
            "____ ____ ____", "____ . . ____", "____ . . . ____", "__  __  __"};
}

} // namespace

// The symbol goes by the name "stroke", not "line". With group "style" and `block` set, "style"
// gets one row "stroke" and the sixteen rows below land in group "stroke"; without `block` all
// sixteen go straight into "style".
PropertyMaps StylesPropertMaps::initLinePropertyMaps(QString group, bool block)
{
    PropertyMaps maps;
    // Has to run before the rows are written, because its return value is the group that the
    // writer fills.
    const QString working = PropertyRowWriter::nest(maps, group, block, "stroke");
    // The writer is a temporary that fills `maps` in place, so the order of the chain is the order
    // of the rows. Width and tessellation size are text rows because their values carry a unit, as
    // in 3.0px and 10.0km.
    PropertyRowWriter(maps, working)
        .colour("stroke", "#ffff00")
        .number("stroke-opacity", "0.0", "1", "0.1", "6", "0.5")
        .text("stroke-width", "3.0px")
        .choice("stroke-linecap", {"flat", "square", "round"}, "square")
        .choice("stroke-linejoin", {"mitre", "miter", "round"}, "round")
        .number("stroke-rounding-ratio", "-", "-", "0.1", "6", "1.0")
        .text("stroke-tessellation-size", "10.0km")
        .integer("stroke-tessellation-segments", "0", "-", "1", "6")
        .number("stroke-min-pixels", "-", "-", "0.1", "6", "default")
        .integer("stroke-stipple-factor", "0", "-", "1", "default")
        .choice("stroke-stipple-pattern", stipplePatterns(), "default")
        .text("stroke-stipple", "0xFFFF")
        .number("stroke-crease-angle", "-", "-", "0.1", "6", "default")
        .text("stroke-script", "default")
        .file("stroke-image", {"png", "*"}, "default")
        .boolean("stroke-smooth", "false");
    return maps;
}

PropertyMaps StylesPropertMaps::initPointPropertyMaps(QString group, bool block)
{
    PropertyMaps maps;
    const QString working = PropertyRowWriter::nest(maps, group, block, "point");
    // Opacity is held between 0.0 and 1, while point-size has a lower limit of 0 and a dash where
    // the upper limit would stand.
    PropertyRowWriter(maps, working)
        .colour("point-fill", "#ffff00")
        .number("point-fill-opacity", "0.0", "1", "0.1", "6", "0.5")
        .number("point-size", "0", "-", "0.1", "6", "default")
        .text("point-script", "default")
        .boolean("point-smooth", "false");
    return maps;
}

// The symbol and its first row are both called "fill". In a nested table a lookup by that name
// therefore depends on group order: under "style", getKeyPropert reaches group "fill" first and
// returns the colour row, but under a group "a" it returns the block row.
PropertyMaps StylesPropertMaps::initPolygonPropertyMaps(QString group, bool block)
{
    PropertyMaps maps;
    const QString working = PropertyRowWriter::nest(maps, group, block, "fill");
    PropertyRowWriter(maps, working)
        .colour("fill", "#ffff00")
        .number("fill-opacity", "0.0", "1", "0.1", "6", "0.5")
        .text("fill-script", "default");
    return maps;
}

PropertyMaps StylesPropertMaps::initAltitudePropertyMaps(QString group, bool block)
{
    PropertyMaps maps;
    const QString working = PropertyRowWriter::nest(maps, group, block, "altitude");
    // Clamping values such as terrain-drape join a clamping mode and a technique in one word,
    // while altitude-technique offers the technique alone. The defaults agree: terrain-gpu and
    // gpu. Offset and scale are text rows because osgEarth reads them as expressions, which may
    // name a feature attribute.
    PropertyRowWriter(maps, working)
        .choice("altitude-clamping",
                {"none", "terrain", "absolute", "relative", "relative-gpu", "terrain-drape", "terrain-gpu",
                 "terrain-scene", "relative-scene"},
                "terrain-gpu")
        .choice("altitude-technique", {"map", "scene", "gpu", "drape"}, "gpu")
        .choice("altitude-binding", {"vertex", "centroid"}, "centroid")
        .number("altitude-resolution", "-", "-", "1", "6", "1.0")
        .text("altitude-offset", "1.0")
        .text("altitude-scale", "1.0")
        .text("altitude-script", "default");
    return maps;
}

PropertyMaps StylesPropertMaps::initExtrusionPropertyMaps(QString group, bool block)
{
    PropertyMaps maps;
    const QString working = PropertyRowWriter::nest(maps, group, block, "extrusion");
    // The height is text, not a number row, since osgEarth accepts an expression there as well as
    // a plain figure such as 10.0.
    PropertyRowWriter(maps, working)
        .text("extrusion-height", "10.0")
        .boolean("extrusion-flatten", "true")
        .text("extrusion-wall-style", "default")
        .text("extrusion-roof-style", "default")
        .number("extrusion-wall-gradient", "-", "-", "1", "6", "1.0")
        .text("extrusion-script", "default");
    return maps;
}

PropertyMaps StylesPropertMaps::initCoveragePropertyMaps(QString group, bool block)
{
    PropertyMaps maps;
    const QString working = PropertyRowWriter::nest(maps, group, block, "coverage");
    // Text again because osgEarth takes the coverage value as an expression; 100 is simply the
    // constant case.
    PropertyRowWriter(maps, working).text("coverage-value", "100");
    return maps;
}

PropertyMaps StylesPropertMaps::initRenderPropertyMaps(QString group, bool block)
{
    PropertyMaps maps;
    const QString working = PropertyRowWriter::nest(maps, group, block, "render");
    // The bias and range rows, with the auto switch, refine render-depth-offset and stand next to
    // it for that reason. Of the boolean rows only render-transparent starts as true.
    PropertyRowWriter(maps, working)
        .boolean("render-depth-test", "false")
        .boolean("render-lighting", "false")
        .boolean("render-depth-offset", "false")
        .number("render-depth-offset-min-bias", "-", "-", "0.1", "6", "default")
        .number("render-depth-offset-max-bias", "-", "-", "0.1", "6", "default")
        .number("render-depth-offset-min-range", "-", "-", "0.1", "6", "default")
        .number("render-depth-offset-max-range", "-", "-", "0.1", "6", "default")
        .boolean("render-depth-offset-auto", "false")
        .boolean("render-backface-culling", "false")
        .number("render-order", "-", "-", "0.1", "6", "default")
        .integer("render-clip-plane", "0", "-", "1", "default")
        .number("render-min-alpha", "-", "-", "0.1", "6", "default")
        .text("render-bin", "default")
        .boolean("render-transparent", "true")
        .boolean("render-decal", "false")
        .text("render-max-crease-angle", "0.0")
        .text("render-max-altitude", "60000000.0");
    return maps;
}
