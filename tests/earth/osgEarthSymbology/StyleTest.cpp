/*
 * Tests Style as the meeting point of CSS text and typed symbols. Text goes in through cssBlock,
 * or as single declarations through readDeclaration; it is spread over symbols such as LineSymbol
 * or TextSymbol, which are then read or changed through get and getOrCreate. getCSS and getConfig
 * turn the result back into text or Config. Much of the checking is about that return path:
 * declaration order, the spelling of keys and values, and text that no symbol could read must
 * survive it.
 */
#include <osgEarthSymbology/AltitudeSymbol>
#include <osgEarthSymbology/BillboardSymbol>
#include <osgEarthSymbology/CoverageSymbol>
#include <osgEarthSymbology/ExtrusionSymbol>
#include <osgEarthSymbology/IconSymbol>
#include <osgEarthSymbology/LineSymbol>
#include <osgEarthSymbology/MarkerSymbol>
#include <osgEarthSymbology/ModelSymbol>
#include <osgEarthSymbology/PointSymbol>
#include <osgEarthSymbology/PolygonSymbol>
#include <osgEarthSymbology/RenderSymbol>
#include <osgEarthSymbology/SkinSymbol>
#include <osgEarthSymbology/Style>
#include <osgEarthSymbology/TextSymbol>

#include <gtest/gtest.h>

using namespace osgEarth;
using namespace osgEarth::Symbology;

namespace {

// A "style" block holding CSS text, as documents store it.
Config cssBlock(const std::string& css)
{
    // The CSS is the value of the Config itself, and the "type" child marks it as CSS.
    // Style::getConfig writes the same shape, so its output can be read back the same way.
    Config conf("style", css);
    conf.add("type", "text/css");
    return conf;
}

} // namespace

TEST(StyleTest, ReadsTheDefaultStyleTextsOfTheEditor)
{
    // One declaration list feeds three symbols: the "stroke" keys go to LineSymbol, "altitude" to
    // AltitudeSymbol and "render" to RenderSymbol.
    Style line(cssBlock("stroke:#0f57ff;stroke-width:2px;stroke-stipple-factor:1;stroke-tessellation-segments:5;"
                        "altitude-clamping:terrain-gpu;render-depth-offset:true;render-depth-offset-auto:true;"
                        "render-lighting: false;"));
    const LineSymbol* ls = line.get<LineSymbol>();
    ASSERT_NE(ls, nullptr);
    EXPECT_EQ(ls->stroke()->color(), Color("#0f57ff"));
    EXPECT_FLOAT_EQ(ls->stroke()->width().get(), 2.0f);
    // The suffix in "2px" is split off into the units, leaving 2 as the width.
    EXPECT_EQ(ls->stroke()->widthUnits().get(), Units::PIXELS);
    EXPECT_EQ(ls->stroke()->stippleFactor().get(), 1u);
    EXPECT_EQ(ls->tessellation().get(), 5u);
    const AltitudeSymbol* alt = line.get<AltitudeSymbol>();
    ASSERT_NE(alt, nullptr);
    // The single word "terrain-gpu" sets two fields, the clamping and the technique.
    EXPECT_EQ(alt->clamping().get(), AltitudeSymbol::CLAMP_TO_TERRAIN);
    EXPECT_EQ(alt->technique().get(), AltitudeSymbol::TECHNIQUE_GPU);
    const RenderSymbol* render = line.get<RenderSymbol>();
    ASSERT_NE(render, nullptr);
    // isSetTo needs the field to be set and to hold the value, so a written "false" is told apart
    // from a setting that was never given.
    EXPECT_TRUE(render->lighting().isSetTo(false));
    EXPECT_TRUE(render->depthOffset()->enabled().isSetTo(true));
    EXPECT_TRUE(render->depthOffset()->automatic().isSetTo(true));

    Style model(cssBlock("model:\"/model/trees1.osgb.45.scale\";model-scale: auto;"));
    ASSERT_TRUE(model.has<ModelSymbol>());
    // The quotes around the path are not part of the value.
    EXPECT_EQ(model.get<ModelSymbol>()->url()->eval(), "/model/trees1.osgb.45.scale");
    // The word "auto" sets a separate flag; "model-scale" otherwise takes a number.
    EXPECT_TRUE(model.get<ModelSymbol>()->autoScale().isSetTo(true));

    Style area(cssBlock("fill:#ff00ff7f;stroke:#ffffff;"));
    // The last two of the eight hex digits are the alpha, so "7f" ends up in the low byte of the
    // RGBA value.
    EXPECT_EQ(area.get<PolygonSymbol>()->fill()->color().as(Color::RGBA), 0xFF00FF7Fu);

    Style label(cssBlock("text-fill:#0f57ff;text-size:25;text-align:center-center;text-declutter:false;"));
    const TextSymbol* text = label.get<TextSymbol>();
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->alignment().get(), TextSymbol::ALIGN_CENTER_CENTER);
    // The size is held as a numeric expression, so it has to be evaluated to get a number.
    EXPECT_DOUBLE_EQ(text->size()->eval(), 25.0);
    EXPECT_TRUE(text->declutter().isSetTo(false));
}

