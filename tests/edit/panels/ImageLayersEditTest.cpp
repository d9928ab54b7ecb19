// Editing, moving, deleting and showing image layers through the panel: a
// layer is always rebuilt in place, the other map's copy kept where the
// edit does not reach it.
#include "PanelFixture.h"
#include "qttreepropertybrowser.h"
#include "qtvariantproperty.h"

#include <QApplication>
#include <QLineEdit>
#include <QTreeWidgetItem>

namespace {

// Checks how edits in the image panel reach the 3D map and the 2D map. The layers cover the
// selector cases: a has none, b is map_3d and c is map_2d. Both maps still list all three, so one
// index names the same layer in either. press() makes a layer current and builds its property
// items, which item() finds by path; other tests call the panel directly with an index. Pointer
// comparisons tell a rebuilt copy from a kept one, and name lists show that the order held.
class ImageLayersEdit : public PanelFixture
{
protected:
    void SetUp() override
    {
        PanelFixture::SetUp();
        makeScene({image("a", {{"driver", "gdal"}, {"url", "a.tif"}}),
                   image("b", {{"driver", "gdal"}, {"url", "b.tif"}, {"is2d3d", "map_3d"}}),
                   image("c", {{"driver", "gdal"}, {"url", "c.tif"}, {"is2d3d", "map_2d"}})});
        // Must come before readAllLayer(), which takes no arguments and lists the layers of the
        // app bound here.
        panel.initProperty(0, &m_app, nullptr);
        panel.readAllLayer();
    }
    // Presses the leaf of layer index, which builds its tree.
    void press(int index) { panel.mousePressItem(index, Qt::LeftButton, nullptr); }
    // Gives null for a path that is not in the current tree, which the tests use to see that an
    // old tree has gone.
    QtVariantProperty* item(const QString& path) { return panel.variantPropertys.value(path); }

