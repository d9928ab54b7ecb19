// The graticule panel: one live layer per block in the 3D map only, visibility
// written into the blocks, edits that rebuild one layer in its place, and
// deletions in both documents, also after the map dropped the layers.
#include "OtherLayersProperty.h"
#include "PanelFixture.h"

#include <QTreeWidgetItem>
#include <osgEarth/MapDocument>
#include <osgEarth/VisibleLayer>

using osgEarth::Config;

namespace {

// Opens what the tests must set or read: currentItem is cleared before a category is deleted, and
// variantPropertys is read after a press on an item.
class TestGraticules : public OtherLayersProperty
{
public:
    using BaseLayersProperty::currentItem;
    using BaseLayersProperty::getLayerCount;
    using BaseLayersProperty::variantPropertys;
    using OtherLayersProperty::editLayer;
    using OtherLayersProperty::getPropertyMaps;
};

Config grid(const std::string& key, const std::string& name)
{
    Config block(key);
    block.add("name", name);
    return block;
}

} // namespace

class Graticules : public PanelFixture
{
protected:
    // The blocks have to be in the scene before readAllLayer, which makes one live layer from each
    // and puts it into the 3D map.
    void bind(const std::vector<Config>& blocks)
    {
        makeBlocksScene(blocks);
        panel.initProperty(6, &m_app, nullptr);
        panel.readAllLayer();
    }

    TestGraticules panel;
};

TEST_F(Graticules, EachBlockMakesOneLayerInThe3dMapOnly)
{
    bind({grid("geodetic_graticule", "g"), grid("utm_graticule", "u")});
    ASSERT_EQ(panel.graticuleLayerCount(), 2);
    EXPECT_EQ(m_app._map->getNumLayers(), 2u);
    EXPECT_EQ(m_app._map2d->getNumLayers(), 0u);
    // The layer index follows the order of the blocks, and the layer's own Config carries the
    // block key.
    EXPECT_EQ(panel.graticuleLayer(1)->getConfig().key(), "utm_graticule");
    // A second listing does not add them twice.
    panel.readAllLayer();
    EXPECT_EQ(m_app._map->getNumLayers(), 2u);
}

TEST_F(Graticules, VisibilityIsWrittenIntoTheBlocksWhichMoveToTheEnd)
{
    bind({grid("geodetic_graticule", "g"), grid("utm_graticule", "u")});
    // A small stand-alone tree: the tool tip marks the category, and the status tip of a child
    // holds its layer index as text. The children belong to the category item, which deletes them
    // when it goes out of scope.
    QTreeWidgetItem category;
    category.setToolTip(0, "otherlayers");
    QTreeWidgetItem* one = new QTreeWidgetItem(&category);
    one->setWhatsThis(0, "otherlayer");
    one->setStatusTip(0, "1");
    new QTreeWidgetItem(&category);
    panel.setVisibleLayer(one, false);
    // The item with status tip "1" hides the second layer and must leave the first one visible.
    EXPECT_TRUE(dynamic_cast<osgEarth::VisibleLayer*>(panel.graticuleLayer(0))->getVisible());
    EXPECT_FALSE(dynamic_cast<osgEarth::VisibleLayer*>(panel.graticuleLayer(1))->getVisible());
    // Given the category item, the call hides both layers, including the one hidden already, whose
    // block must still hold a single entry.
    panel.setVisibleLayer(&category, false);
    for (const Config& doc : {m_app._mapNode->getDocumentConfig(), m_app._map->getDocumentConfig()}) {
        EXPECT_EQ(keys(doc), QStringList({"viewpoints", "geodetic_graticule", "utm_graticule"}));
        EXPECT_EQ(doc.child("geodetic_graticule").value("visible"), "false");
        EXPECT_EQ(doc.child("utm_graticule").value("visible"), "false");
        // "visible" comes after the block's existing keys, as the value is added at the end.
        EXPECT_EQ(keys(doc.child("utm_graticule")).last(), "visible");
    }
    EXPECT_FALSE(dynamic_cast<osgEarth::VisibleLayer*>(panel.graticuleLayer(0))->getVisible());
}