TEST(StyleTest, EnumerationWords)
{
    // Pairs a declaration text with both fields it should produce, because one clamping word may
    // set the technique too.
    struct Case
    {
        const char* css;
        AltitudeSymbol::Clamping clamping;
        AltitudeSymbol::Technique technique;
    };
    // A plain word leaves the technique at TECHNIQUE_MAP, while a suffix such as "-drape" or
    // "-gpu" picks another one. The last row reaches the same kind of result with two
    // declarations, combining "absolute" with a separate "altitude-technique".
    const std::vector<Case> cases = {
        {"altitude-clamping:none", AltitudeSymbol::CLAMP_NONE, AltitudeSymbol::TECHNIQUE_MAP},
        {"altitude-clamping:terrain", AltitudeSymbol::CLAMP_TO_TERRAIN, AltitudeSymbol::TECHNIQUE_MAP},
        {"altitude-clamping:relative", AltitudeSymbol::CLAMP_RELATIVE_TO_TERRAIN, AltitudeSymbol::TECHNIQUE_MAP},
        {"altitude-clamping:absolute", AltitudeSymbol::CLAMP_ABSOLUTE, AltitudeSymbol::TECHNIQUE_MAP},
        {"altitude-clamping:terrain-drape", AltitudeSymbol::CLAMP_TO_TERRAIN, AltitudeSymbol::TECHNIQUE_DRAPE},
        {"altitude-clamping:terrain-gpu", AltitudeSymbol::CLAMP_TO_TERRAIN, AltitudeSymbol::TECHNIQUE_GPU},
        {"altitude-clamping:terrain-scene", AltitudeSymbol::CLAMP_TO_TERRAIN, AltitudeSymbol::TECHNIQUE_SCENE},
        {"altitude-clamping:relative-gpu", AltitudeSymbol::CLAMP_RELATIVE_TO_TERRAIN, AltitudeSymbol::TECHNIQUE_GPU},
        {"altitude-clamping:relative-scene", AltitudeSymbol::CLAMP_RELATIVE_TO_TERRAIN,
         AltitudeSymbol::TECHNIQUE_SCENE},
        {"altitude-clamping:absolute;altitude-technique:drape", AltitudeSymbol::CLAMP_ABSOLUTE,
         AltitudeSymbol::TECHNIQUE_DRAPE},
    };
    for (const Case& c : cases) {
        Style s(cssBlock(c.css));
        ASSERT_TRUE(s.has<AltitudeSymbol>()) << c.css;
        EXPECT_EQ(s.get<AltitudeSymbol>()->clamping().get(), c.clamping) << c.css;
        EXPECT_EQ(s.get<AltitudeSymbol>()->technique().get(), c.technique) << c.css;
    }
    // The numeric values other code relies on.
    EXPECT_EQ(AltitudeSymbol::CLAMP_RELATIVE_TO_TERRAIN, 2);
    EXPECT_EQ(AltitudeSymbol::CLAMP_ABSOLUTE, 3);
    EXPECT_EQ(AltitudeSymbol::TECHNIQUE_SCENE, 1);
    EXPECT_EQ(AltitudeSymbol::TECHNIQUE_DRAPE, 3);

    // Words joined with underscores are read here, while other tests use hyphens, as in
    // "center-center". "right_bottom" maps to the osgText constant that names the two sides the
    // other way round.
    Style halo(cssBlock("text-halo-backdrop-type:right_bottom;text-halo-implementation:polygon_offset;"
                        "text-align:left_base_line;text-encoding:utf-8;text-layout:rtl"));
    const TextSymbol* t = halo.get<TextSymbol>();
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->haloBackdropType().get(), osgText::Text::DROP_SHADOW_BOTTOM_RIGHT);
    EXPECT_EQ(t->haloImplementation().get(), osgText::Text::POLYGON_OFFSET);
    EXPECT_EQ(t->alignment().get(), TextSymbol::ALIGN_LEFT_BASE_LINE);
    EXPECT_EQ(t->encoding().get(), TextSymbol::ENCODING_UTF8);
    EXPECT_EQ(t->layout().get(), TextSymbol::LAYOUT_RIGHT_TO_LEFT);

    // Icon and marker alignment share the IconSymbol enumeration but are stored in separate
    // symbols. "marker-icon-align" must therefore reach the MarkerSymbol and leave the icon's
    // right_top alone.
    Style icon(cssBlock("icon-align:right_top;icon-placement:interval;marker-icon-align:left-bottom"));
    EXPECT_EQ(icon.get<IconSymbol>()->alignment().get(), IconSymbol::ALIGN_RIGHT_TOP);
    EXPECT_EQ(icon.get<IconSymbol>()->placement().get(), InstanceSymbol::PLACEMENT_INTERVAL);
    EXPECT_EQ(icon.get<MarkerSymbol>()->alignment().get(), IconSymbol::ALIGN_LEFT_BOTTOM);
}

