// Adding keys and blocks with their required children, removing keys and
// elements, and the extension and graticule blocks of the map document.
#include "PanelFixture.h"
#include "SchemaTable.h"
#include "qtvariantproperty.h"

namespace {

using osgEarth::Config;

// Starts from an empty scene with the panel on category 8 and the shared schema table. Tests that
// need particular rows assign a table of their own, and some bind the panel again to another
// category.
class BaseLayersKeys : public PanelFixture
{
protected:
    void SetUp() override
    {
        PanelFixture::SetUp();
        makeScene({});
        panel.initProperty(8, &m_app, nullptr);
        panel.table = schemaTable();
    }
    TestPanel panel;
};

// Adding a key looks up its row in the table. A block row also brings in its required children,
// and so on down: block gets v with the default dv, and inner, which in turn gets deep with dd.
TEST_F(BaseLayersKeys, RequiredRowsAreBuiltRecursively)
{
    Config layer("layer");
    panel.addKeyConf(layer, "layer+block");
    ASSERT_TRUE(layer.hasChild("block"));
    EXPECT_EQ(keys(layer.child("block")), QString("v,inner").split(','));
    EXPECT_EQ(layer.child("block").value("v"), "dv");
    EXPECT_EQ(layer.child("block").child("inner").value("deep"), "dd");

    // A value row gets its default; an existing key stays beside the new one.
    panel.addKeyConf(layer, "layer+k");
    // Adding k again does not replace the first one, so both are counted and child() returns the
    // first.
    panel.addKeyConf(layer, "layer+k");
    EXPECT_EQ(layer.children("k").size(), 2u);
    EXPECT_EQ(layer.child("k").value(), "d");
}

// Adds a style block through an annotation panel and a stylesub block through an image panel. Both
// get the altitude keys, which the table built here does not list, but just the first gets a type.
TEST_F(BaseLayersKeys, AStyleBlockGetsItsTypeOnlyOutsideTheLayerPanels)
{
    PropertyMaps table;
    table["layer"].append(
        keyPropert("style", PropertyTypes::groupType(), keyPropert::Block, {}, "default", true, false, false));
    table["layer"].append(
        keyPropert("stylesub", PropertyTypes::groupType(), keyPropert::Block, {}, "default", false, false, false));
    panel.table = table;
    panel.initProperty(5, &m_app, nullptr);
    Config annotation("layer");
    panel.addKeyConf(annotation, "layer+style");
    EXPECT_EQ(keys(annotation.child("style")), QString("type,altitude-clamping,altitude-technique").split(','));
    EXPECT_EQ(annotation.child("style").value("type"), "text/css");

    panel.initProperty(0, &m_app, nullptr);
    Config image("layer");
    panel.addKeyConf(image, "layer+stylesub");
    EXPECT_EQ(keys(image.child("stylesub")), QString("altitude-clamping,altitude-technique").split(','));
}

TEST_F(BaseLayersKeys, AnIntersectFilterGetsOnlyItsSourceKeys)
{
    // The feature rows follow the driver named last.
    PropertyMaps ogr;
    // The filled map is not read afterwards; the call is made for its effect on the rows that
    // addKeyConf uses next.
    PublicPropertMaps::addFeaturesQPropertMaps(ogr, "ogr");
    Config intersect("intersect");
    // The Config passed in is the element that receives the key, here intersect, while the path
    // gives its full place in the tree.
    panel.addKeyConf(intersect, "layer+filters+intersect+features");
    ASSERT_TRUE(intersect.hasChild("features"));
    const QStringList added = keys(intersect.child("features"));
    for (const QString& key : added) {
        EXPECT_TRUE(key == "url" || key == "driver") << key.toStdString();
    }
    // Without this the loop above would also pass for an empty block.
    EXPECT_FALSE(added.isEmpty());
    EXPECT_FALSE(added.contains("filters"));
}

// Covers a known group without the key and a group that does not exist; both leave the Config as
// it was.
TEST_F(BaseLayersKeys, AnUnknownKeyAddsNothing)
{
    Config layer("layer");
    layer.add("name", "n");
    panel.addKeyConf(layer, "layer+no_such_key");
    EXPECT_EQ(keys(layer), QStringList{"name"});
    panel.addKeyConf(layer, "no_such_group+no_such_key");
    EXPECT_EQ(keys(layer), QStringList{"name"});
}

TEST_F(BaseLayersKeys, DeletingOneElementMovesTheOthersBehind)
{
    Config block("layer");
    block.add("coverage", "1");
    block.add("name", "n");
    block.add("coverage", "2");
    block.add("coverage", "3");
    block.add("tail", "t");
    // The index counts from zero among the coverage children, so *1 removes the one with value 2.
    // The remaining 1 and 3 are put back behind name and tail.
    panel.delKeyConf(block, "coverage*1");
    EXPECT_EQ(keys(block), QString("name,tail,coverage,coverage").split(','));
    EXPECT_EQ(block.children().back().value(), "3");
    // Past the end of the two that are left, so nothing is removed.
    panel.delKeyConf(block, "coverage*7");
    EXPECT_EQ(block.children("coverage").size(), 2u);
    // Without an index the key loses its remaining elements.
    panel.delKeyConf(block, "coverage");
    EXPECT_EQ(keys(block), QString("name,tail").split(','));
}

// Deleting works from the path of the menu and is written back to the document; adding changes the
// Config that is handed in.
TEST_F(BaseLayersKeys, MenuAddsAndDeletesGoThroughTheDocument)
{
    Config doc;
    Config layer("layer");
    layer.add("k", "a");
    layer.add("k", "b");
    doc.add(layer);
    makeScene({}, doc);
    panel.initProperty(8, &m_app, nullptr);
    // The layer block has to be among the block keys, as the panel finds document blocks of
    // category 8 by them.
    panel.blockKeys << "layer";
    // Names the first k, value a, so b is the one left.
    panel.menuPath = "layer+k*0@0";
    panel.delNodeFromLayer(0);
    const Config after = m_app._mapNode->getDocumentConfig().child("layer");
    ASSERT_EQ(after.children("k").size(), 1u);
    EXPECT_EQ(after.child("k").value(), "b");

    Config added = m_app._mapNode->getDocumentConfig();
    // The new block is checked in the Config passed in, which is a copy taken from the document.
    panel.addKeyNode(added, "layer+block", "layer+block", 0);
    EXPECT_EQ(added.child("layer").child("block").value("v"), "dv");
}

// Adds each of two extension blocks twice. splat stays single, while terrainshader, listed in
// multiBlockKeys, is stored both times.
TEST_F(BaseLayersKeys, ExtensionBlocksAreAddedOnceUnlessTheyRepeat)
{
    PropertyMaps table;
    table["extensions"].append(
        keyPropert("splat", PropertyTypes::groupType(), keyPropert::Block, {}, "default", true, false, false));
    table["extensions"].append(
        keyPropert("terrainshader", PropertyTypes::groupType(), keyPropert::Block, {}, "default", true, false, false));
    table["splat"].append(
        keyPropert("zones", PropertyTypes::stringType(), keyPropert::Value, {}, "z", true, false, true));
    panel.table = table;
    panel.blockKeys << "splat"
                    << "terrainshader";
    panel.multiBlockKeys << "terrainshader";
    panel.addKeyToExtensions("splat");
    panel.addKeyToExtensions("splat");
    panel.addKeyToExtensions("terrainshader");
    panel.addKeyToExtensions("terrainshader");
    EXPECT_EQ(panel.getExtensionsNameList(), QString("splat,terrainshader,terrainshader").split(','));
    EXPECT_EQ(m_app._mapNode->getDocumentConfig().child("splat").value("zones"), "z");
    // The scene started with an empty document, so its three children are the added blocks: one
    // splat and two terrainshader.
    EXPECT_EQ(m_app._map->getDocumentConfig().children().size(), 3u);
    // The panel ends on the block added last, index 2 of three.
    EXPECT_EQ(panel.getLayIndex(), 2);
}

// Category 6 takes its block rows from the "otherlayers" group, where extension blocks use
// "extensions". The added block gets its required colour default and lands in the map node's
// document.
TEST_F(BaseLayersKeys, GraticuleBlocksGoToTheDocument)
{
    panel.initProperty(6, &m_app, nullptr);
    PropertyMaps table;
    table["otherlayers"].append(keyPropert("geodetic_graticule", PropertyTypes::groupType(), keyPropert::Block, {},
                                           "default", true, false, false));
    table["geodetic_graticule"].append(
        keyPropert("color", PropertyTypes::stringType(), keyPropert::Value, {}, "#ffffffff", true, false, true));
    panel.table = table;
    panel.blockKeys << "geodetic_graticule";
    panel.addKeyToOtherLayer("geodetic_graticule");
    EXPECT_EQ(panel.getExtensionsNameList(), QStringList{"geodetic_graticule"});
    EXPECT_EQ(m_app._mapNode->getDocumentConfig().child("geodetic_graticule").value("color"), "#ffffffff");
}

TEST_F(BaseLayersKeys, ClearingTheTreeForgetsItsItems)
{
    Config layer("layer");
    layer.add("name", "n");
    panel.build(0, layer);
    ASSERT_FALSE(panel.variantPropertys.isEmpty());
    // Set by hand, so the check below shows that clearing resets it.
    panel.itemChosen = true;
    panel.deleteProperty();
    EXPECT_TRUE(panel.variantPropertys.isEmpty());
    EXPECT_TRUE(panel.propertyPaths.isEmpty());
    EXPECT_TRUE(panel.layerPaths.isEmpty());
    EXPECT_FALSE(panel.itemChosen);
    EXPECT_EQ(panel.currentItem, nullptr);
}

// Counts the properties the manager holds, because a row taken off the tree could still live on
// there.
TEST_F(BaseLayersKeys, RebuildingTheTreeLeavesNoItemsBehind)
{
    Config layer("layer");
    layer.add("name", "n");
    // A nested element makes the tree build child items too, so leftovers below the top level
    // would be noticed.
    Config element("elem");
    element.add("v", "x");
    layer.add(element);
    panel.build(0, layer);
    // The count after one build is the reference. Five more builds must end on the same number, so
    // each has to remove the items of the one before.
    const int once = panel.getVariantPropertyManager()->properties().size();
    for (int i = 0; i < 5; ++i) {
        panel.build(0, layer);
    }
    EXPECT_EQ(panel.getVariantPropertyManager()->properties().size(), once);
    panel.deleteProperty();
    EXPECT_TRUE(panel.getVariantPropertyManager()->properties().isEmpty());
}

} // namespace
