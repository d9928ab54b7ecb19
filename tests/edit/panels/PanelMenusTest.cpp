// The right-button menus: entries per scene-tree item kind, and the
// property-row menu of a layer's root row with its check boxes.
#include "ImageLayersProperty.h"
#include "PanelFixture.h"
#include "SimpleLayersProperty.h"

#include <QAction>
#include <QMenu>
#include <QTreeWidgetItem>

using osgEarth::Config;

namespace {

// Panel must derive from BaseLayersProperty. The using-declarations do more than widen access: the
// base class depends on the template argument, so an unqualified call such as fillItemMenu below
// would not be found without them.
template <class Panel>
class MenuPanel : public Panel
{
public:
    using BaseLayersProperty::blockKeys;
    using BaseLayersProperty::currentItem;
    using BaseLayersProperty::fillItemMenu;
    using BaseLayersProperty::getLayConfig;
    using BaseLayersProperty::menuPath;
    using BaseLayersProperty::rightButtonMenuProperty;
    using BaseLayersProperty::setMenuPath;

    // The what's-this keys of the item menu's entries.
    QStringList itemEntries(const QString& key, int index, QTreeWidgetItem* item = nullptr)
    {
        QMenu menu;
        fillItemMenu(&menu, key, index, item);
        QStringList out;
        for (QAction* a : menu.actions()) {
            out << a->whatsThis();
            // The entries belong to the panel and not to the menu they are shown in.
            EXPECT_EQ(a->parent(), this);
        }
        // For that reason the menu's destructor would leave them alive on the panel, piling up
        // with each call. menu.actions() returns a copy of the list, so deleting while the menu
        // drops its entries is harmless.
        qDeleteAll(menu.actions());
        return out;
    }
};

class PanelMenus : public PanelFixture
{
protected:
    static Config simple(const std::string& name, const std::string& url, const Config& animation = Config())
    {
        Config conf("model");
        conf.add("name", name);
        conf.add("driver", "simple");
        conf.add("url", url);
        // An empty block is left out, so the model then has no "animation" key at all.
        if (!animation.empty()) {
            conf.add(animation);
        }
        return conf;
    }
};

TEST_F(PanelMenus, EntriesPerItemKind)
{
    Config animation("animation");
    animation.add("path_name", "");
    animation.add("speed", "1");
    // The model panel counts its own layers: "tiles" is index 0 and "car" index 1, whatever the
    // image layer before them. The upper-case ".XML" still gets the flattening entries, so the
    // extension is matched without regard to case.
    makeScene({image("a", {{"driver", "gdal"}, {"url", "a.tif"}}), simple("tiles", "city/tiles.XML"),
               simple("car", "car.osgb", animation)});
    MenuPanel<ImageLayersProperty> images;
    images.initProperty(0, &m_app, nullptr);
    EXPECT_EQ(images.itemEntries("imagelayers", 0), QStringList({"delete", "hide", "insert"}));
    EXPECT_EQ(images.getLayIndex(), -1);
    QTreeWidgetItem group;
    EXPECT_EQ(images.itemEntries("workgroup", 0, &group), QStringList({"delete"}));
    // Filling the menu also records the clicked item for later commands. The next call passes no
    // item and must reset it, or a command would act on the old group.
    EXPECT_EQ(images.currentItem, &group);
    EXPECT_EQ(images.itemEntries("a", 0), QStringList({"delete"}));
    EXPECT_EQ(images.getLayIndex(), 0);
    EXPECT_EQ(images.currentItem, nullptr);

    MenuPanel<SimpleLayersProperty> models;
    models.initProperty(7, &m_app, nullptr);
    EXPECT_EQ(models.itemEntries("modellist", 0), QStringList({"delete", "hide", "insert", "merge"}));
    EXPECT_EQ(models.itemEntries("tiles", 0), QStringList({"delete", "model flatten", "model flatten clear"}));
    // ".osgb" gives no flattening; an animation without a path no following.
    EXPECT_EQ(models.itemEntries("car", 1), QStringList({"delete"}));

    MenuPanel<TestPanel> extensions;
    // In this category each block key becomes an entry of the group menu, and an item named like
    // one of the keys gets "set parameters".
    extensions.blockKeys = QStringList({"sky", "splat"});
    extensions.initProperty(8, &m_app, nullptr);
    EXPECT_EQ(extensions.itemEntries("extensions", 0), QStringList({"delete", "hide", "sky", "splat"}));
    EXPECT_EQ(extensions.itemEntries("splat", 0), QStringList({"delete", "set parameters"}));
}

TEST_F(PanelMenus, TheRootRowOffersCheckBoxesForTheKeysThatAreThere)
{
    makeScene({image("a", {{"driver", "gdal"}, {"url", "a.tif"}, {"min_level", "2"}})});
    MenuPanel<ImageLayersProperty> images;
    images.initProperty(0, &m_app, nullptr);
    images.readAllLayer();
    // A layer has to be read and selected before its property menu can be built.
    images.mousePressItem(0, Qt::LeftButton, nullptr);
    QTreeWidgetItem root;
    root.setWhatsThis(0, "imagelayers@0");
    // The row's key "imagelayers@0" names the group; the menu path uses the name of the layer
    // block instead, with the index kept.
    ASSERT_TRUE(images.setMenuPath(&root));
    EXPECT_EQ(images.menuPath, "image@0");
    QMenu menu;
    ASSERT_TRUE(images.rightButtonMenuProperty(&menu));
    QAction* present = nullptr;
    QAction* absent = nullptr;
    for (QAction* a : menu.actions()) {
        EXPECT_NE(a->whatsThis(), "delete"); // the layer block is no schema row
        if (a->whatsThis() == "min_level") {
            present = a;
        }
        if (a->whatsThis() == "max_level") {
            absent = a;
        }
    }
    ASSERT_NE(present, nullptr);
    ASSERT_NE(absent, nullptr);
    EXPECT_TRUE(present->isChecked());
    EXPECT_FALSE(absent->isChecked());
    // Triggering an unchecked entry writes the missing key into the layer's configuration and
    // leaves the other keys alone.
    absent->trigger();
    EXPECT_TRUE(images.getLayConfig(0).hasValue("max_level"));
    EXPECT_TRUE(images.getLayConfig(0).hasValue("min_level"));
    qDeleteAll(menu.actions());
}

} // namespace