TEST(StyleTest, EveryKeyOfTheThirteenSymbolsIsUnderstood)
{
    // One declaration per key, with a value of the key's kind.
    const std::vector<std::pair<std::string, std::string>> keys = {
        {"altitude-clamping", "terrain"},
        {"altitude-technique", "gpu"},
        {"altitude-binding", "centroid"},
        {"altitude-resolution", "1.0"},
        {"altitude-offset", "1.0"},
        {"altitude-scale", "1.0"},
        {"altitude-script", "f()"},
        {"billboard-image", "a.png"},
        {"billboard-width", "10"},
        {"billboard-height", "10"},
        {"coverage-value", "100"},
        {"extrusion-height", "10.0"},
        {"extrusion-flatten", "true"},
        {"extrusion-wall-style", "w"},
        {"extrusion-roof-style", "r"},
        {"extrusion-wall-gradient", "1.0"},
        {"extrusion-script", "f()"},
        {"icon", "a.png"},
        {"icon-library", "lib"},
        {"icon-placement", "centroid"},
        {"icon-density", "1.0"},
        {"icon-random-seed", "3"},
        {"icon-scale", "1.0"},
        {"icon-align", "center-center"},
        {"icon-heading", "1.0"},
        {"icon-declutter", "true"},
        {"icon-occlusion-cull", "true"},
        {"icon-occlusion-cull-altitude", "1.0"},
        {"icon-script", "f()"},
        {"stroke", "#ffff00"},
        {"stroke-opacity", "0.5"},
        {"stroke-width", "3.0px"},
        {"stroke-linecap", "square"},
        {"stroke-linejoin", "miter"},
        {"stroke-rounding-ratio", "1.0"},
        {"stroke-tessellation-size", "10.0km"},
        {"stroke-tessellation-segments", "6"},
        {"stroke-min-pixels", "2"},
        {"stroke-stipple-factor", "2"},
        {"stroke-stipple-pattern", "0xF0F0"},
        {"stroke-stipple", "0xFFFF"},
        {"stroke-crease-angle", "10"},
        {"stroke-script", "f()"},
        {"stroke-image", "a.png"},
        {"stroke-smooth", "false"},
        {"marker", "m.png"},
        {"marker-library", "lib"},
        {"marker-placement", "random"},
        {"marker-density", "2"},
        {"marker-random-seed", "1"},
        {"marker-scale", "1.0"},
        {"marker-icon-align", "center-center"},
        {"model", "a.osgb"},
        {"model-library", "lib"},
        {"model-placement", "random"},
        {"model-density", "0.0001"},
        {"model-random-seed", "1"},
        {"model-scale", "1.0"},
        {"model-min-auto-scale", "0.0"},
        {"model-max-auto-scale", "100000"},
        {"model-scale-x", "1.0"},
        {"model-scale-y", "1.0"},
        {"model-scale-z", "1.0"},
        {"model-heading", "90"},
        {"model-script", "f()"},
        {"model-name", "n"},
        {"model-max-size-x", "1.0"},
        {"model-max-size-y", "1.0"},
        {"point-fill", "#ffff00"},
        {"point-fill-opacity", "0.5"},
        {"point-size", "4"},
        {"point-script", "f()"},
        {"point-smooth", "false"},
        {"fill", "#ffff00"},
        {"fill-opacity", "0.5"},
        {"fill-script", "f()"},
        {"render-depth-test", "false"},
        {"render-lighting", "false"},
        {"render-depth-offset", "false"},
        {"render-depth-offset-min-bias", "1"},
        {"render-depth-offset-max-bias", "2"},
        {"render-depth-offset-min-range", "3"},
        {"render-depth-offset-max-range", "4"},
        {"render-depth-offset-auto", "false"},
        {"render-backface-culling", "false"},
        {"render-order", "1"},
        {"render-clip-plane", "0"},
        {"render-min-alpha", "0.1"},
        {"render-bin", "bin"},
        {"render-transparent", "true"},
        {"render-decal", "false"},
        {"render-max-crease-angle", "0.0"},
        {"render-max-altitude", "60000000.0"},
        {"skin-library", "lib"},
        {"skin-tags", "a b"},
        {"skin-tiled", "true"},
        {"skin-object-height", "100.0"},
        {"skin-min-object-height", "0.0"},
        {"skin-max-object-height", "1000.0"},
        {"skin-random-seed", "1"},
        {"skin-name", "n"},
        {"skin-own-mode", "true"},
        {"skin-vertical-img", "w.jpg"},
        {"skin-vertical-width", "15"},
        {"skin-vertical-height", "15"},
        {"skin-horizontal-img", "r.jpg"},
        {"skin-horizontal-width", "10"},
        {"skin-horizontal-height", "10"},
        {"text-fill", "#ffff00"},
        {"text-color", "#ffff00"},
        {"text-fill-opacity", "0.5"},
        {"text-size", "20"},
        {"text-font", "data/fonts/simhei.ttf"},
        {"text-halo", "#000000"},
        {"text-halo-color", "#000000"},
        {"text-halo-offset", "0.1"},
        {"text-halo-backdrop-type", "outline"},
        {"text-halo-implementation", "depth-range"},
        {"text-align", "base-line"},
        {"text-layout", "vertical"},
        {"text-content", "[name]"},
        {"text-priority", "1"},
        {"text-provider", "p"},
        {"text-encoding", "ascii"},
        {"text-declutter", "false"},
        {"text-occlusion-cull", "false"},
        {"text-occlusion-cull-altitude", "1"},
        {"text-script", "f()"},
        {"text-offset-x", "3"},
        {"text-offset-y", "-4"},
        {"text-rotation", "1.0"},
        {"text-geographic-course", "1.0"},
        {"text-bbox-fill", "#ffff00"},
        {"text-bbox-border", "#ffff00"},
        {"text-bbox-border-width", "1.0"},
        {"text-bbox-margin", "3.0"},
        {"text-bbox-geom", "box_oriented"},
    };
    for (const auto& kv : keys) {
        // A fresh style for each key shows that the key works alone, without a symbol created by
        // an earlier declaration.
        Style s;
        EXPECT_TRUE(s.readDeclaration(kv.first, kv.second)) << kv.first;
        // Exactly one symbol means the key is claimed by a single kind. "marker-icon-align", for
        // example, must create a marker and no icon beside it.
        EXPECT_EQ(s.symbols().size(), 1u) << kv.first;
    }
    // With all keys in one style, those of the same kind must share a symbol. The prefixes
    // altitude, billboard, coverage, extrusion, icon, stroke, marker, model, point, fill, render,
    // skin and text give 13.
    Style all;
    for (const auto& kv : keys)
        all.readDeclaration(kv.first, kv.second);
    EXPECT_EQ(all.symbols().size(), 13u);
}

