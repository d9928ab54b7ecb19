// The extensions panel: registered test extensions made per block, the LOD
// blending effect, edits, deletions written to both documents, objects the
// map node dropped by another road, and the option tables.
#include "ExtensionsProperty.h"
#include "PanelFixture.h"
#include "PropertyTypes.h"

#include <osgEarth/TerrainEngineNode>

using osgEarth::Config;

namespace {

// Only access changes here: the using-declarations open members of the panel and its base to the
// tests, so the calls still run the panel's own code.
class TestExtensions : public ExtensionsProperty
{
public:
    using BaseLayersProperty::currentItem;
    using BaseLayersProperty::variantPropertys;
    using ExtensionsProperty::editLayer;
    using ExtensionsProperty::getPropertyMaps;
};

// Carries nothing but its options. The tests tell instances apart by address and count them
// through the map node's extension list.
class CountedExtension : public osgEarth::Extension
{
public:
    // Keeping the options lets a test read a block's values back from the extension made for it,
    // as the "lod" check after an edit does.
    explicit CountedExtension(const osgEarth::ConfigOptions& o) { setConfigOptions(o); }
};

Config block(const std::string& key, std::initializer_list<std::pair<std::string, std::string>> values = {})
{
    Config b(key);
    for (const auto& v : values) {
        b.add(v.first, v.second);
    }
    return b;
}

// Adds up the rows of the groups, while keys().size() gives the number of groups. The splat table,
// for instance, has 36 rows in 13 groups.
int rowCount(const PropertyMaps& table)
{
    int n = 0;
    for (const auto& rows : table) {
        n += rows.size();
    }
    return n;
}

} // namespace

class Extensions : public PanelFixture
{
protected:
    void SetUp() override
    {
        PanelFixture::SetUp();
        auto make = [](const osgEarth::ConfigOptions& o) -> osgEarth::Extension* { return new CountedExtension(o); };
        osgEarth::Extension::registerExtension("splat", make);
        osgEarth::Extension::registerExtension("detail", make);
        // The name joins a block key and a driver: a "terrainshader" block whose driver is "gl"
        // finds this entry, since "terrainshader" alone is not registered.
        osgEarth::Extension::registerExtension("terrainshader_gl", make);
    }
    void TearDown() override
    {
        // The names were registered through static calls, not in the scene, so they would stay for
        // later tests. Keep this list equal to the one in SetUp.
        for (const char* name : {"splat", "detail", "terrainshader_gl"}) {
            osgEarth::Extension::unregisterExtension(name);
        }
        PanelFixture::TearDown();
    }
    // The order matters: the blocks must be in the scene before the panel is given m_app, and
    // readAllLayer then makes the extensions from them.
    void bind(const std::vector<Config>& blocks)
    {
        makeBlocksScene(blocks);
        panel.initProperty(8, &m_app, nullptr);
        panel.readAllLayer();
    }
    osgEarth::TerrainEngineNode* engine() { return m_app._mapNode->getTerrainEngine(); }

    TestExtensions panel;
};

TEST_F(Extensions, EachBlockMakesItsExtensionAndLodBlendingAnEffect)
{
    bind({block("splat"), block("lod_blending", {{"duration", "2"}}), block("detail")});
    // Taken after bind, so the blending effect is already counted. A second listing that added
    // another effect would make the last check of this test fail.
    const unsigned effects = engine()->getNumEffects();
    // Entries follow the blocks by index. The lod_blending block keeps its place at 1 with a null
    // extension, because its object is an effect of the terrain engine; hence three entries here
    // but two extensions in the map node.
    ASSERT_EQ(panel.extensionCount(), 3);
    EXPECT_NE(panel.extensionAt(0), nullptr);
    EXPECT_EQ(panel.extensionAt(1), nullptr);
    EXPECT_NE(panel.extensionAt(2), nullptr);
    ASSERT_NE(panel.getLodBlendingEffect(), nullptr);
    EXPECT_FLOAT_EQ(panel.getLodBlendingEffect()->getOptions().duration().get(), 2.0f);
    EXPECT_EQ(m_app._mapNode->getExtensions().size(), 2u);
    // Every listing makes the extensions again; the effect stays. The first
    // one is held, so the new one cannot be given its freed address.
    const osg::ref_ptr<osgEarth::Extension> before = panel.extensionAt(0);
    osgEarth::Util::LODBlending* effect = panel.getLodBlendingEffect();
    panel.readAllLayer();
    EXPECT_EQ(panel.extensionCount(), 3);
    EXPECT_NE(panel.extensionAt(0), before.get());
    EXPECT_EQ(panel.getLodBlendingEffect(), effect);
    EXPECT_EQ(m_app._mapNode->getExtensions().size(), 2u);
    EXPECT_EQ(engine()->getNumEffects(), effects);
}

