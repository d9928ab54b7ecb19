/*
 * Builds a StyleSheet from one nested Config and checks both directions: what the sheet offers
 * after reading, and what getConfig writes back. Both tests take their input from stylesBlock,
 * which holds a selector with a query, a script, a library, CSS text and one key of no known kind.
 * The second test also feeds the written Config into a new sheet, so reading and writing must
 * agree with each other.
 */
#include <osgEarthSymbology/LineSymbol>
#include <osgEarthSymbology/PolygonSymbol>
#include <osgEarthSymbology/StyleSheet>

#include <gtest/gtest.h>

using namespace osgEarth;
using namespace osgEarth::Symbology;

namespace {

Config stylesBlock()
{
    Config styles("styles");
    Config selector("selector");
    selector.add("name", "sel");
    selector.add("class", "roads");
    Config query("query");
    query.add("expr", "type = 'road'");
    Config extent("extent");
    extent.add("xmin", "-10");
    extent.add("ymin", "-5");
    extent.add("xmax", "10");
    extent.add("ymax", "5");
    query.add(extent);
    selector.add(query);
    styles.add(selector);
    Config script("script", "function f() { return 1; }");
    script.add("name", "s");
    script.add("language", "javascript");
    styles.add(script);
    Config library("library");
    library.add("name", "lib");
    library.add("url", "lib.xml");
    styles.add(library);
    // One "style" entry carries two rules, so it becomes two styles in the sheet.
    Config css("style", "default { fill: #ff0000; }\nroads { stroke: #00ff00; stroke-width: 2px; }");
    css.add("type", "text/css");
    styles.add(css);
    styles.add("custom_key", "kept");
    return styles;
}

} // namespace

TEST(StyleSheetTest, ReadsStylesSelectorsScriptsAndLibraries)
{
    osg::ref_ptr<StyleSheet> sheet = new StyleSheet(stylesBlock());
    EXPECT_EQ(sheet->styles().size(), 2u);
    ASSERT_NE(sheet->getStyle("roads"), nullptr);
    EXPECT_TRUE(sheet->getStyle("roads")->has<LineSymbol>());
    EXPECT_TRUE(sheet->getDefaultStyle()->has<PolygonSymbol>());
    // An unknown name falls back to the default style unless the second argument is false, which
    // gives null instead.
    EXPECT_EQ(sheet->getStyle("missing"), sheet->getDefaultStyle());
    EXPECT_EQ(sheet->getStyle("missing", false), nullptr);

    const StyleSelector* sel = sheet->getSelector("sel");
    ASSERT_NE(sel, nullptr);
    EXPECT_EQ(sel->getSelectedStyleName(), "roads");
    ASSERT_TRUE(sel->query().isSet());
    EXPECT_EQ(sel->query()->expression().get(), "type = 'road'");
    // The extent's text values come out as numbers in the query's bounds.
    EXPECT_DOUBLE_EQ(sel->query()->bounds()->xMin(), -10.0);
    EXPECT_DOUBLE_EQ(sel->query()->bounds()->yMax(), 5.0);

    ASSERT_EQ(sheet->scripts().size(), 1u);
    EXPECT_EQ(sheet->scripts().front().code, "function f() { return 1; }");
    EXPECT_EQ(sheet->scripts().front().language.get(), "javascript");
    EXPECT_EQ(sheet->libraries().size(), 1u);
}

TEST(StyleSheetTest, WritesBackEverythingItRead)
{
    osg::ref_ptr<StyleSheet> sheet = new StyleSheet(stylesBlock());
    const Config out = sheet->getConfig();
    std::vector<std::string> keys;
    for (const Config& c : out.children())
        keys.push_back(c.key());
    // "style" appears twice because each rule is written as its own entry, and the unknown key is
    // carried through at the end.
    EXPECT_EQ(keys, (std::vector<std::string>{"selector", "script", "library", "style", "style", "custom_key"}));
    EXPECT_EQ(out.child("script").value(), "function f() { return 1; }");
    // The number is written back as "-10", the same text that was read, without added decimals.
    EXPECT_EQ(out.child("selector").child("query").child("extent").value("xmin"), "-10");

    osg::ref_ptr<StyleSheet> again = new StyleSheet(out);
    // After one pass the form is stable: reading the output and writing it again gives an equal
    // Config.
    EXPECT_EQ(again->getConfig(), out);
    // getCSS gives only the declarations, without the rule name or braces, and with the blanks
    // removed.
    EXPECT_EQ(again->getStyle("roads")->getCSS(), "stroke:#00ff00;stroke-width:2px;");
}