TEST(StyleTest, CssWritesBackInDeclarationOrder)
{
    // "terrain-drape" covers two fields, "unknown-key" belongs to no symbol, and the model path is
    // quoted. Each of them would change if the text were simply rebuilt from the symbols' fields.
    const std::string css = "fill:#00ffff;stroke:#0f57ff;stroke-width:3px;altitude-clamping:terrain-drape;"
                            "unknown-key:kept value;model:\"/models/tree1.osgb\";text-size:25;";
    Style style(cssBlock(css));
    // Unchanged: the same declarations, the same order, values as written.
    EXPECT_EQ(style.getCSS(), css);

    // Changed values stay in place; new ones go to the end.
    style.get<LineSymbol>()->stroke()->width() = 5.0f;
    // The style has no RenderSymbol yet, so getOrCreate adds one and its declaration comes out
    // last.
    style.getOrCreate<RenderSymbol>()->lighting() = false;
    // The clamping stays the same and only the technique changes, so the combined word no longer
    // fits. It is written as "altitude-clamping:terrain" followed directly by
    // "altitude-technique:scene", in the old position.
    style.get<AltitudeSymbol>()->technique() = AltitudeSymbol::TECHNIQUE_SCENE;
    EXPECT_EQ(style.getCSS(), "fill:#00ffff;stroke:#0f57ff;stroke-width:5px;altitude-clamping:terrain;"
                              "altitude-technique:scene;unknown-key:kept value;model:\"/models/tree1.osgb\";"
                              "text-size:25;render-lighting:false;");

    // A removed symbol takes its declarations with it.
    style.remove<TextSymbol>();
    // The search is for the key alone, so a leftover declaration with any value would be found.
    EXPECT_EQ(style.getCSS().find("text-size"), std::string::npos);
}

