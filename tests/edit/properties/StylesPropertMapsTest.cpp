// Style sheets, the symbol dispatch and the symbol tables.
#include "StylesPropertMaps.h"
#include "PropertyMapsTestSupport.h"
#include "PropertyTypes.h"

#include <QSet>
#include <gtest/gtest.h>

using namespace schema_test;

namespace {

using Builder = PropertyMaps (*)(QString, bool);

struct SymbolCase
{
    const char* name;
    Builder build;
    int rows;
    const char* first;
    const char* last;
};

// In merge order.
const SymbolCase symbolCases[] = {
    {"altitude", &StylesPropertMaps::initAltitudePropertyMaps, 7, "altitude-clamping", "altitude-script"},
    {"billboard", &StylesPropertMaps::initBillboardPropertyMaps, 3, "billboard-image", "billboard-height"},
    {"coverage", &StylesPropertMaps::initCoveragePropertyMaps, 1, "coverage-value", "coverage-value"},
    {"extrusion", &StylesPropertMaps::initExtrusionPropertyMaps, 6, "extrusion-height", "extrusion-script"},
    {"icon", &StylesPropertMaps::initIconPropertyMaps, 12, "icon", "icon-script"},
    {"stroke", &StylesPropertMaps::initLinePropertyMaps, 16, "stroke", "stroke-smooth"},
    {"marker", &StylesPropertMaps::initMarkerPropertyMaps, 7, "marker", "marker-icon-align"},
    {"model", &StylesPropertMaps::initModelPropertyMaps, 16, "model", "model-max-size-y"},
    {"point", &StylesPropertMaps::initPointPropertyMaps, 5, "point-fill", "point-smooth"},
    {"fill", &StylesPropertMaps::initPolygonPropertyMaps, 3, "fill", "fill-script"},
    {"render", &StylesPropertMaps::initRenderPropertyMaps, 17, "render-depth-test", "render-max-altitude"},
    {"skin", &StylesPropertMaps::initSkinPropertyMaps, 15, "skin-library", "skin-horizontal-height"},
    {"text", &StylesPropertMaps::initTextPropertyMaps, 29, "text-fill", "text-bbox-geom"},
};

int indexOfDefault(const keyPropert& row)
{
    return row.options.indexOf(row.defaultText);
}

} // namespace

TEST(SymbolPropertyMaps, BlockFlagNestsEverySymbol)
{
    for (const SymbolCase& c : symbolCases) {
        SCOPED_TRACE(c.name);
        const PropertyMaps flat = c.build("style", false);
        EXPECT_EQ(groupsOf(flat), "style");
        ASSERT_EQ(rowCount(flat, "style"), c.rows);
        EXPECT_EQ(firstRows(flat, "style", 1), c.first);
        EXPECT_EQ(lastRows(flat, "style", 1), c.last);
        for (const keyPropert& row : flat.value("style")) {
            EXPECT_NE(row.type, PropertyTypes::groupType()) << row.name.toStdString();
            EXPECT_TRUE(row.single);
            EXPECT_FALSE(row.required);
            EXPECT_FALSE(row.document);
        }

        const PropertyMaps nested = c.build("style", true);
        EXPECT_EQ(order(nested, "style"), c.name);
        const keyPropert block = rowOf(nested, "style", c.name);
        EXPECT_EQ(block.type, PropertyTypes::groupType());
        EXPECT_EQ(block.kind, keyPropert::Block);
        EXPECT_EQ(block.defaultText, "default");
        EXPECT_EQ(nested.value(c.name), flat.value("style"));

        // Called for its own name, the block row stands first in the one group.
        const PropertyMaps own = c.build(c.name, true);
        EXPECT_EQ(groupsOf(own), c.name);
        EXPECT_EQ(rowCount(own, c.name), c.rows + 1);
        EXPECT_EQ(UserDefineClass::getKeyPropert(c.name, own).kind, keyPropert::Block);
    }
}

