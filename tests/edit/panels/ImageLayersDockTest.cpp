// The image panel with the real scene dock and property dock: layers listed,
// shown in the property dock, renamed, added into a workgroup and removed.
#include "ImageLayersProperty.h"
#include "ResourceTreeView.h"
#include "SceneFixture.h"
#include "qttreepropertybrowser.h"
#include "qtvariantproperty.h"

namespace {

// Drives the image panel through tree signals and property items, then compares the scene tree,
// the property dock and the layer lists of both maps. SetUp builds two layers, binds the docks and
// fetches the panel. A test finds a leaf by layer index, clicks it to make that layer current, and
// edits or deletes through the panel. Leaves are looked up again after a change, so no check
// relies on an old item surviving it.
class ImageLayersDock : public SceneFixture
{
protected:
    void SetUp() override
    {
        SceneFixture::SetUp();
        makeScene({layer("image", "a", {{"driver", "gdal"}, {"url", "a.tif"}}),
                   layer("image", "b", {{"driver", "gdal"}, {"url", "b.tif"}})});
        bind();
        panel = m_dock->getImageProperty();
    }
    // Matches the status tip, which holds the layer index as text. It searches two levels, since a
    // leaf hangs either directly under the category or inside a workgroup, and gives null if the
    // category or the index is absent.
    QTreeWidgetItem* leaf(int index)
    {
        for (int i = 0; m_dock->getTypeItem(SceneImage) && i < m_dock->getTypeItem(SceneImage)->childCount(); ++i) {
            QTreeWidgetItem* child = m_dock->getTypeItem(SceneImage)->child(i);
            if (child->statusTip(0) == QString::number(index)) {
                return child;
            }
            for (int j = 0; j < child->childCount(); ++j) {
                if (child->child(j)->statusTip(0) == QString::number(index)) {
                    return child->child(j);
                }
            }
        }
        return nullptr;
    }
    // A left press and release on the leaf, as the tree reports them.
    void click(QTreeWidgetItem* item)
    {
        // Set before the signals, so a slot that reads the tree's current item finds this leaf.
        m_dock->getResourceTree()->setCurrentItem(item);
        emit m_dock->getResourceTree()->mousePressItem(item, Qt::LeftButton);
        emit m_dock->getResourceTree()->mouseReleaseItem(item);
    }
    ImageLayersProperty* panel = nullptr;
};

TEST_F(ImageLayersDock, AClickShowsTheLayersPropertiesInThePropertyDock)
{
    ASSERT_NE(m_dock->getTypeItem(SceneImage), nullptr);
    EXPECT_EQ(toolTips(m_dock->getTypeItem(SceneImage)), QString("a,b").split(','));
    // Before any click the last listed layer is current: 1 of the layers 0 and 1.
    EXPECT_EQ(panel->getLayIndex(), 1);
    click(leaf(0));
    ASSERT_NE(panel->setImageLayersPropert(), nullptr);
    const QList<QtBrowserItem*> shown = m_properties->getBrowser()->topLevelItems();
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown.first()->property(), panel->setImageLayersPropert());
    EXPECT_EQ(panel->getQtVariantPropertys().value("image+name@0")->value().toString(), "a");
}

TEST_F(ImageLayersDock, ARenameChangesTheItemAndRebuildsTheLayerInBothMaps)
{
    click(leaf(1));
    // This item exists only because the click built the tree of layer 1.
    panel->getQtVariantPropertys().value("image+name@1")->setValue(QStringLiteral("renamed"));
    EXPECT_EQ(imageNames(m_app._map.get()), QString("a,renamed").split(','));
    EXPECT_EQ(imageNames(m_app._map2d.get()), QString("a,renamed").split(','));
    EXPECT_EQ(leaf(1)->text(0), "renamed");
    // The property dock shows the rebuilt tree.
    const QList<QtBrowserItem*> shown = m_properties->getBrowser()->topLevelItems();
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown.first()->property(), panel->setImageLayersPropert());
}

TEST_F(ImageLayersDock, AddedLayersJoinTheirWorkgroupAndDeletedOnesLeave)
{
    panel->addImageLayer({"c", "gdal", "c.tif", "map_2d_3d", "group"}, -1);
    ASSERT_NE(leaf(2), nullptr);
    EXPECT_EQ(leaf(2)->parent()->whatsThis(0), "workgroup");
    EXPECT_EQ(leaf(2)->toolTip(0), "c");

    click(leaf(0));
    panel->deleteNode();
    // The remaining layers close the gap: b goes from index 1 to 0 and c from 2 to 1, and the
    // leaves' status tips must follow.
    EXPECT_EQ(imageNames(m_app._map.get()), QString("b,c").split(','));
    EXPECT_EQ(imageNames(m_app._map2d.get()), QString("b,c").split(','));
    ASSERT_NE(leaf(0), nullptr);
    EXPECT_EQ(leaf(0)->toolTip(0), "b");
    EXPECT_EQ(leaf(1)->toolTip(0), "c");
}

TEST_F(ImageLayersDock, TheFirstLayerOfAnEmptyMapCreatesTheCategory)
{
    makeScene({});
    bind();
    // Fetched again, because the pointer from SetUp was taken before this second bind().
    panel = m_dock->getImageProperty();
    EXPECT_EQ(m_dock->getTypeItem(SceneImage), nullptr);
    panel->addImageLayer({"first", "gdal", "f.tif", "map_2d_3d", ""}, -1);
    ASSERT_NE(m_dock->getTypeItem(SceneImage), nullptr);
    EXPECT_EQ(toolTips(m_dock->getTypeItem(SceneImage)), QStringList{"first"});
    EXPECT_EQ(leaf(0)->toolTip(0), "first");
}

} // namespace