TEST(StyleTest, ConfigRoundTripThroughCssText)
{
    Style style(cssBlock("altitude-clamping:terrain;text-declutter:false;text-size:25;"));
    const Config conf = style.getConfig();
    EXPECT_EQ(conf.key(), "style");
    EXPECT_EQ(conf.value("type"), "text/css");
    // An unnamed style is written as a bare list without braces; the "buildings" rule below gets
    // its name and braces back.
    EXPECT_EQ(conf.value(), "altitude-clamping:terrain;text-declutter:false;text-size:25;");
    Style back(conf);
    EXPECT_EQ(back.getCSS(), style.getCSS());

    // A named rule keeps its name.
    Style rule(cssBlock("buildings { extrusion-height: [height]; fill: #c0c0c0 }"));
    EXPECT_EQ(rule.getName(), "buildings");
    // The blanks are gone and the last declaration has gained its semicolon, but the order is as
    // read.
    EXPECT_EQ(rule.getConfig().value(), "buildings{extrusion-height:[height];fill:#c0c0c0;}");
    ASSERT_TRUE(rule.has<ExtrusionSymbol>());
    // "[height]" names a variable that has no number until set is called. The test sets it on the
    // local copy h, and evaluating then gives 12.5.
    NumericExpression h = rule.get<ExtrusionSymbol>()->heightExpression().get();
    h.set("height", 12.5);
    EXPECT_DOUBLE_EQ(h.eval(), 12.5);

    // The symbols form, without keeping the original type.
    const Config symbols = style.getConfig(false);
    // Passing false asks for one child per symbol in place of CSS text. Three declarations give
    // two children here, as both "text" keys belong to the same symbol.
    ASSERT_TRUE(symbols.hasChild("symbols"));
    EXPECT_EQ(symbols.child("symbols").children().size(), 2u);
    Style fromSymbols(symbols);
    // expr() returns the expression's text, so this compares "25" as written and not a computed
    // number.
    EXPECT_EQ(fromSymbols.get<TextSymbol>()->size()->expr(), "25");
    EXPECT_TRUE(fromSymbols.get<AltitudeSymbol>()->clamping().isSetTo(AltitudeSymbol::CLAMP_TO_TERRAIN));
}

