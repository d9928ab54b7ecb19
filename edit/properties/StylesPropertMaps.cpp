// Style sheets: the symbol dispatch, style blocks and styles lists.
#include "StylesPropertMaps.h"

#include "PropertyRowWriter.h"
#include "UserDefineClass.h"

namespace {

constexpr int Many = PropertyRowWriter::Many;
constexpr int Document = PropertyRowWriter::Document;
constexpr int Required = PropertyRowWriter::Required;

using SymbolBuilder = PropertyMaps (*)(QString, bool);

// Pairs a symbol name with the function that builds its rows. The two can differ: "stroke" leads
// to initLinePropertyMaps and "fill" to initPolygonPropertyMaps, so lookups must use the name
// stored here. The builders are plain function pointers, which a static member function fits and
// an ordinary one does not.
struct Symbol
{
    const char* name;
    SymbolBuilder builder;
};

// Symbol names in merge order, which is also the style editor's order.
const Symbol symbols[] = {
    {"altitude", &StylesPropertMaps::initAltitudePropertyMaps},
    {"billboard", &StylesPropertMaps::initBillboardPropertyMaps},
    {"coverage", &StylesPropertMaps::initCoveragePropertyMaps},
    {"extrusion", &StylesPropertMaps::initExtrusionPropertyMaps},
    {"icon", &StylesPropertMaps::initIconPropertyMaps},
    {"stroke", &StylesPropertMaps::initLinePropertyMaps},
    {"marker", &StylesPropertMaps::initMarkerPropertyMaps},
    {"model", &StylesPropertMaps::initModelPropertyMaps},
    {"point", &StylesPropertMaps::initPointPropertyMaps},
    {"fill", &StylesPropertMaps::initPolygonPropertyMaps},
    {"render", &StylesPropertMaps::initRenderPropertyMaps},
    {"skin", &StylesPropertMaps::initSkinPropertyMaps},
    {"text", &StylesPropertMaps::initTextPropertyMaps},
};

} // namespace

// No QObject parent is set, so no parent will delete an instance.
StylesPropertMaps::StylesPropertMaps() : QObject(nullptr) {}

StylesPropertMaps::~StylesPropertMaps() = default;

// Looks up one symbol by exact, case-sensitive name and passes that same name to its builder as
// the group: "fill" calls initPolygonPropertyMaps("fill", block). An unknown or empty name matches
// no entry and returns an empty result.
PropertyMaps StylesPropertMaps::getSymbolPropertyMaps(QString symbol, bool block)
{
    PropertyMaps maps;
    for (const Symbol& entry : symbols) {
        if (symbol == QLatin1String(entry.name)) {
            UserDefineClass::connectQPropertMaps(maps, entry.builder(symbol, block));
            break;
        }
    }
    return maps;
}

// Runs every builder in the table with the same group, so the rows of all symbols collect under
// one owner. A symbol added to the table is picked up here and in the lookup above.
PropertyMaps StylesPropertMaps::initSymbolPropertyMaps(QString group, bool block)
{
    PropertyMaps maps;
    for (const Symbol& entry : symbols) {
        UserDefineClass::connectQPropertMaps(maps, entry.builder(group, block));
    }
    return maps;
}

// Builds either a single style block or, when group is "styles", the contents of a styles list.
// ownerGroup matters only for the list, where it decides how deep the symbols sit.
PropertyMaps StylesPropertMaps::initStylePropertyMaps(QString group, QString styleKey, QString ownerGroup)
{
    if (styleKey.isEmpty()) {
        styleKey = QStringLiteral("style");
    }
    PropertyMaps maps;
    if (group == QLatin1String("styles")) {
        UserDefineClass::connectQPropertMaps(maps, initSelectorPropertyMaps("styles", false));
        UserDefineClass::connectQPropertMaps(maps, initScriptPropertyMaps("styles", false));
        UserDefineClass::connectQPropertMaps(maps, initLibraryPropertyMaps("styles", false));
        PropertyRowWriter rows(maps, "styles");
        rows.element("style", QString(), Many);
        // A feature_model owner keeps the symbols directly under "style". For another owner, such
        // as "map", each style holds repeatable "stylesub" entries, and styleKey switches to
        // "stylesub" so that the rows below attach there.
        if (ownerGroup == QLatin1String("feature_model")) {
            rows.to("style").text("name", "default");
        } else {
            rows.to("style").textBlock("stylesub", QString(), Many).to("stylesub").text("name", "default");
            styleKey = QStringLiteral("stylesub");
        }
    } else {
        PropertyRowWriter(maps, group).block(styleKey, "default");
    }
    // Shared by both branches, so styleKey must have its final value by this point.
    PropertyRowWriter(maps, styleKey).text("type", "text/css", Required);
    UserDefineClass::connectQPropertMaps(maps, initSymbolPropertyMaps(styleKey, false));
    return maps;
}

// Passes its own group on as ownerGroup, because the nested call receives "styles" as group and
// could not otherwise tell a feature_model from other owners. The empty key selects the "style"
// default.
PropertyMaps StylesPropertMaps::initStylesPropertyMaps(QString group)
{
    PropertyMaps maps;
    PropertyRowWriter(maps, group).element("styles", "default");
    UserDefineClass::connectQPropertMaps(maps, initStylePropertyMaps("styles", QString(), group));
    return maps;
}

// The second argument is ignored, so true and false give the same rows.
PropertyMaps StylesPropertMaps::initLibraryPropertyMaps(QString group, bool /*flag*/)
{
    PropertyMaps maps;
    PropertyRowWriter(maps, group)
        .block("library", QString(), Many)
        .to("library")
        .text("name", "default")
        .file("url", {"*"}, "default");
    return maps;
}

PropertyMaps StylesPropertMaps::initScriptPropertyMaps(QString group, bool /*flag*/)
{
    PropertyMaps maps;
    PropertyRowWriter(maps, group)
        .code("script", QString(), Many)
        .to("script")
        .text("code_segment", QString(), Document)
        .text("name", "default")
        .text("language", "javascript")
        .text("profile", "full")
        .file("url", {"*"}, "default");
    return maps;
}

PropertyMaps StylesPropertMaps::initSelectorPropertyMaps(QString group, bool /*flag*/)
{
    PropertyMaps maps;
    PropertyRowWriter(maps, group)
        .element("selector", QString(), Many)
        .to("selector")
        .text("name", "default")
        .text("style", "styleName")
        .text("class", "styleName")
        .text("style_expr", "default")
        .text("class_expr", "default");
    // The group must equal the element name written above, so that the query nests inside each
    // selector.
    UserDefineClass::connectQPropertMaps(maps, initQueryPropertyMaps("selector", false));
    return maps;
}

PropertyMaps StylesPropertMaps::initQueryPropertyMaps(QString group, bool /*flag*/)
{
    PropertyMaps maps;
    // Each to() moves the target for the rows after it: expr and orderby belong to query, the four
    // bounds to the extent nested in it. The flags on expr are combined bitwise.
    PropertyRowWriter(maps, group)
        .block("query", "default")
        .to("query")
        .text("expr", QString(), Document | Required)
        .text("orderby", "default")
        .block("extent", "default")
        .to("extent")
        .number("xmin", "-", "-", "1", "6", "0.0")
        .number("ymin", "-", "-", "1", "6", "0.0")
        .number("xmax", "-", "-", "1", "6", "0.0")
        .number("ymax", "-", "-", "1", "6", "0.0");
    return maps;
}
