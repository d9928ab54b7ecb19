// The scene tree model: categories in code order, workgroups and gapless
// indices, the check-state refresh from the maps, the hidden and expanded
// stores and renaming.
#include "SceneFixture.h"

#include "ImageLayersProperty.h"
#include "ProgramFolder.h"
#include "ResourceTreeView.h"
#include "ShapeDialog.h"

#include <QSettings>
#include <osgEarth/ImageLayer>

namespace {

// Builds a document with one place per entry, named mark0, mark1 and so on. A null entry leaves
// the "visible" key out altogether, which is a different case from "false" or "true".
osgEarth::Config annotations(std::initializer_list<const char*> visible)
{
    osgEarth::Config doc("map");
    osgEarth::Config block("annotations");
    int i = 0;
    for (const char* v : visible) {
        osgEarth::Config place("place");
        place.set("name", "mark" + std::to_string(i++));
        if (v) {
            place.set("visible", v);
        }
        block.add(place);
    }
    // The block is copied into the document, so this has to come after the last place has been
    // added to it.
    doc.add(block);
    return doc;
}

} // namespace

class SceneTreeModel : public SceneFixture
{
protected:
    // The scene is empty, so binding gives a tree with a root and no categories. The tests then
    // create and fill categories by hand, without layers behind them.
    void SetUp() override
    {
        SceneFixture::SetUp();
        makeScene({});
        bind();
    }
    QTreeWidgetItem* root() const { return m_dock->getSceneRoot(); }
};

TEST_F(SceneTreeModel, CategoriesFollowTheirCodesWhateverTheCreationOrder)
{
    struct Case
    {
        // Pointers to the create methods, called in the listed order, which differs from the
        // expected one.
        std::vector<void (SceneWidget::*)()> inits;
        QStringList expected;
    } cases[] = {
        {{&SceneWidget::initMaskItem, &SceneWidget::initImageItem}, {"imagelayers", "masklayers"}},
        {{&SceneWidget::initViewPointItem, &SceneWidget::initModelItem, &SceneWidget::initElevationItem,
          &SceneWidget::initAnnotationItem},
         {"elevationlayers", "vectorlayers", "markerlist", "viewpoints"}},
        {{&SceneWidget::initSimpleItem, &SceneWidget::initFeatureSourceItem, &SceneWidget::initOtherItem,
          &SceneWidget::initExtensionsItem, &SceneWidget::initFeatureModelItem},
         {"featuremodellayers", "featuresourcelayers", "otherlayers", "modellist", "extensions"}},
    };
    for (const Case& c : cases) {
        // Binding again empties the tree, so the categories of one case do not show up in the
        // next.
        bind();
        for (auto init : c.inits) {
            (m_dock.get()->*init)();
        }
        EXPECT_EQ(toolTips(root()), c.expected);
    }
}

TEST_F(SceneTreeModel, LaterCategoriesMoveUpWhenAnEarlierOneGoes)
{
    m_dock->initViewPointItem();
    m_dock->initElevationItem();
    m_dock->initImageItem();
    m_dock->initMaskItem();
    // 1 is the code of the elevation category, which stands between image and mask in the tree.
    m_dock->delLayerItem(1);
    EXPECT_EQ(toolTips(root()), (QStringList{"imagelayers", "masklayers", "viewpoints"}));
    EXPECT_FALSE(m_dock->isItemPresent(1));
    EXPECT_EQ(m_dock->getTypeItem(SceneElevation), nullptr);
    // A category created afterwards still finds its place.
    m_dock->initAnnotationItem();
    // The new category goes in behind the image layers, although mask and viewpoints were there
    // first. Its place comes from its code among those present, not from the code as a row number.
    EXPECT_EQ(toolTips(root()), (QStringList{"imagelayers", "markerlist", "masklayers", "viewpoints"}));
}