TEST(SymbolPropertyMaps, DispatchByExactName)
{
    for (const SymbolCase& c : symbolCases) {
        EXPECT_EQ(StylesPropertMaps::getSymbolPropertyMaps(c.name, false), c.build(c.name, false)) << c.name;
    }
    for (const char* name : {"line", "FILL", "", "polygon", "Text"}) {
        EXPECT_TRUE(StylesPropertMaps::getSymbolPropertyMaps(name, false).isEmpty()) << name;
    }
}

TEST(SymbolPropertyMaps, AllSymbolsInMergeOrder)
{
    const PropertyMaps nested = StylesPropertMaps::initSymbolPropertyMaps("style", true);
    EXPECT_EQ(order(nested, "style"),
              "altitude billboard coverage extrusion icon stroke marker model point fill render skin text");
    EXPECT_EQ(nested.size(), 14);
    for (const SymbolCase& c : symbolCases) {
        EXPECT_TRUE(StylesPropertMaps::getSymbolPropertyMaps(
                        UserDefineClass::getQPropertList("style", nested).at(&c - symbolCases), false)
                        .contains(c.name));
    }

    const PropertyMaps flat = StylesPropertMaps::initSymbolPropertyMaps("g", false);
    EXPECT_EQ(groupsOf(flat), "g");
    EXPECT_EQ(firstRows(flat, "g", 1), "altitude-clamping");
    EXPECT_EQ(lastRows(flat, "g", 1), "text-bbox-geom");
    // No key occurs in two symbols.
    const QStringList names = UserDefineClass::getQPropertList("g", flat);
    EXPECT_EQ(names.size(), QSet<QString>(names.begin(), names.end()).size());
}

TEST(StylePropertyMaps, StyleBlockForAnnotationsAndGraticules)
{
    const PropertyMaps circle = StylesPropertMaps::initStylePropertyMaps("circle", QString(), QString());
    EXPECT_EQ(groupsOf(circle), "circle style");
    EXPECT_EQ(order(circle, "circle"), "style");
    EXPECT_EQ(firstRows(circle, "style", 2), "type altitude-clamping");
    EXPECT_EQ(rowCount(circle, "style"), 1 + 137);
    EXPECT_TRUE(rowOf(circle, "style", "type").required);
    EXPECT_EQ(rowOf(circle, "style", "type").defaultText, "text/css");

    const PropertyMaps utm = StylesPropertMaps::initStylePropertyMaps("utm_graticule", "gzd_style", QString());
    EXPECT_EQ(groupsOf(utm), "gzd_style utm_graticule");
    EXPECT_EQ(order(utm, "utm_graticule"), "gzd_style");
}

TEST(StylePropertyMaps, StylesListShapeDependsOnTheOwner)
{
    const PropertyMaps featureModel = StylesPropertMaps::initStylesPropertyMaps("feature_model");
    EXPECT_EQ(order(featureModel, "feature_model"), "styles");
    EXPECT_EQ(order(featureModel, "styles"), "selector script library style");
    EXPECT_EQ(firstRows(featureModel, "style", 3), "name type altitude-clamping");
    EXPECT_FALSE(featureModel.contains("stylesub"));

    const PropertyMaps other = StylesPropertMaps::initStylesPropertyMaps("mgrs_graticule");
    EXPECT_EQ(order(other, "style"), "stylesub");
    const keyPropert stylesub = rowOf(other, "style", "stylesub");
    EXPECT_EQ(stylesub.type, PropertyTypes::stringType());
    EXPECT_EQ(stylesub.kind, keyPropert::Block);
    EXPECT_FALSE(stylesub.single);
    EXPECT_EQ(firstRows(other, "stylesub", 3), "name type altitude-clamping");

    EXPECT_EQ(lastRows(other, "selector", 1), "query");
    EXPECT_EQ(order(other, "selector"), "name style class style_expr class_expr query");
    EXPECT_EQ(order(other, "query"), "expr orderby extent");
    EXPECT_EQ(order(other, "extent"), "xmin ymin xmax ymax");
    EXPECT_EQ(order(other, "script"), "code_segment name language profile url");
    EXPECT_EQ(rowOf(other, "styles", "script").kind, keyPropert::Code);
    EXPECT_EQ(order(other, "library"), "name url");
    EXPECT_FALSE(rowOf(other, "styles", "style").single);
}