TEST(StyleTest, MalformedOrUnreadableTextLosesNothingAndNeverCrashes)
{
    for (const char* bad : {"a{b:c;", "}}}", "{", "fill:\"unterminated;", ";;;", ":", "a{}b{}c{}{"}) {
        // The constructor must cope with unclosed braces, stray braces, an open quote and lists of
        // empty declarations, and leave the style without content.
        Style s(cssBlock(bad));
        EXPECT_TRUE(s.empty()) << bad;
        // The results are ignored on purpose: the calls only have to return normally for an empty
        // style.
        s.getCSS();
        s.getConfig();
    }
    // A known key with a value that does not read is kept as written.
    Style s(cssBlock("stroke-width:wide;stroke:#ff0000;stroke-linecap:zigzag;"));
    // The colour is the one readable declaration of the three, and it is enough to create the
    // LineSymbol.
    ASSERT_TRUE(s.has<LineSymbol>());
    // The unreadable word leaves the cap unset instead of picking some default, although the text
    // for it still appears in getCSS.
    EXPECT_FALSE(s.get<LineSymbol>()->stroke()->lineCap().isSet());
    EXPECT_EQ(s.getCSS(), "stroke-width:wide;stroke:#ff0000;stroke-linecap:zigzag;");
}

TEST(StyleTest, CopiesAreDeepAndBuildersWork)
{
    Style a("place");
    // The order in which the symbols are created here, altitude, icon, text, render, is the order
    // in which getCSS writes them further down.
    a.getOrCreate<AltitudeSymbol>()->clamping() = AltitudeSymbol::CLAMP_TO_TERRAIN;
    a.getOrCreate<IconSymbol>()->declutter() = false;
    a.getOrCreate<TextSymbol>()->size() = NumericExpression(25.0);
    a.getOrCreate<RenderSymbol>()->lighting() = false;
    EXPECT_EQ(a.symbols().size(), 4u);
    EXPECT_EQ(a.getOrCreate<IconSymbol>(), a.get<IconSymbol>()); // no second icon

    Style b(a);
    // Changing the copy's size must not show in the original, whose expression text stays "25".
    b.get<TextSymbol>()->size() = NumericExpression(10.0);
    EXPECT_EQ(a.get<TextSymbol>()->size()->expr(), "25");
    EXPECT_NE(a.get<TextSymbol>(), b.get<TextSymbol>());

    Style c;
    // Assignment is checked apart from the copy constructor. Removing the icon from c would also
    // remove it from a if the two shared their symbols.
    c = a;
    c.remove<IconSymbol>();
    EXPECT_TRUE(a.has<IconSymbol>());
    EXPECT_FALSE(c.has<IconSymbol>());

    // Symbols written programmatically come out as style text too.
    EXPECT_EQ(a.getCSS(), "altitude-clamping:terrain;icon-declutter:false;text-size:25;render-lighting:false;");

    Style line;
    LineSymbol* ls = line.getOrCreate<LineSymbol>();
    ls->stroke()->color() = Color::White;
    ls->stroke()->width() = 1.0f;
    // Zero is a set value like any other, so it is written out and not treated as missing.
    ls->tessellation() = 0u;
    // The size is assigned after the segment count but is written before it. For fields set in
    // code, the order within a symbol does not follow the order of assignment.
    ls->tessellationSize() = Distance(75000.0, Units::METERS);
    // The width has no suffix because only the number was set, whereas the distance carries its
    // own unit and is written as "75000m".
    EXPECT_EQ(line.getCSS(), "stroke:#ffffff;stroke-width:1;stroke-tessellation-size:75000m;"
                             "stroke-tessellation-segments:0;");
}

TEST(StyleTest, StippleAndHaloAliases)
{
    // These three keys are second spellings for fields that also have the keys
    // "stroke-stipple-pattern", "text-halo" and "text-fill". The pattern is read as a hexadecimal
    // number.
    Style s(cssBlock("stroke-stipple:0x27FF;text-halo-color:#ff0000;text-color:#00ff00;"));
    EXPECT_EQ(s.get<LineSymbol>()->stroke()->stipplePattern().get(), 0x27FF);
    EXPECT_EQ(s.get<TextSymbol>()->halo()->color(), Color::Red);
    EXPECT_EQ(s.get<TextSymbol>()->fill()->color(), Color::Lime);
    EXPECT_EQ(s.getCSS(), "stroke-stipple:0x27FF;text-halo-color:#ff0000;text-color:#00ff00;");

    // Once the value changes, the declaration is rewritten under the main key in the same place.
    // The two untouched colours keep the spelling they were read with.
    s.get<LineSymbol>()->stroke()->stipplePattern() = 0xF0F0;
    EXPECT_EQ(s.getCSS(), "stroke-stipple-pattern:0xF0F0;text-halo-color:#ff0000;text-color:#00ff00;");

    // A label (not a number) is no stipple pattern for the symbol: kept as text.
    Style label(cssBlock("stroke-stipple-pattern:_______;"));
    // No other stroke declaration is present to create a LineSymbol, so an unreadable value alone
    // must not bring one into being.
    EXPECT_FALSE(label.has<LineSymbol>());
    EXPECT_EQ(label.getCSS(), "stroke-stipple-pattern:_______;");
}