TEST_F(SceneTreeModel, WorkgroupsGatherLeavesAndGoWithTheirLastLeaf)
{
    m_dock->initImageItem();
    m_dock->addNode("zero", 0, "", 0);
    m_dock->addNode("one", 0, "A", 1);
    m_dock->addNode("two", 0, "", 2);
    QTreeWidgetItem* image = m_dock->getTypeItem(SceneImage);
    // A workgroup stands where its first leaf was filed, so A comes between the two leaves that
    // have no group.
    ASSERT_EQ(toolTips(image), (QStringList{"zero", "A", "two"}));
    QTreeWidgetItem* group = image->child(1);
    EXPECT_EQ(group->whatsThis(0), "workgroup");
    // A group has no layer index. The empty status tip is what tells it from a leaf.
    EXPECT_TRUE(group->statusTip(0).isEmpty());
    // 121 is 64 + 32 + 16 + 8 + 1 in Qt's item flags: tristate, enabled, checkable, accepts drops,
    // selectable. The 53 of a leaf is 32 + 16 + 4 + 1: it can be dragged but takes no drop.
    EXPECT_EQ(int(group->flags()), 121);
    EXPECT_EQ(group->child(0)->statusTip(0), "1");
    EXPECT_EQ(int(image->child(0)->flags()), 53);
    EXPECT_EQ(image->child(0)->whatsThis(0), "imagelayer");
    // Filing does not change the tree's current item.
    EXPECT_EQ(m_dock->getResourceTree()->currentItem(), nullptr);
    EXPECT_EQ(m_dock->getLastItem()->toolTip(0), "two");

    // Index 1 is "one", the only leaf of A, so the group goes with it. "two" then moves from index
    // 2 to 1.
    m_dock->delNode(0, 1);
    ASSERT_EQ(toolTips(image), (QStringList{"zero", "two"}));
    EXPECT_TRUE(m_dock->getTypeQMap(0).isEmpty());
    EXPECT_EQ(image->child(0)->statusTip(0), "0");
    EXPECT_EQ(image->child(1)->statusTip(0), "1");
}

TEST_F(SceneTreeModel, RenumberingStaysGaplessInsideGroups)
{
    m_dock->initElevationItem();
    // The odd ones, e1 and e3, go into group G; e0, e2 and e4 stand directly under the category.
    for (int i = 0; i < 5; ++i) {
        m_dock->addNode(QString("e%1").arg(i), 1, i % 2 ? "G" : "", i);
    }
    m_dock->delNode(1, 0);
    m_dock->delNode(1, 2);
    QStringList indices;
    // The iterator does not stop at the end of the category but runs on through the tree. That
    // does no harm here, as elevation is the only category. Items without an index, such as the
    // group, are skipped.
    for (QTreeWidgetItemIterator it(m_dock->getTypeItem(SceneElevation)); *it; ++it) {
        if (!(*it)->statusTip(0).isEmpty()) {
            indices << (*it)->toolTip(0) + "=" + (*it)->statusTip(0);
        }
    }
    // After e0 went, e3 carried index 2 and went second; e1 and e3 sat in
    // the group, which keeps e1.
    EXPECT_EQ(indices, (QStringList{"e1=0", "e2=1", "e4=2"}));
    // The group lost e3 but still holds e1, so it remains in the map of workgroups.
    EXPECT_EQ(m_dock->getTypeQMap(1).size(), 1);
}

TEST_F(SceneTreeModel, TheLastLeafTakesItsCategoryAndClearsThePropertyDock)
{
    m_dock->initMaskItem();
    m_dock->addNode("m", 9, "", 0);
    m_dock->delNode(9, 0);
    EXPECT_EQ(m_dock->getTypeItem(SceneMask), nullptr);
    EXPECT_FALSE(m_dock->isItemPresent(9));
    EXPECT_EQ(root()->childCount(), 0);
    // Out-of-range codes and missing indices remove nothing.
    m_dock->initMaskItem();
    m_dock->addNode("m", 9, "", 0);
    // The category has a leaf 0 but no leaf 7, so this must not fall back to another leaf or drop
    // the category.
    m_dock->delNode(9, 7);
    m_dock->delNode(42, 0);
    m_dock->addNode("x", 12, "", 0);
    // The one leaf is still there, and the code 12 passed to addNode has not ended up in the mask
    // category.
    EXPECT_EQ(m_dock->getTypeItem(SceneMask)->childCount(), 1);
}