    TestImagePanel panel;
};

TEST_F(ImageLayersEdit, TheFirstListingLeavesTheLastLayerCurrent)
{
    EXPECT_EQ(panel.getLayIndex(), 2);
    // Once a layer has been chosen, a second listing keeps it current instead of jumping to the
    // last one.
    panel.setLayIndex(0);
    panel.readAllLayer();
    EXPECT_EQ(panel.getLayIndex(), 0);
}

TEST_F(ImageLayersEdit, PressingALayerBuildsItsTree)
{
    press(1);
    ASSERT_NE(panel.setImageLayersPropert(), nullptr);
    ASSERT_NE(item("image+name@1"), nullptr);
    EXPECT_EQ(item("image+name@1")->value().toString(), "b");
    EXPECT_NE(item("image+driver@1"), nullptr);
    // A press elsewhere replaces the tree; the old items are gone.
    press(0);
    EXPECT_EQ(item("image+name@1"), nullptr);
    EXPECT_EQ(item("image+name@0")->value().toString(), "a");
}

TEST_F(ImageLayersEdit, ARenameReplacesTheLayerAtItsPlaceInBothMaps)
{
    // These references keep the old layers alive. Otherwise a freed layer's address could be
    // reused by its replacement, and the pointer comparisons below would prove nothing.
    osg::ref_ptr<osgEarth::ImageLayer> old3d = imageAt(m_app._map.get(), 0);
    osg::ref_ptr<osgEarth::ImageLayer> old2d = imageAt(m_app._map2d.get(), 0);
    osg::ref_ptr<osgEarth::ImageLayer> other = imageAt(m_app._map.get(), 1);
    press(0);
    item("image+name@0")->setValue(QStringLiteral("renamed"));
    EXPECT_EQ(names(m_app._map.get()), QString("renamed,b,c").split(','));
    EXPECT_EQ(names(m_app._map2d.get()), QString("renamed,b,c").split(','));
    EXPECT_NE(imageAt(m_app._map.get(), 0), old3d.get());
    EXPECT_NE(imageAt(m_app._map2d.get(), 0), old2d.get());
    EXPECT_EQ(imageAt(m_app._map.get(), 1), other.get());
    // The tree is built again for the new layer.
    ASSERT_NE(item("image+name@0"), nullptr);
    EXPECT_EQ(item("image+name@0")->value().toString(), "renamed");
}

TEST_F(ImageLayersEdit, EnabledRebuildsOnlyTheMapsTheSelectorNames)
{
    osg::ref_ptr<osgEarth::ImageLayer> old3d = imageAt(m_app._map.get(), 1);
    osg::ref_ptr<osgEarth::ImageLayer> old2d = imageAt(m_app._map2d.get(), 1);
    press(1);
    // Layer 1 is map_3d, so "enabled" rebuilds its 3D copy alone; the 2D copy must stay the very
    // same object.
    panel.editLayer(QStringLiteral("image+enabled"), 1, QStringLiteral("false"));
    EXPECT_NE(imageAt(m_app._map.get(), 1), old3d.get());
    EXPECT_FALSE(imageAt(m_app._map.get(), 1)->getEnabled());
    EXPECT_EQ(imageAt(m_app._map2d.get(), 1), old2d.get());
    EXPECT_EQ(names(m_app._map.get()), QString("a,b,c").split(','));
}

TEST_F(ImageLayersEdit, OtherEditsRebuildBothCopiesWithTheSelectorsEnabling)
{
    osg::ref_ptr<osgEarth::ImageLayer> old2d = imageAt(m_app._map2d.get(), 2);
    // No press comes first, as the index is passed in. Unlike "enabled", a url edit reaches both
    // copies, and the selector only decides which of them ends up enabled.
    panel.editLayer(QStringLiteral("image+url"), 2, QStringLiteral("d.tif"));
    EXPECT_EQ(panel.getLayConfig(2).value("url"), "d.tif");
    EXPECT_NE(imageAt(m_app._map2d.get(), 2), old2d.get());
    EXPECT_EQ(imageAt(m_app._map2d.get(), 2)->getConfig().value("url"), "d.tif");
    // "map_2d": the 3D copy is disabled, the 2D copy enabled.
    EXPECT_FALSE(imageAt(m_app._map.get(), 2)->getEnabled());
    EXPECT_TRUE(imageAt(m_app._map2d.get(), 2)->getEnabled());
    EXPECT_EQ(names(m_app._map2d.get()), QString("a,b,c").split(','));
}

TEST_F(ImageLayersEdit, ADragMovesTheLayerToTheTargetsPlaceInBothMaps)
{
    // The target comes first, then the layer to move: (0, 2) takes c from 2 to 0, giving c,a,b.
    // The call (2, 0) then takes c from 0 back to 2, restoring a,b,c.
    panel.editLayersRowPropert(0, 2);
    EXPECT_EQ(names(m_app._map.get()), QString("c,a,b").split(','));
    EXPECT_EQ(names(m_app._map2d.get()), QString("c,a,b").split(','));
    panel.editLayersRowPropert(2, 0);
    EXPECT_EQ(names(m_app._map.get()), QString("a,b,c").split(','));
    // A target outside the lists moves nothing.
    panel.editLayersRowPropert(7, 0);
    EXPECT_EQ(names(m_app._map.get()), QString("a,b,c").split(','));
}

TEST_F(ImageLayersEdit, DeletingAsksAndOnlyAfterARelease)
{
    int asked = 0;
    bool answer = false;
    // Captures by reference, so setting answer further down changes the reply to the next
    // question.
    BaseLayersProperty::setDeleteQuestion([&](QWidget*) {
        ++asked;
        return answer;
    });
    press(1);
    // A press alone does not arm deletion: without a release the call returns before asking.
    panel.on_delNode();
    EXPECT_EQ(asked, 0);
    EXPECT_EQ(names(m_app._map.get()).size(), 3);

    panel.mouseReleaseItem(nullptr);
    panel.on_delNode();
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(names(m_app._map.get()).size(), 3);
    // A refusal leaves the item chosen, so the next call asks again without another release.
    EXPECT_TRUE(panel.itemChosen);

    answer = true;
    panel.on_delNode();
    EXPECT_EQ(names(m_app._map.get()), QString("a,c").split(','));
    EXPECT_EQ(names(m_app._map2d.get()), QString("a,c").split(','));
    // A completed deletion clears the choice and the property items, as both belonged to the
    // removed layer.
    EXPECT_FALSE(panel.itemChosen);
    EXPECT_TRUE(panel.variantPropertys.isEmpty());
}

TEST_F(ImageLayersEdit, DeletingAWorkgroupRemovesItsLayersFromTheHighestIndexDown)
{
    QTreeWidgetItem group;
    group.setWhatsThis(0, "workgroup");
    for (int index : {0, 2}) {
        // The group owns its leaves as their parent, so they are destroyed with it at the end of
        // the test.
        auto* leaf = new QTreeWidgetItem(&group);
        leaf->setStatusTip(0, QString::number(index));
    }
    panel.mousePressItem(-1, Qt::LeftButton, &group);
    // Order matters because a removal shifts later layers down. Taking 0 first would move c from 2
    // to 1, and index 2 would then miss it; taking 2 first leaves index 0 valid.
    panel.deleteNode();
    EXPECT_EQ(names(m_app._map.get()), QStringList{"b"});
    EXPECT_EQ(names(m_app._map2d.get()), QStringList{"b"});
    // The panel must let go of the group, which is a local of this test.
    EXPECT_EQ(panel.getCurrentItem(), nullptr);
}

TEST_F(ImageLayersEdit, DeletingTheCategoryRemovesEveryLayer)
{
    // Index -1 without an item stands for the whole category, whereas -1 with a workgroup item
    // covers only its leaves.
    panel.mousePressItem(-1, Qt::LeftButton, nullptr);
    panel.deleteNode();
    EXPECT_TRUE(names(m_app._map.get()).isEmpty());
    EXPECT_TRUE(names(m_app._map2d.get()).isEmpty());
}

TEST_F(ImageLayersEdit, VisibilityFollowsTheSelectorPerView)
{
    // The first argument is the visibility, the second picks the 3D map. The result lists the
    // layers changed: a and b here, since c is map_2d and stays visible. The 2D call below gives 0
    // and 2, skipping b.
    EXPECT_EQ(panel.setVisibleLayer(false, true), (QList<int>{0, 1}));
    EXPECT_FALSE(imageAt(m_app._map.get(), 0)->getVisible());
    EXPECT_TRUE(imageAt(m_app._map.get(), 2)->getVisible());
    EXPECT_TRUE(imageAt(m_app._map2d.get(), 0)->getVisible());
    EXPECT_EQ(panel.setVisibleLayer(false, false), (QList<int>{0, 2}));
    EXPECT_FALSE(imageAt(m_app._map2d.get(), 2)->getVisible());
    EXPECT_TRUE(imageAt(m_app._map2d.get(), 1)->getVisible());

    // Makes the layers visible again, so the checks after the leaf call show its effect alone.
    panel.setVisibleAllLayer(true);
    QTreeWidgetItem leaf;
    leaf.setWhatsThis(0, "imagelayer");
    leaf.setStatusTip(0, "1");
    // A single leaf ignores the selector: b is map_3d, yet its 2D copy is hidden too.
    panel.setVisibleLayer(&leaf, false);
    EXPECT_FALSE(imageAt(m_app._map.get(), 1)->getVisible());
    EXPECT_FALSE(imageAt(m_app._map2d.get(), 1)->getVisible());
    EXPECT_TRUE(imageAt(m_app._map.get(), 0)->getVisible());
}

TEST_F(ImageLayersEdit, AnEditInAnOpenEditorOfAShownTreeRebuildsWithoutACrash)
{
    press(0);
    QtTreePropertyBrowser shown;
    QtVariantEditorFactory factory;
    // The browser needs a factory for the manager to create an editor; without one the row could
    // not be edited.
    shown.setFactoryForManager(panel.getVariantPropertyManager(), &factory);
    QtBrowserItem* root = shown.addProperty(panel.setImageLayersPropert());
    shown.show();
    QtBrowserItem* nameItem = nullptr;
    // editItem() takes the browser's item, not the property, so the item showing the name property
    // is searched for.
    for (QtBrowserItem* child : root->children()) {
        if (child->property() == item("image+name@0")) {
            nameItem = child;
        }
    }
    ASSERT_NE(nameItem, nullptr);
    shown.setCurrentItem(nameItem);
    shown.editItem(nameItem);
    QApplication::processEvents();
    QLineEdit* editor = shown.findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr);
    editor->setText(QStringLiteral("typed"));
    // QLineEdit::setText() does not emit textEdited, so the signals of real typing are raised by
    // hand.
    QMetaObject::invokeMethod(editor, "textEdited", Q_ARG(QString, QStringLiteral("typed")));
    QMetaObject::invokeMethod(editor, "editingFinished");
    // Runs events queued during the rebuild, so a late use of the old tree would show up inside
    // this test.
    QApplication::processEvents();
    EXPECT_EQ(names(m_app._map.get()).first(), "typed");
    ASSERT_NE(item("image+name@0"), nullptr);
    EXPECT_EQ(item("image+name@0")->value().toString(), "typed");
    // The old root left the browser when its tree was destroyed. The new tree exists in the panel,
    // but nothing here adds it to this browser.
    EXPECT_TRUE(shown.topLevelItems().isEmpty());
}

} // namespace