TEST(StyleTest, EditorStyleTextsSurviveARoundTrip)
{
    // Style texts of the shape editor and annotation writers, as they stand.
    const std::vector<std::string> texts = {
        "altitude-clamping:terrain;text-declutter:false;icon:\"/images/marker.png\";icon-declutter:false;"
        "text-size:25;text-fill-opacity:0;icon-align:center-center;icon-scale:0.5;render-lighting: false;",
        "stroke:#0f57ff;stroke-width:2px;stroke-stipple-factor:1;stroke-tessellation-segments:5;"
        ";altitude-clamping:terrain-gpu;render-depth-offset:true;render-depth-offset-auto:true;"
        "render-lighting: false;",
        "fill:#0f57ff;stroke:#0f57ff;stroke-width:3px;altitude-clamping:terrain;altitude-technique:drape;"
        "render-depth-offset:true;render-depth-offset-auto:true;render-lighting: false;"
        "stroke-tessellation-segments:1;",
        "text-fill:#ffff00;text-size:25;text-align:center-center;",
        "model:\"/models/tree1.osgb.45.scale\";model-scale: auto;",
        "stroke:#ffffff;stroke-width:2px;altitude-clamping:terrain-gpu;altitude-binding:vertex;",
        "fill:#ff00ff7f;stroke:#ffffff;",
        "fill:#00ff00;stroke:#ffff00;stroke-width:2px;render-lighting:false;",
        "altitude-clamping:none;extrusion-height:4;skin-vertical-img:\"images/wall/wall1.jpg\";"
        "skin-vertical-width:15;skin-vertical-height:15;"
        "skin-horizontal-img:\"models/resources/textures_us/rooftop/tiled/roof_tiled2.jpg\";"
        "skin-horizontal-width:10;skin-horizontal-height:10;skin-own-mode:false;skin-tiled:true;",
        "altitude-clamping:terrain;altitude-resolution:0.000085;model-density:30;model-placement:vertex;"
        "render-lighting:false;stroke-opacity:0;stroke-tessellation-segments:3;model-scale:2.5;"
        "model:\"/models/tree1.osgb\";",
        "altitude-clamping:absolute;altitude-technique:scene;render-lighting: false;",
    };
    // The first output is compared with the second, not with the input. Input such as
    // "render-lighting: false" or the doubled ";" in the second text is tidied on the first pass,
    // and after that nothing may change.
    for (const std::string& text : texts) {
        SCOPED_TRACE(text);
        Style style(cssBlock(text));
        const std::string css = style.getCSS();
        Style again(cssBlock(css));
        EXPECT_EQ(again.getCSS(), css);
        // Every declaration was read by a symbol: nothing is left as unread text.
        EXPECT_FALSE(style.getConfig(false).child("symbols").hasChild("unread"));
        // The same symbols with the same settings.
        ASSERT_EQ(again.symbols().size(), style.symbols().size());
        // Symbols are paired by kind and not by position, so their order in the two styles does
        // not matter. With equal counts checked first, a match for each kind shows that nothing
        // was lost or added.
        for (const auto& s : style.symbols()) {
            Config mine, theirs;
            // Both symbols write their settings into plain Config objects, which allows one
            // equality check for all kinds without knowing their fields.
            s->writeDeclarations(mine);
            bool found = false;
            for (const auto& t : again.symbols()) {
                // Wrapping one side in std::string makes this a comparison of text, even where the
                // kind is given as a character pointer.
                if (std::string(t->symbolKind()) == s->symbolKind()) {
                    t->writeDeclarations(theirs);
                    found = true;
                }
            }
            // This separates a symbol that has no partner from one whose partner has different
            // settings, since "theirs" stays empty in the first case.
            EXPECT_TRUE(found) << s->symbolKind();
            EXPECT_EQ(mine, theirs) << s->symbolKind();
        }
    }
}
