// Finding, counting, wrapping and writing the entries of each category.
#include "PanelFixture.h"

namespace {

using osgEarth::Config;

// A scene and document with entries of several categories mixed together, so that the index of an
// entry within its category differs from its position among its neighbours. Tests call bindAs to
// point the one panel at a category.
class BaseLayersConfig : public PanelFixture
{
protected:
    void SetUp() override
    {
        PanelFixture::SetUp();
        Config doc;
        Config annotations("annotations");
        annotations.add(Config("place", "p0"));
        // Not among the kinds bindAs sets for annotations, so it must be skipped: l1 is the third
        // child but entry 1.
        annotations.add(Config("stray", "x"));
        annotations.add(Config("label", "l1"));
        doc.add(annotations);
        Config viewpoints("viewpoints");
        viewpoints.add(Config("viewpoint", "v0"));
        // The same trap for viewpoints, with v1 third in the block and entry 1.
        viewpoints.add(Config("other", "x"));
        viewpoints.add(Config("viewpoint", "v1"));
        doc.add(viewpoints);
        // One splat and two terrainshader blocks make the three that category 8 counts; the
        // graticule is the single block of category 6.
        doc.add(Config("splat", "s"));
        doc.add(Config("terrainshader", "t0"));
        doc.add(Config("terrainshader", "t1"));
        doc.add(Config("geodetic_graticule", "g"));
        // Kinds are interleaved: i1 is the third layer but image entry 1. The three model layers
        // differ by driver, and just s0 with "simple" belongs to category 7.
        makeScene({layer("image", "i0"), layer("elevation", "e0"), layer("image", "i1"), layer("model", "m0", ""),
                   layer("model", "s0", "simple"), layer("model", "m1", "feature_geom"), layer("feature_model", "f0"),
                   layer("feature_source", "fs0"), layer("mask", "k0"), layer("feature_model", "f1")},
                  doc);
    }
    // A panel of the category, with the annotation kinds or block keys it reads.
    void bindAs(int code)
    {
        panel.initProperty(code, &m_app, nullptr);
        // A test may bind the same panel several times, and keys of the previous category would
        // otherwise add up.
        panel.blockKeys.clear();
        if (code == 5) {
            panel.blockKeys << "place"
                            << "label";
        } else if (code == 8) {
            panel.blockKeys << "splat"
                            << "terrainshader";
        } else if (code == 6) {
            panel.blockKeys << "geodetic_graticule";
        }
    }
    TestPanel panel;
};

TEST_F(BaseLayersConfig, EntriesAndCountsPerCategory)
{
    struct Case
    {
        int code;
        int entries; // entries of the category in the scene
        int counted; // what getLayerCount says
        const char* first;
        const char* key;
    };
    // The two numbers differ on purpose. Categories 0, 1 and 9 have entries but count 0, while 6
    // and 8 count their document blocks though getLayConfig finds no entry for them. A mask reads
    // back as "feature_mask", and categories 4 and 7 share the key "model".
    const Case cases[] = {
        {0, 2, 0, "i0", "image"},           {1, 1, 0, "e0", "elevation"}, {2, 2, 2, "f0", "feature_model"},
        {3, 1, 1, "fs0", "feature_source"}, {4, 2, 2, "m0", "model"},     {7, 1, 1, "s0", "model"},
        {9, 1, 0, "k0", "feature_mask"},    {5, 2, 2, nullptr, "place"},  {10, 2, 2, nullptr, "viewpoint"},
        {6, 0, 1, nullptr, nullptr},        {8, 0, 3, nullptr, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        bindAs(c.code);
        EXPECT_EQ(panel.getLayerCount(), c.counted);
        // The two indexes just outside the range have to give an empty Config: with two images
        // these are -1 and 2.
        EXPECT_TRUE(panel.getLayConfig(-1).empty());
        EXPECT_TRUE(panel.getLayConfig(c.entries).empty());
        if (c.key) {
            EXPECT_EQ(panel.getLayConfig(0).key(), c.key);
        }
        // Annotations and viewpoints have null here because this document gives them a plain value
        // and no name child; they are checked by value after the loop.
        if (c.first) {
            EXPECT_EQ(panel.getLayConfig(0).value("name"), c.first);
        }
    }
    bindAs(5);
    EXPECT_EQ(panel.getLayConfig(1).value(), "l1");
    bindAs(10);
    EXPECT_EQ(panel.getLayConfig(1).value(), "v1");
    // A model without a driver is a model entry, not a simple one.
    bindAs(4);
    // s0 lies between m0 and m1 in the scene but is not counted here, which makes m1 entry 1.
    EXPECT_EQ(panel.getLayConfig(1).value("name"), "m1");
}

TEST_F(BaseLayersConfig, WrappersNameTheCategory)
{
    const std::pair<int, const char*> cases[] = {{0, "images"},          {1, "elevations"}, {2, "feature_models"},
                                                 {3, "feature_sources"}, {4, "models"},     {7, "models"},
                                                 {9, "masks"},           {100, "map"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.first);
        bindAs(c.first);
        const Config parent = panel.getParentLayConfig(0);
        EXPECT_EQ(parent.key(), c.second);
        // The wrapper holds the requested entry alone, although the scene has two images, for
        // example.
        EXPECT_EQ(parent.children().size(), 1u);
    }
    bindAs(8);
    // Entry 0 of the block categories is the first matching block in the document, here splat.
    EXPECT_TRUE(panel.getParentLayConfig(0).hasChild("splat"));
}

// The panel turns a profile given as plain text into a block with an srs child, so it can be shown
// like other blocks. The conversion must stay in what the panel returns.
TEST_F(BaseLayersConfig, AProfileValueReadsAsABlockWithItsSrs)
{
    Config withProfile = layer("image", "p");
    withProfile.add("profile", "global-geodetic");
    makeScene({withProfile});
    bindAs(0);
    const Config read = panel.getLayConfig(0);
    EXPECT_EQ(read.child("profile").value(), "");
    EXPECT_EQ(read.child("profile").value("srs"), "global-geodetic");
    osgEarth::ImageLayerVector layers;
    m_app._map->getImageLayers(layers);
    // The live layer still has the plain text, which shows that reading did not change it.
    EXPECT_EQ(layers[0]->getConfig().value("profile"), "global-geodetic");
}

// Writes a block over the children of one key and checks both the keys and the values that remain.
// The first match is replaced where it stands, further matches are dropped, and an absent key is
// appended: b=1, a=2, b=3 becomes the new b followed by a=2.
TEST_F(BaseLayersConfig, UpdateConfigKeepsEveryOtherChildInOrder)
{
    struct Case
    {
        const char* label;
        std::vector<std::pair<std::string, std::string>> children;
        Config block;
        QStringList keys;
        QStringList values;
    };
    // The block has a child but no value of its own, so it shows up as an empty string in the
    // expected values.
    Config written("b");
    written.add("x", "1");
    const Case cases[] = {
        {"unique keys", {{"a", "1"}, {"b", "2"}, {"c", "3"}}, written, {"a", "b", "c"}, {"1", "", "3"}},
        {"repeated other keys", {{"k", "1"}, {"b", "2"}, {"k", "3"}}, written, {"k", "b", "k"}, {"1", "", "3"}},
        {"repeated written key", {{"b", "1"}, {"a", "2"}, {"b", "3"}}, written, {"b", "a"}, {"", "2"}},
        {"block without children", {{"a", "1"}, {"b", "2"}}, Config("b", "plain"), {"a", "b"}, {"1", "plain"}},
        {"absent key", {{"a", "1"}}, written, {"a", "b"}, {"1", ""}},
    };
    bindAs(0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Config doc("doc");
        for (const auto& child : c.children) {
            doc.add(child.first, child.second);
        }
        panel.updateConfig(doc, c.block, "b", -1);
        EXPECT_EQ(keys(doc), c.keys);
        QStringList values;
        for (const Config& child : doc.children()) {
            values << QString::fromStdString(child.value());
        }
        EXPECT_EQ(values, c.values);
    }
}

TEST_F(BaseLayersConfig, UpdateConfigOfBlockSetsReplacesTheIndexedBlock)
{
    for (int code : {6, 8}) {
        SCOPED_TRACE(code);
        bindAs(code);
        // Replaces the keys from bindAs, so that both categories work on the same blocks.
        panel.blockKeys = QStringList{"splat", "terrainshader"};
        Config doc("doc");
        doc.add("terrainshader", "t0");
        doc.add("options", "o");
        doc.add("splat", "s");
        doc.add("terrainshader", "t1");
        // Index 2 counts blocks, not children: t0 is 0, s is 1, t1 is 2, and options does not
        // count. The key argument plays no part in choosing the block, hence "ignored".
        panel.updateConfig(doc, Config("terrainshader", "new"), "ignored", 2);
        // The blocks end up behind the other children in their own order, so t0 moves from the
        // front to second place and the new block comes last.
        EXPECT_EQ(keys(doc), QString("options,terrainshader,splat,terrainshader").split(','));
        EXPECT_EQ(std::next(doc.children().begin(), 3)->value(), "new");
        EXPECT_EQ(std::next(doc.children().begin(), 1)->value(), "t0");
    }
}

// An index one past the last entry appends and a lower one replaces, for annotations and for
// document blocks.
TEST_F(BaseLayersConfig, SetLayConfigAppendsOrReplacesDocumentEntries)
{
    bindAs(5);
    // p0 and l1 are entries 0 and 1, so 2 appends. The next call replaces p0 with an element of
    // another kind, which is why the keys read label, label, place.
    panel.setLayConfig(2, Config("place", "p2"));
    panel.setLayConfig(0, Config("label", "first"));
    const Config annotations = m_app._mapNode->getDocumentConfig().child("annotations");
    EXPECT_EQ(keys(annotations), QString("label,label,place").split(','));
    EXPECT_EQ(annotations.children().front().value(), "first");
    // The map carries the document as well as the map node, and both have to show the write.
    EXPECT_EQ(m_app._map->getDocumentConfig().child("annotations").children().size(), 3u);

    bindAs(8);
    // splat is not listed as repeatable, so a second one leaves the count at 1. Once terrainshader
    // is listed, t2 joins t0 and t1.
    panel.setLayConfig(panel.getLayerCount(), Config("splat", "second"));
    EXPECT_EQ(panel.getExtensionsNameList().count("splat"), 1);
    panel.multiBlockKeys << "terrainshader";
    panel.setLayConfig(panel.getLayerCount(), Config("terrainshader", "t2"));
    EXPECT_EQ(panel.getExtensionsNameList().count("terrainshader"), 3);
}

// Compares edited options with the live ones: equal values store nothing, a different name is
// stored as an options block.
TEST_F(BaseLayersConfig, MapOptionsEditedBackToTheirLiveValueLeaveNoBlock)
{
    bindAs(100);
    Config wrapped("map");
    wrapped.add(m_app._map->getMapOptions().getConfig());
    // The live options go in under the key the document uses for them, so the first call carries
    // no change.
    wrapped.children().front().setKey("options");
    panel.updataCurentLayer(wrapped, "options+name", 0);
    EXPECT_FALSE(m_app._map->getDocumentConfig().hasChild("options"));
    Config changed("map");
    Config options("options");
    options.add("name", "changed");
    changed.add(options);
    panel.updataCurentLayer(changed, "options+name", 0);
    EXPECT_EQ(m_app._map->getDocumentConfig().child("options").value("name"), "changed");
    // Options are kept in the map's document alone, unlike the annotations, which go to both.
    EXPECT_FALSE(m_app._mapNode->getDocumentConfig().hasChild("options"));
}

// Checks the features and styles blocks written for a new layer, which depend on the category, the
// driver and the fourth argument.
TEST_F(BaseLayersConfig, FeatureBlocksOfNewLayers)
{
    bindAs(0);
    Config conf("image");
    conf.add("driver", "agglite");
    panel.addFeaturesPropert_("features", conf, "a.shp", 2, "ogr");
    EXPECT_EQ(keys(conf.child("features")), QString("build_spatial_index,driver,url,name").split(','));
    EXPECT_EQ(conf.child("styles").value("style"), "newName{fill:#50ff6a96;fill-opacity:1;}");
    EXPECT_EQ(conf.child("styles").child("style").value("type"), "text/css");

    bindAs(2);
    Config wfs("feature_model");
    panel.addFeaturesPropert_("features", wfs, "http://w", 4, "wfs");
    // Compared with ogr, wfs puts typename and outputformat between url and name.
    EXPECT_EQ(keys(wfs.child("features")),
              QString("build_spatial_index,driver,url,typename,outputformat,name").split(','));
    // "states{" is seven characters long, so this checks the name of the style without fixing the
    // rest of its text.
    EXPECT_EQ(wfs.child("styles").value("style").substr(0, 7), "states{");
    EXPECT_NE(wfs.child("styles").value("style").find("stroke-width:3.0px"), std::string::npos);

    Config none("feature_model");
    // With -1 the features are written without any styles block.
    panel.addFeaturesPropert_("features", none, "a.shp", -1, "ogr");
    EXPECT_FALSE(none.hasChild("styles"));
}

} // namespace
