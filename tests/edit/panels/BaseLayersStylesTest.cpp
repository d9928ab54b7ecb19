// Style blocks between their CSS text and their tree of declarations.
#include "PanelFixture.h"

#include <QTreeWidgetItem>
#include <osgEarth/URI>
#include <osgEarthSymbology/LineSymbol>
#include <osgEarthSymbology/SkinSymbol>

namespace {

using osgEarth::Config;

// Checks how a panel turns a style block between CSS text held as its value and a tree of child
// declarations: changeStyleOrConfig with true unpacks the text into children, with false it packs
// the children into text. The category code passed to bindAs decides the shape of the tree, so
// every test binds the panel before it converts anything. The later tests go from single blocks to
// finding and replacing a style in a whole document by its path, to editing one through a
// replaceable editor callback, and to parsing the text into engine symbols.
Config styleBlock(const std::string& key, const std::string& css)
{
    Config block(key, css);
    block.add("type", "text/css");
    return block;
}

class BaseLayersStyles : public PanelFixture
{
protected:
    void SetUp() override
    {
        PanelFixture::SetUp();
        makeScene({});
    }
    // Can be called again within a test: the same panel then handles blocks by the rules of the
    // new code.
    void bindAs(int code) { panel.initProperty(code, &m_app, nullptr); }
    TestPanel panel;
};

TEST_F(BaseLayersStyles, AFlatStyleConvertsToOneDeclarationAndBack)
{
    bindAs(5);
    Config place("place");
    Config tree("style");
    tree.add("type", "text/css");
    tree.add("fill", "#ff0000ff");
    place.add(tree);
    panel.changeStyleOrConfig(place, false);
    // The "type" child is no declaration, so it stays a child and is left out of the text, while
    // "fill" leaves the children and becomes text.
    EXPECT_EQ(place.child("style").value(), "fill:#ff0000ff;");
    EXPECT_EQ(keys(place.child("style")), QStringList{"type"});

    panel.changeStyleOrConfig(place, true);
    // Unpacking empties the value, so a block holds its declarations as text or as children, not
    // as both.
    EXPECT_EQ(place.child("style").value(), "");
    EXPECT_EQ(keys(place.child("style")), QString("type,fill").split(','));
    EXPECT_EQ(place.child("style").value("fill"), "#ff0000ff");
}

TEST_F(BaseLayersStyles, StylesBlocksTakeTheirShapeFromThePanel)
{
    Config layer("feature_model");
    Config styles("styles");
    styles.add(styleBlock("style", "default{stroke:#ffff00;}"));
    layer.add("name", "roads");
    layer.add(styles);

    bindAs(2);
    // A copy, so that the second half below starts again from the same CSS text.
    Config merged = layer;
    panel.changeStyleOrConfig(merged, true);
    // Under code 2 the declarations sit directly in the style block and no child shows the
    // selector, yet packing them again still writes "default{...}" around them.
    EXPECT_EQ(keys(merged.child("styles").child("style")), QString("type,stroke").split(','));
    panel.changeStyleOrConfig(merged, false);
    EXPECT_EQ(merged.child("styles").child("style").value(), "default{stroke:#ffff00;}");

    bindAs(0);
    Config rules = layer;
    panel.changeStyleOrConfig(rules, true);
    // Under code 0 a rule becomes a "stylesub" child. Its selector is kept as a "name" child
    // behind the declarations, which is how "default" finds its way back in front of the brace.
    const Config& sub = rules.child("styles").child("style").child("stylesub");
    EXPECT_EQ(keys(sub), QString("stroke,name").split(','));
    EXPECT_EQ(sub.value("name"), "default");
    panel.changeStyleOrConfig(rules, false);
    EXPECT_EQ(rules.child("styles").child("style").value(), "default{stroke:#ffff00;}");
    EXPECT_EQ(keys(rules), QString("name,styles").split(','));
}

TEST_F(BaseLayersStyles, EmptyRulesNamedDefaultAreDropped)
{
    bindAs(0);
    Config styles("styles");
    Config block("style");
    // A rule with a name and no declarations. It is dropped only when that name is "default"; the
    // equally empty "roads" rule survives as "roads{}".
    Config empty("stylesub");
    empty.add("name", "default");
    Config named("stylesub");
    named.add("name", "roads");
    block.add(empty);
    block.add(named);
    block.add("type", "text/css");
    styles.add(block);
    panel.addConfigStyle(styles, false);
    EXPECT_EQ(styles.child("style").value(), "roads{}");
}

TEST_F(BaseLayersStyles, OnlyFilePathValuesAreQuoted)
{
    bindAs(5);
    struct Case
    {
        const char* key;
        const char* value;
        const char* text;
    };
    // Quotes depend on the key as well as the value: "icon" gets them once, even if the value
    // already has them, while an unknown key keeps "/x.png" bare although it looks like a path.
    const Case cases[] = {
        {"icon", "/images/a.png", "icon:\"/images/a.png\";"},
        {"icon", "\"/images/b.png\"", "icon:\"/images/b.png\";"},
        {"fill", "#ffffffff", "fill:#ffffffff;"},
        {"no-such-key", "/x.png", "no-such-key:/x.png;"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        Config place("place");
        Config tree("style");
        tree.add(c.key, c.value);
        place.add(tree);
        panel.changeStyleOrConfig(place, false);
        EXPECT_EQ(place.child("style").value(), c.text);
    }
}

TEST_F(BaseLayersStyles, StipplesShowAsLabelsAndAreWrittenAsNumbers)
{
    bindAs(5);
    // The hex text is accepted with or without "0x". A pattern that has no label, such as ABCD, is
    // shown unchanged, so it is not lost from the panel.
    const std::pair<const char*, const char*> cases[] = {
        {"F0F0", "__  __  __"}, {"0xFFFF", "_______"}, {"1111", ". . ."}, {"ABCD", "ABCD"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.first);
        Config place("place");
        place.add(styleBlock("style", std::string("stroke-stipple-pattern:") + c.first + ";"));
        panel.changeStyleOrConfig(place, true);
        EXPECT_EQ(place.child("style").value("stroke-stipple-pattern"), c.second);
    }
    // The label goes back as the number the engine reads.
    Config place("place");
    Config tree("style");
    tree.add("stroke", "#ff0000ff");
    tree.add("stroke-stipple-pattern", "__  __  __");
    place.add(tree);
    panel.changeStyleOrConfig(place, false);
    // Parsed by the engine instead of compared as text, because what counts is that the label is
    // read as the 16-bit pattern 0xF0F0, however the number is spelled.
    const osgEarth::Symbology::Style style(place.child("style"));
    const auto* line = style.getSymbol<osgEarth::Symbology::LineSymbol>();
    ASSERT_NE(line, nullptr);
    ASSERT_TRUE(line->stroke()->stipplePattern().isSet());
    EXPECT_EQ(line->stroke()->stipplePattern().get(), 0xF0F0);
}

TEST_F(BaseLayersStyles, StyleKeysOfTheGraticuleAndTheLayerPanels)
{
    struct Case
    {
        int code;
        const char* tip;
        const char* layerKey;
        const char* blockKey;
        const char* rowKey;
    };
    // The overload taking a Config gives blockKey, the one without arguments gives rowKey. They
    // can differ: with the graticule's tool tip but an empty layerKey, the block is still "style"
    // while the row is already "gzd_style".
    const Case cases[] = {{0, "", "", "style", "stylesub"},
                          {1, "", "", "style", "stylesub"},
                          {4, "", "", "style", "stylesub"},
                          {2, "", "", "style", "style"},
                          {6, "utm_graticule", "utm_graticule", "gzd_style", "gzd_style"},
                          {6, "utm_graticule", "", "style", "gzd_style"},
                          {6, "geodetic_graticule", "x", "style", "style"}};
    QTreeWidgetItem item;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        bindAs(c.code);
        item.setToolTip(0, c.tip);
        panel.currentItem = &item;
        panel.layerKey = c.layerKey;
        EXPECT_EQ(panel.getCurrentStyleKey(Config("layer")), c.blockKey);
        EXPECT_EQ(panel.getCurrentStyleKey(), c.rowKey);
    }
    // The item is a local that dies before the panel, so the pointer is cleared. Without an item,
    // and with layerKey still "x" from the last case, the key of the Config passed in is enough to
    // give "gzd_style".
    panel.currentItem = nullptr;
    EXPECT_EQ(panel.getCurrentStyleKey(Config("utm_graticule")), "gzd_style");
}

TEST_F(BaseLayersStyles, IndexedSegmentsOfTheAnnotationsCountEveryKind)
{
    bindAs(5);
    Config annotations("annotations");
    // Mixed kinds make the two ways of counting differ: position 3 among all elements is the
    // circle, while there are only three places, numbered 0 to 2.
    for (const char* kind : {"place", "label", "place", "circle", "place"}) {
        Config element(kind);
        element.add(styleBlock("style", std::string("fill:") + kind + ";"));
        annotations.add(element);
    }
    Config doc;
    doc.add(annotations);
    panel.lastPath = "annotations+place*3+name@3";
    // With lastPath set, the 3 in "place*3" counts elements of every kind, so the circle's style
    // is found although the segment says "place".
    EXPECT_EQ(panel.getCurentStyleConfig("annotations+place*3+style", doc).value(), "fill:circle;");
    panel.lastPath.clear();
    EXPECT_EQ(panel.getCurentStyleConfig("annotations+place*2+style", doc).value(), "fill:place;");
    // With lastPath empty only places are counted: "place*1" is the second place. Counting every
    // kind would give the label's style here.
    EXPECT_EQ(panel.getCurentStyleConfig("annotations+place*1+style", doc).value(), "fill:place;");

    panel.lastPath = "annotations+place*3+name@3";
    panel.setCurentStyleConfig("annotations+place*3+style", doc, styleBlock("style", "fill:new;"));
    // The write must land on the same element the read found, and the next check makes sure that
    // no element changed its position.
    EXPECT_EQ(std::next(doc.child("annotations").children().begin(), 3)->child("style").value(), "fill:new;");
    EXPECT_EQ(keys(doc.child("annotations")), QString("place,label,place,circle,place").split(','));
}

TEST_F(BaseLayersStyles, EditStyleWritesOnlyWhatTheEditorAccepts)
{
    Config annotations("annotations");
    Config place("place");
    place.add("name", "p");
    place.add(styleBlock("style", "fill:#ff0000ff;"));
    annotations.add(place);
    Config doc;
    doc.add(annotations);
    makeScene({}, doc);
    bindAs(5);
    panel.blockKeys << "place";
    panel.menuPath = "annotations+place*0+style@0";
    panel.lastPath = "annotations+place*0+style@0";

    // An editor that returns false has cancelled: the document keeps its text and nothing is
    // rebuilt.
    BaseLayersProperty::setStyleEditor([](Config&) { return false; });
    panel.on_editStyleNode();
    EXPECT_EQ(panel.rebuilt, 0);
    EXPECT_EQ(m_app._mapNode->getDocumentConfig().child("annotations").child("place").child("style").value(),
              "fill:#ff0000ff;");

    Config seen;
    BaseLayersProperty::setStyleEditor([&](Config& style) {
        seen = style;
        // add appends without replacing, so the old "fill" has to go first or the block would hold
        // two.
        style.remove("fill");
        style.add("fill", "#00ff00ff");
        return true;
    });
    panel.on_editStyleNode();
    // The editor was handed unpacked declarations, not CSS text. Its result is packed again before
    // it is stored, as the last check shows.
    EXPECT_EQ(seen.value("fill"), "#ff0000ff");
    EXPECT_EQ(panel.rebuilt, 1);
    EXPECT_EQ(m_app._mapNode->getDocumentConfig().child("annotations").child("place").child("style").value(),
              "fill:#00ff00ff;");
}

TEST_F(BaseLayersStyles, CssTextBecomesAStyle)
{
    bindAs(5);
    Config conf("place");
    conf.add(styleBlock("style", "old"));
    panel.updataStyle(conf, "stroke:#ff0000;");
    // The new text replaces the old block instead of joining it, and the new block goes to the end
    // of the children.
    EXPECT_EQ(conf.children("style").size(), 1u);
    EXPECT_EQ(conf.children().back().value(), "stroke:#ff0000;");
    const osgEarth::Symbology::Style style = panel.getSymbologyStyle("stroke:#ff0000;stroke-width:4;");
    EXPECT_NE(style.getSymbol<osgEarth::Symbology::LineSymbol>(), nullptr);
}

TEST_F(BaseLayersStyles, AStyleNamesItsPicturesRelativeToTheMapDocument)
{
    Config document("map");
    // The referrer is the base for relative addresses: "images/wall/wall1.jpg" resolves to a file
    // below /maps/city, while the absolute roof path stays as it is.
    document.setReferrer("/maps/city/map.earth");
    makeScene({}, document);
    bindAs(5);
    const osgEarth::Symbology::Style style =
        panel.getSymbologyStyle("extrusion-height:4;skin-vertical-img:\"images/wall/wall1.jpg\";"
                                "skin-horizontal-img:\"/data/roof.jpg\";");
    const auto* skin = style.getSymbol<osgEarth::Symbology::SkinSymbol>();
    ASSERT_NE(skin, nullptr);
    ASSERT_TRUE(skin->verticalImage().isSet());
    ASSERT_TRUE(skin->horizontalImage().isSet());
    // The expression keeps its text and its context apart, so the full path appears only once both
    // are joined in a URI. Comparing the text alone would miss a lost context.
    const auto full = [](const osgEarth::Symbology::StringExpression& e) {
        return osgEarth::URI(e.eval(), e.uriContext()).full();
    };
    EXPECT_EQ(full(skin->verticalImage().get()), "/maps/city/images/wall/wall1.jpg");
    EXPECT_EQ(full(skin->horizontalImage().get()), "/data/roof.jpg");
}

} // namespace