TEST_F(SceneTreeModel, RenamingFallsBackToTheLastFiledLeaf)
{
    m_dock->initAnnotationItem();
    m_dock->addNode("a", 5, "", 0);
    m_dock->addNode("b", 5, "", 1);
    // An index of -1 means the leaf filed last, here "b".
    m_dock->updataLayerName("renamed", 5, -1);
    EXPECT_EQ(m_dock->getTypeItem(SceneAnnotation)->child(1)->text(0), "renamed");
    // Renaming changes the shown text alone; the tool tip keeps the name the leaf was filed with.
    EXPECT_EQ(m_dock->getTypeItem(SceneAnnotation)->child(1)->toolTip(0), "b");
    m_dock->updataLayerName("first", 5, 0);
    EXPECT_EQ(m_dock->getTypeItem(SceneAnnotation)->child(0)->text(0), "first");
    // No leaf has index 9. The fallback is for -1 only, so nothing is renamed.
    m_dock->updataLayerName("nobody", 5, 9);
    EXPECT_EQ(m_dock->getTypeItem(SceneAnnotation)->child(0)->text(0), "first");
    EXPECT_EQ(m_dock->getTypeItem(SceneAnnotation)->child(1)->text(0), "renamed");
}

TEST_F(SceneTreeModel, HiddenFlagsLiveInConfigProBesideTheProgram)
{
    m_dock->initImageItem();
    // The call toggles the state: this one hides the category, and the later one with the same
    // code shows it again.
    m_dock->setHiddenItem(0);
    EXPECT_TRUE(m_dock->getTypeItem(SceneImage)->isHidden());
    // A second settings object on the same file, so the check reads what was written there and not
    // the dock's own state.
    QSettings ini(ProgramFolder::path() + "/config_pro.ini", QSettings::IniFormat);
    EXPECT_TRUE(ini.value("itemImageHidden").toBool());
    // A category made again reads its flag.
    m_dock->delLayerItem(0);
    m_dock->initImageItem();
    EXPECT_TRUE(m_dock->getTypeItem(SceneImage)->isHidden());
    m_dock->setHiddenItem(0);
    // Reads the file again, so that changes written by the dock since then are seen.
    ini.sync();
    EXPECT_FALSE(m_dock->getTypeItem(SceneImage)->isHidden());
    // The default is true, so a false result can only come from a stored value and not from a
    // missing key.
    EXPECT_FALSE(ini.value("itemImageHidden", true).toBool());
    // Absent categories and foreign codes change nothing.
    m_dock->setHiddenItem(9);
    m_dock->setHiddenItem(11);
    ini.sync();
    // The mask category does not exist in this tree, so no flag may have been written for it.
    EXPECT_FALSE(ini.contains("itemMaskHidden"));
}

TEST_F(SceneTreeModel, ExpandedFlagsSurviveTheDock)
{
    m_dock->initFeatureSourceItem();
    m_dock->initViewPointItem();
    // The two categories start out differently, one closed and one open. Both are then flipped, so
    // the final checks cannot pass on the defaults.
    EXPECT_FALSE(m_dock->getTypeItem(SceneFeatureSource)->isExpanded());
    EXPECT_TRUE(m_dock->getTypeItem(SceneViewPoint)->isExpanded());
    m_dock->getTypeItem(SceneFeatureSource)->setExpanded(true);
    m_dock->getTypeItem(SceneViewPoint)->setExpanded(false);
    // The dock is destroyed here, so the flags can only come back from a store outside it.
    m_dock.reset();
    bind();
    m_dock->initFeatureSourceItem();
    m_dock->initViewPointItem();
    EXPECT_TRUE(m_dock->getTypeItem(SceneFeatureSource)->isExpanded());
    EXPECT_FALSE(m_dock->getTypeItem(SceneViewPoint)->isExpanded());
}

// Has no SetUp of its own, because these tests need layers in the maps before binding and so make
// their scene themselves.
class SceneCheckStates : public SceneFixture
{
};

