// Graticule layers: GARS, geodetic, MGRS and UTM.
#include "PublicPropertMaps.h"

#include "PropertyRowWriter.h"
#include "StylesPropertMaps.h"
#include "UserDefineClass.h"

namespace {

// Visible layer rows first; a graticule table offers no `is2d3d` row.
PropertyMaps startGraticule(const QString& group)
{
    // `is2d3d` is left alone at this stage; `finishGraticule` takes it out once the rest has been
    // merged.
    PropertyMaps maps;
    UserDefineClass::connectQPropertMaps(maps, PublicPropertMaps::initVisibleLayerPropertyMaps(group));
    return maps;
}

// The table comes in as const and the reduced one is returned, so a caller must return this result
// and not its own `maps`. Call it after the last merge, or a later table could bring the row back.
PropertyMaps finishGraticule(const QString& group, const PropertyMaps& maps)
{
    return UserDefineClass::removeKeyPropert("is2d3d", group, maps, true);
}

} // namespace

// Carries one style under the key `style`, where the MGRS graticule takes a whole styles table.
PropertyMaps PublicPropertMaps::initGARSGraticuleOptionsPropertyMaps(QString group)
{
    PropertyMaps maps = startGraticule(group);
    UserDefineClass::connectQPropertMaps(maps, StylesPropertMaps::initStylePropertyMaps(group, "style", QString()));
    return finishGraticule(group, maps);
}

// `resolutions` is a single text of nine numbers separated by spaces, from 10 down to 0.03125. The
// step from 2.5 to 1.0 is not a halving, so the list cannot be derived from its first value.
PropertyMaps PublicPropertMaps::initGeodeticGraticuleOptionsPropertyMaps(QString group)
{
    PropertyMaps maps = startGraticule(group);
    // Finer at each level; the finest halves the one before it.
    PropertyRowWriter(maps, group)
        .number("line_width", "0", "-", "1", "6", "2.0")
        .colour("color", "#ffff00")
        .colour("label_color", "#ffffff")
        .number("label_size", "0", "-", "1", "0", "16.0")
        .integer("grid_lines", "0", "-", "1", "10")
        .text("resolutions", "10 5 2.5 1.0 0.5 0.25 0.125 0.0625 0.03125");
    return finishGraticule(group, maps);
}

// The file row `sqid_data` is written before the styles table is merged into the same group.
PropertyMaps PublicPropertMaps::initMgrsGraticuleOptionsPropertyMaps(QString group)
{
    PropertyMaps maps = startGraticule(group);
    PropertyRowWriter(maps, group).file("sqid_data", {"*"}, "default");
    UserDefineClass::connectQPropertMaps(maps, StylesPropertMaps::initStylesPropertyMaps(group));
    return finishGraticule(group, maps);
}

// Uses the same style builder as GARS but passes the key `gzd_style`.
PropertyMaps PublicPropertMaps::initUtmGraticuleOptionsPropertyMaps(QString group)
{
    PropertyMaps maps = startGraticule(group);
    PropertyRowWriter(maps, group).number("text_scale", "0", "-", "1", "6", "1.0");
    UserDefineClass::connectQPropertMaps(maps, StylesPropertMaps::initStylePropertyMaps(group, "gzd_style", QString()));
    return finishGraticule(group, maps);
}