TEST_F(Extensions, AnUnregisteredNameMakesNothingAndTheDriverNameIsTriedSecond)
{
    // The first block is found by key plus driver, "terrainshader_gl". Nothing is registered for
    // "bumpmap", so index 1 gives null and the map node holds one extension.
    bind({block("terrainshader", {{"driver", "gl"}}), block("bumpmap")});
    EXPECT_NE(panel.extensionAt(0), nullptr);
    EXPECT_EQ(panel.extensionAt(1), nullptr);
    EXPECT_EQ(m_app._mapNode->getExtensions().size(), 1u);
}

TEST_F(Extensions, DeletingLodBlendingTakesTheEffectAndItsEntry)
{
    bind({block("splat"), block("lod_blending"), block("detail")});
    const unsigned effects = engine()->getNumEffects();
    // deleteNode works on the index set just before it. Here 1 is the lod_blending block, between
    // two ordinary extensions, so the entry after it has to move down.
    panel.setLayIndex(1);
    panel.deleteNode();
    EXPECT_EQ(panel.getLodBlendingEffect(), nullptr);
    EXPECT_EQ(engine()->getNumEffects(), effects - 1);
    ASSERT_EQ(panel.extensionCount(), 2);
    // "viewpoints" is not among the blocks passed to bind. It belongs to the scene and has to
    // outlive the panel's deletions.
    expectDocumentKeys({"viewpoints", "splat", "detail"});
    // The detail block is index 1 now: its edit replaces the right extension.
    osgEarth::Extension* splat = panel.extensionAt(0);
    osgEarth::Extension* detail = panel.extensionAt(1);
    panel.editLayer("detail+lod", 1, 12);
    EXPECT_EQ(panel.extensionAt(0), splat);
    EXPECT_NE(panel.extensionAt(1), detail);
    // The number 12 reads back as text. It is checked in the new extension's options and in the
    // map's document, as an edit has to reach both.
    EXPECT_EQ(panel.extensionAt(1)->getConfigOptions().getConfig().value("lod"), "12");
    EXPECT_EQ(m_app._map->getDocumentConfig().child("detail").value("lod"), "12");
}

TEST_F(Extensions, AnEditRemakesTheLodBlendingEffect)
{
    bind({block("lod_blending"), block("detail")});
    // Held here so that the new effect cannot reuse the old one's address.
    osg::ref_ptr<osgEarth::Util::LODBlending> effect = panel.getLodBlendingEffect();
    const unsigned effects = engine()->getNumEffects();
    // The edited block is detail, yet the effect is replaced as well. The equal count below shows
    // that the old effect left the engine when the new one came in.
    panel.editLayer("detail+alpha", 1, 0.25);
    EXPECT_NE(panel.getLodBlendingEffect(), effect.get());
    EXPECT_EQ(engine()->getNumEffects(), effects);
}

TEST_F(Extensions, DeletingBlockZeroMovesTheRestAfterTheOtherChildren)
{
    // The first two blocks are alike in key and driver, so a deletion that went by key would take
    // both. One "terrainshader" must remain.
    bind({block("terrainshader", {{"driver", "gl"}}), block("terrainshader", {{"driver", "gl"}}), block("detail")});
    Config doc = m_app._mapNode->getDocumentConfig();
    // This child is added after the three blocks. Deleting block 0 writes the two remaining blocks
    // back at the end, so "annotations" then stands before them.
    doc.add("annotations", Config("annotations"));
    // doc is a local copy, so the added child counts only once it is set back.
    m_app._mapNode->setDocumentConfig(doc);
    panel.setLayIndex(0);
    panel.deleteNode();
    expectDocumentKeys({"viewpoints", "annotations", "terrainshader", "detail"});
    // The whole category, with more blocks than keys.
    doc = m_app._mapNode->getDocumentConfig();
    // With these two the document has four blocks under two keys: three "terrainshader" and one
    // "detail". Deleting the category must remove them by block, as one removal per key would
    // leave some behind.
    doc.add(block("terrainshader"));
    doc.add(block("terrainshader"));
    m_app._mapNode->setDocumentConfig(doc);
    panel.readAllLayer();
    // Index -1 together with a null current item stands for the whole category.
    panel.setLayIndex(-1);
    panel.currentItem = nullptr;
    panel.deleteNode();
    expectDocumentKeys({"viewpoints", "annotations"});
    EXPECT_EQ(panel.extensionCount(), 0);
    EXPECT_TRUE(m_app._mapNode->getExtensions().empty());
}