TEST(StylePropertyMaps, ListEntryFlagsChangeNothing)
{
    EXPECT_EQ(StylesPropertMaps::initLibraryPropertyMaps("s", true),
              StylesPropertMaps::initLibraryPropertyMaps("s", false));
    EXPECT_EQ(StylesPropertMaps::initScriptPropertyMaps("s", true),
              StylesPropertMaps::initScriptPropertyMaps("s", false));
    EXPECT_EQ(StylesPropertMaps::initSelectorPropertyMaps("s", true),
              StylesPropertMaps::initSelectorPropertyMaps("s", false));
    EXPECT_EQ(StylesPropertMaps::initQueryPropertyMaps("s", true),
              StylesPropertMaps::initQueryPropertyMaps("s", false));
    EXPECT_EQ(StylesPropertMaps::initLibraryIconPropertyMaps("s", true),
              StylesPropertMaps::initLibraryIconPropertyMaps("s", false));
    EXPECT_EQ(StylesPropertMaps::initLibraryMarkerPropertyMaps("s", true),
              StylesPropertMaps::initLibraryMarkerPropertyMaps("s", false));
    EXPECT_EQ(StylesPropertMaps::initLibraryModelPropertyMaps("s", true),
              StylesPropertMaps::initLibraryModelPropertyMaps("s", false));
    EXPECT_EQ(StylesPropertMaps::initLibrarySkinPropertyMaps("s", true),
              StylesPropertMaps::initLibrarySkinPropertyMaps("s", false));

    const PropertyMaps skin = StylesPropertMaps::initLibrarySkinPropertyMaps("lib", false);
    EXPECT_FALSE(rowOf(skin, "lib", "skin").single);
    EXPECT_TRUE(rowOf(skin, "lib", "skin").defaultText.isEmpty());
    EXPECT_EQ(rowCount(skin, "skin"), 15);
    EXPECT_EQ(rowOf(skin, "skin", "image_heigh").defaultText, "3.0");
    EXPECT_EQ(order(StylesPropertMaps::initLibraryIconPropertyMaps("lib", false), "icon"), "url");
}