TEST_F(SceneCheckStates, FollowTheMapsVisibility)
{
    makeScene({layer("image", "a"), layer("image", "b", {{"visible", "false"}}), layer("image", "c")});
    bind();
    QTreeWidgetItem* image = m_dock->getTypeItem(SceneImage);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->checkState(0), Qt::PartiallyChecked);
    EXPECT_EQ(image->child(0)->checkState(0), Qt::Checked);
    EXPECT_EQ(image->child(1)->checkState(0), Qt::Unchecked);

    // The visibility set for the three layers and the state the category should show for it.
    struct Case
    {
        std::vector<bool> visible;
        Qt::CheckState category;
    } cases[] = {
        {{true, true, true}, Qt::Checked},
        {{false, false, false}, Qt::Unchecked},
        {{false, true, false}, Qt::PartiallyChecked},
    };
    for (const Case& c : cases) {
        osgEarth::ImageLayerVector layers3d, layers2d;
        m_app._map->getImageLayers(layers3d);
        m_app._map2d->getImageLayers(layers2d);
        // Both maps are set alike. A 2D copy can decide the state of an image layer, as the next
        // test shows, so changing the 3D map alone could leave the result open.
        for (size_t i = 0; i < 3; ++i) {
            layers3d[i]->setVisible(c.visible[i]);
            layers2d[i]->setVisible(c.visible[i]);
        }
        // Refreshes the boxes of the image category from the maps, without building the items
        // anew. That is why the pointer taken before the loop stays usable.
        m_dock->updataNode(0);
        EXPECT_EQ(image->checkState(0), c.category);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(image->child(i)->checkState(0), c.visible[i] ? Qt::Checked : Qt::Unchecked);
        }
    }
}

TEST_F(SceneCheckStates, ImageLayersShownIn2dFollowTheir2dCopyWithinItsBounds)
{
    // Three 3D layers, only the first two have a 2D copy.
    makeScene({layer("image", "both", {{"is2d3d", "map_2d_3d"}}), layer("image", "only3d", {{"is2d3d", "map_3d"}}),
               layer("image", "past2d", {{"is2d3d", "map_2d"}, {"visible", "false"}})},
              osgEarth::Config(), 2);
    // The 2D map has the copies at the same indices as the 3D layers, but ends after the second.
    osgEarth::ImageLayerVector layers2d;
    m_app._map2d->getImageLayers(layers2d);
    layers2d[0]->setVisible(false); // the 2D copy decides for "map_2d_3d"
    layers2d[1]->setVisible(false); // but not for "map_3d"
    bind();
    QTreeWidgetItem* image = m_dock->getTypeItem(SceneImage);
    ASSERT_EQ(image->childCount(), 3);
    // The 3D layer is visible and its 2D copy is not; the cleared box shows that the copy was
    // asked.
    EXPECT_EQ(image->child(0)->checkState(0), Qt::Unchecked);
    EXPECT_EQ(image->child(1)->checkState(0), Qt::Checked);
    // No 2D copy at index 2: the 3D layer's own state, no crash.
    EXPECT_EQ(image->child(2)->checkState(0), Qt::Unchecked);
}

TEST_F(SceneCheckStates, AnnotationsWithoutVisibleAreVisible)
{
    makeScene({}, annotations({nullptr, "false", "true"}));
    bind();
    QTreeWidgetItem* marks = m_dock->getTypeItem(SceneAnnotation);
    ASSERT_NE(marks, nullptr);
    ASSERT_EQ(marks->childCount(), 3);
    // The place without the key counts as visible. With one of the three set to "false", the
    // category shows the state in between.
    EXPECT_EQ(marks->child(0)->checkState(0), Qt::Checked);
    EXPECT_EQ(marks->child(1)->checkState(0), Qt::Unchecked);
    EXPECT_EQ(marks->child(2)->checkState(0), Qt::Checked);
    EXPECT_EQ(marks->checkState(0), Qt::PartiallyChecked);
    EXPECT_EQ(marks->child(0)->whatsThis(0), "marker");
    // 57 is 32 + 16 + 8 + 1: enabled, checkable, accepts drops, selectable. An annotation
    // therefore cannot be dragged, unlike an image leaf.
    EXPECT_EQ(int(marks->child(0)->flags()), 57);
}