TEST_F(Extensions, ObjectsDroppedByTheMapNodeAreSkipped)
{
    bind({block("splat"), block("lod_blending"), block("detail")});
    // The map node lets go of the extensions without telling the panel, whose entry then has to
    // read as null. The edit and the deletion below must cope with such entries.
    m_app._mapNode->clearExtensions();
    EXPECT_EQ(panel.extensionAt(0), nullptr);
    panel.editLayer("detail+lod", 2, 3);
    panel.setLayIndex(0);
    panel.deleteNode();
    panel.readAllLayer();
    // With splat deleted, lod_blending is at 0 and detail at 1, so the non-null entry is the
    // detail extension made by the new listing.
    EXPECT_EQ(panel.extensionCount(), 2);
    EXPECT_NE(panel.extensionAt(1), nullptr);
}

TEST_F(Extensions, TheTablesByKey)
{
    // The path starts at the category and the part after it picks the table. The deeper parts do
    // not narrow it: all 13 groups come back although the path ends at one zone.
    const PropertyMaps splat = panel.getPropertyMaps(QString(), "extensions+splat+zones+zone");
    EXPECT_EQ(rowCount(splat), 36);
    EXPECT_EQ(splat.keys().size(), 13);
    // The defaults are the lowest and highest finite float written as text, so an unset boundary
    // limits nothing.
    EXPECT_EQ(splat["boundaries"].at(0).defaultText, "-3.402823466e+38");
    EXPECT_EQ(splat["boundaries"].at(3).defaultText, "3.402823466e+38");
    const keyPropert billboard = splat["biome"].at(1);
    EXPECT_EQ(billboard.name, "billboard");
    EXPECT_EQ(billboard.type, PropertyTypes::stringType());
    EXPECT_EQ(billboard.kind, 1);
    EXPECT_FALSE(billboard.single);
    for (const char* repeated : {"zones", "layers", "biomes"}) {
        EXPECT_FALSE(splat[repeated].at(0).single) << repeated;
    }
    // The last row of the "extensions" group is named after the block key in the path. It comes on
    // top of the table's own rows.
    const keyPropert row = splat["extensions"].last();
    EXPECT_EQ(row.name, "splat");
    EXPECT_EQ(row.kind, 1);
    EXPECT_FALSE(row.single);
    struct Case
    {
        const char* path;
        const char* group;
        int rows;
    } cases[] = {{"contour_map+", "contour_map", 2},
                 {"detail+", "detail", 5},
                 {"lod_blending+", "lod_blending", 5},
                 {"screen_space_layout+", "screen_space_layout", 8},
                 {"extensions+sky+x", "extensions", 0}};
    for (const Case& c : cases) {
        const PropertyMaps table = panel.getPropertyMaps(QString(), c.path);
        // The row named after the block is taken off when the group is "extensions". For
        // "extensions+sky+x" the group has one row, 1 - 1 = 0, so a key without a table adds
        // nothing more.
        EXPECT_EQ(table.value(c.group).size() - (QString(c.group) == "extensions" ? 1 : 0), c.rows) << c.path;
        // The expected name is the path without its category, up to the first plus sign:
        // "extensions+sky+x" becomes "sky+x" and then "sky", while "detail+" gives "detail".
        EXPECT_EQ(table["extensions"].last().name, QString(c.path).remove("extensions+").section('+', 0, 0));
    }
    const PropertyMaps contour = ExtensionsProperty::initContourMapOptionsPropertyMaps();
    EXPECT_EQ(contour["contour_map"].at(0).options.mid(0, 2), QStringList({"0", "1"}));
}