TEST(SymbolPropertyMaps, OddDefaultsAndEnumerations)
{
    const PropertyMaps line = StylesPropertMaps::initLinePropertyMaps("stroke", false);
    const keyPropert stipple = rowOf(line, "stroke", "stroke-stipple-pattern");
    EXPECT_EQ(joined(stipple.options, "|"),
              "_______|. . .|____ . ____|_____ _ _____|____ ____ ____|____ . . ____|____ . . . ____|__  __  __");
    // "default" is neither an entry nor a number: an enum item shows no entry.
    EXPECT_EQ(indexOfDefault(stipple), -1);
    EXPECT_EQ(joined(rowOf(line, "stroke", "stroke-rounding-ratio").options, "|"), "-|-|0.1|6");
    EXPECT_EQ(joined(rowOf(line, "stroke", "stroke-stipple-factor").options, "|"), "0|-|1");
    EXPECT_EQ(rowOf(line, "stroke", "stroke-stipple").defaultText, "0xFFFF");
    EXPECT_EQ(joined(rowOf(line, "stroke", "stroke-image").options, "|"), "png|*");
    EXPECT_EQ(joined(rowOf(StylesPropertMaps::initPointPropertyMaps("p", false), "p", "point-size").options, "|"),
              "0|-|0.1|6");

    const PropertyMaps altitude = StylesPropertMaps::initAltitudePropertyMaps("a", false);
    EXPECT_EQ(indexOfDefault(rowOf(altitude, "a", "altitude-clamping")), 6);
    EXPECT_EQ(rowOf(altitude, "a", "altitude-clamping").options.size(), 9);
    EXPECT_EQ(indexOfDefault(rowOf(altitude, "a", "altitude-technique")), 2);
    EXPECT_EQ(indexOfDefault(rowOf(altitude, "a", "altitude-binding")), 1);

    const PropertyMaps render = StylesPropertMaps::initRenderPropertyMaps("r", false);
    for (const keyPropert& row : render.value("r")) {
        if (row.type == PropertyTypes::boolType()) {
            EXPECT_EQ(row.defaultText == "true", row.name == "render-transparent") << row.name.toStdString();
        }
        EXPECT_EQ(row.type == PropertyTypes::intType(), row.name == "render-clip-plane") << row.name.toStdString();
    }

    const PropertyMaps text = StylesPropertMaps::initTextPropertyMaps("t", false);
    for (const keyPropert& row : text.value("t")) {
        if (row.type == PropertyTypes::enumType()) {
            EXPECT_EQ(indexOfDefault(row), -1) << row.name.toStdString();
        }
    }
    const QStringList align = rowOf(text, "t", "text-align").options;
    EXPECT_EQ(align.size(), 32);
    EXPECT_EQ(align.indexOf("left_top"), 16);
    EXPECT_EQ(align.last(), "base_line");
    const QStringList backdrop = rowOf(text, "t", "text-halo-backdrop-type").options;
    EXPECT_EQ(joined(backdrop, "|"), "right-bottom|right-center|right-top|center-bottom|center-top|left-bottom|"
                                     "left-center|left-top|outline|none|right_bottom|right_center|right_top|"
                                     "center_bottom|center_top|left_bottom|left_center|left_top");
    EXPECT_EQ(joined(rowOf(text, "t", "text-halo-implementation").options, "|"),
              "polygon-offset|no-depth-buffer|depth-range|stencil-buffer|delayed-depth-writes|polygon_offset|"
              "no_depth_buffer|depth_range|stencil_buffer|delayed_depth_writes");
    EXPECT_EQ(joined(rowOf(text, "t", "text-offset-x").options, "|"), "-|-|1|0");
    EXPECT_EQ(rowOf(text, "t", "text-halo-offset").options.at(2), "0.01");
    EXPECT_EQ(rowOf(text, "t", "text-halo").type, PropertyTypes::colourType());
    EXPECT_EQ(rowOf(text, "t", "text-font").defaultText, "data/fonts/simhei.ttf");

    const PropertyMaps icon = StylesPropertMaps::initIconPropertyMaps("i", false);
    const PropertyMaps marker = StylesPropertMaps::initMarkerPropertyMaps("m", false);
    EXPECT_EQ(rowOf(icon, "i", "icon-align").options, rowOf(marker, "m", "marker-icon-align").options);
    EXPECT_EQ(rowOf(icon, "i", "icon-align").options.size(), 18);
    EXPECT_EQ(indexOfDefault(rowOf(icon, "i", "icon-align")), 4);
    EXPECT_EQ(indexOfDefault(rowOf(icon, "i", "icon-placement")), 3);
    EXPECT_EQ(indexOfDefault(rowOf(marker, "m", "marker-placement")), 2);
    EXPECT_EQ(rowOf(marker, "m", "marker-scale").type, PropertyTypes::doubleType());
    EXPECT_EQ(rowOf(icon, "i", "icon-scale").type, PropertyTypes::stringType());

    const PropertyMaps skin = StylesPropertMaps::initSkinPropertyMaps("s", false);
    EXPECT_TRUE(rowOf(skin, "s", "skin-vertical-img").options.isEmpty());
    EXPECT_EQ(rowOf(skin, "s", "skin-random-seed").defaultText, "default");
}