TEST_F(SceneCheckStates, BindingFilesEveryCategoryOfTheDocument)
{
    osgEarth::Config doc = annotations({nullptr});
    osgEarth::Config viewpoints("viewpoints");
    viewpoints.add(layer("viewpoint", "home", {{"long", "110"}, {"lat", "30"}}));
    doc.add(viewpoints);
    doc.add(layer("geodetic_graticule", "grid"));
    makeScene({layer("elevation", "dem"), layer("model", "roads", {{"driver", "feature_geom"}}),
               layer("model", "house", {{"driver", "simple"}})},
              doc);
    bind();
    // The order is that of the category codes, not of the layers in the scene or the blocks in the
    // document. Kinds that do not occur get no category.
    EXPECT_EQ(toolTips(m_dock->getSceneRoot()),
              (QStringList{"elevationlayers", "vectorlayers", "markerlist", "otherlayers", "modellist", "viewpoints"}));
    // Both entries are model layers; the driver sends one to the vector layers and the other to
    // the simple models.
    EXPECT_EQ(toolTips(m_dock->getTypeItem(SceneVector)), QStringList{"roads"});
    EXPECT_EQ(toolTips(m_dock->getTypeItem(SceneSimpleModel)), QStringList{"house"});
    EXPECT_EQ(m_dock->getTypeItem(SceneViewPoint)->child(0)->whatsThis(0), "viewpoint");
    EXPECT_EQ(m_dock->getTypeItem(SceneOther)->child(0)->whatsThis(0), "otherlayer");
    // Binding again rebuilds rather than adds.
    bind();
    EXPECT_EQ(m_dock->getSceneRoot()->childCount(), 6);
    EXPECT_EQ(m_dock->getResourceTree()->topLevelItemCount(), 1);
}

TEST_F(SceneCheckStates, RemovingTheSceneTearsTheTreeDownAndEmptiesTheRoots)
{
    makeScene({layer("image", "a"), layer("elevation", "dem")});
    bind();
    // Creates the shape dialog without showing it, so the teardown below has one to remove.
    m_dock->addShapes("place", true, 1);
    ASSERT_NE(m_dock->getShapeDialog(), nullptr);
    EXPECT_FALSE(m_dock->getShapeDialog()->isVisible());

    // Taking a category out of view keeps its item; codes without that use change nothing.
    m_dock->removeCurrentItem(3);
    m_dock->removeCurrentItem(0);
    // The root no longer lists the image category, yet the dock still holds the item with its
    // leaf. This differs from delLayerItem, after which the category is null.
    EXPECT_EQ(toolTips(m_dock->getSceneRoot()), QStringList{"elevationlayers"});
    ASSERT_NE(m_dock->getTypeItem(SceneImage), nullptr);
    EXPECT_EQ(m_dock->getTypeItem(SceneImage)->childCount(), 1);

    // Clears what binding has built. The getters must return null afterwards, so that no caller
    // can reach a deleted item through them.
    m_dock->removeProperty();
    EXPECT_EQ(m_dock->getSceneRoot(), nullptr);
    EXPECT_EQ(m_dock->getTypeItem(SceneImage), nullptr);
    EXPECT_EQ(m_dock->getTypeItem(SceneElevation), nullptr);
    EXPECT_EQ(m_dock->getShapeDialog(), nullptr);
    EXPECT_EQ(m_dock->getLastItem(), nullptr);
    // Both scene roots are emptied, the 3D one and the 2D one, so nothing of the old scene is left
    // to be drawn.
    EXPECT_EQ(m_app._root->getNumChildren(), 0u);
    EXPECT_EQ(m_app._root2d->getNumChildren(), 0u);
    // The next binding builds the tree again.
    makeScene({layer("image", "b")});
    bind();
    // Only "b" is listed, so no leaf of the first scene has survived the teardown.
    EXPECT_EQ(toolTips(m_dock->getTypeItem(SceneImage)), QStringList{"b"});
}