TEST_F(Graticules, AnEditRebuildsOnlyThatLayerInItsPlace)
{
    bind({grid("geodetic_graticule", "g"), grid("gars_graticule", "r"), grid("mgrs_graticule", "m")});
    osgEarth::Layer* first = panel.graticuleLayer(0);
    const osg::ref_ptr<osgEarth::Layer> old = panel.graticuleLayer(1); // held: its address is not reused
    // The block is selected first, as a user would do it, and the edit then names the same index.
    panel.mousePressItem(1, Qt::LeftButton, nullptr);
    panel.editLayer("gars_graticule+name", 1, QString("renamed"));
    EXPECT_EQ(panel.graticuleLayer(0), first);
    EXPECT_NE(panel.graticuleLayer(1), old.get());
    ASSERT_EQ(m_app._map->getNumLayers(), 3u);
    // Three layers with the middle one edited: a rebuilt layer left at the end would have index 2
    // instead of 1.
    EXPECT_EQ(m_app._map->getIndexOfLayer(panel.graticuleLayer(1)), 1u);
    EXPECT_EQ(panel.graticuleLayer(1)->getName(), "renamed");
    EXPECT_EQ(m_app._map->getDocumentConfig().child("gars_graticule").value("name"), "renamed");
}

TEST_F(Graticules, DeletingWritesBothDocumentsAndSurvivesLayersDroppedElsewhere)
{
    bind({grid("geodetic_graticule", "a"), grid("utm_graticule", "b"), grid("utm_graticule", "c")});
    panel.setLayIndex(0);
    panel.deleteNode();
    // The two blocks left share a key, so both must be written back one by one. A lookup by key
    // would find the first of them twice.
    expectDocumentKeys({"viewpoints", "utm_graticule", "utm_graticule"});
    EXPECT_EQ(panel.graticuleLayerCount(), 2);
    EXPECT_EQ(m_app._map->getNumLayers(), 2u);
    // The map drops the layers by another road (a new scene).
    osgEarth::LayerVector layers;
    // The layers are copied into a vector first, because removeLayer changes the list that would
    // otherwise be walked.
    m_app._map->getLayers(layers);
    for (const auto& l : layers) {
        m_app._map->removeLayer(l.get());
    }
    // Drops the references held here, so the test itself does not keep the layers alive. The panel
    // must then answer null instead of handing out a pointer to a layer that is gone.
    layers.clear();
    EXPECT_EQ(panel.graticuleLayer(0), nullptr);
    // The category is deleted while no live layer is left, so the blocks have to go by the
    // documents alone.
    panel.setLayIndex(-1);
    panel.currentItem = nullptr;
    panel.deleteNode();
    expectDocumentKeys({"viewpoints"});
    EXPECT_EQ(panel.graticuleLayerCount(), 0);
}

TEST_F(Graticules, TheTableFollowsTheBlockKeyAndTheUtmStyleIsGzdStyle)
{
    // The style is a block with a text of its own and a "type" child, the form in which it has to
    // be found under the key "gzd_style".
    Config utmBlock = grid("utm_graticule", "u");
    Config style("gzd_style", "{stroke:#ffffff;stroke-width:2px;}");
    style.add("type", "text/css");
    utmBlock.add(style);
    bind({utmBlock});
    const PropertyMaps utm = panel.getPropertyMaps(QString(), "otherlayers+utm_graticule+gzd_style");
    ASSERT_TRUE(utm.contains("otherlayers"));
    // The row named after the block key comes last in the category's group; its options are in a
    // group of their own under that key.
    EXPECT_EQ(utm["otherlayers"].last().name, "utm_graticule");
    EXPECT_EQ(utm["otherlayers"].last().kind, 1);
    EXPECT_FALSE(utm["otherlayers"].last().single);
    EXPECT_TRUE(utm.contains("utm_graticule"));
    // For a key without a table, the category's group is the only one to come back.
    const PropertyMaps unknown = panel.getPropertyMaps(QString(), "sky+x");
    EXPECT_EQ(unknown.keys(), QStringList({"otherlayers"}));
    // Pressing the item fills variantPropertys, whose keys are paths, so a style that was read
    // shows up as a path containing "gzd_style".
    panel.mousePressItem(0, Qt::LeftButton, nullptr);
    bool styled = false;
    for (const QString& path : panel.variantPropertys.keys()) {
        styled = styled || path.contains("gzd_style");
    }
    EXPECT_TRUE(styled);
}

TEST_F(Graticules, ASavedDocumentHoldsEachGraticuleOnce)
{
    // The graticule now exists twice, as a live layer in the map and as a block in the document. A
    // save that wrote both would give two blocks.
    bind({grid("utm_graticule", "u")});
    ASSERT_EQ(m_app._map->getNumLayers(), 1u);
    const Config saved = osgEarth::MapDocument::toConfig(m_app._map.get(), m_app._mapNode->getDocumentConfig());
    EXPECT_EQ(saved.children("utm_graticule").size(), 1u);
}
